/*
 * Gives edit tests one process-wide record of what the engine reports, and a fixture that fills
 * it. SetUp points the state's edit, error and finish callbacks at the record functions and clears
 * the record; an edit then adds to it, possibly from a worker thread, so the lists are guarded by
 * a lock. The stop fields work the other way: a test sets a position, and recordEdit asks the
 * engine to stop once it is reached. Opened documents go on a list that TearDown frees before the
 * base fixture's own teardown.
 */
#pragma once
// Edits on documents opened from the edit fixtures: small blocks so that
// region edges fall inside and between blocks, edits in the calling thread
// unless a test turns threads on, and callbacks that record what the engine
// reports.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/wave/edit_entry.h"
#include "app/wave/edit_step.h"
#include "app/wave/edit_types.h"
#include "app/wave/open_wave.h"
#include "app/wave/wave_rec.h"
#include "audio/io_plugin.h"
#include "tests/app/wave_harness.h"

struct EditReports {
    std::mutex lock;
    std::vector<int64_t> positions;
    std::vector<int> errors;
    int finishes = 0;
    OvWaveRec *finished_version = nullptr;
    // A negative value turns stopping off. It is atomic because recordEdit reads it outside the
    // lock.
    std::atomic<int> stop_at_position{-1};
    std::atomic<int> stop_requests{0};

    void clear()
    {
        std::lock_guard<std::mutex> guard(lock);
        positions.clear();
        errors.clear();
        finishes = 0;
        finished_version = nullptr;
        stop_at_position = -1;
        stop_requests = 0;
    }
};

inline EditReports &editReports()
{
    static EditReports reports;
    return reports;
}

inline int recordEdit(OvWaveRec *wave, int, int64_t position, int, void *)
{
    EditReports &r = editReports();
    {
        // The lock covers only the push. It is released before ovProcessStop, so a callback that
        // the stop might cause could take it again.
        std::lock_guard<std::mutex> guard(r.lock);
        r.positions.push_back(position);
    }
    if (r.stop_at_position >= 0 && position >= r.stop_at_position) {
        r.stop_requests++;
        ovProcessStop(wave);
    }
    return 1;
}

inline int recordError(OvWaveRec *, int, int error, int, void *)
{
    std::lock_guard<std::mutex> guard(editReports().lock);
    editReports().errors.push_back(error);
    return 0;
}

inline int recordFinish(OvWaveRec *, OvWaveRec *new_wave, int, int, void *)
{
    std::lock_guard<std::mutex> guard(editReports().lock);
    editReports().finishes++;
    editReports().finished_version = new_wave;
    return 1;
}

// All samples of a version as the engine's readers give them.
template <typename T> std::vector<T> versionSamples(OvWaveRec *wave)
{
    // The 16 spare values let a reader that gives too many samples show up as a longer result.
    std::vector<T> values(static_cast<size_t>(wave->total_length * wave->num_channel * wave->num_order) + 16);
    AxPlugin *plugin = ovOpenWave(wave, "r");
    EXPECT_NE(plugin, nullptr);
    if (plugin == nullptr) return {};
    const int n = axReadPlugin(plugin, values.data(), static_cast<int>(values.size()));
    axCloseFilePlugin(plugin);
    // A failed or empty read becomes an empty vector, which then differs from the expected
    // samples.
    values.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return values;
}

template <typename T> std::vector<T> fixtureSamples(const std::string &name)
{
    std::vector<unsigned char> bytes = fileBytes(appFixture(name));
    std::vector<T> values(bytes.size() / sizeof(T));
    if (!values.empty()) memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

class EditHarness : public WaveHarness {
protected:
    void SetUp() override
    {
        WaveHarness::SetUp();
        state.process_buffer_length = 16;
        state.thread_safe = 0;
        state.edit_func = recordEdit;
        state.error_func = recordError;
        state.edit_finish_func = recordFinish;
        editReports().clear();
    }
    void TearDown() override
    {
        // Versions of one chain are freed with their history.
        for (OvWaveRec *wave : chains) ovFreeWaveHistory(wave);
        WaveHarness::TearDown();
    }
    OvWaveRec *open(const std::string &path)
    {
        int error = 0;
        OvWaveRec *wave = ovGetOrigWave(&state, path.c_str(), "", 16, 1, 1, 8000.0, 0, 0, &error);
        if (wave != nullptr) chains.push_back(wave);
        return wave;
    }
    OvWaveRec *openFixture(const std::string &name) { return open(appFixture(name)); }

    // Holds one entry for each opened document. Versions made by edits must not be added, since
    // freeing the history frees them too.
    std::vector<OvWaveRec *> chains;
};
