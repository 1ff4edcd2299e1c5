// Playback on the virtual-clock device: what reaches the device is the
// region (repeated exactly in loop play), the reported positions follow the
// device's clock, a stop ends the play at once, a region changed while
// playing plays from its new start; on the file device the played samples
// are the region's.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "audio/play_sound.h"
#include "base/folders.h"
#include "tests/app/edit_harness.h"

namespace {

struct PlayReports {
    std::mutex lock;
    std::vector<int64_t> positions;
    std::vector<int> in_thread;
};

PlayReports &playReports()
{
    static PlayReports reports;
    return reports;
}

int recordPlay(OvWaveRec *, int in_thread, int64_t position, void *)
{
    std::lock_guard<std::mutex> guard(playReports().lock);
    playReports().positions.push_back(position);
    playReports().in_thread.push_back(in_thread);
    return 1;
}

class PlaybackTest : public EditHarness {
protected:
    void SetUp() override
    {
        EditHarness::SetUp();
        axClearVirtualPcm();
        samples_at_stop = -1;
        strcpy(state.audio_driver, "wave/virtual");
        state.thread_safe = 1;
        state.use_thread = 1;
        state.play_func = recordPlay;
        state.play_read_length = 256;
        state.audio_buffer_size = 512;
        {
            std::lock_guard<std::mutex> guard(playReports().lock);
            playReports().positions.clear();
            playReports().in_thread.clear();
        }
    }
    void TearDown() override
    {
        EditHarness::TearDown();
        axClearVirtualPcm();
    }
    // A 16-bit document of non-zero samples in which no stretch of a
    // hundred repeats.
    OvWaveRec *document(int64_t points, int channels = 1)
    {
        samples.clear();
        for (int64_t i = 0; i < points * channels; i++) {
            int v = static_cast<int>((i * 7919) % 65521) - 32760;
            samples.push_back(static_cast<int16_t>(v == 0 ? 1 : v));
        }
        const std::string path = input("play.raw");
        writeValues(path, samples);
        int error = 0;
        OvWaveRec *wave = getWave(&state, nullptr, path.c_str(), "input_raw", "raw", 16, channels, 1, 8000.0,
                                  1, 0, 0, &error, 0);
        if (wave != nullptr) chains.push_back(wave);
        return wave;
    }
    // Moves the clock on while the wave plays; stop_after (frames played)
    // stops it; change is called once a position at or past change_at has
    // been reported (so the play has begun: the device plays its primed
    // silence first).
    void runClock(OvWaveRec *wave, int64_t stop_after = -1, int64_t change_at = -1,
                  const std::function<void()> &change = nullptr)
    {
        runClockUntil(
            wave, [stop_after] { return stop_after >= 0 && axGetVirtualPcmPlayedFrames() >= stop_after; },
            change_at, change);
    }
    // As runClock, stopping the play once stop_now says so.
    void runClockUntil(OvWaveRec *wave, const std::function<bool()> &stop_now, int64_t change_at = -1,
                       const std::function<void()> &change = nullptr)
    {
        bool changed = false;
        for (int i = 0; i < 200000; i++) {
            ovLockMutex(wave);
            bool playing = ovIsWavePlaying(wave) == 1;
            ovUnlockMutex(wave);
            if (!playing && i > 0) break;
            axAdvanceVirtualPcm(AX_PCM_OUTPUT, 64);
            if (!changed && change_at >= 0 && reachedPosition(change_at)) {
                change();
                changed = true;
            }
            if (stop_now()) {
                // Counted once the stop is raised: the play thread may write
                // for as long as this thread waits between the two.
                ovStopProcess(wave);
                if (samples_at_stop < 0) samples_at_stop = documentSamplesSubmitted();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        ovLockMutex(wave);
        AxThread *thread = wave->core->play_thread;
        ovUnlockMutex(wave);
        if (thread != nullptr) waitThreadWin(thread);
    }
    bool reachedPosition(int64_t position)
    {
        std::lock_guard<std::mutex> guard(playReports().lock);
        for (int64_t p : playReports().positions) {
            if (p >= position) return true;
        }
        return false;
    }
    // Samples of the document that reached the device: the document has no
    // zero sample, the device's priming is all zeros.
    int64_t documentSamplesSubmitted()
    {
        std::vector<int16_t> all = submitted();
        return std::count_if(all.begin(), all.end(), [](int16_t v) { return v != 0; });
    }
    // What reached the device, without the leading silence of the priming.
    std::vector<int16_t> submitted()
    {
        std::vector<int16_t> all(static_cast<size_t>(axGetVirtualPcmSubmittedSize()) / 2);
        axReadVirtualPcmSubmitted(all.data(), 0, static_cast<int64_t>(all.size()) * 2);
        auto first = std::find_if(all.begin(), all.end(), [](int16_t v) { return v != 0; });
        return std::vector<int16_t>(first, all.end());
    }
    std::vector<int16_t> region(int64_t offset, int64_t length) const
    {
        return std::vector<int16_t>(samples.begin() + offset, samples.begin() + offset + length);
    }
    std::vector<int64_t> positions()
    {
        std::lock_guard<std::mutex> guard(playReports().lock);
        return playReports().positions;
    }

    std::vector<int16_t> samples;
    // Document samples on the device when runClock first stopped the play.
    int64_t samples_at_stop = -1;
};

TEST_F(PlaybackTest, TheRegionReachesTheDeviceAndThePositionsFollowTheClock)
{
    OvWaveRec *wave = document(3000);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(ovPlayWave(wave, 500, 1700, 0, 0), 1);
    runClock(wave);
    std::vector<int16_t> played = submitted();
    // Trailing silence after the region may follow.
    ASSERT_GE(played.size(), 1700u);
    EXPECT_EQ(std::vector<int16_t>(played.begin(), played.begin() + 1700), region(500, 1700));
    EXPECT_TRUE(std::all_of(played.begin() + 1700, played.end(), [](int16_t v) { return v == 0; }));
    std::vector<int64_t> seen = positions();
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.front(), OV_PROCESS_STARTED);
    EXPECT_EQ(seen[1], 500);
    EXPECT_EQ(seen[seen.size() - 2], OV_PROCESS_FINAL_POSITION);
    EXPECT_EQ(seen.back(), OV_PROCESS_FINISHED);
    int64_t last = 500;
    for (size_t i = 2; i + 2 < seen.size(); i++) {
        EXPECT_GE(seen[i], last) << i;
        EXPECT_LE(seen[i], 2200) << i;
        last = seen[i];
    }
    // A position report from the device's own thread says so.
    std::lock_guard<std::mutex> guard(playReports().lock);
    for (int flag : playReports().in_thread) EXPECT_EQ(flag, 1);
}

TEST_F(PlaybackTest, DevicePositionsMapThroughTheRingToFilePositions)
{
    OvAudioRec record{};
    ovResetPlayPositions(&record, 100, 200);
    ovPushPlayPosition(&record, 100, 100, 200);
    ovPushPlayPosition(&record, 100, 150, 200);
    EXPECT_EQ(ovGetFilePlayPosition(&record, 0), 100);
    EXPECT_EQ(ovGetFilePlayPosition(&record, 99), 199);
    EXPECT_EQ(ovGetFilePlayPosition(&record, 100), 100);
    EXPECT_EQ(ovGetFilePlayPosition(&record, 210), 160);
    EXPECT_EQ(ovGetFilePlayPosition(&record, 290), 200);
    ovPushPlayPosition(&record, 50, 0, 10);
    ovPushPlayPosition(&record, 10, 0, 10);
    // Older than the ring: the oldest entry's offset.
    EXPECT_EQ(ovGetFilePlayPosition(&record, 5), record.positions[0].offset);
}

TEST_F(PlaybackTest, LoopPlayRepeatsTheRegionExactlyUntilStopped)
{
    OvWaveRec *wave = document(2000);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(ovPlayWave(wave, 300, 700, 0, 1), 1);
    // Stopped by what reached the device, not by the clock: a stop primes
    // the device with silence again, and a slow play loop may be only a
    // little ahead of the clock.
    runClockUntil(wave, [this] { return submitted().size() >= 2100; });
    std::vector<int16_t> played = submitted();
    ASSERT_GE(played.size(), 2100u);
    for (size_t i = 0; i < 2100; i++) ASSERT_EQ(played[i], samples[300 + i % 700]) << i;
    std::vector<int64_t> seen = positions();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), OV_PROCESS_FINAL_POSITION), 0);
    EXPECT_EQ(seen.back(), OV_PROCESS_FINISHED);
    EXPECT_EQ(wave->core->play_flag, 0);
    EXPECT_EQ(wave->core->process_flag, 0);
}

