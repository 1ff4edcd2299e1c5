#pragma once
// Stored pictures read back for comparison: the pixels of a PNG file,
// read with cairo's reader so that the tests need no other.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace test_png {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, row by row; empty when unreadable
};

inline Picture readPng(const std::string &path)
{
    Picture out;
    cairo_surface_t *s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        out.width = cairo_image_surface_get_width(s);
        out.height = cairo_image_surface_get_height(s);
        const unsigned char *data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < out.height; y++) {
            const uint32_t *row = reinterpret_cast<const uint32_t *>(data + size_t(y) * size_t(stride));
            for (int x = 0; x < out.width; x++) out.pixels.push_back(row[x] & 0xFFFFFF);
        }
    }
    cairo_surface_destroy(s);
    return out;
}

// The pixels as COLORREFs (0xBBGGRR).
inline std::vector<uint32_t> colorrefsOf(const Picture &picture)
{
    std::vector<uint32_t> out;
    for (uint32_t p : picture.pixels) out.push_back((p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF));
    return out;
}

// The pixels as COLORREFs when the picture has the given size; empty
// otherwise.
inline std::vector<uint32_t> readPngColorrefs(const std::string &path, int width, int height)
{
    Picture picture = readPng(path);
    if (picture.width != width || picture.height != height) return {};
    return colorrefsOf(picture);
}

// The largest difference of one colour channel between two pixels.
inline int channelDistance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

} // namespace test_png
