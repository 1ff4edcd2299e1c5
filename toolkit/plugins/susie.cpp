// The Susie adapter: Susie-style input libraries found in the plug-in
// folders, their file types gathered into the adapter's lists, and the
// pictures they decode turned into B,G,R(,X) bitmaps, bottom row first.
//
// A library is outside code: every answer it gives (texts, sizes, headers,
// colour tables, pixel indexes) is checked before it is used.

#include "toolkit/plugins/susie.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/path.h"
#include "native/gdi.h"
#include "toolkit/graphics/image_handler.h"
#include "toolkit/plugins/image_plugin_skeleton.h"

// Loads decoder libraries and lets the image system pick one per file and read its picture through
// the plug-in record at the end. Init scans the folders, links the accepted libraries into one
// global list and appends their file types to three parallel arrays that the record points to. An
// open file keeps the library that accepted it; asking for its layout already decodes the picture,
// and the pixel read then consumes those same blocks. The blocks are freed after the read or on
// close, so opening, asking for the layout and reading is the cheapest order. The library list and
// the type arrays are shared by all open files.
int ax_susie_num_file_type_list = 0;

// One loaded library. The entry owns its name and its library handle, both released in unloadAll,
// and the function pointers are valid only while that handle stays open.
struct AxSusieSPI {
    char *name;
    void *library;
    AxSusieGetPluginInfoFunc get_plugin_info;
    AxSusieIsSupportedFunc is_supported;
    AxSusieGetPictureInfoFunc get_picture_info;
    AxSusieGetPictureFunc get_picture;
    AxSusieSPI *next;
    // The library's types occupy indexes type_offset up to, but not including, type_offset +
    // type_count in the shared arrays. One pair may hold several types, so type_count can exceed
    // pair_count.
    int type_offset;
    int type_count;
    int pair_count;
};

namespace {

constexpr int kVersionBufferSize = 256;
constexpr int kInfoBufferSize = 1024;
// A library answering more pairs than this is taken to be looping.
constexpr int kMaxPairs = 256;
constexpr uint32_t kSusieCaps = 0x1811u;
// Smallest block that may be copied into a BITMAPINFOHEADER, which is 40 bytes long;
// checkedPicture tests for it before its memcpy.
constexpr int kHeaderSize = 40;

// The decoded picture is fetched before the caller makes a bitmap for it,
// so that the bitmap's size is held against what the library delivered,
// not against what its picture information claims.
enum class Fetch { none, delivered, failed };

struct SusieInstance;
int closeFile(SusieInstance *p);

// State of one open file. The file name and both blocks are owned here, while spi merely points
// into the global list and must not be used after unloadAll.
struct SusieInstance {
    int type_index = -1;
    AxSusieSPI *spi = nullptr;
    char *file_name = nullptr;
    // Tells a picture not yet asked for from one that failed, so a failed decode is not repeated
    // on the next call.
    Fetch fetch = Fetch::none;
    AxSusieBlock info_block = {};
    AxSusieBlock bits_block = {};

