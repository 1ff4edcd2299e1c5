// Vectors as audio files through the audio library's I/O plug-ins.

#include <algorithm>
#include <atomic>

#include "audio/io_plugin.h"
#include "vector/file_io.h"

namespace {

// Counts values across all channels, not frames. It caps each write and so sets how often the
// callback runs: 20000 values, if every write is complete, go out as 8192, 8192 and 3616.
constexpr int kBlockSamples = 8192;
enum ProgressCode { kStarting = 8, kBlockWritten = 16, kFinished = 32 };

AxPlugin *openThroughLibrary(const char *plugin_name, const char *path, const char *mode, AxWaveInfo *info)
{
    return axOpenFilePluginArg(plugin_name, path, mode, AX_DEVICE_TYPE_FILE, info, nullptr, 0, nullptr,
                               nullptr);
}

int writeThroughLibrary(AxPlugin *plugin, double *data, int count, double weight)
{
    return axWritePluginDoubleWeighted(plugin, data, count, weight);
}

int closeThroughLibrary(AxPlugin *plugin) { return axCloseFilePlugin(plugin); }

const AxDVWaveFileHost kLibraryHost = {
    .open = openThroughLibrary, .write = writeThroughLibrary, .close = closeThroughLibrary};

// Replaced only by tests, before any audio file is written.
std::atomic<const AxDVWaveFileHost *> wave_host{&kLibraryHost};

// Returns -1 for a null vector or a failed open, otherwise the number of values written. A failed
// write or a cancelling callback also ends with a count, so a caller detects a short file by
// comparing the result with x->length.
int writeWave(DVector *x, const char *path, const char *plugin_name, int samp_bit, int num_channel,
              double samp_rate, double weight, AxDVWaveFileCallback callback, void *user_data)
{
    if (x == nullptr) return -1;
    // Loaded once, so the plug-in is opened, written and closed through the same host even if the
    // host is replaced meanwhile.
    const AxDVWaveFileHost *host = wave_host.load();
    AxWaveInfo info;
    axInitWaveInfo(&info);
    info.samp_bit = samp_bit;
    info.num_channel = num_channel;
    info.samp_rate = samp_rate;
    // The length is per channel: 20000 values in 2 channels give 10000. The lower bound of 1
    // avoids dividing by zero.
    info.length = x->length / std::max(num_channel, 1);
    AxPlugin *plugin = host->open(plugin_name, path, "w", &info);
    if (plugin == nullptr) return -1;
    // A callback returning 0 cancels. The plug-in is closed first, and kFinished is not sent.
    if (callback != nullptr && callback(x, kStarting, 0, user_data) == 0) {
        host->close(plugin);
        return 0;
    }
    int written = 0;
    while (written < x->length) {
        int count = std::min(x->length - written, kBlockSamples);
        int result = host->write(plugin, x->data + written, count, weight);
        // A block of which nothing was written ends the writing as an error
        // does: a plug-in that reports no progress would be offered the same
        // block for ever. A block written in part goes on from where it ended.
        if (result <= 0) break;
        // Capped at count, so an over-reported result cannot move the offset past the block just
        // offered.
        written += std::min(result, count);
        if (callback != nullptr && callback(x, kBlockWritten, written, user_data) == 0) {
            host->close(plugin);
            return written;
        }
    }
    host->close(plugin);
    // Sent after closing, also when a write error ended the loop, so written may be below
    // x->length. The return value is ignored, as nothing is left to cancel.
    if (callback != nullptr) callback(x, kFinished, written, user_data);
    return written;
}

} // namespace

// Null restores the library host. Only the pointer is kept, so the table must outlive its use
// here.
void _dvSetWaveFileHost(const AxDVWaveFileHost *host)
{
    wave_host.store(host != nullptr ? host : &kLibraryHost);
}

// Tests by opening for reading, first with no plug-in named, then with plugin_name if one is
// given. Returns 1 if either open succeeds.
int dviswavefile(const char *path, const char *plugin_name)
{
    const AxDVWaveFileHost *host = wave_host.load();
    AxWaveInfo info;
    axInitWaveInfo(&info);
    AxPlugin *plugin = host->open(nullptr, path, "r", &info);
    if (plugin == nullptr && plugin_name != nullptr && plugin_name[0] != '\0') {
        // Reset because the failed open may have changed the info.
        axInitWaveInfo(&info);
        plugin = host->open(plugin_name, path, "r", &info);
    }
    if (plugin == nullptr) return 0;
    host->close(plugin);
    return 1;
}

int dvwritewavefile(DVector *x, const char *path, const char *plugin_name, int samp_bit, int num_channel,
                    double samp_rate, double weight)
{
    return writeWave(x, path, plugin_name, samp_bit, num_channel, samp_rate, weight, nullptr, nullptr);
}

// The callback receives the running total of values written, and user_data is passed through
// untouched.
int dvwritewavefilecb(DVector *x, const char *path, const char *plugin_name, int samp_bit, int num_channel,
                      double samp_rate, double weight, AxDVWaveFileCallback callback, void *user_data)
{
    return writeWave(x, path, plugin_name, samp_bit, num_channel, samp_rate, weight, callback, user_data);
}
