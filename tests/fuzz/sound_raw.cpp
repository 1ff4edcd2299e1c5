// Headerless sample files through the raw reader plug-in. The first four
// bytes give what a user gives on the command line: the type, the sample
// code, the channels and the rate.

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/sound_reading.h"

#include <cstdio>

namespace {

const char *const kTypes[] = {"raw", "swap", "little", "big", "ulaw", "alaw", "bogus"};
const int kCodes[] = {8, 16, 24, 32, 33, 64, 0, 12};
const double kRates[] = {8000, 44100, 0.5, 1e9, 0, -1, 96000, 22050};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t type = fuzz::takeByte(&data, &size);
    const uint8_t code = fuzz::takeByte(&data, &size);
    const uint8_t channels = fuzz::takeByte(&data, &size);
    const uint8_t rate = fuzz::takeByte(&data, &size);
    const std::string path = fuzz::writeInput("input.raw", data, size);
    AxWaveInfo wave;
    axInitWaveInfo(&wave);
    snprintf(wave.file_type, sizeof wave.file_type, "%s", kTypes[type % std::size(kTypes)]);
    wave.samp_bit = kCodes[code % std::size(kCodes)];
    wave.num_channel = channels % 20;
    wave.samp_rate = kRates[rate % std::size(kRates)];
    fuzz::readSound("input_raw", path, &wave);
    return 0;
}