    ~SusieInstance() { closeFile(this); }
};

// The loaded libraries and the registered file types; built by the
// record's init and freed by its free, on the GUI thread.
AxSusieSPI *g_spi_list = nullptr;
// Three parallel arrays: index n describes the same type in each, and a null entry follows the
// last one. The strings are clones owned by the arrays.
char **g_filters = nullptr;
char **g_descriptions = nullptr;
char **g_types = nullptr;
// Number of slots allocated in each array, including the one for the closing null.
int g_room = 0;

AxDIBitmapPluginRec *rec(void) { return axGetSusieDIBitmapPluginRec(); }

// One answer of GetPluginInfo, never longer than the buffer, always ended.
std::string pluginInfo(AxSusieSPI *spi, int index, int size)
{
    std::vector<char> buffer(size_t(size), '\0');
    int count = spi->get_plugin_info(index, buffer.data(), size);
    // A count below one means there is no answer, and whatever the library left in the buffer is
    // ignored. Callers see an empty string.
    if (count < 1) return std::string();
    // The library's count and ending are not trusted: the text ends at
    // the buffer's last byte at the latest.
    buffer[size_t(size) - 1] = '\0';
    return std::string(buffer.data());
}

// Copies the array addresses into the record. It has to run after any growth or release of the
// arrays, because a realloc may move them and leave the record with old addresses.
void installLists(void)
{
    rec()->file_type_list = g_types;
    rec()->file_description_list = g_descriptions;
    rec()->file_filter_list = g_filters;
}

void growLists(void)
{
    // Two slots must be free, one for the new type and one for the null behind it. With room for
    // 8, the entry at index 6 still fits; at a count of 7 the test is 9 <= 8, so the room grows to
    // 24.
    if (ax_susie_num_file_type_list + 2 <= g_room) return;
    g_room = g_room * 2 + 8;
    int bytes = g_room * int(sizeof(char *));
    g_filters = static_cast<char **>(xaxRealloc(g_filters, bytes));
    g_descriptions = static_cast<char **>(xaxRealloc(g_descriptions, bytes));
    g_types = static_cast<char **>(xaxRealloc(g_types, bytes));
}

// Appends one type to all three arrays. A filter "*.bmp" with the format name "BMP" gives the type
// "bmp" and the description "BMP *.bmp". The record is not updated here;
// axRegisterSusieFileExtensions does that once after its last piece.
void addFileType(const std::string &filter, const char *format_name)
{
    growLists();
    int n = ax_susie_num_file_type_list;
    // The cut is at the first dot, so "*.tar.gz" gives "tar.gz". A filter without a dot is taken
    // whole as the type.
    size_t dot = filter.find('.');
    std::string type = dot == std::string::npos ? filter : filter.substr(dot + 1);
    std::string description = std::string(format_name != nullptr ? format_name : "") + " " + filter;
    axDebug(80, "axRegisterSusieFileExtensions", "filter = %s\n", filter.c_str());
    g_filters[n] = xaxStrClone(filter.c_str());
    g_descriptions[n] = xaxStrClone(description.c_str());
    g_types[n] = xaxStrClone(type.c_str());
    ax_susie_num_file_type_list = n + 1;
    g_filters[n + 1] = g_descriptions[n + 1] = g_types[n + 1] = nullptr;
}

// Asks the library for its pairs at indexes 2 and 3, then 4 and 5, and so on, until either text is
// empty or the limit is reached. The range starts at the current end of the arrays, so nothing
// else may register types while the loop runs, or inRange would assign them to this library.
void registerPairs(AxSusieSPI *spi)
{
    spi->type_offset = ax_susie_num_file_type_list;
    spi->type_count = 0;
    spi->pair_count = 0;
    for (int n = 2; spi->pair_count < kMaxPairs; n += 2) {
        std::string extensions = pluginInfo(spi, n, kInfoBufferSize);
        std::string file_type = pluginInfo(spi, n + 1, kInfoBufferSize);
        axDebug(80, "axCreateSusieSPI", "extensions = %s\n", extensions.c_str());
        axDebug(80, "axCreateSusieSPI", "fileType = %s\n", file_type.c_str());
        if (extensions.empty() || file_type.empty()) break;
        // The number of pieces is added, not one per pair: "*.jpg;*.jpeg" raises type_count by 2
        // and pair_count by 1.
        spi->type_count += axRegisterSusieFileExtensions(extensions.c_str(), file_type.c_str());
        spi->pair_count++;
        axDebug(80, "axCreateSusieSPI", "n = %d\n", n);
    }
}

// Adds at the tail, since list order decides which library is asked first. The entry's next must
// already be null, or the list would not end there.
void appendSPI(AxSusieSPI *spi)
{
    AxSusieSPI **end = &g_spi_list;
    while (*end != nullptr) end = &(*end)->next;
    *end = spi;
}

bool hasLibrarySuffix(const char *name)
{
    const char *suffix = axGetSuffix(name);
    return suffix != nullptr && (axStrCaseCmp(suffix, ".sph") == 0 || axStrCaseCmp(suffix, ".so") == 0);
}

// Compares full paths as text, so libraries of the same name in two different folders count as
// different.
bool isLoaded(const std::string &path)
{
    for (AxSusieSPI *spi = g_spi_list; spi != nullptr; spi = spi->next)
        if (path == spi->name) return true;
    return false;
}

// The folder's libraries, by name so that the order of the types does not
// depend on the file system's.
void loadFolder(const char *folder)
{
    std::vector<std::string> names;
    AxDir *dir = axOpenDir(folder);
    while (const char *entry = axReadDir(dir)) {
        axDebug(80, "axInitPluginSusie", "dp->d_name = %s\n", entry);
        if (hasLibrarySuffix(entry))
            names.push_back(entry);
        else if (strcmp(entry, ".") != 0 && strcmp(entry, "..") != 0)
            axDebug(80, "axInitPluginSusie", "not susie plugin: %s\n", entry);
    }
    axCloseDir(dir);
    // The names are collected and the folder closed before anything is loaded; the sort then fixes
    // the load order, and with it both the type indexes and the order in which libraries are
    // tried.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        std::string path = std::string(folder) + "/" + name;
        if (!isLoaded(path) && axIsFile(path.c_str())) axCreateSusieSPI(path.c_str());
    }
}

