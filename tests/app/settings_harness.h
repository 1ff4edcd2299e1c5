/*
 * A fixture whose tests write a setup file if they need one, call start or startAndDerive, then
 * look at the option variables, the captured text and the recorded exit statuses. Option variables
 * and statuses are process-wide, so SetUp resets both before each test. TearDown detaches the
 * library from the fixture's streams before freeing them.
 */
#pragma once
// Starts the application's option reading as the program does, under a
// temporary home, with the library's streams captured and the process end
// replaced by a hook that records the status.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/engine_state.h"
#include "base/debug.h"
#include "base/exit.h"
#include "base/options.h"
#include "base/setup.h"
#include "tests/base/temp_home.h"

inline std::vector<int> &settingsExitStatuses()
{
    // Allocated once and not deleted, so the list stays usable by exit hooks that run during
    // static destruction.
    static std::vector<int> *statuses = new std::vector<int>;
    return *statuses;
}

inline int recordSettingsExit(int status)
{
    settingsExitStatuses().push_back(status);
    return 0;
}

inline std::string readWholeFile(const std::string &path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SettingsHarness : public ::testing::Test {
protected:
    TempHome home;
    // open_memstream allocates these buffers and may move them as they grow; pointer and size are
    // current only after a flush or close.
    char *out_data = nullptr, *err_data = nullptr;
    size_t out_size = 0, err_size = 0;
    FILE *out = nullptr, *err = nullptr;
    AxOptions *options = nullptr;

    void SetUp() override
    {
        out = open_memstream(&out_data, &out_size);
        err = open_memstream(&err_data, &err_size);
        axSetStdFiles(stdin, out, err);
        axSetWarningFlag(1);
        axSetMessageFlag(1);
        axSetExitFunc(recordSettingsExit);
        settingsExitStatuses().clear();
        ovResetOptionVariables();
    }
    void TearDown() override
    {
        // Runs while the setup, the exit hook and the captured streams are still in place; the
        // lines below take them away.
        axCallExitCallbacks();
        axSetSetup(nullptr);
        _axSetExitSetupWriter(nullptr);
        axSetExitFunc(nullptr);
        axSetHelpMessage(nullptr, nullptr);
        axSetStdFiles(nullptr, nullptr, nullptr);
        fclose(out);
        fclose(err);
        // The buffer belongs to the caller, but may be freed only once its stream is closed.
        free(out_data);
        free(err_data);
        ovResetOptionVariables();
    }

    std::string setupPath() const { return home / ".config/orvane/.orvane"; }

    void writeSetup(const std::string &text)
    {
        std::filesystem::create_directories(home / ".config/orvane");
        // The temporary stream closes at the end of this statement, so a following start finds the
        // whole text on disk.
        std::ofstream(setupPath()) << text;
    }

    // The start-up's reading of the options: defaults, the setup file,
    // then the command line (the program name comes first).
    void start(std::vector<std::string> words)
    {
        words.insert(words.begin(), "orvane");
        // Kept in members because the argument pointers lead into these strings and must outlive
        // this call.
        words_ = std::move(words);
        pointers_.clear();
        for (std::string &word : words_) pointers_.push_back(word.data());
        // The terminating null is not counted in argc: one word passed in gives argc 2 and three
        // pointers.
        pointers_.push_back(nullptr);
        int argc = static_cast<int>(words_.size());
        axSetApplicationId("orvane");
        axSetUsageLabelWidth(48);
        axSetSetup("~/.orvane");
        axSetHelpMessage(&ovHelpFlag, "Audio file editor version %s", "0.9.0-1");
        static const char *file_labels[] = {"[filename...]"};
        options = _axGetOptions(argc, pointers_.data(), OV_NUM_OPTIONS, OvOptionTable, 1, file_labels);
        axGetOptionsValue(argc, pointers_.data(), options);
    }

    void startAndDerive(std::vector<std::string> words, int thread_safe = 1)
    {
        start(std::move(words));
        ovDeriveSettings(&ovConfig, &ovWaveState, thread_safe);
    }

    std::string printed()
    {
        // Without the flush the pointer and size could be stale. The text is everything since
        // SetUp, not just since the last call.
        fflush(out);
        return std::string(out_data, out_size);
    }
    std::string errors()
    {
        fflush(err);
        return std::string(err_data, err_size);
    }

private:
    std::vector<std::string> words_;
    std::vector<char *> pointers_;
};
