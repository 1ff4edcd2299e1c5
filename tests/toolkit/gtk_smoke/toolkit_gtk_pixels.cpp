// The pixel scenes on the GTK back end, run under Xvfb by the test program:
// each scene is drawn on a toolkit canvas in a shown frame, the canvas's
// area is read back from the X server, and compared with the picture the
// headless back end stored: exactly, except anti-aliased text, which may
// differ a little. Argument: the folder for the screenshot. Exit status 0
// when every scene matches.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/gtk_screen.h"
#include "tests/support/png_picture.h"
#include "tests/toolkit/pixel_scenes.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/canvas.h"

namespace {

using pixel_scenes::kHeight;
using pixel_scenes::kWidth;

struct SceneDraw {
    const pixel_scenes::Scene *scene;
    int draws;
};

void drawScene(AxComponent *canvas, void *data)
{
    SceneDraw *d = static_cast<SceneDraw *>(data);
    d->draws++;
    axFillRectangle(canvas, pixel_scenes::ink("white", 0, 1, 0), 0, 0, kWidth, kHeight);
    d->scene->draw(canvas, 0);
}

// 0x00RRGGBB pixels of a PNG file; empty when it cannot be read.
std::vector<uint32_t> readPng(const std::string &path)
{
    test_png::Picture picture = test_png::readPng(path);
    if (picture.width != kWidth || picture.height != kHeight) return {};
    return picture.pixels;
}

constexpr int kSlack = 4;

// The screen around the canvas: kSlack pixels more on every side, since
// the window manager (or its absence) may place the window a little off
// the position the layer reports.
std::vector<uint32_t> grab(Display *display, const RECT &rect)
{
    int left = rect.left - kSlack, top = rect.top - kSlack;
    return gtk_screen::grab(display, RECT{left, top, left + kWidth + 2 * kSlack, top + kHeight + 2 * kSlack});
}

std::vector<uint32_t> cut(const std::vector<uint32_t> &around, int dx, int dy)
{
    std::vector<uint32_t> out;
    if (around.empty()) return out;
    int width = kWidth + 2 * kSlack;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
            out.push_back(around[size_t(y + kSlack + dy) * width + size_t(x + kSlack + dx)]);
    return out;
}

struct Difference {
    int differing, far;
};

Difference compare(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
    Difference d{0, 0};
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        int most = 0;
        for (int shift : {0, 8, 16})
            most = std::max(most, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
        d.differing += most > 0;
        d.far += most > 96;
    }
    return d;
}

bool acceptable(const pixel_scenes::Scene &scene, Difference d)
{
    int total = kWidth * kHeight;
    return scene.text ? d.differing <= total / 50 && d.far <= total / 400 : d.differing == 0;
}

void pump(AxTopLevel *top, int milliseconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        while (axProcessPendingEvent(top)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
}

void savePixels(const std::vector<uint32_t> &pixels, const std::string &path)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    unsigned char *data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < kHeight && pixels.size() == size_t(kWidth) * kHeight; y++)
        for (int x = 0; x < kWidth; x++)
            reinterpret_cast<uint32_t *>(data + size_t(y) * size_t(stride))[x] =
                pixels[size_t(y) * kWidth + x];
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// Draws the scene on the shown canvas and compares the screen with the
// stored picture until it matches or two seconds have passed; a scene that
// does not match leaves what the screen showed in the folder.
bool checkScene(AxTopLevel *top, Display *display, AxComponent *canvas, SceneDraw *draw,
                const std::string &folder)
{
    const pixel_scenes::Scene &scene = *draw->scene;
    std::vector<uint32_t> stored =
        readPng(std::string(AX_FIXTURE_DIR) + "/toolkit/pixels/" + scene.name + ".png");
    if (stored.empty()) {
        fprintf(stderr, "%s: no stored picture\n", scene.name);
        return false;
    }
    int draws = draw->draws;
    axRedrawCanvas(canvas);
    Difference d{-1, -1};
    std::vector<uint32_t> shown;
    POINT offset{0, 0};
    bool matched = false;
    for (int attempt = 0; attempt < 40 && !matched; attempt++) {
        pump(top, 50);
        RECT rect;
        if (draw->draws == draws || !GetWindowRect(axGetWindowHandleWin(canvas), &rect)) continue;
        std::vector<uint32_t> around = grab(display, rect);
        for (int dy = -kSlack; dy <= kSlack && !matched; dy++)
            for (int dx = -kSlack; dx <= kSlack && !matched; dx++) {
                std::vector<uint32_t> here = cut(around, dx, dy);
                Difference e = compare(here, stored);
                if (d.differing < 0 || e.differing < d.differing) {
                    d = e;
                    shown = here;
                    offset = POINT{dx, dy};
                }
                matched = acceptable(scene, e);
            }
    }
    printf("%s: %d pixels differ, %d by much (window %ld,%ld off the reported place)\n", scene.name,
           d.differing, d.far, long(offset.x), long(offset.y));
    // The screenshot of the last scene stays as the program's picture.
    bool last = &scene == &pixel_scenes::kScenes[std::size(pixel_scenes::kScenes) - 1];
    if (!matched || last)
        savePixels(shown,
                   folder + "/toolkit-gtk-pixels" + (matched ? "" : "-" + std::string(scene.name)) + ".png");
    return matched;
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
    AxTopLevel *top = axInitialize(&argc, &argv, nullptr);
    Display *display = XOpenDisplay(nullptr);
    if (!top || !display) {
        fprintf(stderr, "no display\n");
        return 2;
    }
    SceneDraw draw{&pixel_scenes::kScenes[0], 0};
    AxComponent *frame = axCreateFrame("pixels", "STitle", "pixels", nullptr);
    AxArg args[] = {{"iWidth", kWidth},
                    {"iHeight", kHeight},
                    {"bDisableInitialScaling", 1},
                    {"FDrawFunc", int64_t(reinterpret_cast<intptr_t>(drawScene))},
                    {"PDrawData", int64_t(reinterpret_cast<intptr_t>(&draw))}};
    AxComponent *canvas = axCreateComponentArg(axCanvasClass, nullptr, "pixels", frame, args, 5);
    axPopupWindow(frame);
    pump(top, 200);
    int failed = 0;
    for (const pixel_scenes::Scene &scene : pixel_scenes::kScenes) {
        draw.scene = &scene;
        failed += checkScene(top, display, canvas, &draw, folder) ? 0 : 1;
    }
    XCloseDisplay(display);
    axQuit(failed ? 3 : 0);
}
