#pragma once
// The tags of a sound file as ffprobe reads them: a reader that shares no
// code with the writers it judges.

#include <cctype>
#include <cstdio>
#include <map>
#include <string>

namespace test_ffprobe {

// A program's standard output (empty when it could not run).
inline std::string outputOf(const std::string &command)
{
    std::string text;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[1024];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    return text;
}

inline bool hasFfprobe(void) { return !outputOf("command -v ffprobe").empty(); }

// The file's tags by key in lower case: those of the format, and with
// stream_tags those of the streams too (where Ogg keeps its comments).
inline std::map<std::string, std::string> tagsOf(const std::string &file, bool stream_tags = true)
{
    const std::string entries = stream_tags ? "format_tags:stream_tags" : "format_tags";
    const std::string text = outputOf("ffprobe -v error -show_entries " + entries +
                                      " -of default=noprint_wrappers=1 '" + file + "' 2>/dev/null");
    std::map<std::string, std::string> tags;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        const size_t equals = line.find('=');
        if (line.rfind("TAG:", 0) != 0 || equals == std::string::npos) continue;
        std::string key = line.substr(4, equals - 4);
        for (char &c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        tags[key] = line.substr(equals + 1);
    }
    return tags;
}

} // namespace test_ffprobe
