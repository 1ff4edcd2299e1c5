// Image files through gdk-pixbuf; GIF writing, which gdk-pixbuf lacks,
// through giflib.

#include "native/image/image_file.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gif_lib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/replace_file.h"
#include "native/image/picture_bounds.h"

struct AxImageFile {
    GdkPixbuf *pixbuf;
    int kind;
};

namespace {

// Each thread's last failure, for the caller's message.
thread_local std::string last_error;

constexpr const char *kKindNames[AX_IMAGE_FILE_KINDS] = {"png", "bmp", "jpeg", "gif", "tiff"};
constexpr int kNewFileMode = 0666;
constexpr int kGifMaxColours = 256;
constexpr int kGifMaxSide = 65535;
// Enough of a file's start for the BMP headers and the largest icon
// directory.
constexpr int64_t kHeadSize = 6 + 16 * 65535;
constexpr size_t kReadChunk = 65536;

void setError(const std::string &text) { last_error = text; }

void setGError(const char *what, GError *error)
{
    setError(std::string(what) + ": " + (error != nullptr ? error->message : "unknown error"));
    if (error != nullptr) g_error_free(error);
}

int kindOfFormat(GdkPixbufFormat *format)
{
    if (format == nullptr) return AX_IMAGE_FILE_UNKNOWN;
    gchar *name = gdk_pixbuf_format_get_name(format);
    int kind = AX_IMAGE_FILE_UNKNOWN;
    for (int i = 0; i < AX_IMAGE_FILE_KINDS && name != nullptr; i++)
        if (strcmp(name, kKindNames[i]) == 0) kind = i;
    g_free(name);
    return kind;
}

// gdk-pixbuf reads TIFF through libtiff's RGBA interface, which hands
// back premultiplied colours even for files with straight alpha; every
// other format, and everything this API passes on, is straight.
void unpremultiply(GdkPixbuf *pixbuf)
{
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar *pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); y++) {
        guchar *p = pixels + int64_t(y) * stride;
        for (int x = 0; x < gdk_pixbuf_get_width(pixbuf); x++, p += 4) {
            int alpha = p[3];
            for (int c = 0; c < 3; c++)
                p[c] = alpha == 0 ? 0 : guchar(std::min(255, (p[c] * 255 + alpha / 2) / alpha));
        }
    }
}

bool validPixels(const AxImagePixels *pixels)
{
    if (pixels == nullptr || pixels->pixels == nullptr) return false;
    if (pixels->width <= 0 || pixels->height <= 0) return false;
    if (pixels->channels != 3 && pixels->channels != 4) return false;
    return int64_t(pixels->stride) >= int64_t(pixels->width) * pixels->channels;
}

bool writeFile(const char *path, const std::vector<uint8_t> &bytes)
{
    int error = 0;
    if (axReplaceFileContents(path, bytes.data(), bytes.size(), kNewFileMode, &error)) return true;
    setError(std::string(path) + ": " + strerror(error != 0 ? error : EIO));
    return false;
}

gboolean appendBytes(const gchar *data, gsize count, GError **, gpointer user)
{
    auto *bytes = static_cast<std::vector<uint8_t> *>(user);
    bytes->insert(bytes->end(), data, data + count);
    return TRUE;
}

// A pixbuf over the caller's rows, or an R,G,B copy of them when the
// format keeps no alpha.
GdkPixbuf *pixbufFor(const AxImagePixels *pixels, bool keep_alpha)
{
    if (pixels->channels == 3 || keep_alpha)
        return gdk_pixbuf_new_from_data(pixels->pixels, GDK_COLORSPACE_RGB, pixels->channels == 4, 8,
                                        pixels->width, pixels->height, pixels->stride, nullptr, nullptr);
    GdkPixbuf *copy = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, pixels->width, pixels->height);
    if (copy == nullptr) return nullptr;
    int stride = gdk_pixbuf_get_rowstride(copy);
    guchar *target = gdk_pixbuf_get_pixels(copy);
    for (int y = 0; y < pixels->height; y++) {
        const uint8_t *from = pixels->pixels + int64_t(y) * pixels->stride;
        guchar *to = target + int64_t(y) * stride;
        for (int x = 0; x < pixels->width; x++) memcpy(to + x * 3, from + x * 4, 3);
    }
    return copy;
}

