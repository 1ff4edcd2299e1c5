// WAV and RIFF files through the WAV reader plug-in.

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/sound_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzz::writeInput("input.wav", data, size);
    AxWaveInfo wave;
    axInitWaveInfo(&wave);
    fuzz::readSound("input_wav", path, &wave);
    return 0;
}