TEST_F(PlaybackTest, AStopEndsThePlayWithoutTheFinalPosition)
{
    OvWaveRec *wave = document(40000);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(ovPlayWave(wave, 0, 0, 0, 0), 1);
    EXPECT_EQ(ovPlayWave(wave, 0, 0, 0, 0), 0) << "one play at a time";
    int error = 0;
    OvWaveRec *other = getWave(&state, nullptr, input("play.raw").c_str(), "input_raw", "raw", 16, 1, 1,
                               8000.0, 1, 0, 0, &error, 0);
    ASSERT_NE(other, nullptr);
    chains.push_back(other);
    // Wait until the first one has the device, then a second document is refused.
    for (int i = 0; i < 5000 && ovIsAudioRecordClaimed() == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ovPlayWave(other, 0, 0, 0, 0), 0) << "one document plays at a time";
    EXPECT_EQ(other->core->play_flag, 0);
    runClock(wave, 1000);
    ASSERT_GE(samples_at_stop, 0);
    // However late the play loop sees the stop, it finishes at most the
    // read and the write it is in: two half buffers of the play's buffer.
    ASSERT_NE(ovGetAudioRec(), nullptr);
    EXPECT_LE(documentSamplesSubmitted() - samples_at_stop, ovGetAudioRec()->buffer_size / 2);
    EXPECT_LT(documentSamplesSubmitted(), 40000);
    std::vector<int64_t> seen = positions();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), OV_PROCESS_FINAL_POSITION), 0);
    EXPECT_EQ(seen.back(), OV_PROCESS_FINISHED);
    EXPECT_EQ(wave->core->process_finished, 1);
    EXPECT_EQ(ovIsWavePlayable(wave), 1);
}

