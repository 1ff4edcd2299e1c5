// Every format libsndfile reads (FLAC, Ogg Vorbis, AIFF, AU, ...) through
// the general sound-file reader plug-in. The first byte picks the suffix,
// which is all libsndfile is told besides the bytes.

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/sound_reading.h"

namespace {

const char *const kNames[] = {"input.flac", "input.ogg", "input.aiff", "input.au", "input.wav", "input.caf"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t pick = fuzz::takeByte(&data, &size);
    const std::string path = fuzz::writeInput(kNames[pick % std::size(kNames)], data, size);
    AxWaveInfo wave;
    axInitWaveInfo(&wave);
    fuzz::readSound("input_sndfile", path, &wave);
    return 0;
}