void unloadAll(void)
{
    while (g_spi_list != nullptr) {
        AxSusieSPI *spi = g_spi_list;
        // The head moves on before the entry is freed, because next is read from that entry.
        g_spi_list = spi->next;
        axCloseLibrary(spi->library);
        axFree(spi->name);
        axFree(spi);
    }
}

// Leaves both the arrays and the library list empty, so a later init scans the folders again.
void freeSusie(void)
{
    axFreeSusieFileTypeList();
    unloadAll();
}

// Uses the C library's free rather than axFree, because the data was allocated by the decoder
// library. Clearing the block makes a second call harmless, as free accepts null.
void freeBlock(AxSusieBlock &block)
{
    free(block.data);
    block = AxSusieBlock{};
}

// GetPictureInfo with its text released; 0 on success.
int pictureInfo(AxSusieSPI *spi, const char *file_name, AxSusiePictureInfo *info)
{
    *info = AxSusiePictureInfo{};
    // The structure is zeroed first, so a library that fills in nothing leaves width and height at
    // 0, which the callers refuse. The text is released on failure too.
    int result = spi->get_picture_info(file_name, 0, 0, info);
    freeBlock(info->text);
    return result;
}

// A negative index admits every library. With type_offset 3 and type_count 2, the indexes 3 and 4
// belong to the library; one without types matches no index from 0 up.
bool inRange(const AxSusieSPI *spi, int type_index)
{
    return type_index < 0 ||
           (type_index >= spi->type_offset && type_index < spi->type_offset + spi->type_count);
}

// True for a name such as ".bmp" with no folder in front, which names a type rather than a file
// that could be opened and probed.
bool isBareSuffix(const char *name) { return name[0] == '.' && strcmp(axGetBaseName(name), name) == 0; }

// Setting fetch back to none goes with freeing the blocks: if it stayed at delivered, the next
// call would go on to check empty blocks instead of decoding again.
void releasePicture(SusieInstance *p)
{
    freeBlock(p->info_block);
    freeBlock(p->bits_block);
    p->fetch = Fetch::none;
}

// Can be called repeatedly and on an instance that was never opened. The type index is kept, so a
// choice made before openFile survives the close that openFile does first.
int closeFile(SusieInstance *p)
{
    releasePicture(p);
    axFree(p->file_name);
    p->file_name = nullptr;
    p->spi = nullptr;
    return 1;
}

int isSupported(const char *name)
{
    if (name == nullptr || name[0] == '\0' || isBareSuffix(name)) return 0;
    int supported = axFindSuitableSusieSPI(name, -1, nullptr) != nullptr ? 1 : 0;
    axDebug(80, "isSupported", "done: supported = %d\n", supported);
    return supported;
}

int setFileTypeIndex(SusieInstance *p, int index)
{
    // Index 0 is the only one accepted, and only once a type is registered.
    if (index != 0 || ax_susie_num_file_type_list < 1) return 0;
    p->type_index = index;
    return 1;
}

int getFileTypeIndex(SusieInstance *p) { return p->type_index; }

const char *getFileExtension(SusieInstance *p)
{
    if (p->type_index != 0 || ax_susie_num_file_type_list < 1) return nullptr;
    // Points into the first filter, ".bmp" for "*.bmp", and is null if that filter has no dot. The
    // text belongs to the array and goes away with axFreeSusieFileTypeList.
    return strchr(g_filters[0], '.');
}

uint32_t getCaps(SusieInstance *) { return kSusieCaps; }

