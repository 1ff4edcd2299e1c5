// Versions of a document: construction, the undo chain's links, the shared
// core's reference count and its worker threads, and the accessors.

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/wave/data_type.h"
#include "app/wave/edit_step.h"
#include "app/wave/engine_state.h"
#include "app/wave/temp_file.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "base/event.h"
#include "base/file.h"
#include "base/mutex.h"
#include "base/thread.h"
#include "tests/app/wave_mock_plugin.h"
#include "tests/base/temp_home.h"

namespace {

class WaveRecTest : public ::testing::Test {
protected:
    TempHome home;
    OvWaveStateRec state{};

    void SetUp() override { ovInitWaveStateRec(&state); }

    // Without share the version gets a core of its own; with it, the version joins share's core
    // and raises the reference count. The path is only a name to these tests, which never read
    // from it.
    OvWaveRec *soundFile(OvWaveRec *share = nullptr)
    {
        return ovInitWave(&state, share, "/music/a.wav", "input_wav", "WAV", 16, 2, 1, 44100.0, 1, 0);
    }

    // A version written by an edit: a real temporary file.
    OvWaveRec *tempVersion(OvWaveRec *share)
    {
        char name[OV_TEMP_NAME_SIZE];
        // EXPECT rather than ASSERT, because a fatal assertion leaves with a plain return, which a
        // function that returns a pointer cannot do.
        EXPECT_EQ(ovGetTempFile(&state, nullptr, name), 1);
        return ovInitWave(&state, share, name, "input_raw", "raw", 16, 2, 1, 44100.0, 0, 0);
    }
};

// Links newer as the next newer version of older.
void linkNewer(OvWaveRec *older, OvWaveRec *newer)
{
    // The link names run against time: prev leads to the newer version, towards redo, and next to
    // the older one, towards undo. The assertions below read the chain in that sense.
    older->prev = newer;
    newer->next = older;
}

TEST_F(WaveRecTest, NewSoundFileStartsWithItsDefaults)
{
    OvWaveRec *wave = soundFile();
    ASSERT_NE(wave, nullptr);
    OvWaveCoreRec *core = wave->core;
    ASSERT_NE(core, nullptr);
    EXPECT_STREQ(core->orig_filename, "/music/a.wav");
    EXPECT_STREQ(core->orig_plugin_name, "input_wav");
    EXPECT_STREQ(core->orig_file_type, "WAV");
    EXPECT_EQ(core->process_finished, 1);
    EXPECT_EQ(core->process_flag, 0);
    EXPECT_EQ(core->process_result, 1);
    EXPECT_EQ(core->data_type, 134);
    ASSERT_NE(core->data_type_rec, nullptr);
    EXPECT_STREQ(ovGetDataTypeName(wave), "Amplitude");
    EXPECT_EQ(core->ref_count, 1);
    EXPECT_NE(core->wave_mutex, nullptr);
    EXPECT_NE(core->file_mutex, nullptr);
    // Both events start signalled: a wait returns at once.
    EXPECT_EQ(axWaitEventTimeout(core->answer_event, 0), 0);
    EXPECT_EQ(axWaitEventTimeout(core->start_event, 0), 0);

    EXPECT_EQ(wave->sel_channel, -1);
    EXPECT_EQ(wave->thin_length, 1);
    EXPECT_EQ(wave->peak_thin_length, 256);
    EXPECT_EQ(wave->from_current_pos, 1);
    EXPECT_EQ(wave->doubles_flag, 0);
    EXPECT_EQ(wave->samp_rate2, 44100.0);
    EXPECT_EQ(wave->wave_state, &state);
    // A minimum above the maximum is a range that holds no value, so a version whose samples were
    // not yet looked at cannot pass for one with a real range.
    EXPECT_GT(wave->min16, wave->max16);
    EXPECT_GT(wave->min32, wave->max32);
    EXPECT_GT(wave->min_d, wave->max_d);
    // 8192 points of two 16-bit values in each block buffer.
    EXPECT_EQ(wave->buf_alloc_size, 8192 * 2 * 2);
    EXPECT_EQ(wave->readbuf_size, 8192 * 2 * 2);
    ovFreeWave(wave, 1);
}

TEST_F(WaveRecTest, BlockBuffersShrinkInPointsWithTheValuesPerPoint)
{
    OvWaveRec *spectrum =
        ovInitWave(&state, nullptr, "/tmp/s.ad", "input_raw", "raw", 64, 1, 4096, 100.0, 0, 0);
    ASSERT_NE(spectrum, nullptr);
    // 8192 / 4096 = 2 points would be too few: at least 8.
    EXPECT_EQ(spectrum->buf_alloc_size, 8 * 4096 * 8);
    // The lower bound applies to points, not bytes: 8 points of 4096 values at 8 bytes each come
    // to 262144 bytes for each buffer.
    EXPECT_EQ(spectrum->readbuf_size, 8 * 4096 * 8);
    EXPECT_EQ(spectrum->core->orig_filename, nullptr);
    EXPECT_EQ(spectrum->core->orig_plugin_name, nullptr);
    EXPECT_STREQ(spectrum->core->orig_file_type, "raw");
    ovFreeWave(spectrum, 1);
}

TEST_F(WaveRecTest, FreeingTheMiddleVersionRelinksItsNeighbours)
{
    OvWaveRec *oldest = soundFile();
    OvWaveRec *middle = tempVersion(oldest);
    OvWaveRec *newest = tempVersion(oldest);
    linkNewer(oldest, middle);
    linkNewer(middle, newest);
    EXPECT_EQ(oldest->core->ref_count, 3);
    // The name is copied because the free takes the record that holds it, and the check for the
    // removed file comes after that.
    const std::string middle_file = middle->filename;
    ASSERT_TRUE(axIsFile(middle_file.c_str()));

    ovFreeWave(middle, 1);
    EXPECT_EQ(oldest->prev, newest);
    EXPECT_EQ(newest->next, oldest);
    EXPECT_EQ(oldest->core->ref_count, 2);
    EXPECT_FALSE(axExist(middle_file.c_str()));

    // Dropping the newest (redo) end and the oldest (undo) end.
    OvWaveRec *redo = tempVersion(oldest);
    linkNewer(newest, redo);
    ovFreeWave(redo, 1);
    EXPECT_EQ(newest->prev, nullptr);
    // The oldest version is the one the others were given as share, yet it has no special hold on
    // the core: the count drops from 2 to 1 and newest keeps the core alive.
    ovFreeWave(oldest, 1);
    EXPECT_EQ(newest->next, nullptr);
    EXPECT_EQ(newest->core->ref_count, 1);
    ovFreeWave(newest, 1);
}

TEST_F(WaveRecTest, HistoryFreesEveryVersionAndItsTemporaryFile)
{
    OvWaveRec *versions[5];
    versions[0] = soundFile();
    for (int i = 1; i < 5; i++) {
        versions[i] = tempVersion(versions[0]);
        linkNewer(versions[i - 1], versions[i]);
    }
    std::string files[5];
    // The loop starts at 1 because versions[0] is the sound file, which has no temporary file to
    // lose; files[0] stays empty and is not checked.
    for (int i = 1; i < 5; i++) files[i] = versions[i]->filename;
    // The call starts in the middle, with two older and two newer versions around it, so the
    // history has to be followed along both links for all four temporary files to go.
    ovFreeWaveHistory(versions[2]);
    for (int i = 1; i < 5; i++) EXPECT_FALSE(axExist(files[i].c_str())) << files[i];
}

// Two threads free alternate versions of one chain at once: every unlink
// and every drop of the count happens once, and the last one frees the
// core exactly once (the sanitizer sees a double or missing free).
struct AlternateFrees {
    OvWaveRec **versions;
    int count;
    int first;
    void *go;
};

unsigned freeAlternateVersions(void *arg)
{
    auto *job = static_cast<AlternateFrees *>(arg);
    axWaitEvent(job->go);
    // With 64 versions, first = 0 frees 0, 2, ... 62 and first = 1 frees 1, 3, ... 63. No version
    // is freed twice, but neighbours in the chain belong to different threads, so each unlink can
    // meet the other thread at work on the same links.
    for (int i = job->first; i < job->count; i += 2) ovFreeWave(job->versions[i], 1);
    return 0;
}

TEST_F(WaveRecTest, TwoThreadsFreeingVersionsOfOneCoreFreeItOnce)
{
    constexpr int kVersions = 64;
    // Whether the frees overlap depends on scheduling, so the race is run many times, each round
    // with a new chain and a new core.
    for (int round = 0; round < 20; round++) {
        OvWaveRec *versions[kVersions];
        versions[0] = soundFile();
        for (int i = 1; i < kVersions; i++) {
            versions[i] = soundFile(versions[0]);
            linkNewer(versions[i - 1], versions[i]);
        }
        ASSERT_EQ(versions[0]->core->ref_count, kVersions);
        // The event stays signalled once set, so a single axSetEvent releases both threads.
        // Holding them back until both exist keeps the first from finishing its half before the
        // second starts.
        void *go = axCreateEvent(1, 0);
        AlternateFrees even{versions, kVersions, 0, go};
        AlternateFrees odd{versions, kVersions, 1, go};
        AxThread *a = axCreateThread(0, 0, freeAlternateVersions, &even);
        AxThread *b = axCreateThread(0, 0, freeAlternateVersions, &odd);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        axSetEvent(go);
        // The jobs and the versions array live in this loop's scope and the threads use the event,
        // so both threads must have ended before the event is destroyed and the round closes.
        waitThreadWin(a);
        waitThreadWin(b);
        axDestroyThread(a);
        axDestroyThread(b);
        axDestroyEvent(go);
    }
}

TEST_F(WaveRecTest, TheUserFileIsNeverDeleted)
{
    const std::string own = home / "own.raw";
    FILE *fp = fopen(own.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    // The version is freed with the same second argument, 1, that removes the file of a
    // tempVersion, so what spares this file is how the version was created, not how it is freed.
    OvWaveRec *wave = ovInitWave(&state, nullptr, own.c_str(), "input_raw", "raw", 16, 1, 1, 8000.0, 1, 0);
    ovFreeWave(wave, 1);
    EXPECT_TRUE(axIsFile(own.c_str()));
}

// The file of a temporary version, with some bytes in it; its inode.
struct stat writeVersionFile(OvWaveRec *version)
{
    FILE *fp = fopen(version->filename, "wb");
    EXPECT_NE(fp, nullptr);
    std::string bytes(1 << 16, 'x');
    // The EXPECT above reports a failed open but does not stop the function, so the pointer is
    // tested again before it is written to.
    if (fp != nullptr) {
        fwrite(bytes.data(), 1, bytes.size(), fp);
        fclose(fp);
    }
    struct stat info {};
    EXPECT_EQ(stat(version->filename, &info), 0);
    return info;
}

// The descriptors of this process open on the file of that inode (its
// name may be gone).
int descriptorsOn(const struct stat &file)
{
    // An unlinked file keeps its inode while a descriptor is open on it, so stat through the links
    // in /proc/self/fd still finds it. The device is compared too, because inode numbers are
    // unique only within one file system. A result of -1, when the folder cannot be opened, also
    // fails the callers' comparison with 0.
    int count = 0;
    DIR *dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    for (struct dirent *entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        struct stat info {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (entry->d_name[0] != '.' && stat(link.c_str(), &info) == 0 && info.st_dev == file.st_dev &&
            info.st_ino == file.st_ino)
            count++;
    }
    closedir(dir);
    return count;
}

// An edit after an undo cuts the redo versions off: their files' names go
// at once and their blocks are freed behind the edit, by the time the
// removals are waited for.
TEST_F(WaveRecTest, TheFilesOfACutRedoChainAreGoneOnceTheirRemovalIsDone)
{
    OvWaveRec *original = soundFile();
    OvWaveRec *undone = tempVersion(original);
    OvWaveRec *redo = tempVersion(original);
    OvWaveRec *redo_after = tempVersion(original);
    linkNewer(original, undone);
    linkNewer(undone, redo);
    linkNewer(redo, redo_after);
    const std::string names[] = {redo->filename, redo_after->filename};
    // The device and inode are taken while the names still exist; after the cut there is no path
    // left by which to identify the files.
    const struct stat files[] = {writeVersionFile(redo), writeVersionFile(redo_after)};
    OvWaveRec *edit = tempVersion(original);

    ASSERT_EQ(ovSetPrevWave(undone, edit), 1);
    EXPECT_EQ(undone->prev, edit);
    // The names are checked before the wait and the descriptors after it: the names must be gone
    // when ovSetPrevWave returns, while an open descriptor may hold a file's blocks a little
    // longer.
    for (const std::string &name : names) EXPECT_FALSE(axExist(name.c_str())) << name;
    ovWaitForFileRemovals();
    for (const struct stat &file : files) EXPECT_EQ(descriptorsOn(file), 0);
    ovFreeWaveHistory(edit);
}

// The atexit handler registered before the first removal runs after the
// removals' own wait at exit.
struct stat g_exit_file;

void checkClosedAtExit()
{
    // _exit ends the process at once with its own status. Calling exit again from a handler that
    // exit is running would be undefined.
    if (descriptorsOn(g_exit_file) != 0) _exit(3);
}

TEST_F(WaveRecTest, TheFilesOfDroppedVersionsAreClosedBeforeTheProcessEnds)
{
    // The style is a flag of the whole test program, so the old value is kept and put back for the
    // tests that follow.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, and its exit code tells the outcome: 0 is success, 3
    // a descriptor still open in the last handler, 4 a name that outlived the free. The child
    // removes the temporary home itself, because exit does not run the fixture's destructor.
    // Handlers run in reverse order of registration, which is why checkClosedAtExit is registered
    // before anything is freed.
    EXPECT_EXIT(
        {
            atexit(checkClosedAtExit);
            OvWaveRec *original = soundFile();
            OvWaveRec *dropped = tempVersion(original);
            linkNewer(original, dropped);
            g_exit_file = writeVersionFile(dropped);
            const std::string name = dropped->filename;
            ovFreeWaveHistory(original);
            if (axExist(name.c_str())) _exit(4);
            std::error_code ignored;
            std::filesystem::remove_all(home.path(), ignored);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(WaveRecTest, TheCoreLivesUntilItsLastVersionIsFreed)
{
    OvWaveRec *first = soundFile();
    OvWaveRec *second = soundFile(first);
    ASSERT_EQ(first->core, second->core);
    EXPECT_EQ(second->core->ref_count, 2);
    ovFreeWave(first, 1);
    EXPECT_EQ(second->core->ref_count, 1);
    // The original name and the mutex belong to the core, so they must still work through second
    // although first, which brought the core into being, is gone.
    EXPECT_STREQ(ovGetOrigFileName(second), "/music/a.wav");
    EXPECT_EQ(ovLockMutex(second), 1);
    EXPECT_EQ(ovUnlockMutex(second), 1);
    // The sanitizer's leak check sees the core, its mutexes and events go.
    ovFreeWave(second, 1);
}

// A worker that is inside its work while the last version goes: it keeps
// writing to the core for a while after the free has started.
struct BusyWorker {
    OvWaveCoreRec *core = nullptr;
    void *go = axCreateEvent(1, 0);
    std::atomic<bool> finished{false};
    // The thread waits on this event, so a BusyWorker may leave its scope only after its thread
    // has ended; the tests rely on the last ovFreeWave for that.
    ~BusyWorker() { axDestroyEvent(go); }
};

unsigned busyWork(void *arg)
{
    auto *worker = static_cast<BusyWorker *>(arg);
    axWaitEvent(worker->go);
    // Twenty rounds with a sleep in each keep the worker writing to the core well after the free
    // has begun. A free that did not wait would release the core and its mutex under these writes.
    for (int i = 0; i < 20; i++) {
        axLockMutex(worker->core->wave_mutex);
        worker->core->process_result = -i;
        axUnlockMutex(worker->core->wave_mutex);
        axSleep(2);
    }
    axLockMutex(worker->core->wave_mutex);
    worker->core->edit_thread_busy = 0;
    axUnlockMutex(worker->core->wave_mutex);
    // Set after the last use of the core, so finding it true right after the free shows that the
    // free waited for the work. The busy flag is cleared earlier, while the thread is still
    // running.
    worker->finished = true;
    return 0;
}

struct WaitCall {
    int calls = 0;
    AxThread *thread = nullptr;
    void *window = nullptr;
    BusyWorker *worker = nullptr;
};
// The callback's parameters have no place for a test's own data, so the record is global and each
// test resets it before use.
WaitCall g_wait_call;

int recordingThreadWait(OvWaveRec *, AxThread *thread, void *window)
{
    g_wait_call.calls++;
    g_wait_call.thread = thread;
    g_wait_call.window = window;
    // The worker is let go only from inside the wait, so it cannot have finished before the free
    // came to wait for it. The real wait still follows, since recording alone would let the core
    // go too early.
    if (g_wait_call.worker != nullptr) axSetEvent(g_wait_call.worker->go);
    return waitThreadWin(thread);
}

TEST_F(WaveRecTest, LastFreeJoinsAWorkerThatIsInsideItsWork)
{
    OvWaveRec *first = soundFile();
    OvWaveRec *second = soundFile(first);
    BusyWorker worker;
    worker.core = first->core;
    // The busy flag is up before the thread exists, because the worker clears it at its end and a
    // later store here could undo that.
    first->core->edit_thread_busy = 1;
    first->core->edit_thread = axCreateThread(0, 0, busyWork, &worker);
    ASSERT_NE(first->core->edit_thread, nullptr);

    // Second still holds the core, so this free must leave the worker alone. The worker is waiting
    // for go, which is set on the next line, and joining it here would never return.
    ovFreeWave(first, 1);
    axSetEvent(worker.go);
    ovFreeWave(second, 1);
    EXPECT_TRUE(worker.finished);
}

TEST_F(WaveRecTest, LastFreeWaitsThroughTheEngineCallbackWithTheOwnerWindow)
{
    int window_stand_in = 0;
    ovSetThreadWaitFunc(&state, recordingThreadWait);
    OvWaveRec *first = soundFile();
    OvWaveRec *second = soundFile(first);
    first->core->owner_window = &window_stand_in;
    BusyWorker worker;
    worker.core = first->core;
    first->core->play_thread_busy = 1;
    first->core->play_thread = axCreateThread(0, 0, busyWork, &worker);
    ASSERT_NE(first->core->play_thread, nullptr);
    // The pointer is copied now because the core that holds it is gone by the time it is compared.
    AxThread *thread = first->core->play_thread;
    g_wait_call = WaitCall{};
    g_wait_call.worker = &worker;

    ovFreeWave(first, 1);
    EXPECT_EQ(g_wait_call.calls, 0);
    // Nothing in this test sets go directly: the worker starts only when the callback runs, so the
    // last free has to wait by way of the callback.
    ovFreeWave(second, 1);
    EXPECT_EQ(g_wait_call.calls, 1);
    EXPECT_EQ(g_wait_call.thread, thread);
    EXPECT_EQ(g_wait_call.window, &window_stand_in);
    EXPECT_TRUE(worker.finished);
    // Clears the pointer to the local worker before it goes out of scope, so a later call of the
    // callback does not reach a destroyed object.
    g_wait_call = WaitCall{};
}

// The worker frees the last version of its own document: it cannot wait
// for itself, and must not hang.
struct SelfFreeingWorker {
    OvWaveRec *wave = nullptr;
    void *go = axCreateEvent(1, 0);
    void *done = axCreateEvent(1, 0);
    ~SelfFreeingWorker()
    {
        axDestroyEvent(go);
        axDestroyEvent(done);
    }
};

unsigned freeOwnDocument(void *arg)
{
    auto *worker = static_cast<SelfFreeingWorker *>(arg);
    axWaitEvent(worker->go);
    // After this call the version and its core are gone, so the thread touches only the worker
    // object from here on.
    ovFreeWave(worker->wave, 1);
    axSetEvent(worker->done);
    return 0;
}

TEST_F(WaveRecTest, AWorkerFreeingItsOwnLastVersionDoesNotWaitForItself)
{
    ovSetThreadWaitFunc(&state, recordingThreadWait);
    g_wait_call = WaitCall{};
    SelfFreeingWorker worker;
    worker.wave = soundFile();
    worker.wave->core->edit_thread_busy = 1;
    worker.wave->core->edit_thread = axCreateThread(0, 0, freeOwnDocument, &worker);
    ASSERT_NE(worker.wave->core->edit_thread, nullptr);
    // The worker is released only after its handle is stored in the core, because the free has to
    // find the calling thread there to know that it must not wait for it.
    axSetEvent(worker.go);
    // The time limit turns a worker that waits for itself into a failed test instead of a hanging
    // one.
    ASSERT_EQ(axWaitEventTimeout(worker.done, 10000), 0);
    EXPECT_EQ(g_wait_call.calls, 0);
    // The thread ends on its own, detached; give it the moment it needs.
    axSleep(20);
}

TEST_F(WaveRecTest, TotalLengthCountsPointsOverAllChannels)
{
    AxPlugin *plugin = loadMemoryPlugin(16, false);
    ASSERT_NE(plugin, nullptr);
    // At 2 bytes a value these 600 bytes are 300 values to the plug-in, and ovUpdateTotalLength
    // must divide by the 3 channels to reach 100 points.
    memoryInstance(plugin)->source.assign(2 * 3 * 100, 0); // 100 points of 3 channels
    OvWaveRec *wave = ovInitWave(&state, nullptr, "/x.raw", "input_raw", "raw", 16, 3, 1, 8000.0, 1, 0);
    EXPECT_EQ(ovUpdateTotalLength(plugin, wave), 100);
    EXPECT_EQ(wave->total_length, 100);
    EXPECT_EQ(wave->thread_safe, 1);
    EXPECT_EQ(ovIsWaveInstantiatable(wave), 1);
    // The plug-in is still thread-safe here; the process flag alone turns the answer to 0.
    wave->core->process_flag = 1;
    EXPECT_EQ(ovIsWaveInstantiatable(wave), 0);
    ovFreeWave(wave, 1);
    freeMemoryPlugin(plugin);
}

TEST(WaveAccessors, NullWaveGivesTheStatedDefaults)
{
    EXPECT_EQ(ovIsWaveNone(nullptr), 1);
    EXPECT_EQ(ovIsWaveDouble(nullptr), 0);
    EXPECT_EQ(ovIsWavePlaying(nullptr), 0);
    // The neutral thinning is 1, not 0, so a caller can multiply or divide by it without a check
    // of its own.
    EXPECT_EQ(ovGetThinLength(nullptr), 1);
    EXPECT_EQ(ovGetFileType(nullptr), nullptr);
    EXPECT_EQ(ovGetSongInfo(nullptr), nullptr);
    EXPECT_EQ(ovSetTotalLength(nullptr, 5), 0);
    EXPECT_EQ(ovSetWaveText(nullptr, "x"), 0);
    EXPECT_EQ(ovGetValueCount(nullptr, 4), 0);
    EXPECT_EQ(ovGetSampleBytes(nullptr), 0);
}

TEST_F(WaveRecTest, AccessorsFollowTheFormatAndTheNames)
{
    struct Case {
        int samp_bit;
        int bytes;
        int int32;
        int doubles;
    };
    // The rows sit on both sides of the two steps: 16 and 17, where 2 bytes become 4, and 32 and
    // 33, where integers give way to doubles. Code 33 takes 8 bytes here, unlike in the float
    // variant of the memory plug-in.
    const Case cases[] = {{8, 2, 0, 0},  {16, 2, 0, 0}, {17, 4, 1, 0}, {24, 4, 1, 0},
                          {32, 4, 1, 0}, {33, 8, 0, 1}, {64, 8, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.samp_bit);
        OvWaveRec *wave = ovInitWave(&state, nullptr, "/a", nullptr, "", c.samp_bit, 3, 2, 8000.0, 1, 0);
        EXPECT_EQ(ovGetSampleBytes(wave), c.bytes);
        EXPECT_EQ(ovIsWaveInt32(wave), c.int32);
        EXPECT_EQ(ovIsWaveDouble(wave), c.doubles);
        // A point has 3 * 2 = 6 values, so 10 points are 60 values, or 240 bytes at 24 bits. The
        // two calls after the byte count go the other way and must come back to 10.
        EXPECT_EQ(ovGetValueCount(wave, 10), 60);
        EXPECT_EQ(ovGetByteCount(wave, 10), 60 * c.bytes);
        EXPECT_EQ(ovGetPointCount(wave, 60), 10);
        EXPECT_EQ(ovGetPointCountOfBytes(wave, 60 * c.bytes), 10);
        // No reading plug-in: none, until an output plug-in is named.
        EXPECT_EQ(ovIsWaveNone(wave), 1);
        wave->new_plugin_name = strdup("output_raw");
        EXPECT_EQ(ovIsWaveNone(wave), 0);
        free(wave->new_plugin_name);
        // Cleared after the free so that ovFreeWave below does not find a pointer to released
        // memory.
        wave->new_plugin_name = nullptr;
        EXPECT_STREQ(ovGetFileType(wave), "None");
        ovFreeWave(wave, 1);
    }
    OvWaveRec *a = soundFile();
    OvWaveRec *b = soundFile(a);
    EXPECT_EQ(ovNeedProcessBlock(a, b), 1);
    // Only a changes between the two calls, so its flag alone decides that no block is needed any
    // more.
    a->thread_safe = 1;
    EXPECT_EQ(ovNeedProcessBlock(a, b), 0);
    EXPECT_EQ(ovSetWaveText(a, "note"), 1);
    // The new text is the version's own old text. The setter must not release the old string
    // before it has taken its copy, or it would read freed memory.
    EXPECT_EQ(ovSetWaveText(a, ovGetWaveText(a)), 1);
    EXPECT_STREQ(ovGetWaveText(a), "note");
    EXPECT_EQ(ovHasPeakFile(a), 0);
    ovFreeWave(b, 1);
    ovFreeWave(a, 1);
}

} // namespace