TEST_F(PlaybackTest, ARegionChangedWhilePlayingPlaysFromItsNewStart)
{
    // Longer than the device queues at once, so the change comes while the
    // old region is still being read.
    OvWaveRec *wave = document(60000);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(ovPlayWave(wave, 0, 40000, 0, 0), 1);
    runClock(wave, -1, 300, [&] { ovSetPlayRegion(wave, 5000, 600); });
    std::vector<int16_t> played = submitted();
    // The old region up to some point, then the new region whole.
    auto start = std::search(played.begin(), played.end(), samples.begin() + 5000, samples.begin() + 5600);
    ASSERT_NE(start, played.end());
    size_t before = static_cast<size_t>(start - played.begin());
    EXPECT_EQ(std::vector<int16_t>(played.begin(), start), region(0, static_cast<int64_t>(before)));
    EXPECT_LT(before, 40000u);
    EXPECT_EQ(std::vector<int16_t>(start, start + 600), region(5000, 600));
}

TEST_F(PlaybackTest, OnTheFileDeviceThePlayedSamplesAreTheRegion)
{
    const std::string out = input("played.wav");
    snprintf(state.audio_driver, sizeof state.audio_driver, "wave/file:%s", out.c_str());
    state.thread_safe = 0;
    OvWaveRec *wave = document(1500, 2);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(ovPlayWave(wave, 100, 900, 0, 0), 1);
    OvWaveRec *played = open(out);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->num_channel, 2);
    EXPECT_EQ(versionSamples<int16_t>(played), region(200, 1800));
}

TEST_F(PlaybackTest, AJumpOutsideTheRegionPlaysOnFromTheNewPointOverTheWholeFile)
{
    OvWaveRec *wave = document(60000);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(ovPlayWave(wave, 1000, 30000, 0, 0), 1);
    runClock(wave, -1, 1300, [&] { ovSetPlayStartOffset(wave, 40000, 0); });
    std::vector<int16_t> played = submitted();
    auto jump = std::search(played.begin(), played.end(), samples.begin() + 41000, samples.begin() + 41100);
    ASSERT_NE(jump, played.end());
    EXPECT_EQ(std::vector<int16_t>(played.begin(), jump), region(1000, jump - played.begin()));
    // On to the end of the file: the region became the whole file.
    std::vector<int16_t> rest(jump, played.end());
    while (!rest.empty() && rest.back() == 0) rest.pop_back();
    EXPECT_EQ(rest, region(41000, 19000));
    EXPECT_EQ(wave->play_offset, 0);
    EXPECT_EQ(wave->play_length, 60000);
}

