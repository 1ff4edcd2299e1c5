// Label files as the editor reads them: the first byte picks the kind
// (bit 0), the format (bits 1-5, modulo the kind's formats) and the
// channel count less one (bits 6-7); the rest is the file. What was
// read is written back in the same format and read again: the writer and
// the reader must agree, so the second file equals the first.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/wave/engine_state.h"
#include "app/wave/label_file.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string fileText(const std::string &path)
{
    std::string text;
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr) abort();
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    fclose(file);
    return text;
}

OvWaveRec *newWave(const std::string &path, int channels)
{
    OvWaveRec *wave = ovInitWave(&ovWaveState, nullptr, path.c_str(), "input_wav", "Microsoft PCM", 16,
                                 channels, 1, 16000.0, 1, 0);
    if (wave == nullptr) abort();
    return wave;
}

// The file a wave's labels of a kind give; empty when there are none.
std::string writeBack(OvWaveRec *wave, const std::string &path, int format, int region_flag)
{
    if (wave->labels == nullptr) return "";
    if (ovWriteLabel(wave, "fuzz", path.c_str(), format, region_flag) != 1) abort();
    return fileText(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        fuzz::scratch();
        ovInitWaveStateRec(&ovWaveState);
        ovInitLabelFiles();
        return true;
    }();
    if (!ready) abort();
    const uint8_t choice = fuzz::takeByte(&data, &size);
    const int region_flag = choice & 1;
    const int format =
        ((choice >> 1) & 0x1F) % (region_flag == 1 ? OV_NUM_REGION_LABEL_FORMATS : OV_NUM_LABEL_FORMATS);
    const int channels = 1 + (choice >> 6);
    const std::string input = fuzz::writeInput("input.lab", data, size);
    const std::string sound = std::string(fuzz::scratch()) + "/take.wav";
    OvWaveRec *first = newWave(sound, channels);
    OvLabelFileStatus status;
    if (ovReadLabelEx(first, input.c_str(), format, region_flag, &status) == 1) {
        const std::string written = std::string(fuzz::scratch()) + "/first.lab";
        const std::string once = writeBack(first, written, format, region_flag);
        OvWaveRec *second = newWave(sound, channels);
        if (ovReadLabelEx(second, written.c_str(), format, region_flag, &status) != 1) abort();
        if (ovGetNumLabel(second) != ovGetNumLabel(first)) abort();
        const std::string twice =
            writeBack(second, std::string(fuzz::scratch()) + "/second.lab", format, region_flag);
        if (twice != once) abort();
        ovFreeWave(second, 1);
    }
    ovFreeWave(first, 1);
    return 0;
}
