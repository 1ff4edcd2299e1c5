// The fields of a version that a worker writes while a window shows the
// version, read as the window reads them, through the accessors. Each
// accessor against a writer that holds the wave mutex, with nothing else
// between the two threads, so that ThreadSanitizer (which runs these tests)
// reports every accessor that reads outside the mutex, whatever the timing;
// then the real workers while the test's thread reads: a generation (the
// span and buffers of the display, the amplitude range), a save (the tags,
// the names, the plug-in's flags) and an edit (the links of the undo chain,
// the edited region).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "app/wave/amplitude_range.h"
#include "app/wave/engine_state.h"
#include "app/wave/generate.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "base/memory.h"
#include "tests/app/edit_harness.h"

namespace {

// What a window may read of a version while a worker runs on it.
struct Seen {
    int64_t length = 0;
    int64_t thin = 0;
    int64_t offset = 0;
    int64_t range = 0;
    int64_t total = 0;
    int range_valid = 0;
    double max_amplitude = 0.0;
    int64_t data_length = 0;
    int64_t peak_length = 0;
    int thread_safe = 0;
    int overflow = 0;
    int modified = 0;
    int song_mask = 0;
    uint32_t cut_mask = 0;
    uint32_t title_mask = 0;
    OvWaveRec *newer = nullptr;
    OvWaveRec *older = nullptr;
    int64_t edit_offset = 0;
    int64_t edit_length = 0;
    int64_t play_offset = 0;
    std::string file_name;
    std::string plugin_name;
    std::string file_type;
};

Seen look(OvWaveRec *wave)
{
    Seen seen;
    seen.length = ovGetLength(wave);
    seen.thin = ovGetThinLength(wave);
    seen.offset = ovGetWaveOffset(wave);
    seen.range = ovGetRangeLength(wave);
    seen.total = ovGetTotalLength(wave);
    seen.range_valid = ovIsAmplitudeRangeValid(wave);
    seen.max_amplitude = ovGetMaxAmplitude(wave);
    seen.data_length = ovGetDisplayBuffer(wave, 0).length;
    seen.peak_length = ovGetDisplayBuffer(wave, 1).length;
    seen.thread_safe = ovIsWaveThreadSafe(wave);
    seen.overflow = ovGetOverflow(wave);
    seen.modified = ovIsWaveModified(wave);
    seen.song_mask = ovGetSongInfoMask(wave);
    seen.cut_mask = ovGetSongInfoCutMask(wave);
    seen.title_mask = ovCopySongInfo(wave).info_mask & AX_SONG_TITLE_MASK;
    seen.newer = ovGetPrevVersion(wave);
    seen.older = ovGetNextVersion(wave);
    seen.edit_offset = ovGetEditOffset(wave);
    seen.edit_length = ovGetEditLength(wave);
    seen.play_offset = ovGetPlayOffset(wave);
    seen.file_name = ovCopyOrigFileName(wave);
    seen.plugin_name = ovCopyPluginName(wave);
    seen.file_type = ovCopyFileType(wave);
    return seen;
}

// A field a worker writes under the wave mutex and the accessor a window
// reads it with.
struct LockedField {
    const char *name;
    void (*write)(OvWaveRec *wave, int64_t value);
    int64_t (*read)(OvWaveRec *wave);
};

OvWaveRec *pointerOf(int64_t value) { return reinterpret_cast<OvWaveRec *>(static_cast<intptr_t>(value)); }
int64_t valueOf(const OvWaveRec *wave) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(wave)); }