// The play command gets a 16-bit WAV file of the whole region (longer than
// the old limit of 16384 points), framed by half a second of silence; it
// runs on the play thread. Samples of 17 to 24 bits are on the 24-bit scale
// and are divided by 256, those of 25 to 32 bits by 65536.
TEST_F(PlaybackTest, ThePlayCommandPlaysTheWholeRegionScaledToSixteenBits)
{
    struct Case {
        int bits;
        int container;
        double divisor;
    };
    const Case cases[] = {{24, 24, 256.0}, {20, 24, 256.0}, {28, 32, 65536.0}};
    state.play_by_device = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        const std::string tag = std::to_string(c.bits);
        const std::string out = input("command" + tag + ".wav");
        ASSERT_EQ(axSetPlayCommand(("cp %F " + out).c_str()), 1);
        const double top = c.divisor * 32000.0;
        std::vector<int32_t> deep;
        for (int i = 0; i < 30000; i++)
            deep.push_back(static_cast<int32_t>(std::fmod(i * 2731.0 * c.divisor, 2.0 * top) - top));
        std::vector<unsigned char> packed;
        for (int32_t v : deep) {
            for (int b = 0; b < c.container / 8; b++)
                packed.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * b)));
        }
        const std::string path = input("deep" + tag + ".raw");
        writeValues(path, packed);
        int error = 0;
        OvWaveRec *wave = getWave(&state, nullptr, path.c_str(), "input_raw", "little", c.container, 1, 1,
                                  8000.0, 1, 0, 0, &error, 0);
        ASSERT_NE(wave, nullptr);
        chains.push_back(wave);
        wave->samp_bit = c.bits;
        ASSERT_EQ(ovPlayWave(wave, 1000, 20000, 0, 0), 1);
        for (int i = 0; i < 10000 && ovIsWavePlaying(wave) == 1; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_NE(wave->core->play_thread, nullptr) << "the command ran on the play thread";
        waitThreadWin(wave->core->play_thread);
        OvWaveRec *played = open(out);
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(played->samp_bit, 16);
        std::vector<int16_t> expected(4000, 0);
        for (int i = 1000; i < 21000; i++)
            expected.push_back(
                static_cast<int16_t>(std::floor(deep[static_cast<size_t>(i)] / c.divisor + 0.5)));
        expected.insert(expected.end(), 4000, 0);
        EXPECT_EQ(versionSamples<int16_t>(played), expected);
    }
}

// The file handed to the play command has a name anyone can predict in the
// shared temporary folder; a link planted there must not make the play
// write through it into another file.
TEST_F(PlaybackTest, ThePlayCommandsFileNeverWritesThroughALinkPlantedInTheSharedFolder)
{
    state.play_by_device = 0;
    const std::string out = input("command.wav");
    ASSERT_EQ(axSetPlayCommand(("cp %F " + out).c_str()), 1);
    const std::string victim = input("victim.txt");
    writeText(victim, "precious\n");
    const std::string planted =
        std::string(axGetTempDir()) + "/ax" + std::to_string(static_cast<long>(getpid())) + ".wav";
    unlink(planted.c_str());
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    OvWaveRec *wave = document(100);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(ovPlayWave(wave, 0, 0, 0, 0), 1);
    for (int i = 0; i < 10000 && ovIsWavePlaying(wave) == 1; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(wave->core->play_thread, nullptr);
    waitThreadWin(wave->core->play_thread);
    const std::vector<unsigned char> kept = fileBytes(victim);
    EXPECT_TRUE(std::string(kept.begin(), kept.end()) == "precious\n") << kept.size() << " bytes";
    OvWaveRec *played = open(out);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->total_length, wave->total_length + 2 * static_cast<int64_t>(wave->samp_rate * 0.5));
    unlink(planted.c_str());
}