int openFile(SusieInstance *p, const char *file_name, const char *mode)
{
    if (mode == nullptr || mode[0] == 'w' || file_name == nullptr) return -2;
    // Drops the previous file's name and decoded blocks, which would otherwise be taken for the
    // new file's picture. If no library is found, the instance stays closed.
    closeFile(p);
    p->spi = axFindSuitableSusieSPI(file_name, p->type_index, nullptr);
    if (p->spi == nullptr) {
        axDebug(10, "openFile", "can't find suitable Susie plug-in\n");
        return -2;
    }
    p->file_name = xaxStrClone(file_name);
    axDebug(80, "openFile", "done\n");
    return 1;
}

bool refusedByStrictMask(const AxDIBInfo *info, uint32_t mask)
{
    uint32_t format = info->pixel_format;
    return ((mask & AX_DIB_STRICT_NO_KIND_200) && (format & AX_DIB_FORMAT_KIND_200)) ||
           ((mask & AX_DIB_STRICT_NO_KIND_100) && (format & AX_DIB_FORMAT_KIND_100)) ||
           ((mask & AX_DIB_STRICT_NO_KIND_400) && (format & AX_DIB_FORMAT_KIND_400)) ||
           ((mask & AX_DIB_STRICT_NO_KIND_80) && (format & AX_DIB_FORMAT_KIND_80)) ||
           ((mask & AX_DIB_STRICT_ALPHA) && (format & AX_DIB_FORMAT_ALPHA)) ||
           ((mask & AX_DIB_STRICT_ORDER) && !(format & AX_DIB_FORMAT_BLUE_FIRST)) ||
           ((mask & AX_DIB_STRICT_ROW_ORDER) && !info->upside_down) ||
           ((mask & AX_DIB_STRICT_BIT_SIZE) && info->bit_size != 8);
}

// Bytes per row, rounded up to a multiple of four as bitmaps require. Five pixels of 24 bits are
// 120 bits: (120 + 31) / 32 = 4 words, so 16 bytes, the last one padding. The 64-bit arguments
// keep the product from overflowing for 32-bit widths.
int64_t dibLineStride(int64_t width, int64_t bits) { return (width * bits + 31) / 32 * 4; }

// What a decoded picture must be before its bytes are touched.
struct Picture {
    BITMAPINFOHEADER header;
    const uint8_t *palette; // 4-byte entries: blue, green, red, reserved
    int64_t palette_count;
    const uint8_t *bits;
    int64_t bits_size; // bytes of rows the library really handed over
    int64_t source_stride;
};

// Finds the colour table directly behind the header. A biClrUsed of 0 means the full table: 8 bits
// with a 40-byte header need 40 + 256 * 4 = 1064 bytes in the block. The bit count must already be
// known to be 1, 4 or 8, since it is used as a shift.
bool checkedPalette(const AxSusieBlock &info_block, Picture *picture)
{
    const BITMAPINFOHEADER &h = picture->header;
    int64_t most = int64_t{1} << h.biBitCount;
    int64_t count = h.biClrUsed != 0 ? int64_t{h.biClrUsed} : most;
    axDebug(80, "readDIBData", "num_palette = %ld, biClrUsed = %ld\n", static_cast<long>(count),
            static_cast<long>(h.biClrUsed));
    if (count > most || int64_t{h.biSize} + count * 4 > int64_t(info_block.size)) {
        axDebug(10, "readDIBData", "colour table does not fit\n");
        return false;
    }
    picture->palette = static_cast<const uint8_t *>(info_block.data) + h.biSize;
    picture->palette_count = count;
    return true;
}