const LockedField kLockedFields[] = {
    {"total_length", [](OvWaveRec *w, int64_t v) { w->total_length = v; },
     [](OvWaveRec *w) { return ovGetTotalLength(w); }},
    {"range_length", [](OvWaveRec *w, int64_t v) { w->range_length = v; },
     [](OvWaveRec *w) { return ovGetRangeLength(w); }},
    {"offset", [](OvWaveRec *w, int64_t v) { w->offset = v; },
     [](OvWaveRec *w) { return ovGetWaveOffset(w); }},
    {"length", [](OvWaveRec *w, int64_t v) { w->length = v; }, [](OvWaveRec *w) { return ovGetLength(w); }},
    {"thin_length", [](OvWaveRec *w, int64_t v) { w->thin_length = v; },
     [](OvWaveRec *w) { return ovGetThinLength(w); }},
    {"thinned data length", [](OvWaveRec *w, int64_t v) { w->length = v; },
     [](OvWaveRec *w) { return ovGetDisplayBuffer(w, 0).length; }},
    {"peak buffer length", [](OvWaveRec *w, int64_t v) { w->peak_buf_length = v; },
     [](OvWaveRec *w) { return ovGetDisplayBuffer(w, 1).length; }},
    {"peak buffer thinning", [](OvWaveRec *w, int64_t v) { w->peak_buf_thin_length = v; },
     [](OvWaveRec *w) { return ovGetDisplayBuffer(w, 1).thin; }},
    {"amplitude range",
     [](OvWaveRec *w, int64_t v) {
         w->min16 = 0;
         w->max16 = static_cast<int16_t>(v);
         w->amp_range_valid = v > 0 ? 1 : 0;
     },
     [](OvWaveRec *w) {
         return ovIsAmplitudeRangeValid(w) ? static_cast<int64_t>(ovGetMaxAmplitude(w)) : int64_t{0};
     }},
    {"thread_safe", [](OvWaveRec *w, int64_t v) { w->thread_safe = static_cast<int>(v); },
     [](OvWaveRec *w) { return static_cast<int64_t>(ovIsWaveThreadSafe(w)); }},
    {"overflow", [](OvWaveRec *w, int64_t v) { w->overflow = static_cast<int>(v); },
     [](OvWaveRec *w) { return static_cast<int64_t>(ovGetOverflow(w)); }},
    {"modified", [](OvWaveRec *w, int64_t v) { w->modified = static_cast<int>(v); },
     [](OvWaveRec *w) { return static_cast<int64_t>(ovIsWaveModified(w)); }},
    {"song_info_mask", [](OvWaveRec *w, int64_t v) { w->song_info_mask = static_cast<int>(v); },
     [](OvWaveRec *w) { return static_cast<int64_t>(ovGetSongInfoMask(w)); }},
    {"song_info_cut_mask", [](OvWaveRec *w, int64_t v) { w->song_info_cut_mask = static_cast<uint32_t>(v); },
     [](OvWaveRec *w) { return static_cast<int64_t>(ovGetSongInfoCutMask(w)); }},
    {"song_info", [](OvWaveRec *w, int64_t v) { w->song_info.track = static_cast<int32_t>(v); },
     [](OvWaveRec *w) { return static_cast<int64_t>(ovCopySongInfo(w).track); }},
    {"edit_offset", [](OvWaveRec *w, int64_t v) { w->edit_offset = v; },
     [](OvWaveRec *w) { return ovGetEditOffset(w); }},
    {"edit_length", [](OvWaveRec *w, int64_t v) { w->edit_length = v; },
     [](OvWaveRec *w) { return ovGetEditLength(w); }},
    {"play_offset", [](OvWaveRec *w, int64_t v) { w->play_offset = v; },
     [](OvWaveRec *w) { return ovGetPlayOffset(w); }},
    {"prev", [](OvWaveRec *w, int64_t v) { w->prev = pointerOf(v); },
     [](OvWaveRec *w) { return valueOf(ovGetPrevVersion(w)); }},
    {"next", [](OvWaveRec *w, int64_t v) { w->next = pointerOf(v); },
     [](OvWaveRec *w) { return valueOf(ovGetNextVersion(w)); }},
};

// A name a save replaces on its worker (the old text freed at once) and
// the copy a window reads it through.
struct LockedText {
    const char *name;
    char **(*slot)(OvWaveRec *wave);
    std::string (*read)(OvWaveRec *wave);
};

const LockedText kLockedTexts[] = {
    {"orig_filename", [](OvWaveRec *w) { return &w->core->orig_filename; },
     [](OvWaveRec *w) { return ovCopyOrigFileName(w); }},
    {"plugin_name", [](OvWaveRec *w) { return &w->plugin_name; },
     [](OvWaveRec *w) { return ovCopyPluginName(w); }},
    {"file_type", [](OvWaveRec *w) { return &w->file_type; }, [](OvWaveRec *w) { return ovCopyFileType(w); }},
};

// Replaces the text as a save does: the new copy in, the old one freed.
void replaceText(char **slot, const char *text)
{
    char *old = *slot;
    *slot = xaxStrClone(text);
    axFree(old);
}

class WorkerFieldsTest : public EditHarness {
protected:
    void SetUp() override
    {
        EditHarness::SetUp();
        state.thread_safe = 1;
        state.use_thread = 1;
    }
    // Reads the version as a window would until the worker has let go of
    // it and ended; the number of looks taken while it ran.
    int lookUntilDone(OvWaveRec *wave, Seen *last)
    {
        int looks = 0;
        for (int i = 0; i < 20000; i++) {
            *last = look(wave);
            ovLockMutex(wave);
            AxThread *thread = wave->core->edit_thread;
            const bool done = wave->core->edit_thread_busy == 0 && wave->core->process_flag == 0;
            ovUnlockMutex(wave);
            if (done && thread != nullptr) {
                waitThreadWin(thread);
                *last = look(wave);
                return looks;
            }
            looks++;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        ADD_FAILURE() << "the worker did not end";
        return looks;
    }
};

// The writer tells that it wrote through a relaxed flag, which orders
// nothing: only the wave mutex can order the read after the write.
TEST_F(WorkerFieldsTest, EveryFieldAWorkerWritesIsReadUnderTheMutexItIsWrittenUnder)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    const int64_t written_value = 1234;
    for (const LockedField &field : kLockedFields) {
        SCOPED_TRACE(field.name);
        const int64_t before = field.read(wave);
        std::atomic<bool> written{false};
        std::thread writer([&] {
            ovLockMutex(wave);
            field.write(wave, written_value);
            written.store(true, std::memory_order_relaxed);
            // A reader that takes the mutex waits here; one that does not
            // reads meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ovUnlockMutex(wave);
        });
        while (!written.load(std::memory_order_relaxed)) std::this_thread::yield();
        const int64_t seen = field.read(wave);
        writer.join();
        EXPECT_EQ(seen, written_value);
        field.write(wave, before);
    }
}

