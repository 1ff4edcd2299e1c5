#pragma once
// What the native layer's GTK smoke programs share: a message pump with a
// time limit, and pictures of the X screen read back or written as PNG.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "native/gdi/surface.h"
#include "native/windows.h"

namespace gtk_screen {

// Dispatches messages until done() or the time runs out.
template <typename Done> bool pumpUntil(Done done, int milliseconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    MSG msg;
    while (std::chrono::steady_clock::now() < end) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The 0xRRGGBB pixels of a rectangle of the screen, row by row; empty when
// it cannot be read.
inline std::vector<uint32_t> grab(Display *display, const RECT &rect)
{
    std::vector<uint32_t> out;
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    XImage *image = XGetImage(display, DefaultRootWindow(display), rect.left, rect.top, unsigned(width),
                              unsigned(height), AllPlanes, ZPixmap);
    if (!image) return out;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) out.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
}

// Writes grabbed pixels of a width x height rectangle as a PNG file.
inline bool writePng(const std::vector<uint32_t> &pixels, int width, int height, const std::string &path)
{
    if (pixels.size() != size_t(width) * size_t(height)) return false;
    NativeSurface *surface = nativeSurfaceCreate(width, height);
    int stride = 0;
    uint32_t *row = nativeSurfacePixels(surface, &stride);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            row[size_t(y) * size_t(stride) + size_t(x)] = pixels[size_t(y) * size_t(width) + size_t(x)];
    bool written = nativeSurfaceWritePng(surface, path.c_str()) != 0;
    nativeSurfaceDestroy(surface);
    return written;
}

// A top-level X window (a child of the root, as there is no window
// manager) with the given name; 0 when there is none.
inline Window findByName(Display *display, Window parent, const char *name)
{
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; i++) {
        char *window_name = nullptr;
        if (XFetchName(display, children[i], &window_name) && window_name) {
            if (std::string(window_name) == name) found = children[i];
            XFree(window_name);
        }
    }
    if (children) XFree(children);
    return found;
}

// The whole screen written as a PNG.
inline bool screenshot(Display *display, const std::string &path)
{
    int width = DisplayWidth(display, DefaultScreen(display));
    int height = DisplayHeight(display, DefaultScreen(display));
    return writePng(grab(display, RECT{0, 0, width, height}), width, height, path);
}

} // namespace gtk_screen