// The picture the library delivered, held against the layout agreed for
// it: every row of it must be there, whatever the bit count.
bool checkedPicture(const AxSusieBlock &info_block, const AxSusieBlock &bits_block, const AxDIBInfo *info,
                    Picture *picture)
{
    if (info_block.data == nullptr || info_block.size < kHeaderSize || bits_block.data == nullptr)
        return false;
    BITMAPINFOHEADER &h = picture->header;
    memcpy(&h, info_block.data, sizeof(h));
    axDebug(80, "readDIBData", "biWidth = %d, biHeight = %d, biPlanes = %d\n", static_cast<int>(h.biWidth),
            static_cast<int>(h.biHeight), h.biPlanes);
    // Uncompressed data alone is accepted, which also settles 16-bit pixels as five bits per
    // colour. The height must match exactly, so a header with a negative height, meaning top row
    // first, does not pass against the positive height from getDIBInfo.
    if (h.biCompression != BI_RGB || h.biPlanes != 1 || h.biWidth != info->width ||
        h.biHeight != info->height || h.biSize < kHeaderSize || h.biSize > info_block.size) {
        axDebug(10, "readDIBData", "unsupported format\n");
        return false;
    }
    int bits = h.biBitCount;
    bool palette = bits == 1 || bits == 4 || bits == 8;
    // Whole rows are copied for 24 and 32 bits: the file's pixel size must
    // be the bitmap's.
    if (!(palette || bits == 16 || (bits == 24 && info->pixel_stride == 3) ||
          (bits == 32 && info->pixel_stride == 4))) {
        axDebug(10, "readDIBData", "unsupported bit count: %d\n", bits);
        return false;
    }
    picture->source_stride = dibLineStride(info->width, bits);
    int64_t size = bits_block.size;
    // The smaller of the two sizes counts: a block of 1200 bytes whose header says 1000 is treated
    // as holding 1000. A biSizeImage of 0 is allowed for uncompressed bitmaps and leaves the
    // block's own size.
    if (h.biSizeImage != 0) size = std::min<int64_t>(size, h.biSizeImage);
    picture->bits = static_cast<const uint8_t *>(bits_block.data);
    picture->bits_size = size;
    axDebug(80, "readDIBData", "bmpsize = %ld, size = %ld\n", static_cast<long>(size),
            static_cast<long>(bits_block.size));
    picture->palette = nullptr;
    picture->palette_count = 0;
    if (palette && !checkedPalette(info_block, picture)) return false;
    // Computed in 64 bits, so large dimensions cannot wrap round to a small number. Once this
    // holds, the row reads in convertRow stay inside the block.
    if (picture->source_stride * info->height > picture->bits_size) {
        axDebug(10, "readDIBData", "pixel rows missing\n");
        return false;
    }
    return true;
}

// GetPicture once per open file; the blocks stay until the pixels are
// read or the file is closed.
bool fetchPicture(SusieInstance *p)
{
    // Both outcomes are remembered, so getDIBInfo followed by readDIBData decodes once.
    if (p->fetch != Fetch::none) return p->fetch == Fetch::delivered;
    int result = p->spi->get_picture(p->file_name, 0, 0, &p->info_block, &p->bits_block, axSusieProgressFunc,
                                     reinterpret_cast<intptr_t>(p));
    if (result != 0) {
        axDebug(10, "readDIBData", "GetPicture failed: ret = %d\n", result);
        // The library may have filled one block before failing, so both are released, and the
        // state stays failed until the picture is released or the file closed.
        freeBlock(p->info_block);
        freeBlock(p->bits_block);
        p->fetch = Fetch::failed;
        return false;
    }
    p->fetch = Fetch::delivered;
    return true;
}

bool deliveredPicture(SusieInstance *p, const AxDIBInfo *info, Picture *picture)
{
    return fetchPicture(p) && checkedPicture(p->info_block, p->bits_block, info, picture);
}

// Fills in the layout from the picture information, then decodes the picture and checks it against
// that layout before reporting success. On a return of 0 the fields of info may already have been
// overwritten.
int getDIBInfo(SusieInstance *p, AxDIBInfo *info, uint32_t *strict_mask)
{
    if (p->spi == nullptr || info == nullptr) return 0;
    AxSusiePictureInfo picture;
    int result = pictureInfo(p->spi, p->file_name, &picture);
    if (result != 0 || picture.width <= 0 || picture.height <= 0) {
        axDebug(80, "getDIBInfo", "getPictureInfo failed: %d, colorDepth = %d\n", result, picture.colorDepth);
        return 0;
    }
    uint32_t mask = strict_mask != nullptr ? *strict_mask : 0;
    if (refusedByStrictMask(info, mask)) {
        axDebug(80, "getDIBInfo", "unsupported strict mask exists\n");
        return 0;
    }
    // Depths up to 24 give three bytes per pixel, larger ones four. If the library announces 32
    // bits but delivers 24, checkedPicture refuses the picture, since whole rows could not be
    // copied.
    info->pixel_stride = picture.colorDepth <= 24 ? 3 : 4;
    info->pixel_format = info->pixel_stride == 4 ? AX_DIB_FORMAT_BGRX : AX_DIB_FORMAT_BGR;
    info->width = picture.width;
    info->height = picture.height;
    info->upside_down = 1;
    info->bit_size = 8;
    info->line_stride = static_cast<int32_t>(dibLineStride(picture.width, info->pixel_stride * 8));
    axDebug(80, "getDIBInfo", "pixel_stride = %ld, line_stride = %ld\n",
            static_cast<long>(info->pixel_stride), static_cast<long>(info->line_stride));
    Picture delivered;
    // The decoded blocks stay in the instance afterwards, ready for readDIBData.
    if (!deliveredPicture(p, info, &delivered)) {
        axDebug(10, "getDIBInfo", "the picture delivered is not the one described\n");
        return 0;
    }
    if (strict_mask != nullptr) *strict_mask |= 0xFFFF0000u;
    return 1;
}