// The old text is freed while the reader waits: a reader that kept the
// pointer would read freed memory (AddressSanitizer), one that copied it
// outside the mutex races with the writer (ThreadSanitizer).
TEST_F(WorkerFieldsTest, TheNamesASaveReplacesAreCopiedUnderTheMutexTheyAreReplacedUnder)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    const char *const written_text = "/replaced/by/a/save.flac";
    for (const LockedText &text : kLockedTexts) {
        SCOPED_TRACE(text.name);
        const std::string before = text.read(wave);
        ASSERT_FALSE(before.empty());
        std::atomic<bool> written{false};
        std::thread writer([&] {
            ovLockMutex(wave);
            replaceText(text.slot(wave), written_text);
            written.store(true, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ovUnlockMutex(wave);
        });
        while (!written.load(std::memory_order_relaxed)) std::this_thread::yield();
        const std::string seen = text.read(wave);
        writer.join();
        EXPECT_EQ(seen, written_text);
        replaceText(text.slot(wave), before.c_str());
    }
}

TEST_F(WorkerFieldsTest, TheCopiedNamesKeepTheirDefaults)
{
    EXPECT_EQ(ovCopyOrigFileName(nullptr), "");
    EXPECT_EQ(ovCopyPluginName(nullptr), "");
    EXPECT_EQ(ovCopyFileType(nullptr), "");
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    ovLockMutex(wave);
    replaceText(&wave->file_type, "");
    ovUnlockMutex(wave);
    EXPECT_EQ(ovCopyFileType(wave), "None");
}

TEST_F(WorkerFieldsTest, AGenerationSetsTheDisplayWhileTheWindowReadsIt)
{
    int64_t delay = 0;
    int64_t duration = 0;
    OvWaveRec *wave = xovNewGenerateWave(&state, 16, 2, 8000, 0, 0.0, 0.0, 0.5, &delay, &duration);
    ASSERT_NE(wave, nullptr);
    chains.push_back(wave);
    ASSERT_EQ(ovGenerateWaveform(nullptr, nullptr, nullptr, wave, OV_EDIT_GENERATE_SINE, delay, duration,
                                 440.0, 0.0, 0.5),
              1);
    Seen seen;
    lookUntilDone(wave, &seen);
    EXPECT_TRUE(editReports().errors.empty());
    EXPECT_EQ(seen.total, 4000);
    EXPECT_EQ(seen.offset, 0);
    EXPECT_EQ(seen.range, 4000);
    EXPECT_GT(seen.length, 0);
    EXPECT_EQ(seen.data_length, seen.length);
    EXPECT_EQ(seen.range_valid, 1);
    EXPECT_NEAR(seen.max_amplitude, 0.5 * 32768.0, 32768.0 * 0.01);
    EXPECT_EQ(seen.overflow, 0);
}

TEST_F(WorkerFieldsTest, ASaveTakesTheTagsAndTheNameWhileTheWindowReadsThem)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    ovLockMutex(wave);
    wave->song_info.info_mask = AX_SONG_TITLE_MASK;
    strcpy(wave->song_info.title, "saved on a worker");
    wave->modified = 1;
    ovUnlockMutex(wave);
    const std::string target = input("saved.wav");
    ASSERT_EQ(ovWriteWave(target.c_str(), nullptr, nullptr, wave, 1), 1);
    Seen seen;
    lookUntilDone(wave, &seen);
    EXPECT_TRUE(editReports().errors.empty());
    EXPECT_EQ(seen.modified, 0);
    EXPECT_NE(seen.song_mask & AX_SONG_TITLE_MASK, 0) << "the writer's tags";
    EXPECT_EQ(seen.title_mask, AX_SONG_TITLE_MASK);
    EXPECT_EQ(seen.file_name, target);
    EXPECT_FALSE(seen.plugin_name.empty());
    EXPECT_NE(seen.file_type, "");
    // The length of the saved file waits for the window with its format.
    EXPECT_EQ(ovTakeSavedFormat(wave), 0);
    EXPECT_EQ(ovGetTotalLength(wave), seen.total);
}

TEST_F(WorkerFieldsTest, AnEditLinksItsVersionWhileTheWindowReadsTheChain)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    int running = 0;
    EXPECT_EQ(editWave(wave, OV_EDIT_DELETE, 0, 10, 7, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr,
                       1, &running),
              nullptr);
    ASSERT_EQ(running, 1);
    Seen seen;
    lookUntilDone(wave, &seen);
    EXPECT_TRUE(editReports().errors.empty());
    ASSERT_NE(seen.newer, nullptr);
    EXPECT_EQ(seen.newer, editReports().finished_version);
    EXPECT_EQ(ovGetNextVersion(seen.newer), wave);
    EXPECT_EQ(seen.older, nullptr);
    EXPECT_EQ(seen.edit_offset, 10);
    EXPECT_EQ(seen.edit_length, 7);
}

} // namespace
