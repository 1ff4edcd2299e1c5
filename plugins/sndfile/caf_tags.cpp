#include "plugins/sndfile/caf_tags.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/sndfile/sndfile_tags.h"

namespace {

// The most bytes of an "info" chunk read: its texts are short.
constexpr int64_t kInfoBytesMax = 1 << 20;

int64_t bigEndian(const unsigned char *p, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; i++) value = value << 8 | p[i];
    return static_cast<int64_t>(value);
}

// The contents of the "info" chunk; empty when there is none.
std::vector<char> infoChunk(FILE *fp)
{
    unsigned char header[12];
    if (fread(header, 1, 8, fp) != 8 || memcmp(header, "caff", 4) != 0) return {};
    while (fread(header, 1, 12, fp) == 12) {
        const int64_t size = bigEndian(header + 4, 8);
        if (size < 0) return {};
        if (memcmp(header, "info", 4) == 0) {
            if (size > kInfoBytesMax) return {};
            std::vector<char> bytes(static_cast<size_t>(size));
            if (fread(bytes.data(), 1, bytes.size(), fp) != bytes.size()) return {};
            return bytes;
        }
        // The data chunk may run to the end of the file (size -1).
        if (memcmp(header, "data", 4) == 0 || fseeko(fp, size, SEEK_CUR) != 0) return {};
    }
    return {};
}

} // namespace

int readCafTrack(const char *file_name, AxSongInfo *info)
{
    if ((info->info_mask & AX_SONG_TRACK_MASK) != 0) return 0;
    FILE *fp = fopen(file_name, "rbe");
    if (fp == nullptr) return 0;
    const std::vector<char> bytes = infoChunk(fp);
    fclose(fp);
    if (bytes.size() < 4) return 0;
    // A count of entries, then each key and value NUL-terminated.
    std::vector<std::string> texts;
    for (size_t at = 4; at < bytes.size();) {
        const void *end = memchr(bytes.data() + at, '\0', bytes.size() - at);
        if (end == nullptr) break;
        const size_t length = static_cast<size_t>(static_cast<const char *>(end) - (bytes.data() + at));
        texts.emplace_back(bytes.data() + at, length);
        at += length + 1;
    }
    for (size_t i = 0; i + 1 < texts.size(); i += 2) {
        if (texts[i] == "track number" || texts[i] == "track")
            return setSongTag(info, SF_STR_TRACKNUMBER, texts[i + 1].c_str(), nullptr);
    }
    return 0;
}