// Index-coloured and 16-bit rows, pixel by pixel into B,G,R(,0).
bool convertRow(const Picture &picture, const uint8_t *from, uint8_t *to, int width, int stride)
{
    int bits = picture.header.biBitCount;
    for (int x = 0; x < width; x++, to += stride) {
        if (bits == 16) {
            unsigned value = from[2 * x] | unsigned(from[2 * x + 1]) << 8;
            // Stretches 0..31 to 0..255 with rounding: 31 gives 7920 / 31 = 255 and 16 gives 4095
            // / 31 = 132. The bytes 0x00, 0x7C form 0x7C00, whose top field is 31, so the pixel
            // comes out pure red.
            auto scale = [](unsigned field) { return static_cast<uint8_t>((field * 255 + 15) / 31); };
            to[0] = scale(value & 0x1F);
            to[1] = scale((value >> 5) & 0x1F);
            to[2] = scale((value >> 10) & 0x1F);
        } else {
            int64_t bit = int64_t{x} * bits;
            // The leftmost pixel sits in the highest bits of a byte. With 4 bits and x = 3, bit is
            // 12, so byte 1 is read with shift 8 - 4 - 4 = 0, its low half; with 1 bit and x = 10,
            // byte 1 is shifted by 5.
            int shift = 8 - bits - int(bit % 8);
            int index = (from[bit / 8] >> shift) & ((1 << bits) - 1);
            // A table may be shorter than the bit count allows: with 16 colours in an 8-bit
            // picture, index 20 would read past it, so the whole conversion fails.
            if (index >= picture.palette_count) return false;
            memcpy(to, picture.palette + 4 * index, 3);
        }
        // The fourth byte is cleared because neither branch writes it and the caller's buffer may
        // hold anything.
        if (stride == 4) to[3] = 0;
    }
    return true;
}

bool copyPixels(const Picture &picture, const AxDIBInfo *info, uint8_t *block)
{
    int bits = picture.header.biBitCount;
    int64_t row_bytes = int64_t{info->width} * info->pixel_stride;
    axDebug(80, "readDIBData", "zero_fill_size = %ld\n", static_cast<long>(info->line_stride - row_bytes));
    if (bits == 24 || bits == 32) {
        int64_t total = int64_t{info->line_stride} * info->height;
        // With the layout from getDIBInfo, source and destination rows have the same length,
        // padding included, so one copy moves the whole picture. The smaller size keeps the read
        // within what was delivered.
        memcpy(block, picture.bits, size_t(std::min(total, picture.bits_size)));
        return true;
    }
    for (int y = 0; y < info->height; y++) {
        // Source rows come bottom first. For a destination that wants the top row first, they are
        // placed in reverse: with a height of 3, source row 0 goes to row 2.
        int64_t row = info->upside_down ? y : int64_t{info->height} - 1 - y;
        uint8_t *to = block + row * info->line_stride;
        if (!convertRow(picture, picture.bits + y * picture.source_stride, to, info->width,
                        info->pixel_stride))
            return false;
        // Clears the padding behind the pixels, one byte for a row of five 3-byte pixels in a
        // 16-byte stride.
        memset(to + row_bytes, 0, size_t(info->line_stride - row_bytes));
    }
    return true;
}

// The conversion writes three bytes per pixel and a fourth only for a stride of 4, so other
// strides are turned away before any pixel is written.
bool destinationFits(const AxDIBInfo *info)
{
    return (info->pixel_stride == 3 || info->pixel_stride == 4) && axGetDIBDataSize(info) > 0;
}

int readDIBData(SusieInstance *p, AxDIBInfo *info, void *buffer)
{
    if (p->spi == nullptr || info == nullptr || buffer == nullptr || !destinationFits(info)) return 0;
    Picture picture;
    bool done =
        deliveredPicture(p, info, &picture) && copyPixels(picture, info, static_cast<uint8_t *>(buffer));
    // The blocks go whether or not the copy worked, so a further read of the same open file calls
    // GetPicture again. When the conversion fails midway, the rows already written remain in the
    // buffer.
    releasePicture(p);
    return done ? 1 : 0;
}

