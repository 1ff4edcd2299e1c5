#pragma once
// Drawing tests of the wave window's bands: the editor started headless
// (so that the named graphics exist), an off-screen image to draw into
// and read back pixel by pixel, and waves whose thinned data the test
// writes itself.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/sample_access.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/window_rec.h"
#include "editor_harness.h"
#include "native/windows.h"
#include "toolkit/core/component.h"
#include "toolkit/widgets/image.h"
#include "toolkit/win/draw_win.h"

namespace draw_test {

inline std::string editorFixture(const std::string &name)
{
    return std::string(AX_FIXTURE_DIR) + "/editor/" + name;
}

// Little-endian int16 values of a fixture file.
inline std::vector<int16_t> readS16(const std::string &path)
{
    std::vector<int16_t> values;
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr) return values;
    unsigned char b[2];
    while (fread(b, 1, 2, fp) == 2) values.push_back(static_cast<int16_t>(b[0] | b[1] << 8));
    fclose(fp);
    return values;
}

constexpr COLORREF kWhite = 0xffffff;

class DrawTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;
    AxComponent *image = nullptr;
    std::vector<OvWaveRec *> waves;
    int width = 0, height = 0;

    void SetUp() override
    {
        ASSERT_NE(editor_harness::startEditor({}), nullptr);
        std::vector<OvWindowRec *> all = editor_harness::windows();
        ASSERT_FALSE(all.empty());
        window = all.front();
        ovCreateGraphics(window->config);
        OvGraphicsRec *graphics = ovGetGraphicsRec();
        ASSERT_NE(graphics, nullptr);
        ASSERT_NE(graphics->foreground, nullptr);
        ASSERT_NE(graphics->shading, nullptr);
    }
    void TearDown() override
    {
        if (image != nullptr) axDestroyComponent(image, 0);
        for (OvWaveRec *wave : waves) ovFreeWave(wave, 1);
        editor_harness::stopEditor();
    }

    // A white off-screen image of the size.
    void makeImage(int w, int h)
    {
        if (image != nullptr) axDestroyComponent(image, 0);
        image = axCreateImage(window->frame, "drawTestImage", w, h, nullptr);
        ASSERT_NE(image, nullptr);
        width = w;
        height = h;
        clear();
    }
    void clear()
    {
        HDC dc = axGetImageDCArch(image);
        ASSERT_NE(dc, nullptr);
        HBRUSH white = CreateSolidBrush(kWhite);
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    // 0xBBGGRR.
    COLORREF pixel(int x, int y) { return GetPixel(axGetImageDCArch(image), x, y); }
    bool ink(int x, int y) { return pixel(x, y) != kWhite; }

    // A wave of one channel and num_order orders whose thinned data are
    // values (point after point, each point's orders together).
    OvWaveRec *makeWave(int samp_bit, int num_order, double samp_rate, int64_t thin,
                        const std::vector<double> &values)
    {
        OvConfigRec *config = window->config;
        OvWaveRec *wave = ovInitWave(config->wave_state, nullptr, "", "input_raw", "", samp_bit, 1, num_order,
                                     samp_rate, 0, 0);
        if (wave == nullptr) return nullptr;
        waves.push_back(wave);
        int64_t points = static_cast<int64_t>(values.size()) / num_order;
        if (ovAllocData(wave, points) != 1) return nullptr;
        wave->length = points;
        wave->thin_length = thin;
        wave->offset = 0;
        wave->total_length = points * thin;
        for (int64_t p = 0; p < points; p++)
            for (int o = 0; o < num_order; o++)
                ovSetValue(wave, 0, o, p, points, wave->data, values[static_cast<size_t>(p * num_order + o)]);
        return wave;
    }

    // The image as a PNG in the working folder (the build folder under
    // ctest), for a look when a test fails.
    void savePicture(const std::string &name)
    {
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        unsigned char *data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < height; y++) {
            uint32_t *row =
                reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
            for (int x = 0; x < width; x++) {
                COLORREF c = pixel(x, y);
                row[x] = (c & 0xffu) << 16 | (c & 0xff00u) | (c >> 16 & 0xffu);
            }
        }
        cairo_surface_mark_dirty(s);
        // Into the temporary folder, whatever folder the test runs in.
        cairo_surface_write_to_png(s, (testing::TempDir() + name + ".png").c_str());
        cairo_surface_destroy(s);
    }
};

} // namespace draw_test
