// orvane-info: prints the wave information and the tags of sound files as
// the I/O plug-ins read them.

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/io_plugin.h"
#include "audio/wave_info.h"
#include "tools/sound_open.h"

namespace {

// The stream is a parameter because the same text answers -h on standard output and a wrong call
// on standard error.
void printUsage(FILE *stream)
{
    fprintf(stream, "usage: orvane-info [options] file...\n"
                    "  -p NAME    read with this plug-in (default: the one that claims the file)\n"
                    "  -t TYPE    file type for files no plug-in claims: raw, swap, little, big, ulaw,\n"
                    "             alaw, text, time, freq\n"
                    "  -b CODE    sample code: 8, 16, 24, 32, 33 (float), 64 (double)\n"
                    "  -c COUNT   number of channels\n"
                    "  -r RATE    sampling rate in Hz\n"
                    "  -h, --help this help\n");
}

// The plug-in's name without its folder and suffix.
std::string pluginShortName(const char *name)
{
    // A null name becomes empty text, since a std::string must not be built from a null pointer.
    std::string text = name != nullptr ? name : "";
    const size_t slash = text.rfind('/');
    if (slash != std::string::npos) text.erase(0, slash + 1);
    // "/opt/x/input_raw.so" has become "input_raw.so" by now and ends as "input_raw". The size
    // test comes first because size() - 3 would wrap round for shorter names and make compare
    // throw.
    if (text.size() > 3 && text.compare(text.size() - 3, 3, ".so") == 0) text.resize(text.size() - 3);
    return text;
}

// Returns 1 after printing and 0 when the file could not be opened. In that case nothing goes to
// standard output.
int printInfo(const char *file_name, const SoundFileRequest &request)
{
    AxWaveInfo wave;
    AxSongInfo song;
    axInitSongInfoV2(&song);
    int error = 1;
    std::string note;
    AxPlugin *plugin = openSoundForReading(file_name, request, &wave, &song, &error, &note);
    if (plugin == nullptr) {
        fprintf(stderr, "orvane-info: %s: %s\n", file_name, openFailureText(error, true).c_str());
        return 0;
    }
    // Notes go to standard error, so that standard output holds only the information itself.
    if (!note.empty()) fprintf(stderr, "orvane-info: %s: %s\n", file_name, note.c_str());
    printf("File: %s\n", file_name);
    printf("Plug-in: %s\n", pluginShortName(axGetPluginName(plugin)).c_str());
    printf("Type: %s (%s)\n", wave.file_type, wave.file_desc);
    printf("Sample code: %d\n", static_cast<int>(wave.samp_bit));
    printf("Channels: %d\n", static_cast<int>(wave.num_channel));
    printf("Sampling rate: %.10g\n", wave.samp_rate);
    // The length counts the samples of all channels together: 88200 samples in 2 channels are
    // 44100 points, which at 44100 Hz last 1 s. Zero channels give 0 points instead of a division
    // by zero.
    const int64_t points = wave.num_channel > 0 ? wave.length / wave.num_channel : 0;
    printf("Length: %lld points (%.6g s)\n", static_cast<long long>(points),
           wave.samp_rate > 0 ? points / wave.samp_rate : 0.0);
    axShowSongInfoV2(&song, "", stdout);
    axCloseFilePlugin(plugin);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    SoundFileRequest request;
    int option;
    while ((option = getopt_long(argc, argv, "p:t:b:c:r:h", kToolLongOptions, nullptr)) != -1) {
        // The shared raw options get the first look at each option; -1 leaves it to the switch
        // below.
        const int taken = takeRawFormatOption("orvane-info", option, optarg, &request);
        if (taken == 0) return 2;
        if (taken == 1) continue;
        switch (option) {
        case 'p': request.plugin = optarg; break;
        case 'h': printUsage(stdout); return 0;
        default: printUsage(stderr); return 2;
        }
    }
    if (optind >= argc) {
        printUsage(stderr);
        return 2;
    }
    // A file that fails is counted and the next one is still tried. The exit code is 1 if at least
    // one failed, while 2 is kept for wrong usage.
    int failures = 0;
    for (int i = optind; i < argc; i++) {
        if (i > optind) printf("\n");
        if (!printInfo(argv[i], request)) failures++;
    }
    // Runs after the loop, when printInfo has closed each plug-in that it opened.
    axCleanupPlugins();
    return failures == 0 ? 0 : 1;
}
