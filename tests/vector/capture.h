#pragma once
// Captures what the library writes on its error stream during a test.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/debug.h"

class ErrorCapture {
public:
    ErrorCapture()
    {
        stream_ = open_memstream(&text_, &size_);
        axSetStdFiles(stdin, stdout, stream_);
        axSetWarningFlag(1);
    }
    ~ErrorCapture()
    {
        axSetStdFiles(nullptr, nullptr, nullptr);
        fclose(stream_);
        free(text_);
    }
    std::string take()
    {
        fflush(stream_);
        std::string result(text_ + consumed_, size_ - consumed_);
        consumed_ = size_;
        return result;
    }

private:
    char *text_ = nullptr;
    size_t size_ = 0;
    size_t consumed_ = 0;
    FILE *stream_ = nullptr;
};

// Number of times needle occurs in text.
inline int countOf(const std::string &text, const std::string &needle)
{
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) count++;
    return count;
}