// The record is initialised statically, so its address and callbacks can be used before any
// dynamic initialiser has run. The three type lists are null until installLists fills them in.
constinit AxDIBitmapPluginRec g_rec = imagePluginRecord<SusieInstance>({
    .plugin = {.id = "susie",
               .priority = 3,
               .flags = AX_PLUGIN_FLAG_THREAD_SAFE,
               .description = "Susie Input Plugin",
               .information = "Susie Input Plugin Version 0.1\n"
                              "Reads pictures through Susie-style input libraries (NAME.sph or NAME.so)\n"
                              "found in the plug-in folders.\n",
               .init = axInitPluginSusie,
               .free = freeSusie},
    .file_types = nullptr,
    .file_descs = nullptr,
    .file_filters = nullptr,
    .is_supported = isSupported,
});

} // namespace

AxDIBitmapPluginRec *axGetSusieDIBitmapPluginRec(void) { return &g_rec; }

// The libraries come from the plug-in folders alone, named by full path:
// no change of the current folder, and no library from anywhere else.
int axInitPluginSusie(const char *)
{
    // Once a library is loaded, further calls only report success. If none was found, the next
    // call scans the folders again.
    if (g_spi_list == nullptr) {
        for (int i = 0;; i++) {
            char *folder = xaxGetPluginFolder(i);
            if (folder == nullptr) break;
            axDebug(80, "axInitPluginSusie", "plugin_dir = %s\n", folder);
            loadFolder(folder);
            axFree(folder);
        }
        axDebug(80, "axInitPluginSusie", "done\n");
    }
    return g_spi_list != nullptr ? 1 : 0;
}

// Opens a library and adds it to the list only when its version answer matches and all four
// functions are present. Until then the entry is a local copy, so a refusal has just the library
// to close. The return value is owned by the global list, and callers must not free it.
AxSusieSPI *axCreateSusieSPI(const char *file_name)
{
    if (file_name == nullptr) return nullptr;
    axDebug(80, "axCreateSusieSPI", "filename = %s\n", file_name);
    void *library = axOpenLibrary(file_name);
    if (library == nullptr) {
        axDebug(10, "axCreateSusieSPI", "axOpenLibrary failed\n");
        return nullptr;
    }
    AxSusieSPI spi{};
    spi.library = library;
    spi.get_plugin_info =
        reinterpret_cast<AxSusieGetPluginInfoFunc>(axGetSymbolAddress(library, "GetPluginInfo"));
    // The answer at index 0 is compared by its first four characters, so any text after them is
    // ignored; an empty answer does not match.
    if (spi.get_plugin_info == nullptr ||
        pluginInfo(&spi, 0, kVersionBufferSize).compare(0, 4, AX_SUSIE_API_VERSION) != 0) {
        axDebug(10, "axCreateSusieSPI", "get symbol address failed\n");
        axCloseLibrary(library);
        return nullptr;
    }
    spi.is_supported = reinterpret_cast<AxSusieIsSupportedFunc>(axGetSymbolAddress(library, "IsSupported"));
    spi.get_picture_info =
        reinterpret_cast<AxSusieGetPictureInfoFunc>(axGetSymbolAddress(library, "GetPictureInfo"));
    spi.get_picture = reinterpret_cast<AxSusieGetPictureFunc>(axGetSymbolAddress(library, "GetPicture"));
    if (spi.is_supported == nullptr || spi.get_picture_info == nullptr || spi.get_picture == nullptr) {
        axDebug(10, "axCreateSusieSPI", "cannot obtain some symbols\n");
        axCloseLibrary(library);
        return nullptr;
    }
    auto *entry = static_cast<AxSusieSPI *>(xaxMalloc(sizeof(AxSusieSPI)));
    *entry = spi;
    entry->name = xaxStrClone(file_name);
    appendSPI(entry);
    registerPairs(entry);
    return entry;
}

// Asks the library for its pairs again. The types are appended at the end of the arrays and the
// library's range moves there; earlier entries are not removed by this call.
int axUpdateSusieFileTypeList(AxSusieSPI *spi)
{
    if (spi == nullptr) return 0;
    registerPairs(spi);
    return 1;
}