std::vector<std::string> folderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A WAV play file holds what its RIFF size field counts: 36 bytes of header
// after the field and 2 bytes a sample, in all at most 0xFFFFFFFF. A longer
// region is refused as too long before any file is made; the headerless
// form has no such bound.
TEST_F(PlaybackTest, ThePlayCommandRefusesARegionNoWavFileHolds)
{
    const std::string out = input("command.wav");
    ASSERT_EQ(axSetPlayCommand(("cp %F " + out).c_str()), 1);
    OvWaveRec *wave = document(100);
    ASSERT_NE(wave, nullptr);
    const int64_t silence = 4000; // half a second at 8000 Hz, one channel
    const int64_t limit = (0xFFFFFFFFLL - 36) / 2 - 2 * silence;
    const std::vector<std::string> temp_files = folderEntries(state.temp_dir);
    struct Case {
        const char *name;
        int play_file_wav;
        int64_t length;
        bool refused;
    } cases[] = {{"WAV over the limit", 1, limit + 1, true},
                 {"WAV far over the limit", 1, INT64_MAX / 2, true},
                 {"WAV at the limit", 1, limit, false},
                 {"headerless over the limit", 0, limit + 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editReports().clear();
        unlink(out.c_str());
        state.play_file_wav = c.play_file_wav;
        const int result = playWaveFile(wave, 0, c.length);
        EXPECT_EQ(editReports().errors,
                  c.refused ? std::vector<int>{OV_ERROR_PLAY_TOO_LONG} : std::vector<int>{});
        EXPECT_EQ(result, c.refused ? 0 : 1);
        EXPECT_EQ(access(out.c_str(), F_OK) == 0, !c.refused) << "the command ran";
        EXPECT_EQ(folderEntries(state.temp_dir), temp_files);
    }
    unlink(out.c_str());
}

TEST_F(PlaybackTest, RecordingIntoARegionReplacesItWithWhatTheInputDelivered)
{
    OvWaveRec *wave = document(1000);
    ASSERT_NE(wave, nullptr);
    int running = 0;
    editWave(wave, OV_EDIT_RECORD, 0, 100, 500, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 1,
             &running);
    ASSERT_EQ(running, 1);
    for (int i = 0; i < 100000; i++) {
        ovLockMutex(wave);
        bool done = wave->core->process_flag == 0 && wave->core->edit_thread_busy == 0;
        ovUnlockMutex(wave);
        if (done) break;
        axAdvanceVirtualPcm(AX_PCM_INPUT, 64);
        axAdvanceVirtualPcm(AX_PCM_OUTPUT, 64);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    waitThreadWin(wave->core->edit_thread);
    ASSERT_NE(wave->prev, nullptr);
    std::vector<int16_t> expected = region(0, 100);
    for (int i = 0; i < 500; i++) expected.push_back(static_cast<int16_t>(i));
    std::vector<int16_t> tail = region(600, 400);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(versionSamples<int16_t>(wave->prev), expected);
}

// Reports of a play whose window closes while its last report waits on the
// GUI thread: the report is held until the test has freed the document, as
// the closing window does, and then answers as a dropped report does.
struct EndGate {
    std::mutex lock;
    std::condition_variable changed;
    bool finishing = false;
    bool freed = false;
    bool error_reported = false;
};

EndGate &endGate()
{
    static EndGate gate;
    return gate;
}

int closeWhileFinishing(OvWaveRec *, int, int64_t position, void *)
{
    EndGate &gate = endGate();
    std::unique_lock<std::mutex> lock(gate.lock);
    if (position == OV_PROCESS_FINISHED) {
        gate.finishing = true;
        gate.changed.notify_all();
        gate.changed.wait(lock, [&gate] { return gate.freed; });
        return 0;
    }
    if (position == OV_PROCESS_ERROR) {
        gate.error_reported = true;
        gate.changed.notify_all();
    }
    return 1;
}

TEST_F(PlaybackTest, TheEndOfAPlayReadsNothingOfADocumentFreedWhileItsLastReportWaits)
{
    {
        EndGate &gate = endGate();
        std::lock_guard<std::mutex> guard(gate.lock);
        gate.finishing = gate.freed = gate.error_reported = false;
    }
    state.play_func = closeWhileFinishing;
    OvWaveRec *wave = document(2000);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(ovPlayWave(wave, 0, 0, 0, 0), 1);
    EndGate &gate = endGate();
    for (int i = 0; i < 200000; i++) {
        {
            std::lock_guard<std::mutex> guard(gate.lock);
            if (gate.finishing) break;
        }
        axAdvanceVirtualPcm(AX_PCM_OUTPUT, 64);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    {
        std::lock_guard<std::mutex> guard(gate.lock);
        ASSERT_TRUE(gate.finishing);
    }
    // The document no longer counts as busy, so its window may close: the
    // core stays (the play thread holds it, and so does the test, to join
    // the thread at the end), the document goes.
    EXPECT_EQ(ovIsWaveProcessing(wave), 0);
    OvWaveCoreRec *core = wave->core;
    axLockMutex(core->wave_mutex);
    core->ref_count++;
    axUnlockMutex(core->wave_mutex);
    chains.erase(std::find(chains.begin(), chains.end(), wave));
    ovFreeWaveHistory(wave);
    {
        std::unique_lock<std::mutex> lock(gate.lock);
        gate.freed = true;
        gate.changed.notify_all();
        // The dropped report fails the play, which is reported as an error.
        EXPECT_TRUE(
            gate.changed.wait_for(lock, std::chrono::seconds(10), [&gate] { return gate.error_reported; }));
    }
    // The thread lets go of the core last; the test's reference then
    // frees it, joining the thread.
    int left = -1;
    for (int i = 0; i < 100000 && left < 0; i++) {
        axLockMutex(core->wave_mutex);
        if (core->play_thread_busy == 0) left = --core->ref_count;
        axUnlockMutex(core->wave_mutex);
        if (left < 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_EQ(left, 0);
    ovReleaseWaveCore(core, nullptr);
}

} // namespace

// The program has one audio record: a play or recording of one document
// claims it, and a start for another document, however close in time, is
// refused until the first gives it back.
TEST_F(PlaybackTest, OnlyOneDocumentAtATimeClaimsTheAudioRecord)
{
    OvWaveRec *first = document(1000);
    OvWaveRec *second = document(1000);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(ovInitAudio(&state), 1);

    OvAudioRec *record = ovBeginAudio(first, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ovIsAudioRecordClaimed(), 1);
    EXPECT_EQ(ovBeginAudio(second, 0), nullptr) << "the second document took the record over";
    EXPECT_EQ(ovIsWavePlayable(second), 0);
    EXPECT_EQ(record->wave, first);
    EXPECT_EQ(ovEndAudio(record), 1);
    EXPECT_EQ(ovIsAudioRecordClaimed(), 0);
    record = ovBeginAudio(second, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ovEndAudio(record), 1);

    // Two starts released at the same instant: exactly one claim holds.
    for (int round = 0; round < 200; round++) {
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        OvAudioRec *claims[2] = {nullptr, nullptr};
        auto start = [&](int i, OvWaveRec *wave) {
            ready++;
            while (!go.load()) std::this_thread::yield();
            claims[i] = ovBeginAudio(wave, 1);
        };
        std::thread a(start, 0, first);
        std::thread b(start, 1, second);
        while (ready.load() < 2) std::this_thread::yield();
        go = true;
        a.join();
        b.join();
        ASSERT_EQ((claims[0] != nullptr) + (claims[1] != nullptr), 1) << "round " << round;
        ovEndAudio(claims[0] != nullptr ? claims[0] : claims[1]);
    }
}

// The play command runs on the play thread: until it ends the document is
// busy, so no edit starts on it and its window cannot close under the play.
TEST_F(PlaybackTest, ThePlayCommandKeepsItsDocumentBusyUntilItEnds)
{
    state.play_by_device = 0;
    const std::string hold = input("hold.fifo");
    unlink(hold.c_str());
    ASSERT_EQ(mkfifo(hold.c_str(), 0600), 0);
    // The command waits until the test opens the pipe for writing.
    ASSERT_EQ(axSetPlayCommand(("cat " + hold + " >/dev/null; : %F").c_str()), 1);
    OvWaveRec *wave = document(100);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(ovPlayWave(wave, 0, 0, 0, 0), 1);
    EXPECT_EQ(ovIsWaveProcessing(wave), 1);
    EXPECT_EQ(ovClaimProcess(wave), 0) << "an edit started during the play";
    EXPECT_EQ(ovPlayWave(wave, 0, 0, 0, 0), 0);

    const int fd = ::open(hold.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ::close(fd);
    for (int i = 0; i < 10000 && ovIsWavePlaying(wave) == 1; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(wave->core->play_thread, nullptr);
    waitThreadWin(wave->core->play_thread);
    EXPECT_EQ(ovIsWavePlaying(wave), 0);
    EXPECT_EQ(ovIsWaveProcessing(wave), 0);
    EXPECT_EQ(ovIsWaveProcessFinished(wave), 1);
    unlink(hold.c_str());
}
