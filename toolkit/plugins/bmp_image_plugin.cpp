// The built-in BMP image plug-in: reads and writes BMP files through the
// BMP file code of the DIB bitmaps.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/path.h"
#include "base/replace_file.h"
#include "toolkit/graphics/dib_bmp.h"
#include "toolkit/graphics/image_handler.h"
#include "toolkit/plugins/image_plugin_skeleton.h"

namespace {

constexpr uint32_t kBmpCaps = 0x4E1E31u;
// Premultiplied alpha and the four further pixel kinds.
constexpr uint32_t kUnsupportedFormats = 0x7A0u;

// This and the two lists below run in parallel, one entry per file type, each ended by a null. A
// new type needs an entry in all three, and setFileTypeIndex must then accept its index.
const char *const kFileTypes[] = {"bmp", nullptr};
const char *const kDescriptions[] = {"BMP", nullptr};
const char *const kFilters[] = {"*.bmp", nullptr};

// A file is read through its stream; one to be written is only named at
// opening and replaced whole when the rows are written, so that a failed
// write never leaves a half-written file in its place.
struct BmpInstance;
// Declared early because the destructor of BmpInstance calls it.
int closeFile(BmpInstance *p);

// State of one open file. In read mode stream is set and write_name is null; in write mode it is
// the other way round, and no file is touched until writeDIBData. The header is filled from the
// file when reading and from the set info when writing.
struct BmpInstance {
    int type_index;
    FILE *stream;
    uint32_t bfSize;
    uint32_t bfOffBits;
    AxBmpV5Header header;
    int write_mode;
    char *write_name;
    AxDIBInfo file_info; // the file-side info last set: five fields
    uint32_t strict_mask;