bool savePixbuf(const char *path, int kind, const AxImagePixels *pixels)
{
    bool keep_alpha = kind == AX_IMAGE_FILE_PNG || kind == AX_IMAGE_FILE_TIFF;
    GdkPixbuf *pixbuf = pixbufFor(pixels, keep_alpha);
    if (pixbuf == nullptr) {
        setError("out of memory");
        return false;
    }
    std::vector<uint8_t> bytes;
    GError *error = nullptr;
    gboolean saved =
        gdk_pixbuf_save_to_callback(pixbuf, appendBytes, &bytes, kKindNames[kind], &error, nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
        setGError(path, error);
        return false;
    }
    return writeFile(path, bytes);
}

// The GIF's palette and its index per pixel: the exact colours when there
// are 256 or fewer, else giflib's median cut.
struct GifPicture {
    std::vector<GifColorType> palette;
    std::vector<GifByteType> indexes;
};

bool exactPalette(const AxImagePixels *pixels, GifPicture &picture)
{
    std::unordered_map<uint32_t, int> index_of;
    picture.indexes.resize(size_t(pixels->width) * size_t(pixels->height));
    size_t at = 0;
    for (int y = 0; y < pixels->height; y++) {
        const uint8_t *row = pixels->pixels + int64_t(y) * pixels->stride;
        for (int x = 0; x < pixels->width; x++) {
            const uint8_t *p = row + x * pixels->channels;
            uint32_t key = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            auto found = index_of.find(key);
            if (found == index_of.end()) {
                if (index_of.size() == kGifMaxColours) return false;
                found = index_of.emplace(key, int(index_of.size())).first;
                picture.palette.push_back(GifColorType{p[0], p[1], p[2]});
            }
            picture.indexes[at++] = GifByteType(found->second);
        }
    }
    return true;
}

bool quantisedPalette(const AxImagePixels *pixels, GifPicture &picture)
{
    size_t count = size_t(pixels->width) * size_t(pixels->height);
    std::vector<GifByteType> red(count), green(count), blue(count);
    size_t at = 0;
    for (int y = 0; y < pixels->height; y++) {
        const uint8_t *row = pixels->pixels + int64_t(y) * pixels->stride;
        for (int x = 0; x < pixels->width; x++, at++) {
            red[at] = row[x * pixels->channels];
            green[at] = row[x * pixels->channels + 1];
            blue[at] = row[x * pixels->channels + 2];
        }
    }
    int size = kGifMaxColours;
    picture.palette.assign(kGifMaxColours, GifColorType{0, 0, 0});
    picture.indexes.assign(count, 0);
    if (GifQuantizeBuffer(unsigned(pixels->width), unsigned(pixels->height), &size, red.data(), green.data(),
                          blue.data(), picture.indexes.data(), picture.palette.data()) != GIF_OK)
        return false;
    picture.palette.resize(size_t(size));
    return true;
}

int appendGifBytes(GifFileType *gif, const GifByteType *data, int count)
{
    auto *bytes = static_cast<std::vector<uint8_t> *>(gif->UserData);
    bytes->insert(bytes->end(), data, data + count);
    return count;
}

bool encodeGif(const AxImagePixels *pixels, GifPicture &picture, std::vector<uint8_t> &bytes)
{
    int error = 0;
    GifFileType *gif = EGifOpen(&bytes, appendGifBytes, &error);
    if (gif == nullptr) {
        setError(GifErrorString(error));
        return false;
    }
    // giflib wants a power of two entries; the unused ones stay black.
    int bits = GifBitSize(int(picture.palette.size()));
    picture.palette.resize(size_t(1) << bits, GifColorType{0, 0, 0});
    ColorMapObject *map = GifMakeMapObject(1 << bits, picture.palette.data());
    bool ok = map != nullptr &&
              EGifPutScreenDesc(gif, pixels->width, pixels->height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, pixels->width, pixels->height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < pixels->height; y++)
        ok = EGifPutLine(gif, picture.indexes.data() + size_t(y) * size_t(pixels->width), pixels->width) ==
             GIF_OK;
    if (!ok) setError(GifErrorString(gif->Error));
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK && ok) {
        setError(GifErrorString(error));
        ok = false;
    }
    return ok;
}

bool saveGif(const char *path, const AxImagePixels *pixels)
{
    if (pixels->width > kGifMaxSide || pixels->height > kGifMaxSide) {
        setError("picture too large for GIF");
        return false;
    }
    GifPicture picture;
    if (!exactPalette(pixels, picture)) {
        picture = GifPicture{};
        if (!quantisedPalette(pixels, picture)) {
            setError("GIF colour reduction failed");
            return false;
        }
    }
    std::vector<uint8_t> bytes;
    return encodeGif(pixels, picture, bytes) && writeFile(path, bytes);
}

