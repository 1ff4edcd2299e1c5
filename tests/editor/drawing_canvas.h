#pragma once
// A headless canvas of the started editor for drawing tests: a frame with a
// white canvas of a given size whose draw function runs a test's lambda,
// pixels read back from the window, and a picture saved as a test artefact
// in the build folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "editor_harness.h"
#include "native/testing.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/win/dpi.h"

namespace drawing_canvas {

struct Canvas {
    AxComponent *frame = nullptr;
    AxComponent *canvas = nullptr;
    std::function<void(AxComponent *)> draw;

    // Runs draw on a white canvas of width x height; true when it ran.
    bool open(int width, int height, std::function<void(AxComponent *)> body)
    {
        draw = std::move(body);
        frame = axCreateFrame("drawingTest", nullptr);
        if (!frame) return false;
        AxArg args[] = {
            {"iWidth", width},
            {"iHeight", height},
            {"FDrawFunc", static_cast<int64_t>(reinterpret_cast<intptr_t>(&Canvas::drawThunk))},
            {"PDrawData", static_cast<int64_t>(reinterpret_cast<intptr_t>(this))},
        };
        canvas = axCreateComponentArg(axCanvasClass, nullptr, "drawingCanvas", frame, args, 4);
        if (!canvas) return false;
        // As in the main loop: a realized top level paints its windows.
        if (AxTopLevel *top = axGetTopLevel()) top->arch.realized = 1;
        axPopupWindow(frame);
        editor_harness::pump();
        return axRedrawCanvas(canvas) == 1 && editor_harness::pump() >= 0;
    }

    static void drawThunk(AxComponent *target, void *data)
    {
        Canvas *self = static_cast<Canvas *>(data);
        AxGraphics *white = axCreateGraphics("drawingTestWhite", "SForeground", "white", nullptr);
        axFillRectangle(target, white, 0, 0, target->component.client_width, target->component.client_height);
        if (self->draw) self->draw(target);
    }

    COLORREF pixel(int x, int y) const { return nativeTestGetPixel(axGetWindowHandleWin(canvas), x, y); }

    // Saves the window as build/<name>.png for a person to look at.
    void save(const std::string &name) const
    {
        const std::string path = std::string(AX_BUILD_DIR) + "/" + name + ".png";
        EXPECT_TRUE(nativeTestSaveWindowPng(axGetWindowHandleWin(canvas), path.c_str()));
    }
};

inline COLORREF rgb(int red, int green, int blue)
{
    return static_cast<COLORREF>(red | green << 8 | blue << 16);
}

} // namespace drawing_canvas
