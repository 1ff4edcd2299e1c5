// Pixel surfaces: retained cairo RGB24 image surfaces.

#include "native/gdi/surface.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/replace_file.h"
#include "native/gdi/kept_pixels.h"

// Holds one cairo image per surface and hands out its size, its pixels or the image itself for
// drawing. Creation and resizing both go through createWhiteImage, which checks the size, gets
// storage from createImage and paints it white. A resize swaps in a new image, so a pixel pointer
// or cairo image fetched earlier must be fetched again. PNG output streams the image through
// writeAll into a replacement file that is committed at the end.
struct NativeSurface {
    cairo_surface_t *image;
};

namespace {

constexpr int kMaxSide = 32767; // cairo's limit for image surfaces

// Cairo identifies user data by the address of this key; its contents don't matter.
const cairo_user_data_key_t kKeptPixelsKey = {};

void giveBackPixels(void *pixels) { keptPixelsGiveBack(static_cast<KeptPixels *>(pixels)); }

// A big image draws on a kept buffer, which goes back to the keeper when
// cairo finalises the image; a small one is cairo's own.
cairo_surface_t *createImage(int width, int height)
{
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    // Multiplied as size_t because the largest image overflows an int: 131068 bytes a row times
    // 32767 rows is 4294705156.
    size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    if (bytes < kKeptPixelsMinBytes) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    KeptPixels *pixels = keptPixelsTake(bytes);
    if (pixels == nullptr) return nullptr;
    cairo_surface_t *image =
        cairo_image_surface_create_for_data(pixels->bytes, CAIRO_FORMAT_RGB24, width, height, stride);
    // On failure the callback was not attached, so destroying the image leaves the buffer alone
    // and it is given back by hand, exactly once. An image that cairo created in an error state
    // also ends here.
    if (cairo_surface_set_user_data(image, &kKeptPixelsKey, pixels, giveBackPixels) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        keptPixelsGiveBack(pixels);
        return nullptr;
    }
    return image;
}

cairo_surface_t *createWhiteImage(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    cairo_surface_t *image = createImage(width, height);
    if (image == nullptr) return nullptr;
    // Cairo reports failure through an error surface rather than NULL, so the status has to be
    // checked as well.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_surface_flush(image);
    unsigned char *data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; y++) {
        auto *row = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; x++) row[x] = 0x00FFFFFFu;
    }
    cairo_surface_mark_dirty(image);
    return image;
}

} // namespace

NativeSurface *nativeSurfaceCreate(int width, int height)
{
    cairo_surface_t *image = createWhiteImage(width, height);
    if (image == nullptr) return nullptr;
    auto *surface = static_cast<NativeSurface *>(calloc(1, sizeof(NativeSurface)));
    if (surface == nullptr) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    surface->image = image;
    return surface;
}

void nativeSurfaceDestroy(NativeSurface *surface)
{
    if (surface == nullptr) return;
    cairo_surface_destroy(surface->image);
    free(surface);
}

int nativeSurfaceResize(NativeSurface *surface, int width, int height)
{
    if (surface == nullptr) return 0;
    if (width == nativeSurfaceWidth(surface) && height == nativeSurfaceHeight(surface)) return 1;
    cairo_surface_t *image = createWhiteImage(width, height);
    // A bad size or failed allocation returns before the surface is touched, so the old image
    // stays in use.
    if (image == nullptr) return 0;
    int old_stride = 0;
    int new_stride = cairo_image_surface_get_stride(image);
    uint32_t *old_pixels = nativeSurfacePixels(surface, &old_stride);
    unsigned char *new_data = cairo_image_surface_get_data(image);
    int keep_width = std::min(width, nativeSurfaceWidth(surface));
    int keep_height = std::min(height, nativeSurfaceHeight(surface));
    // The new stride counts bytes and the old one pixels, each matching its pointer's type. Going
    // from 100x50 to 80x60 copies 80 pixels in each of 50 rows; the last 10 rows stay white.
    for (int y = 0; y < keep_height; y++)
        memcpy(new_data + static_cast<size_t>(y) * new_stride,
               old_pixels + static_cast<size_t>(y) * old_stride,
               static_cast<size_t>(keep_width) * sizeof(uint32_t));
    cairo_surface_mark_dirty(image);
    cairo_surface_destroy(surface->image);
    surface->image = image;
    return 1;
}

int nativeSurfaceWidth(const NativeSurface *surface)
{
    return surface == nullptr ? 0 : cairo_image_surface_get_width(surface->image);
}

int nativeSurfaceHeight(const NativeSurface *surface)
{
    return surface == nullptr ? 0 : cairo_image_surface_get_height(surface->image);
}

uint32_t *nativeSurfacePixels(NativeSurface *surface, int *stride_pixels)
{
    if (surface == nullptr) return nullptr;
    // Finishes pending cairo drawing before the memory is accessed directly. A caller that writes
    // pixels must mark the image dirty afterwards.
    cairo_surface_flush(surface->image);
    if (stride_pixels != nullptr) *stride_pixels = cairo_image_surface_get_stride(surface->image) / 4;
    return reinterpret_cast<uint32_t *>(cairo_image_surface_get_data(surface->image));
}

cairo_surface_t *nativeSurfaceCairo(NativeSurface *surface)
{
    return surface == nullptr ? nullptr : surface->image;
}

namespace {

cairo_status_t writeAll(void *closure, const unsigned char *data, unsigned int length)
{
    auto *file = static_cast<AxReplaceFile *>(closure);
    // An error status here makes the PNG writer fail, which leads nativeSurfaceWritePng to abandon
    // the file.
    return axWriteReplaceFile(file, data, length) == 1 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

// The picture replaces the target only when it was written whole.
int nativeSurfaceWritePng(NativeSurface *surface, const char *path)
{
    if (surface == nullptr || path == nullptr || path[0] == '\0') return 0;
    cairo_surface_flush(surface->image);
    AxReplaceFile file;
    if (axBeginReplaceFile(&file, path, 0666) != 1) return 0;
    if (cairo_surface_write_to_png_stream(surface->image, writeAll, &file) != CAIRO_STATUS_SUCCESS) {
        axAbandonReplaceFile(&file);
        return 0;
    }
    return axCommitReplaceFile(&file);
}