    // Closes a stream or frees a name left over when the instance goes without an explicit close.
    ~BmpInstance() { closeFile(this); }
};

// True for a name that is nothing but a suffix, such as ".bmp"; "dir/.bmp" fails because its base
// name differs from the whole.
bool isBareSuffix(const char *name) { return name[0] == '.' && strcmp(axGetBaseName(name), name) == 0; }

// The file header, the info header and the file-side description, each
// checked; the stream is left after the headers.
bool readHeaders(FILE *stream, BmpInstance *p)
{
    // Filled only to check that the header can be described; the result is dropped. The order of
    // the reads is fixed, since the first supplies bfOffBits, which the second needs.
    AxDIBInfo file_info{};
    return axReadBmpFileHeader(&p->bfSize, &p->bfOffBits, stream) != 0 &&
           axReadBmpV5Header(&p->header, p->bfOffBits, stream) != 0 &&
           axGetFileDIBInfoFromBmpV5HeaderToRead(&p->header, &file_info) != 0;
}

// Answers for a bare suffix by comparing it, without regard to case, and for a file name by
// reading the headers. The name's ending plays no part in the second case, so a BMP file under
// another name is accepted.
int isSupported(const char *name)
{
    if (name == nullptr || name[0] == '\0') return 0;
    if (isBareSuffix(name)) return axStrCaseCmp(name, ".bmp") == 0 ? 1 : 0;
    FILE *stream = axOpenFile(name, "rb");
    if (stream == nullptr) return 0;
    // The stream is not stored in the probe, so its destructor does not close it a second time.
    BmpInstance probe{};
    int supported = readHeaders(stream, &probe) ? 1 : 0;
    axCloseFile(stream);
    axDebug(80, "bmpIsSupported", "supported = %d\n", supported);
    return supported;
}

// Can be called repeatedly, since the pointers are cleared. The header is left alone; openFile
// resets it.
int closeFile(BmpInstance *p)
{
    if (p->stream != nullptr) axCloseFile(p->stream);
    p->stream = nullptr;
    axFree(p->write_name);
    p->write_name = nullptr;
    p->write_mode = 0;
    return 1;
}

// Returns 1, or -2 on failure. An earlier file is closed first, even if the new name turns out to
// be unusable.
int openFile(BmpInstance *p, const char *file_name, const char *mode)
{
    closeFile(p);
    if (file_name == nullptr || file_name[0] == '\0' || mode == nullptr) {
        axDebug(10, "bmpOpenFile", "can't open file: %s\n", file_name != nullptr ? file_name : "(null)");
        return -2;
    }
    // Cleared for both modes. When writing, a bV5Size still 0 later tells writeDIBData that no
    // file info was set.
    p->header = AxBmpV5Header{};
    // Only the first letter counts, and a mode that does not start with 'w' reads. The name is
    // cloned because it is needed again when the data is written.
    if (mode[0] == 'w') {
        p->write_mode = 1;
        p->write_name = xaxStrClone(file_name);
        return 1;
    }
    p->stream = axOpenFile(file_name, "rb");
    if (p->stream == nullptr) {
        axDebug(10, "bmpOpenFile", "can't open file: %s\n", file_name);
        return -2;
    }
    if (!readHeaders(p->stream, p)) {
        axCloseFile(p->stream);
        p->stream = nullptr;
        axDebug(10, "bmpOpenFile", "can't read bmp header\n");
        return -2;
    }
    axDebug(80, "bmpOpenFile", "done\n");
    return 1;
}

// Fills the header to be written from the wanted file layout, and works only in write mode. It
// must come before writeDIBData to have an effect on the file.
int setFileDIBInfo(BmpInstance *p, AxDIBInfo *file_info, uint32_t *strict_mask)
{
    if (!p->write_mode || file_info == nullptr) {
        axDebug(10, "bmpSetFileDIBInfo", "not write mode\n");
        return 0;
    }
    axDebug(80, "bmpSetFileDIBInfo", "bit_size = %ld, pixel_format = %lx\n",
            static_cast<long>(file_info->bit_size), static_cast<unsigned long>(file_info->pixel_format));
    // The mask goes in and comes back changed, through a local copy so that strict_mask may be
    // null.
    uint32_t mask = strict_mask != nullptr ? *strict_mask : 0;
    int result = axSetFileDIBInfoToBmpV5HeaderToWrite(&p->header, file_info, &mask);
    if (strict_mask != nullptr) *strict_mask = mask;
    // The strides are set to 0 because they describe a buffer in memory, not the file.
    p->file_info = AxDIBInfo{.pixel_format = file_info->pixel_format,
                             .width = file_info->width,
                             .height = file_info->height,
                             .upside_down = file_info->upside_down,
                             .bit_size = file_info->bit_size,
                             .pixel_stride = 0,
                             .line_stride = 0};
    p->strict_mask = mask;
    return result;
}

int getFileDIBInfo(BmpInstance *p, AxDIBInfo *file_info)
{
    if (p->write_mode || p->stream == nullptr || file_info == nullptr) return 0;
    return axGetFileDIBInfoFromBmpV5HeaderToRead(&p->header, file_info);
}

// Derives the in-memory layout from the header, for either mode; write_mode is passed on so that
// the header code can tell them apart.
int getDIBInfo(BmpInstance *p, AxDIBInfo *info, uint32_t *strict_mask)
{
    uint32_t mask = strict_mask != nullptr ? *strict_mask : 0;
    int result = axGetDIBInfoFromBmpV5Header(&p->header, info, &mask, p->write_mode);
    if (strict_mask != nullptr) *strict_mask = mask;
    return result;
}

// Needs a file opened for reading, with the stream standing where readHeaders left it. The buffer
// must hold the size that info describes; formats, strides and row order are taken from info as
// given.
int readDIBData(BmpInstance *p, AxDIBInfo *info, void *buffer)
{
    if (p->stream == nullptr || info == nullptr || buffer == nullptr || axGetDIBDataSize(info) <= 0) return 0;
    int64_t consumed = axReadBmpV50Data(&p->header, info->pixel_format, info->line_stride, info->upside_down,
                                        buffer, p->stream);
    if (consumed <= 0) return 0;
    axDebug(80, "bmpReadDIBData", "done\n");
    return 1;
}

// Writes the parts in file order and stops at the first that fails. The memory-only flag is taken
// off the pixel format before the rows are written.
bool writeWhole(BmpInstance *p, const AxDIBInfo *info, const void *data, FILE *fp)
{
    return axWriteBmpFileHeader(p->bfSize, p->bfOffBits, fp) == AX_BMP_FILE_HEADER_SIZE &&
           axWriteBmpV5Header(&p->header, p->bfOffBits, fp) > 0 &&
           axWriteBmpV5Data(&p->header, info->pixel_format & ~AX_DIB_FORMAT_MEMORY, info->line_stride,
                            info->upside_down, data, fp) > 0;
}

// Writes the whole file in one go: header, sizes, then a replacement that takes the target's name
// only at the commit.
int writeDIBData(BmpInstance *p, AxDIBInfo *info, void *data)
{
    if (!p->write_mode || p->write_name == nullptr || info == nullptr || data == nullptr ||
        axGetDIBDataSize(info) <= 0)
        return 0;
    // No file info was set, so the layout of the data itself serves as the file's.
    if (p->header.bV5Size == 0) {
        uint32_t mask = 0;
        if (!axSetFileDIBInfoToBmpV5HeaderToWrite(&p->header, info, &mask)) return 0;
    }
    // Needs the finished header, and sets bfOffBits along with the size; both go into the file
    // header.
    p->bfSize = axGetBmpFileSize(&p->header, &p->bfOffBits);
    axDebug(80, "bmpWriteDIBData", "pinstance->bfSize = %ld, pinstance->bfOffBits = %ld\n",
            static_cast<long>(p->bfSize), static_cast<long>(p->bfOffBits));
    AxReplaceFile file;
    if (axBeginReplaceFile(&file, p->write_name, 0666) != 1) {
        axDebug(10, "bmpWriteDIBData", "%s: %s\n", p->write_name, strerror(file.error));
        return 0;
    }
    FILE *fp = axReplaceFileStream(&file);
    // The commit is tried only after everything was written. On a failure at one of these steps
    // the replacement is abandoned and the file under the old name stays.
    if (fp == nullptr || !writeWhole(p, info, data, fp) || axCommitReplaceFile(&file) != 1) {
        axDebug(10, "bmpWriteDIBData", "%s: %s\n", p->write_name,
                strerror(file.error != 0 ? file.error : EIO));
        axAbandonReplaceFile(&file);
        return 0;
    }
    axDebug(80, "bmpWriteDIBData", "done\n");
    return 1;
}

// Index 0 is the one entry of kFileTypes.
int setFileTypeIndex(BmpInstance *p, int index)
{
    if (index != 0) return 0;
    p->type_index = index;
    return 1;
}

int getFileTypeIndex(BmpInstance *p) { return p->type_index; }
const char *getFileExtension(BmpInstance *) { return ".bmp"; }
uint32_t getCaps(BmpInstance *) { return kBmpCaps; }

// Only checks whether the plug-in can take this memory layout; nothing is stored. It needs 8 bits
// per channel and 3 or 4 bytes per pixel, and alpha needs 4: stride 3 passes without alpha and
// fails with it.
int setDIBInfo(BmpInstance *, AxDIBInfo *info)
{
    if (info == nullptr) return 0;
    if (info->bit_size != 8) {
        axDebug(10, "bmpSetDIBInfo", "dibinfo->bit_size != 8\n");
        return 0;
    }
    // One matching bit is enough to refuse the format.
    if (info->pixel_format & kUnsupportedFormats) {
        axDebug(10, "bmpSetDIBInfo", "unsupported pixel format: %lx\n",
                static_cast<unsigned long>(info->pixel_format));
        return 0;
    }
    if ((info->pixel_format & AX_DIB_FORMAT_ALPHA) && info->pixel_stride != 4) {
        axDebug(10, "bmpSetDIBInfo", "pixel_stride (%ld) must be 4 for alpha included file\n",
                static_cast<long>(info->pixel_stride));
        return 0;
    }
    if (info->pixel_stride != 3 && info->pixel_stride != 4) {
        axDebug(10, "bmpSetDIBInfo", "pixel_stride (%ld) must be 3 or 4\n",
                static_cast<long>(info->pixel_stride));
        return 0;
    }
    axDebug(80, "bmpSetDIBInfo", "done\n");
    return 1;
}

// constinit makes the compiler build the record at compile time, so it is complete before any
// start-up code asks for it.
constinit AxDIBitmapPluginRec g_rec = imagePluginRecord<BmpInstance>({
    .plugin = {.id = "bmp",
               .priority = 0,
               .flags = AX_PLUGIN_FLAG_THREAD_SAFE,
               .description = "BMP I/O Plugin",
               .information = "BMP I/O Plugin Version 0.1\n"
                              "Reads and writes BMP files of every header generation.\n"},
    .file_types = kFileTypes,
    .file_descs = kDescriptions,
    .file_filters = kFilters,
    .is_supported = isSupported,
});

} // namespace

// Hands out the one static record, which the caller must not free.
AxDIBitmapPluginRec *axGetBmpDIBitmapPluginRec(void) { return &g_rec; }
