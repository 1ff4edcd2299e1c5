// Our own player over the audio drivers.

#include "audio/sound_player.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/io_access.h"
#include "audio/io_plugin.h"
#include "base/debug.h"
#include "base/exit.h"
#include "base/file.h"

namespace {

// Frames handled per round of the playing loop, which looks at the stop flag between rounds: at
// 8000 Hz one chunk lasts 4096 / 8000, about half a second.
const int kChunkFrames = 4096;

// Samples come from a reader; each call fills the buffer and gives how many
// samples it holds, 0 at the end, -1 on failure.
struct SampleSource {
    // readSource turns to raw only while plugin is null, so an entry point sets just one of the
    // two.
    AxPlugin *plugin = nullptr;
    FILE *raw = nullptr;
    // Raw files keep this default, which must agree with the 2-byte units that readSource takes
    // from them.
    int code = 16;
    int num_channel = 1;
    double samp_rate = 8000.0;
};

// Bytes that one sample takes in the buffer: code 16 gives 2, 24 gives 4 and 64 gives 8.
int sampleBytesOf(int code) { return code <= 16 ? 2 : code <= 33 ? 4 : 8; }

int readSource(SampleSource &source, std::vector<unsigned char> &buffer, int max_samples)
{
    if (source.plugin != nullptr) return axReadPlugin(source.plugin, buffer.data(), max_samples);
    // fread counts whole samples, so an odd last byte is dropped: 5 bytes left give 2 samples.
    size_t got = fread(buffer.data(), 2, static_cast<size_t>(max_samples), source.raw);
    // Samples read before an error are still handed out; the stream's error flag stays set, so the
    // next empty read reports the failure.
    if (got == 0 && ferror(source.raw)) return -1;
    return static_cast<int>(got);
}

// Answers 0 to the driver's position callback once a stop is asked.
int stopWhenAsked(AxAudioDriver *, uint32_t, void *, void *, void *user_data)
{
    const auto *stop = static_cast<const std::atomic<bool> *>(user_data);
    return stop->load() ? 0 : 1;
}

bool configure(AxAudioDriver *driver, const SampleSource &source, const std::atomic<bool> *stop)
{
    if (axSetAudioSampleBit(driver, source.code) != 1 ||
        axSetAudioSampleRate(driver, source.samp_rate) != 1 ||
        axSetAudioChannel(driver, source.num_channel) != 1)
        return false;
    // Without a flag no callback is registered, so stopWhenAsked can use user_data without a null
    // check.
    if (stop != nullptr) {
        axSetAudioCallbackFunc(driver, AX_AUDIO_OUTPUT_POSITION_CALLBACK, stopWhenAsked,
                               const_cast<std::atomic<bool> *>(stop));
    }
    return true;
}

bool stopped(const std::atomic<bool> *stop) { return stop != nullptr && stop->load(); }

bool playSamples(AxAudioDriver *driver, SampleSource &source, const std::atomic<bool> *stop)
{
    int max_samples = kChunkFrames * source.num_channel;
    // Sized for a full chunk over all channels: 16-bit stereo gives 4096 * 2 samples of 2 bytes,
    // 16384 bytes.
    std::vector<unsigned char> buffer(static_cast<size_t>(max_samples) * sampleBytesOf(source.code));
    while (!stopped(stop)) {
        int count = readSource(source, buffer, max_samples);
        if (count < 0) return false;
        if (count == 0) return true;
        // A short write counts as a failure unless a stop was asked.
        if (axWriteAudio(driver, buffer.data(), count) != count) return stopped(stop);
    }
    return true;
}

int playSource(const char *driver_name, SampleSource &source, const std::atomic<bool> *stop)
{
    AxAudioDriver *driver = axCreateAudioDriver(driver_name);
    if (driver == nullptr) {
        axMessage("can't create the audio driver \"%s\"\n", driver_name != nullptr ? driver_name : "");
        return 0;
    }
    // The player owns the driver to the end, also on its own thread: the
    // exit routine stops the player, which closes and frees the driver.
    axRemoveExitCallback(driver->exit_callback, driver);
    int result = 0;
    // The format has to be set before the device is opened; a refused format ends in the same
    // message as a failed open.
    if (configure(driver, source, stop) && axOpenAudioDevice(driver, "w") == 1) {
        bool played = playSamples(driver, source, stop);
        // After a read or write failure the sync branch runs too, unless a stop was asked.
        if (stopped(stop))
            axStopAudio(driver);
        else
            axSyncAudio(driver);
        axCloseAudioDevice(driver);
        // The flag is read again here, so a stop that arrives during the sync also turns the
        // result to 0.
        result = played && !stopped(stop) ? 1 : 0;
    } else {
        axMessage("can't open the audio device\n");
    }
    axFreeAudioDriver(driver);
    return result;
}

} // namespace

int axPlaySoundFileThroughDriver(const char *driver_name, const char *file_name,
                                 const std::atomic<bool> *stop)
{
    if (file_name == nullptr || file_name[0] == '\0') return 0;
    AxWaveInfo wave;
    axInitWaveInfo(&wave);
    AxSongInfo song;
    axInitSongInfoV2(&song);
    int error = 0;
    AxPlugin *plugin = axOpenFilePlugin(nullptr, file_name, "r", AX_DEVICE_TYPE_FILE, &wave, &song, nullptr,
                                        nullptr, &error);
    if (plugin == nullptr) {
        axMessage("can't open the sound file %s (error %d)\n", file_name, error);
        return 0;
    }
    // The call leaves the reader open, so it is closed here whatever the result.
    int result = axPlayPluginThroughDriver(driver_name, plugin, &wave, stop);
    axCloseFilePlugin(plugin);
    return result;
}

int axPlayPluginThroughDriver(const char *driver_name, AxPlugin *reader, const AxWaveInfo *wave,
                              const std::atomic<bool> *stop)
{
    if (reader == nullptr || wave == nullptr) return 0;
    SampleSource source{.plugin = reader,
                        .code = ax_io::transferCode(wave->samp_bit, ax_io::hasFloatData(reader)),
                        .num_channel = wave->num_channel,
                        .samp_rate = wave->samp_rate};
    return playSource(driver_name, source, stop);
}

int axPlayRawSoundFileThroughDriver(const char *driver_name, const char *file_name, int num_channel,
                                    double samp_rate, const std::atomic<bool> *stop)
{
    // A channel count below 1 would give playSamples an empty or negative buffer size; the rate is
    // left for the driver's setter to judge.
    if (file_name == nullptr || file_name[0] == '\0' || num_channel < 1) return 0;
    FILE *fp = axOpenRegularFileToRead(file_name);
    if (fp == nullptr) {
        const char *odd = ax_io::oddFileCause(file_name);
        axMessage("can't open the sound file %s: %s\n", file_name, odd != nullptr ? odd : strerror(errno));
        return 0;
    }
    SampleSource source{.raw = fp, .num_channel = num_channel, .samp_rate = samp_rate};
    int result = playSource(driver_name, source, stop);
    fclose(fp);
    return result;
}
