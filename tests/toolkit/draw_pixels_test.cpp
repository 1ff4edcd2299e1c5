// Every drawing operation of the front end on a headless canvas, compared
// with stored pictures: exactly, except anti-aliased text, which may differ
// a little. XOR drawn twice restores the canvas exactly for every shape.
//
// With AX_WRITE_PIXEL_FIXTURES set to a folder the test writes the
// pictures there instead (tools/fixtures/toolkit_pixels.sh).

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/png_picture.h"
#include "tests/toolkit/pixel_scenes.h"
#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/win/draw_win.h"

namespace {

struct SceneDraw {
    const pixel_scenes::Scene *scene;
    int mode;
    int draws;
};

void drawScene(AxComponent *canvas, void *data)
{
    SceneDraw *d = static_cast<SceneDraw *>(data);
    d->draws++;
    axFillRectangle(canvas, pixel_scenes::ink("white", 0, 1, 0), 0, 0, pixel_scenes::kWidth,
                    pixel_scenes::kHeight);
    d->scene->draw(canvas, d->mode);
}

// The pixels of a PNG file as COLORREFs, row by row; empty when unreadable.
std::vector<COLORREF> readPng(const std::string &path, int *width, int *height)
{
    test_png::Picture picture = test_png::readPng(path);
    *width = picture.width;
    *height = picture.height;
    std::vector<uint32_t> pixels = test_png::colorrefsOf(picture);
    return std::vector<COLORREF>(pixels.begin(), pixels.end());
}

using test_png::channelDistance;

class DrawPixelsTest : public ToolkitTest {
protected:
    AxComponent *makeCanvas(SceneDraw *draw)
    {
        frame = axCreateFrame("pixels", nullptr);
        std::vector<AxArg> args = {arg("iWidth", pixel_scenes::kWidth), arg("iHeight", pixel_scenes::kHeight),
                                   ptrArg("FDrawFunc", reinterpret_cast<const void *>(drawScene)),
                                   ptrArg("PDrawData", draw)};
        AxComponent *canvas =
            axCreateComponentArg(axCanvasClass, nullptr, "pixels", frame, args.data(), int(args.size()));
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
        return canvas;
    }

    std::vector<COLORREF> windowPixels(HWND hwnd)
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < pixel_scenes::kHeight; y++)
            for (int x = 0; x < pixel_scenes::kWidth; x++) out.push_back(nativeTestGetPixel(hwnd, x, y));
        return out;
    }

    std::vector<COLORREF> imagePixels(AxComponent *canvas)
    {
        HDC dc = axGetImageDCArch(canvas);
        std::vector<COLORREF> out;
        for (int y = 0; y < pixel_scenes::kHeight; y++)
            for (int x = 0; x < pixel_scenes::kWidth; x++) out.push_back(GetPixel(dc, x, y));
        return out;
    }

    AxComponent *frame = nullptr;
};

TEST_F(DrawPixelsTest, EveryOperationMatchesItsStoredPicture)
{
    const char *write_to = getenv("AX_WRITE_PIXEL_FIXTURES");
    for (const pixel_scenes::Scene &scene : pixel_scenes::kScenes) {
        SCOPED_TRACE(scene.name);
        SceneDraw draw{.scene = &scene, .mode = 0, .draws = 0};
        AxComponent *canvas = makeCanvas(&draw);
        ASSERT_TRUE(canvas);
        ASSERT_EQ(draw.draws, 1);
        ASSERT_EQ(canvas->component.client_width, pixel_scenes::kWidth);
        ASSERT_EQ(canvas->component.client_height, pixel_scenes::kHeight);
        HWND hwnd = axGetWindowHandleWin(canvas);
        std::string name = std::string(scene.name) + ".png";
        if (write_to && *write_to) {
            EXPECT_EQ(nativeTestSaveWindowPng(hwnd, (std::string(write_to) + "/" + name).c_str()), 1);
            axDestroyAllWindow();
            continue;
        }
        int width = 0, height = 0;
        std::vector<COLORREF> stored =
            readPng(std::string(AX_FIXTURE_DIR) + "/toolkit/pixels/" + name, &width, &height);
        ASSERT_EQ(width, pixel_scenes::kWidth);
        ASSERT_EQ(height, pixel_scenes::kHeight);
        std::vector<COLORREF> shown = windowPixels(hwnd);
        EXPECT_EQ(shown, imagePixels(canvas)); // the window shows the off-screen image
        int differing = 0, far = 0;
        for (size_t i = 0; i < shown.size(); i++) {
            int d = channelDistance(shown[i], stored[i]);
            differing += d > 0;
            far += d > 96;
        }
        if (!scene.text) {
            EXPECT_EQ(differing, 0);
        } else {
            // Anti-aliased glyphs: a few edge pixels may shift a little.
            EXPECT_LE(differing, int(shown.size() / 50));
            EXPECT_LE(far, int(shown.size() / 400));
        }
        axDestroyAllWindow();
    }
}

TEST_F(DrawPixelsTest, XorTwiceRestoresTheCanvasForEveryShape)
{
    const pixel_scenes::Scene *scene = &pixel_scenes::kScenes[0];
    SceneDraw draw{.scene = scene, .mode = 0, .draws = 0};
    AxComponent *canvas = makeCanvas(&draw);
    ASSERT_TRUE(canvas);
    for (const pixel_scenes::Scene &each : pixel_scenes::kScenes) {
        if (each.text) continue; // text output ignores the raster operation, as TextOut does
        SCOPED_TRACE(each.name);
        // A patterned ground: the scene drawn normally, under a band.
        draw.scene = &each;
        draw.mode = 0;
        ASSERT_EQ(axRedrawCanvas(canvas), 1);
        axFillRectangle(canvas, pixel_scenes::ink("slate grey", 0, 1, 0), 0, 40, pixel_scenes::kWidth, 30);
        std::vector<COLORREF> before = imagePixels(canvas);
        each.draw(canvas, 1);
        EXPECT_NE(imagePixels(canvas), before);
        each.draw(canvas, 1);
        EXPECT_EQ(imagePixels(canvas), before);
    }
}

} // namespace