// What a picture file claims, learned before anything is allocated for it.
struct Claim {
    GdkPixbufFormat *format;
    int64_t file_size;
};

std::string tooLarge(const char *path)
{
    return std::string(path) + ": picture larger than its file can hold";
}

std::string tooManyPixels(const char *path, int64_t width, int64_t height)
{
    char text[160];
    snprintf(text, sizeof text,
             ": a picture of %lld x %lld pixels, more than the %lld million a picture may have",
             static_cast<long long>(width), static_cast<long long>(height),
             static_cast<long long>(AX_MOST_PICTURE_PIXELS / 1000000));
    return path + std::string(text);
}

// The file's size, and its headers held against it: the BMP loader
// allocates an info header's or a pixel offset's claimed size just to
// read the header, the icon loader what an icon's place claims, and the
// GIF loader every frame's claimed size (also held against the pixels a
// picture may have).
bool headerFits(const char *path, int64_t *file_size)
{
    FILE *file = fopen(path, "rb");
    if (file == nullptr) {
        setError(std::string(path) + ": " + strerror(errno));
        return false;
    }
    struct stat st {};
    bool regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
    *file_size = regular ? int64_t(st.st_size) : -1;
    std::vector<uint8_t> head(regular ? size_t(std::min<int64_t>(*file_size, kHeadSize)) : 0);
    head.resize(fread(head.data(), 1, head.size(), file));
    // A GIF file's frames are walked in the whole file.
    if (head.size() >= 4 && memcmp(head.data(), "GIF8", 4) == 0 && int64_t(head.size()) < *file_size) {
        size_t had = head.size();
        head.resize(size_t(*file_size));
        head.resize(had + fread(head.data() + had, 1, head.size() - had, file));
    }
    fclose(file);
    bool whole = int64_t(head.size()) == *file_size;
    if (regular && !(axBmpHeaderFitsFile(head.data(), head.size(), *file_size) &&
                     axIconDirectoryFitsFile(head.data(), head.size(), *file_size) &&
                     (!whole || axGifFramesFitFile(head.data(), head.size())))) {
        setError(tooLarge(path));
        return false;
    }
    int64_t width = 0, height = 0;
    if (regular && whole && !axGifFramesWithinPixelBound(head.data(), head.size(), &width, &height)) {
        setError(tooManyPixels(path, width, height));
        return false;
    }
    return true;
}

// The picture's kind and size as its loader announces them, which it does
// before it allocates the picture; false when the file is no picture
// gdk-pixbuf reads, or claims more pixels than the file can hold or than a
// picture may have.
bool claimedPicture(const char *path, Claim *claim)
{
    *claim = Claim{.format = nullptr, .file_size = -1};
    if (!headerFits(path, &claim->file_size)) return false;
    int width = 0, height = 0;
    claim->format = gdk_pixbuf_get_file_info(path, &width, &height);
    if (claim->format == nullptr) {
        setError(std::string(path) + ": not a picture file of a known kind");
        return false;
    }
    if (!axPictureFitsFile(width, height, claim->file_size)) {
        setError(tooLarge(path));
        return false;
    }
    if (!axPictureWithinPixelBound(width, height)) {
        setError(tooManyPixels(path, width, height));
        return false;
    }
    return true;
}

struct SizeGuard {
    int64_t file_size;
    bool refused;
    int width; // the size refused for its pixel count, else 0
    int height;
};

