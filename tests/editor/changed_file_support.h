#pragma once
// Shared by the tests of documents whose file another program changed on
// disk: the other samples written there, and the ways a file is replaced
// or rewritten as other programs do it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editor_harness.h"

namespace changed_file {

// The canonical header of the harness's WAV files.
constexpr int kHeaderBytes = 44;

// Values unlike the harness's ramps, within the 16-bit range.
inline std::vector<int16_t> otherSamples(size_t values)
{
    std::vector<int16_t> samples(values);
    for (size_t i = 0; i < values; i++) samples[i] = static_cast<int16_t>((i * 7) % 3000 - 1500);
    return samples;
}

// The file's last change moved on by a second: a rewrite within the clock's
// step still counts as a change.
inline bool moveMtimeOn(const std::string &path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    struct timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_sec += 1;
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

enum class Change { SameLengthFile, LongerFile, RewrittenInPlace };

inline const char *nameOf(Change how)
{
    switch (how) {
    case Change::SameLengthFile: return "replaced by a file of the same length";
    case Change::LongerFile: return "replaced by a longer file";
    case Change::RewrittenInPlace: return "rewritten in place";
    }
    return "";
}

// The samples that a change of a file of `values` values leaves in it.
inline std::vector<int16_t> samplesAfter(Change how, size_t values)
{
    return otherSamples(how == Change::LongerFile ? values * 2 : values);
}

// Changes the 16-bit WAV file at path, of `values` values in `channels`
// channels at 8000 Hz, as another program would.
inline bool change(Change how, const std::string &path, int channels, size_t values)
{
    const std::string base = path.substr(path.rfind('/') + 1);
    switch (how) {
    case Change::SameLengthFile: {
        // Written beside it and moved over it, as many programs save.
        const std::string other =
            editor_harness::writeWav16("other-" + base, 8000, channels, samplesAfter(how, values));
        return rename(other.c_str(), path.c_str()) == 0;
    }
    case Change::LongerFile:
        // Written over it: the same file, longer.
        editor_harness::writeWav16(base, 8000, channels, samplesAfter(how, values));
        return moveMtimeOn(path);
    case Change::RewrittenInPlace: {
        FILE *file = fopen(path.c_str(), "r+b");
        if (file == nullptr) return false;
        const std::vector<int16_t> samples = samplesAfter(how, values);
        const bool written = fseek(file, kHeaderBytes, SEEK_SET) == 0 &&
                             fwrite(samples.data(), 2, samples.size(), file) == samples.size();
        return fclose(file) == 0 && written && moveMtimeOn(path);
    }
    }
    return false;
}

} // namespace changed_file
