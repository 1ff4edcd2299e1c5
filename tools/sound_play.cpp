// orvane-play: plays sound files through an audio driver, by default the
// built-in driver's "default" device.

#include <getopt.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "audio/driver.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "audio/sound_player.h"
#include "base/memory.h"
#include "tools/sound_open.h"

namespace {

// Printed on standard output for -h and on standard error after a wrong call.
void printUsage(FILE *stream)
{
    fprintf(stream, "usage: orvane-play [options] file...\n"
                    "  -d, --device NAME  device: default, a sound device name, file:PATH (writes what\n"
                    "                     is played into a WAV file) or virtual (a silent test device);\n"
                    "                     also as --list prints it, driver/device\n"
                    "  -D, --driver NAME  audio driver (default: the built-in driver)\n"
                    "  -l, --list         list the audio devices and end\n"
                    "  -t TYPE            file type for files no plug-in claims: raw, swap, little, big,\n"
                    "                     ulaw, alaw, text, time, freq\n"
                    "  -b CODE            sample code: 8, 16, 24, 32, 33 (float), 64 (double)\n"
                    "  -c COUNT           number of channels\n"
                    "  -r RATE            sampling rate in Hz\n"
                    "  -h, --help         this help\n");
}

void listDevices()
{
    int count = axGetNumAudioDevice(nullptr);
    for (int i = 0; i < count; i++) {
        char *name = xaxGetAudioDeviceName(nullptr, i);
        // An entry without a name is skipped, and the list goes on with the next index.
        if (name != nullptr) printf("%s\n", name);
        axFree(name);
    }
}

// "/virtual" or "wave/virtual": the built-in driver's virtual-clock device.
bool isBuiltinVirtualDevice(const std::string &name)
{
    // The name is split at its first slash, and the whole rest must be "virtual", so
    // "wave/virtual2" does not match. A bare "virtual" does not match either: main passes the full
    // name, in which the driver part stands before the slash.
    const size_t slash = name.find('/');
    if (slash == std::string::npos || name.compare(slash + 1, std::string::npos, "virtual") != 0)
        return false;
    return slash == 0 || name.compare(0, slash, AX_WAVE_DEVICE_DRIVER_NAME) == 0;
}

// Nobody else moves the virtual device's clock: this thread plays it, a
// little faster than real time, until the player has finished.
class VirtualClock {
public:
    explicit VirtualClock(bool active)
    {
        // The thread is started in the constructor's body, when done_ is already initialised,
        // because run reads it at once. An inactive clock leaves thread_ empty.
        if (active) thread_ = std::thread([this] { run(); });
    }
    ~VirtualClock()
    {
        done_ = true;
        // A std::thread that is still joinable when destroyed ends the program, so the loop is
        // told to stop and then waited for. The test skips the clock that never started a thread.
        if (thread_.joinable()) thread_.join();
    }

private:
    void run()
    {
        while (!done_) {
            axAdvanceVirtualPcm(AX_PCM_OUTPUT, 4096);
            // The pause keeps the loop from using a whole processor core while the player works.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Written by the thread that destroys the clock and read by the playing thread, hence atomic.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Returns 1 when the file was played to the player's satisfaction. The caller counts each other
// value as a failure, including the 0 for a file that did not open.
int playFile(const std::string &driver_name, const char *file_name, const SoundFileRequest &request,
             bool virtual_device)
{
    AxWaveInfo wave;
    AxSongInfo song;
    axInitSongInfoV2(&song);
    int error = 1;
    std::string note;
    AxPlugin *reader = openSoundForReading(file_name, request, &wave, &song, &error, &note);
    if (reader == nullptr) {
        fprintf(stderr, "orvane-play: %s: %s\n", file_name, openFailureText(error, true).c_str());
        return 0;
    }
    if (!note.empty()) fprintf(stderr, "orvane-play: %s: %s\n", file_name, note.c_str());
    int result;
    {
        // The clock must run before playing starts, since the virtual device gets no further
        // without it. The inner block ends it right after the player returns, so its thread is
        // gone before the reader is closed and the next file gets a new one.
        VirtualClock clock(virtual_device);
        result = axPlayPluginThroughDriver(driver_name.c_str(), reader, &wave, nullptr);
    }
    axCloseFilePlugin(reader);
    if (result != 1) fprintf(stderr, "orvane-play: %s: playing failed\n", file_name);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    static const option kOptions[] = {
        {"device", required_argument, nullptr, 'd'},
        {"driver", required_argument, nullptr, 'D'},
        {"list", no_argument, nullptr, 'l'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    SoundFileRequest request;
    const char *device = nullptr;
    const char *driver = "";
    bool list = false;
    bool ok = true;
    int c;
    while ((c = getopt_long(argc, argv, "d:D:lt:b:c:r:h", kOptions, nullptr)) != -1) {
        // The raw options are tried first. The switch sees only what they answer with -1, which
        // includes the '?' that getopt_long returns for an unknown option.
        const int taken = takeRawFormatOption("orvane-play", c, optarg, &request);
        if (taken == 0) return 2;
        if (taken == 1) continue;
        switch (c) {
        case 'd': device = optarg; break;
        case 'D': driver = optarg; break;
        case 'l': list = true; break;
        case 'h': printUsage(stdout); return 0;
        default: ok = false; break;
        }
        if (!ok) {
            printUsage(stderr);
            return 2;
        }
    }
    // Acted on only after the whole command line has been read, and before the test for files,
    // since listing needs none.
    if (list) {
        listDevices();
        return 0;
    }
    if (optind >= argc) {
        printUsage(stderr);
        return 2;
    }
    // Without -d the driver name goes to the player as given, empty if -D is missing too. With -d
    // it is replaced by the full name made from both.
    std::string driver_name = driver;
    if (device != nullptr) {
        char *full = xaxGetAudioDeviceFullName(driver, device);
        // A device that gives no full name ends the program with 1 before a file is opened.
        if (full == nullptr) return 1;
        driver_name = full;
        // The string assignment above has copied the text, so the allocated one can go.
        axFree(full);
    }
    // Decided once from the final name, as the device is the same for each file.
    const bool virtual_device = isBuiltinVirtualDevice(driver_name);
    int failures = 0;
    for (int i = optind; i < argc; i++) {
        // A failed file does not stop the ones after it; it only turns the exit code into 1.
        if (playFile(driver_name, argv[i], request, virtual_device) != 1) failures++;
    }
    return failures == 0 ? 0 : 1;
}
