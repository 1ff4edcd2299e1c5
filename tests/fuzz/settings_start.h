#pragma once
// The editor's start-up reading of its settings: defaults, the setup file
// (when one is named), then the command line, through the application's
// own option table; then the derived settings. Printed text goes to
// /dev/null; where the program would end (usage, help, a bad value) the
// exit hook unwinds back here instead, after the exit callbacks ran as
// they do at a real end.

#include <cstdio>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/engine_state.h"
#include "base/debug.h"
#include "base/exit.h"
#include "base/options.h"
#include "base/setup.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

struct ProgramEnded {
    int status;
};

inline int endProgram(int status) { throw ProgramEnded{status}; }

inline void quietStart()
{
    static FILE *sink = [] {
        scratch();
        FILE *file = fopen("/dev/null", "w+");
        axSetStdFiles(file, file, file);
        axSetExitFunc(endProgram);
        return file;
    }();
    (void)sink;
}

// words: the command line after the program name; setup: the setup file's
// path or "" for none.
inline void readSettings(std::vector<std::string> words, const std::string &setup)
{
    quietStart();
    words.insert(words.begin(), "orvane");
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    ovResetOptionVariables();
    axSetApplicationId("orvane");
    axSetSetup(setup.empty() ? nullptr : setup.c_str());
    axSetHelpMessage(&ovHelpFlag, "Audio file editor version %s", "0.9.0-1");
    static const char *file_labels[] = {"[filename...]"};
    try {
        AxOptions *options = _axGetOptions(argc, argv.data(), OV_NUM_OPTIONS, OvOptionTable, 1, file_labels);
        axGetOptionsValue(argc, argv.data(), options);
        while (axGetFile(options) != nullptr) {
        }
        ovDeriveSettings(&ovConfig, &ovWaveState, 1);
        char text[AX_OPTION_TEXT_SIZE];
        for (int i = 0; i < options->num_option; i++)
            axGetOptionValueString(&options->option[i], text, sizeof text);
        axFreeOptions(options);
    } catch (const ProgramEnded &) {
        // The exit callbacks released the options.
    }
    axSetSetup(nullptr);
    _axSetExitSetupWriter(nullptr);
    ovResetOptionVariables();
}

} // namespace fuzz
