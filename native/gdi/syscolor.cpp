// System colours and their brushes, in the light or the dark theme of the
// controls.

#include "native/controls/controls.h"
#include "native/gdi/dc.h"
#include "native/window/window.h"

namespace {

constexpr int kColorCount = COLOR_HOTLIGHT + 1;

constexpr COLORREF kLight[kColorCount] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),
};

// The dark theme: the face, text and field colours of the dark controls;
// light edges above the face, dark ones below it.
constexpr COLORREF kDark[kColorCount] = {
    RGB(60, 60, 60), RGB(0, 0, 0),       RGB(31, 31, 31),    RGB(43, 43, 43),    RGB(43, 43, 43),
    RGB(43, 43, 43), RGB(100, 100, 100), RGB(240, 240, 240), RGB(240, 240, 240), RGB(240, 240, 240),
    RGB(60, 60, 60), RGB(43, 43, 43),    RGB(26, 26, 26),    RGB(58, 150, 221),  RGB(255, 255, 255),
    RGB(32, 32, 32), RGB(18, 18, 18),    RGB(110, 110, 110), RGB(240, 240, 240), RGB(160, 160, 160),
    RGB(90, 90, 90), RGB(0, 0, 0),       RGB(70, 70, 70),    RGB(240, 240, 240), RGB(43, 43, 43),
    RGB(0, 0, 0),    RGB(58, 150, 221),
};

// One brush per index, made on first use. Owner: the GUI thread.
GdiObject *g_brushes[kColorCount];

} // namespace

DWORD GetSysColor(int index)
{
    if (index < 0 || index >= kColorCount) return 0;
    return nativeGetControlTheme() ? kDark[index] : kLight[index];
}

HBRUSH GetSysColorBrush(int index)
{
    gdiAssertGuiThread();
    if (index < 0 || index >= kColorCount) return nullptr;
    if (g_brushes[index] == nullptr) {
        GdiObject *object = gdiObjectNew(GDI_KIND_BRUSH);
        if (object == nullptr) return nullptr;
        object->brush = {BS_SOLID, 0, 0, index + 1, nullptr};
        object->stock = true;
        g_brushes[index] = object;
    }
    return reinterpret_cast<HBRUSH>(g_brushes[index]->handle);
}
