// orvane-view: opens a sound file into a document as the editor does, reads
// it whole for display (which makes its peak file and finds its amplitude
// range) and prints the wave information, the amplitude range and the
// minimum and maximum of each channel in each column of a view of the
// given width: the first waveform view, without a window.

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/wave/amplitude_range.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/sample_access.h"
#include "app/wave/temp_file.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_rec.h"
#include "audio/io_plugin.h"
#include "base/exit.h"
#include "tools/sound_open.h"

namespace {

constexpr int kDefaultWidth = 80;
constexpr int kMaxWidth = 100000;

void printUsage(FILE *stream)
{
    fprintf(stream, "usage: orvane-view [options] file\n"
                    "  -w WIDTH   columns of the view (default %d)\n"
                    "  -t TYPE    file type for files no plug-in claims: raw, swap, little, big, ulaw,\n"
                    "             alaw, text, time, freq\n"
                    "  -b CODE    sample code of such a file: 8, 16, 24, 32, 33 (float), 64 (double)\n"
                    "  -c COUNT   number of channels of such a file\n"
                    "  -r RATE    sampling rate of such a file in Hz\n"
                    "  -h, --help this help\n",
                    kDefaultWidth);
}

std::string pluginShortName(const char *name)
{
    std::string text = name != nullptr ? name : "";
    const size_t slash = text.rfind('/');
    if (slash != std::string::npos) text.erase(0, slash + 1);
    if (text.size() > 3 && text.compare(text.size() - 3, 3, ".so") == 0) text.resize(text.size() - 3);
    return text;
}

void printWaveInfo(const char *path, const OvWaveRec *wave)
{
    printf("File: %s\n", path);
    printf("Plug-in: %s\n", pluginShortName(wave->plugin_name).c_str());
    printf("Type: %s\n", wave->file_type != nullptr ? wave->file_type : "None");
    printf("Sample bits: %d\n", wave->samp_bit);
    printf("Channels: %d\n", wave->num_channel);
    printf("Sampling rate: %.10g\n", wave->samp_rate);
    printf("Length: %lld points (%.6g s)\n", (long long)wave->total_length,
           wave->samp_rate > 0 ? (double)wave->total_length / wave->samp_rate : 0.0);
}

// One column covers the thinned points [first, last) of the data.
void printColumn(OvWaveRec *wave, int column, int64_t first, int64_t last)
{
    printf("%d", column);
    for (int channel = 0; channel < wave->num_channel; channel++) {
        double low = 0.0, high = 0.0;
        for (int64_t k = first; k < last; k++) {
            double value = 0.0;
            ovGetDataValue(wave, channel, 0, k, &value);
            if (k == first || value < low) low = value;
            if (k == first || value > high) high = value;
        }
        printf("\t%.10g\t%.10g", low, high);
    }
    printf("\n");
}

void printColumns(OvWaveRec *wave, int width)
{
    const int64_t points = wave->length;
    printf("Thinning: %lld (%lld thinned points)\n", (long long)wave->thin_length, (long long)points);
    printf("Columns: %d (column, then minimum and maximum of each channel)\n", width);
    if (points <= 0) return;
    for (int x = 0; x < width; x++) {
        const int64_t first = std::min(points - 1, x * points / width);
        const int64_t last = std::max(first + 1, (x + 1) * points / width);
        printColumn(wave, x, first, last);
    }
}

int viewFile(const char *path, const SoundFileRequest &request, int width)
{
    OvWaveStateRec *state = &ovWaveState;
    if (ovSetTempDir(state, "") != 1) {
        fprintf(stderr, "orvane-view: no temporary folder\n");
        return 1;
    }
    int error = 0;
    OvWaveRec *wave = ovGetOrigWave(state, path, request.file_type, request.samp_bit, request.num_channel, 1,
                                    request.samp_rate, 0, 0, &error);
    if (wave == nullptr) {
        fprintf(stderr, "orvane-view: %s: %s\n", path, openFailureText(error, true).c_str());
        return 1;
    }
    printWaveInfo(path, wave);
    int status = 0;
    if (ovReadWholeThinWave(wave) < 0) {
        fprintf(stderr, "orvane-view: %s: the samples could not be read\n", path);
        status = 1;
    } else {
        if (ovIsAmplitudeRangeValid(wave) == 1)
            printf("Amplitude: %.10g .. %.10g\n", ovGetMinAmplitude(wave), ovGetMaxAmplitude(wave));
        else
            printf("Amplitude: unknown\n");
        printColumns(wave, width);
    }
    ovFreeWave(wave, 1);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    SoundFileRequest request;
    int width = kDefaultWidth;
    int option;
    while ((option = getopt_long(argc, argv, "w:t:b:c:r:h", kToolLongOptions, nullptr)) != -1) {
        const int taken = takeRawFormatOption("orvane-view", option, optarg, &request);
        if (taken == 0) return 2;
        if (taken == 1) continue;
        bool ok = true;
        switch (option) {
        case 'w': ok = parseCountOption(optarg, &width) && width <= kMaxWidth; break;
        case 'h': printUsage(stdout); return 0;
        default: printUsage(stderr); return 2;
        }
        if (!ok) {
            fprintf(stderr, "orvane-view: bad value for -%c: %s\n", option, optarg);
            return 2;
        }
    }
    if (optind + 1 != argc) {
        printUsage(stderr);
        return 2;
    }
    ovInitWaveStateRec(&ovWaveState);
    const int status = viewFile(argv[optind], request, width);
    axCleanupPlugins();
    axCallExitCallbacks();
    return status;
}
