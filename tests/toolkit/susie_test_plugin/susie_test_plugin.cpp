// A Susie-style picture library for the adapter's tests. It reads files of
// its own small kind and hands back, as they stand, the bitmap header,
// colour table and rows stored in them, so that a test can make it tell
// the truth or lie in any way it likes:
//
//   "AXSP" (the magic, SUSIE_MAGIC)
//   int32 width, height, colour depth     what GetPictureInfo answers
//   uint32 info size, bits size
//   info bytes, then bits bytes           what GetPicture hands over
//
// Built once per variant below (SUSIE_VARIANT, see
// tests/toolkit/CMakeLists.txt).

#if SUSIE_VARIANT == 1
#define SUSIE_MAGIC "AXSP"
#define SUSIE_VERSION "00IN"
#define SUSIE_EXTENSIONS "*.axsp;*.axs2;*.axs3"
#define SUSIE_FORMAT_NAME "AX pictures"
#elif SUSIE_VARIANT == 2
#define SUSIE_MAGIC "AXSQ"
#define SUSIE_VERSION "00IN"
#define SUSIE_EXTENSIONS "*.axsq;*.axq2"
#define SUSIE_FORMAT_NAME "AX second pictures"
#elif SUSIE_VARIANT == 3
#define SUSIE_MAGIC "AXSO"
#define SUSIE_VERSION "00AM"
#define SUSIE_EXTENSIONS "*.axso"
#define SUSIE_FORMAT_NAME "AX other API"
#else
#define SUSIE_MAGIC "AXSL"
#define SUSIE_VERSION "00IN"
#define SUSIE_EXTENSIONS ""
#define SUSIE_FORMAT_NAME ""
#define SUSIE_OVERLONG_ANSWERS
#endif

#define AX_SUSIE_ABI_ONLY
#include "toolkit/plugins/susie.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct FileHead {
    char magic[4];
    int32_t width, height, depth;
    uint32_t info_size, bits_size;
};

bool readHead(const char *name, FileHead *head, FILE **out)
{
    FILE *file = fopen(name, "rb");
    if (file == nullptr) return false;
    if (fread(head, sizeof(*head), 1, file) != 1 || memcmp(head->magic, SUSIE_MAGIC, 4) != 0) {
        fclose(file);
        return false;
    }
    *out = file;
    return true;
}

// Bytes left in the file from where it stands.
long bytesLeft(FILE *file)
{
    long at = ftell(file);
    if (at < 0 || fseek(file, 0, SEEK_END) != 0) return -1;
    long end = ftell(file);
    if (fseek(file, at, SEEK_SET) != 0) return -1;
    return end - at;
}

// A block as large as the file says, and no larger than the file holds:
// the library itself never believes its file's sizes.
bool readBlock(FILE *file, uint32_t size, AxSusieBlock *block)
{
    *block = AxSusieBlock{};
    if (int64_t{size} > bytesLeft(file)) return false;
    block->data = malloc(size > 0 ? size : 1);
    block->size = size;
    return block->data != nullptr && fread(block->data, 1, size, file) == size;
}

int copyAnswer(const char *text, char *buffer, int32_t length)
{
    if (length <= 0) return 0;
    strncpy(buffer, text, size_t(length) - 1);
    buffer[length - 1] = '\0';
    return int(strlen(buffer));
}

// Fills the whole buffer without an end and claims more than it had.
[[maybe_unused]] int overlongAnswer(char *buffer, int32_t length)
{
    memset(buffer, 'x', size_t(length));
    if (length > 2) buffer[0] = '*', buffer[1] = '.';
    return length * 4;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int GetPluginInfo(int32_t index, char *buffer,
                                                                    int32_t length)
{
    if (index == 0) return copyAnswer(SUSIE_VERSION, buffer, length);
#ifdef SUSIE_OVERLONG_ANSWERS
    // Every further index answers, without end.
    return overlongAnswer(buffer, length);
#else
    if (index == 2) return copyAnswer(SUSIE_EXTENSIONS, buffer, length);
    if (index == 3) return copyAnswer(SUSIE_FORMAT_NAME, buffer, length);
    return 0;
#endif
}

extern "C" __attribute__((visibility("default"))) int IsSupported(const char *, const void *head)
{
    return memcmp(head, SUSIE_MAGIC, 4) == 0 ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) int GetPictureInfo(const char *name, int64_t, uint32_t,
                                                                     AxSusiePictureInfo *info)
{
    FileHead head;
    FILE *file = nullptr;
    if (!readHead(name, &head, &file)) return 2;
    fclose(file);
    *info = AxSusiePictureInfo{};
    info->width = head.width;
    info->height = head.height;
    info->colorDepth = int16_t(head.depth);
    // A text the adapter must release.
    info->text.data = strdup("made by the test library");
    info->text.size = strlen(static_cast<const char *>(info->text.data)) + 1;
    return 0;
}

extern "C" __attribute__((visibility("default"))) int GetPicture(const char *name, int64_t, uint32_t,
                                                                 AxSusieBlock *info, AxSusieBlock *bits,
                                                                 AxSusieProgressFunc progress, intptr_t data)
{
    FileHead head;
    FILE *file = nullptr;
    if (!readHead(name, &head, &file)) return 2;
    *info = AxSusieBlock{};
    *bits = AxSusieBlock{};
    if (progress != nullptr && progress(0, 1, data) != 0) {
        fclose(file);
        return 1;
    }
    bool ok = readBlock(file, head.info_size, info) && readBlock(file, head.bits_size, bits);
    fclose(file);
    if (!ok) {
        free(info->data);
        free(bits->data);
        *info = *bits = AxSusieBlock{};
        return 3;
    }
    if (progress != nullptr) progress(1, 1, data);
    return 0;
}
