// Text sample files (one line of numbers per point, optionally led by a
// time or frequency) through the text reader plug-in. The first two bytes
// give the type and the channels a user would give.

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/sound_reading.h"

#include <cstdio>

namespace {

const char *const kTypes[] = {"text", "time", "freq"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t type = fuzz::takeByte(&data, &size);
    const uint8_t channels = fuzz::takeByte(&data, &size);
    const std::string path = fuzz::writeInput("input.txt", data, size);
    AxWaveInfo wave;
    axInitWaveInfo(&wave);
    snprintf(wave.file_type, sizeof wave.file_type, "%s", kTypes[type % std::size(kTypes)]);
    wave.samp_bit = 16;
    wave.num_channel = channels % 10;
    wave.samp_rate = 8000;
    fuzz::readSound("input_text", path, &wave);
    return 0;
}