// The file may have changed since its claim was read: every size the
// loader announces is held against the bounds again, and a size of 0
// makes the loader stop before it allocates.
void guardSize(GdkPixbufLoader *loader, int width, int height, gpointer data)
{
    auto *guard = static_cast<SizeGuard *>(data);
    const bool fits = axPictureFitsFile(width, height, guard->file_size);
    const bool within = axPictureWithinPixelBound(width, height);
    if (fits && within) return;
    guard->refused = true;
    if (fits) {
        guard->width = width;
        guard->height = height;
    }
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

enum class Fed { whole, write_failed, read_failed };

// Feeds the file to the loader until its end or a refused size. A loader
// whose write fails has closed itself, with the error set.
Fed feed(GdkPixbufLoader *loader, FILE *file, const SizeGuard &guard, GError **error)
{
    std::vector<guchar> chunk(kReadChunk);
    size_t count;
    while (!guard.refused && (count = fread(chunk.data(), 1, chunk.size(), file)) > 0)
        if (!gdk_pixbuf_loader_write(loader, chunk.data(), count, error)) return Fed::write_failed;
    return ferror(file) ? Fed::read_failed : Fed::whole;
}

// The first picture of the file, decoded by the loader of its kind.
GdkPixbuf *decode(const char *path, const Claim &claim)
{
    FILE *file = fopen(path, "rb");
    if (file == nullptr) {
        setError(std::string(path) + ": " + strerror(errno));
        return nullptr;
    }
    gchar *name = gdk_pixbuf_format_get_name(claim.format);
    GError *error = nullptr;
    GdkPixbufLoader *loader = gdk_pixbuf_loader_new_with_type(name, &error);
    g_free(name);
    if (loader == nullptr) {
        fclose(file);
        setGError(path, error);
        return nullptr;
    }
    SizeGuard guard{.file_size = claim.file_size, .refused = false, .width = 0, .height = 0};
    g_signal_connect(loader, "size-prepared", G_CALLBACK(guardSize), &guard);
    Fed fed = feed(loader, file, guard, &error);
    fclose(file);
    bool closed =
        fed != Fed::write_failed && gdk_pixbuf_loader_close(loader, fed == Fed::whole ? &error : nullptr);
    GdkPixbuf *pixbuf = nullptr;
    if (guard.refused) {
        g_clear_error(&error);
        setError(guard.width > 0 ? tooManyPixels(path, guard.width, guard.height) : tooLarge(path));
    } else if (fed == Fed::read_failed) {
        setError(std::string(path) + ": " + strerror(EIO));
    } else if (!closed) {
        setGError(path, error);
    } else if ((pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) == nullptr) {
        setError(std::string(path) + ": no picture in the file");
    } else {
        g_object_ref(pixbuf);
    }
    g_object_unref(loader);
    return pixbuf;
}

} // namespace

AxImageFile *axImageFileOpen(const char *path)
{
    last_error.clear();
    if (path == nullptr || path[0] == '\0') {
        setError("no file name");
        return nullptr;
    }
    Claim claim;
    if (!claimedPicture(path, &claim)) return nullptr;
    GdkPixbuf *pixbuf = decode(path, claim);
    if (pixbuf == nullptr) return nullptr;
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4)) {
        g_object_unref(pixbuf);
        setError(std::string(path) + ": unsupported pixel layout");
        return nullptr;
    }
    int kind = kindOfFormat(claim.format);
    if (kind == AX_IMAGE_FILE_TIFF && channels == 4) unpremultiply(pixbuf);
    return new AxImageFile{.pixbuf = pixbuf, .kind = kind};
}

int axImageFileKind(const AxImageFile *image)
{
    return image != nullptr ? image->kind : AX_IMAGE_FILE_UNKNOWN;
}

AxImagePixels axImageFilePixels(const AxImageFile *image)
{
    if (image == nullptr) return AxImagePixels{};
    GdkPixbuf *pixbuf = image->pixbuf;
    return AxImagePixels{
        .width = gdk_pixbuf_get_width(pixbuf),
        .height = gdk_pixbuf_get_height(pixbuf),
        .channels = gdk_pixbuf_get_n_channels(pixbuf),
        .stride = gdk_pixbuf_get_rowstride(pixbuf),
        .pixels = gdk_pixbuf_get_pixels(pixbuf),
    };
}

void axImageFileClose(AxImageFile *image)
{
    if (image == nullptr) return;
    g_object_unref(image->pixbuf);
    delete image;
}

int axImageFileIsReadable(const char *path)
{
    if (path == nullptr || path[0] == '\0') return 0;
    Claim claim;
    std::string kept = last_error;
    int readable = claimedPicture(path, &claim) ? 1 : 0;
    last_error = kept;
    return readable;
}

int axImageFileSave(const char *path, int kind, const AxImagePixels *pixels)
{
    last_error.clear();
    if (path == nullptr || path[0] == '\0' || kind < 0 || kind >= AX_IMAGE_FILE_KINDS ||
        !validPixels(pixels)) {
        setError("bad arguments");
        return 0;
    }
    return (kind == AX_IMAGE_FILE_GIF ? saveGif(path, pixels) : savePixbuf(path, kind, pixels)) ? 1 : 0;
}

const char *axImageFileError(void) { return last_error.c_str(); }