// Splits the list at semicolons, adds a type for each non-empty piece and returns how many were
// added. "*.jpg;;*.jpe;" yields 2: the empty piece in the middle is skipped and the last semicolon
// adds nothing.
int axRegisterSusieFileExtensions(const char *extensions, const char *format_name)
{
    if (extensions == nullptr) return 0;
    axDebug(80, "axRegisterSusieFileExtensions", "in: ax_susie_num_file_type_list = %d\n",
            ax_susie_num_file_type_list);
    int count = 0;
    for (const char *piece = extensions; *piece != '\0';) {
        const char *end = strchr(piece, ';');
        size_t length = end != nullptr ? size_t(end - piece) : strlen(piece);
        if (length > 0) {
            addFileType(std::string(piece, length), format_name);
            count++;
        }
        piece += length + (end != nullptr ? 1 : 0);
    }
    installLists();
    axDebug(80, "axRegisterSusieFileExtensions", "done: ax_susie_num_file_type_list = %d\n",
            ax_susie_num_file_type_list);
    return count;
}

// Frees the strings while the count still tells how many there are, then clears the count and
// hands the null arrays to the record. The libraries keep their old type ranges until
// axUpdateSusieFileTypeList is called for them.
void axFreeSusieFileTypeList(void)
{
    for (int i = 0; i < ax_susie_num_file_type_list; i++) {
        axFree(g_filters[i]);
        axFree(g_descriptions[i]);
        axFree(g_types[i]);
    }
    axFree(g_filters);
    axFree(g_descriptions);
    axFree(g_types);
    g_filters = g_descriptions = g_types = nullptr;
    g_room = 0;
    axDebug(80, "axFreeSusieFileTypeList", "ax_susie_num_file_type_list = %d\n", ax_susie_num_file_type_list);
    ax_susie_num_file_type_list = 0;
    installLists();
    axDebug(80, "axFreeSusieFileTypeList", "done\n");
}

// Returns the first library in load order that recognises the file's first bytes and also reports
// a positive width and height. A library that claims the file but cannot describe it is passed
// over, and the search goes on.
AxSusieSPI *axFindSuitableSusieSPI(const char *file_name, int type_index, FILE **stream)
{
    if (file_name == nullptr) return nullptr;
    axDebug(80, "axFindSuitableSusieSPI", "filename = %s\n", file_name);
    FILE *file = axOpenFile(file_name, "rb");
    if (file == nullptr) return nullptr;
    // Zero-filled, so for a file shorter than the head the libraries see zeros behind its last
    // byte.
    std::vector<uint8_t> head(AX_SUSIE_HEAD_SIZE, 0);
    size_t size = fread(head.data(), 1, head.size(), file);
    if (size == 0) {
        axDebug(10, "axFindSuitableSusieSPI", "fread error: size = %d\n", 0);
        axCloseFile(file);
        return nullptr;
    }
    AxSusieSPI *found = nullptr;
    for (AxSusieSPI *spi = g_spi_list; spi != nullptr && found == nullptr; spi = spi->next) {
        if (!inRange(spi, type_index)) continue;
        if (spi->is_supported(file_name, head.data()) == 0) {
            axDebug(10, "axFindSuitableSusieSPI", "not supported by %s\n", spi->name);
            continue;
        }
        AxSusiePictureInfo picture;
        int result = pictureInfo(spi, file_name, &picture);
        if (result == 0 && picture.width > 0 && picture.height > 0)
            found = spi;
        else
            axDebug(60, "axFindSuitableSusieSPI",
                    "%s: getPictureInfo failed: ret = %d, width = %ld, height = %ld, colorDepth = %d\n",
                    spi->name, result, static_cast<long>(picture.width), static_cast<long>(picture.height),
                    picture.colorDepth);
    }
    // A caller that passes stream gets the open file, positioned after the head, and must close it
    // even when the result is null. The earlier returns leave *stream untouched.
    if (stream != nullptr)
        *stream = file;
    else
        axCloseFile(file);
    return found;
}

// Handed to GetPicture as its progress callback. The answer 0 lets the decoding go on; the
// instance pointer passed as the last argument is not used.
int axSusieProgressFunc(int done, int total, intptr_t)
{
    axDebug(80, "axSusieProgressFunc", "nNum = %d, nDenom = %d\n", done, total);
    return 0;
}
