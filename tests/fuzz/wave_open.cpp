// The document engine's open path, as the editor opens a user's file: the
// plug-in that claims it (else the raw or text reader with the format a
// user would give), the wave record, then the whole file read for display
// (thinning, peak file, amplitude range). The first byte picks the file's
// suffix and the fallback format; the rest is the file.

#include <cstdio>
#include <string>

#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/temp_file.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_rec.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Fallback {
    const char *name;
    const char *file_type;
    int samp_bit;
    int num_channel;
};

const Fallback kFallbacks[] = {
    {"input.wav", nullptr, 0, 0}, {"input.raw", "raw", 16, 2},   {"input.raw", "little", 24, 1},
    {"input.txt", "text", 16, 1}, {"input.flac", nullptr, 0, 0}, {"input.aiff", nullptr, 0, 0},
    {"input.raw", "ulaw", 8, 3},  {"input", nullptr, 0, 0},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        fuzz::scratch();
        ovInitWaveStateRec(&ovWaveState);
        return ovSetTempDir(&ovWaveState, "") == 1;
    }();
    if (!ready) abort();
    const Fallback &fallback = kFallbacks[fuzz::takeByte(&data, &size) % std::size(kFallbacks)];
    const std::string path = fuzz::writeInput(fallback.name, data, size);
    int error = 0;
    OvWaveRec *wave = ovGetOrigWave(&ovWaveState, path.c_str(), fallback.file_type, fallback.samp_bit,
                                    fallback.num_channel, 1, 8000, 0, 0, &error);
    if (wave == nullptr) return 0;
    ovReadWholeThinWave(wave);
    ovFreeWave(wave, 1);
    return 0;
}
