#pragma once
// Runs option parsing as a program would, under a temporary home, with the
// library's streams captured and the process end replaced by a hook that
// records the status.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/exit.h"
#include "base/options.h"
#include "base/setup.h"
#include "temp_home.h"

inline std::vector<int> &exitStatuses()
{
    static std::vector<int> *statuses = new std::vector<int>;
    return *statuses;
}

inline int recordExitStatus(int status)
{
    exitStatuses().push_back(status);
    return 0;
}

class OptionHarness : public ::testing::Test {
protected:
    TempHome home;
    char *out_data = nullptr, *err_data = nullptr;
    size_t out_size = 0, err_size = 0;
    FILE *out = nullptr, *err = nullptr;

    void SetUp() override
    {
        out = open_memstream(&out_data, &out_size);
        err = open_memstream(&err_data, &err_size);
        axSetStdFiles(stdin, out, err);
        axSetWarningFlag(1);
        axSetMessageFlag(1);
        axSetExitFunc(recordExitStatus);
        exitStatuses().clear();
        axSetApplicationId("//");
        axSetApplicationId("orvane");
        axSetSetup(nullptr);
        axSetUsageLabelWidth(48);
        axSetHelpMessage(nullptr, nullptr);
    }
    void TearDown() override
    {
        axCallExitCallbacks();
        axSetSetup(nullptr);
        _axSetExitSetupWriter(nullptr);
        axSetExitFunc(nullptr);
        axSetStdFiles(nullptr, nullptr, nullptr);
        fclose(out);
        fclose(err);
        free(out_data);
        free(err_data);
    }
    // What the standard output slot received since the last call.
    std::string printed()
    {
        fflush(out);
        std::string text(out_data + printed_before_, out_size - printed_before_);
        printed_before_ = out_size;
        return text;
    }
    std::string errors()
    {
        fflush(err);
        return std::string(err_data, err_size);
    }
    // argv as a program gets it (the strings outlive the options).
    char **arguments(std::vector<std::string> words)
    {
        words_ = std::move(words);
        pointers_.clear();
        for (std::string &word : words_) pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
        return pointers_.data();
    }
    int argumentCount() const { return static_cast<int>(words_.size()); }

private:
    size_t printed_before_ = 0;
    std::vector<std::string> words_;
    std::vector<char *> pointers_;
};
