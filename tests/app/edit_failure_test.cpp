// An edit or save that fails at any step ends as any edit ends: the start
// it reported gets its end, the document is left idle and unchanged, and
// the error names its cause. A file that changed on disk after its
// document was opened (cut short, gone, or written with other values) is
// told as such, with its path.
// Codes that name no edit are refused before anything is touched.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "app/wave/edit_progress.h"
#include "app/wave/safe_save.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "base/memory.h"
#include "tests/app/edit_harness.h"

namespace {

// A mono 16-bit document is then 800 bytes. Truncating it to kPoints bytes, not points, leaves 400
// bytes, which is 200 whole points.
constexpr int64_t kPoints = 400;

// The save step that is to fail. The table uses 1 for the writer's close, 2 for the sync and 3 for
// the rename; 0 matches none of these, so a hook left in place lets them pass.
int fault_step = 0;
// One hook serves all three save cases: it answers EIO for the chosen step and 0 for the others.
int failAtStep(int step) { return step == fault_step ? EIO : 0; }

// One row of the table. The fault is run after both documents are open, so it always strikes a
// file or folder that the engine already knows about; the other fields say which edit to ask for
// and what must be seen afterwards.
struct FailureCase {
    const char *name;
    // Makes the fault; the document and, for the paste family, the source.
    std::function<void(const std::string &doc, const std::string &source, OvWaveStateRec *state)> fault;
    int edit_type;
    // It also turns on the check that no target file is left. A row with OV_EDIT_WRITE and false
    // here is given a target in a folder that does not exist.
    bool to_file; // a save to a new name
    int error;
    // Zero also demands that no changed path is noted at all.
    int changed_cause;      // OV_FILE_SHORTER, an errno, or 0 for no changed file
    bool changed_is_source; // the changed file is the source's
    // True expects exactly one start and one end among the positions; false expects neither.
    bool start_reported;    // the failure comes after the work began
};

// The mono 16-bit documents hold two bytes a point.
void cutInHalf(const std::string &path) { ASSERT_EQ(truncate(path.c_str(), kPoints), 0); }

// A document whose own file changed is refused before the work begins; a
// source found short is found by the work.
const FailureCase kFailures[] = {
    {"document cut short", [](auto &doc, auto &, auto *) { cutInHalf(doc); }, OV_EDIT_AMPLIFY, false,
     OV_ERROR_FILE_CHANGED, OV_FILE_SHORTER, false, false},
    {"document gone", [](auto &doc, auto &, auto *) { remove(doc.c_str()); }, OV_EDIT_AMPLIFY, false,
     OV_ERROR_FILE_CHANGED, ENOENT, false, false},
    {"document cut short, crop", [](auto &doc, auto &, auto *) { cutInHalf(doc); }, OV_EDIT_CROP, false,
     OV_ERROR_FILE_CHANGED, OV_FILE_SHORTER, false, false},
    {"document cut short, rate conversion", [](auto &doc, auto &, auto *) { cutInHalf(doc); },
     OV_EDIT_SAMP_FREQ_CONV, false, OV_ERROR_FILE_CHANGED, OV_FILE_SHORTER, false, false},
    {"source cut short, mix", [](auto &, auto &source, auto *) { cutInHalf(source); }, OV_EDIT_MIX, false,
     OV_ERROR_FILE_CHANGED, OV_FILE_SHORTER, true, true},
    {"source cut short, insert", [](auto &, auto &source, auto *) { cutInHalf(source); }, OV_EDIT_INSERT,
     false, OV_ERROR_FILE_CHANGED, OV_FILE_SHORTER, true, true},
    {"source gone, paste", [](auto &, auto &source, auto *) { remove(source.c_str()); }, OV_EDIT_PASTE, false,
     OV_ERROR_FILE_CHANGED, ENOENT, true, false},
    {"no temporary folder",
     [](auto &doc, auto &, OvWaveStateRec *state) {
         // The name is built from the document's own path and no such folder is made, so a
         // temporary file cannot be created there. The setting stays in the shared state, which is
         // why the test resets the folder at the top of each round.
         const std::string gone = doc + ".gone/";
         axStrCopy(state->temp_dir, sizeof state->temp_dir, gone.c_str());
     },
     OV_EDIT_AMPLIFY, false, OV_ERROR_WRITE_FILE, 0, false, false},
    {"save: the writer's close fails", [](auto &, auto &, auto *) { fault_step = 1; }, OV_EDIT_WRITE, true,
     OV_ERROR_WRITE_FILE, 0, false, true},
    {"save: the sync fails", [](auto &, auto &, auto *) { fault_step = 2; }, OV_EDIT_WRITE, true,
     OV_ERROR_WRITE_FILE, 0, false, true},
    {"save: the rename fails", [](auto &, auto &, auto *) { fault_step = 3; }, OV_EDIT_WRITE, true,
     OV_ERROR_WRITE_FILE, 0, false, true},
    {"save: the document cut short", [](auto &doc, auto &, auto *) { cutInHalf(doc); }, OV_EDIT_WRITE, true,
     OV_ERROR_FILE_CHANGED, OV_FILE_SHORTER, false, false},
    {"save: no folder for the new file", [](auto &, auto &, auto *) {}, OV_EDIT_WRITE, false,
     OV_ERROR_WRITE_FILE, 0, false, false},
};

class EditFailureTest : public EditHarness {
protected:
    // A failed ASSERT leaves the test body at once, so the hook and the step are cleared here as
    // well. Otherwise the fault would reach the saves of the next test.
    void TearDown() override
    {
        ovSetSaveFaultHook(nullptr);
        fault_step = 0;
        EditHarness::TearDown();
    }
    // Writes a fresh raw file in the test's input folder and opens it. The returned document is
    // also put on chains, so the caller must not free it; null means that it could not be opened.
    OvWaveRec *rawDocument(const std::string &name, int channels)
    {
        std::vector<int16_t> values(static_cast<size_t>(kPoints) * channels);
        // A ramp makes neighbouring samples differ. Mono runs from -2000 to 399 * 13 - 2000 = 3187
        // and stereo up to 8387, so inverting the values does not clip.
        for (size_t i = 0; i < values.size(); i++) values[i] = static_cast<int16_t>(i * 13 - 2000);
        const std::string path = input(name);
        writeValues(path, values);
        int error = 0;
        OvWaveRec *wave = getWave(&state, nullptr, path.c_str(), "input_raw", "raw", 16, channels, 1, 8000.0,
                                  1, 0, 0, &error, 0);
        if (wave != nullptr) chains.push_back(wave);
        return wave;
    }
    // Polls because a worker may still be running when editWave returns. It tries 10000 times with
    // a sleep of at least 1 ms between, so it gives up after ten seconds or a little more and
    // returns false.
    bool waitUntilIdle(OvWaveRec *wave)
    {
        for (int i = 0; i < 10000; i++) {
            ovLockMutex(wave);
            // The three flags are read under one lock, so they are seen as they stood at one
            // moment. The document counts as idle only when all are zero.
            const bool idle = wave->core->edit_thread_busy == 0 && wave->core->process_flag == 0 &&
                              wave->core->claim_flag == 0;
            ovUnlockMutex(wave);
            if (idle) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

TEST_F(EditFailureTest, AnEditThatFailsAtAnyStepEndsAsAnyEditEnds)
{
    for (int threaded = 0; threaded <= 1; threaded++) {
        for (const FailureCase &c : kFailures) {
            SCOPED_TRACE(std::string(c.name) + (threaded ? ", on a worker" : ", in the caller"));
            // Each round damages its files, so each needs names of its own. The index is the
            // distance of c from the array's start, which works because c is a reference into the
            // table; the fourth row on a worker gives "1_3".
            const std::string tag = std::to_string(threaded) + "_" + std::to_string(&c - kFailures);
            state.thread_safe = threaded;
            state.use_thread = threaded;
            // Undoes the missing folder that an earlier row may have set.
            ASSERT_EQ(ovSetTempDir(&state, ""), 1);
            OvWaveRec *wave = rawDocument("doc" + tag + ".raw", 1);
            OvWaveRec *source = rawDocument("source" + tag + ".raw", 1);
            ASSERT_NE(wave, nullptr);
            ASSERT_NE(source, nullptr);
            const std::string doc = wave->filename;
            const std::string source_path = source->filename;
            // Installed only after both documents are open; fault_step is still 0 here and is set,
            // if at all, by the row's fault on the next line.
            ovSetSaveFaultHook(failAtStep);
            c.fault(doc, source_path, &state);
            editReports().clear();

            const std::string target = c.to_file                      ? input("saved" + tag + ".raw")
                                       : c.edit_type == OV_EDIT_WRITE ? input("no/such/folder/x.raw")
                                                                      : std::string();
            const bool from_source = ovIsPasteFamily(c.edit_type);
            const double value = c.edit_type == OV_EDIT_AMPLIFY          ? -1.0
                                 : c.edit_type == OV_EDIT_SAMP_FREQ_CONV ? 16000.0
                                                                         : 1.0;
            int running = 0;
            // A crop of points past the cut.
            const bool crop = c.edit_type == OV_EDIT_CROP;
            // The crop asks for points 300 to 349, which lie beyond the 200 points left in the cut
            // file.
            OvWaveRec *result =
                editWave(wave, c.edit_type, 0, crop ? kPoints - 100 : 0, crop ? 50 : 0,
                         from_source ? source : nullptr, target.empty() ? nullptr : target.c_str(),
                         c.edit_type == OV_EDIT_WRITE ? "output_raw" : nullptr, value, 0, 0,
                         c.edit_type == OV_EDIT_WRITE ? "raw" : nullptr, nullptr, 1, &running);
            EXPECT_EQ(result, nullptr);
            // With a worker the outcome arrives after the call returns. Stopping here on a timeout
            // keeps the checks below from reading state that is still changing.
            ASSERT_TRUE(waitUntilIdle(wave));
            // Removed only once the document is idle, since a worker could otherwise pass the
            // chosen step without meeting the fault.
            ovSetSaveFaultHook(nullptr);
            fault_step = 0;

            // Held to the end of the round. The recording callbacks take this same lock, which is
            // not recursive, so no edit may be started below it.
            std::lock_guard<std::mutex> guard(editReports().lock);
            // Comparing whole vectors also catches a second report of the same error.
            EXPECT_EQ(editReports().errors, std::vector<int>{c.error});
            EXPECT_EQ(editReports().finishes, 0);
            const std::vector<int64_t> &p = editReports().positions;
            const auto starts = std::count(p.begin(), p.end(), OV_PROCESS_STARTED);
            const auto ends = std::count(p.begin(), p.end(), OV_PROCESS_FINISHED);
            EXPECT_EQ(starts, c.start_reported ? 1 : 0);
            // Every start reported has its end, reported last.
            EXPECT_EQ(ends, starts);
            if (starts > 0) {
                EXPECT_EQ(p.back(), OV_PROCESS_FINISHED);
            }
            // Nothing changed; nothing holds the document.
            EXPECT_EQ(wave->prev, nullptr);
            EXPECT_EQ(wave->core->process_finished, 1);
            EXPECT_EQ(ovIsWaveClaimed(wave), 0);
            EXPECT_EQ(ovIsWaveProcessing(wave), 0);
            if (c.changed_cause != 0) {
                ASSERT_NE(wave->core->changed_path, nullptr);
                EXPECT_EQ(std::string(wave->core->changed_path), c.changed_is_source ? source_path : doc);
                EXPECT_EQ(wave->core->changed_cause, c.changed_cause);
            } else {
                EXPECT_EQ(wave->core->changed_path, nullptr);
            }
            if (c.to_file) {
                EXPECT_NE(access(target.c_str(), F_OK), 0) << "a failed save left " << target;
            }
        }
    }
}

TEST_F(EditFailureTest, TheNoteOfAChangedFileGoesWithTheNextOperation)
{
    state.thread_safe = 0;
    OvWaveRec *wave = rawDocument("note.raw", 1);
    ASSERT_NE(wave, nullptr);
    // Read whole, as a window reads it when it opens.
    ASSERT_GT(ovReadWholeThinWave(wave), 0);
    // Taken while the file is whole: it is used later both to restore the file and to work out the
    // expected result.
    const std::vector<int16_t> samples = versionSamples<int16_t>(wave);
    const std::string doc = wave->filename;
    cutInHalf(doc);
    EXPECT_EQ(ovAmplifyWave(wave, 0, 0, -1.0), nullptr);
    ASSERT_NE(wave->core->changed_path, nullptr);
    EXPECT_EQ(wave->core->changed_cause, OV_FILE_SHORTER);
    // Written with other values, the file is not the one read.
    writeValues(doc, std::vector<int16_t>(kPoints, 7));
    editReports().clear();
    EXPECT_EQ(ovAmplifyWave(wave, 0, 0, -1.0), nullptr);
    ASSERT_NE(wave->core->changed_path, nullptr);
    // The file has its 800 bytes again, so its length alone would not show the change; the cause
    // differs from that of the cut file.
    EXPECT_EQ(wave->core->changed_cause, OV_FILE_REPLACED);
    EXPECT_EQ(editReports().errors, std::vector<int>{OV_ERROR_FILE_CHANGED});
    // The file is whole again, as it was read: the next edit runs and
    // reports nothing old.
    writeValues(doc, samples);
    editReports().clear();
    OvWaveRec *version = ovAmplifyWave(wave, 0, 0, -1.0);
    ASSERT_NE(version, nullptr);
    // The edit that succeeds also clears the note left by the refusal before it.
    EXPECT_EQ(wave->core->changed_path, nullptr);
    EXPECT_TRUE(editReports().errors.empty());
    std::vector<int16_t> inverted(samples.size());
    std::transform(samples.begin(), samples.end(), inverted.begin(),
                   [](int16_t v) { return static_cast<int16_t>(-v); });
    EXPECT_EQ(versionSamples<int16_t>(version), inverted);
}

TEST_F(EditFailureTest, ACodeThatNamesNoEditIsRefusedAndTheDocumentKeepsItsSamples)
{
    state.thread_safe = 0;
    OvWaveRec *wave = rawDocument("codes.raw", 2);
    ASSERT_NE(wave, nullptr);
    const std::vector<int16_t> before = versionSamples<int16_t>(wave);
    // The list mixes negative, small and large numbers with OV_EDIT_ANALYSIS, which has a name but
    // is refused here just the same.
    for (int code : {15, 18, 23, 99, OV_EDIT_ANALYSIS, -5, 1007, 1099}) {
        SCOPED_TRACE(code);
        editReports().clear();
        // Starts at 1 so that the check for 0 proves that the call wrote to it even though it
        // refused.
        int running = 1;
        EXPECT_EQ(editWave(wave, code, 0, 0, 0, nullptr, nullptr, nullptr, 1.0, 0, 0, nullptr, nullptr, 1,
                           &running),
                  nullptr);
        EXPECT_EQ(running, 0);
        // These three entries are called directly, without passing through editWave, so each has
        // to refuse the code by itself.
        EXPECT_EQ(editWaveMain(wave, code, "", 0, 0, 0, nullptr, 0, 1.0, 0, 0), nullptr);
        EXPECT_EQ(ovEditWaveRegion(wave, code, 0, 0, nullptr, 1.0), nullptr);
        EXPECT_EQ(ovEditWaveStep(wave, code, "", 0, 0, 0, nullptr, 0, 1.0, 0, 0), nullptr);
        EXPECT_EQ(wave->prev, nullptr);
        EXPECT_EQ(ovIsWaveClaimed(wave), 0);
        EXPECT_TRUE(editReports().positions.empty());
        EXPECT_TRUE(editReports().errors.empty());
    }
    EXPECT_EQ(versionSamples<int16_t>(wave), before);
    // Erase, which shares the gain loop, still writes silence.
    OvWaveRec *erased = ovEraseWave(wave, 10, 5);
    ASSERT_NE(erased, nullptr);
    std::vector<int16_t> expected = before;
    // Samples are interleaved, so points 10 to 14 of two channels are values 20 to 29.
    std::fill(expected.begin() + 20, expected.begin() + 30, 0);
    EXPECT_EQ(versionSamples<int16_t>(erased), expected);
}

} // namespace
