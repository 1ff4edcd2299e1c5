// The native side of graphics objects: pen, brushes, raster operation and
// font handles.

#include "toolkit/graphics/graphics.h"

namespace {

// A null handle is skipped, so a slot that was never filled can be released like any other.
void deleteHandle(HGDIOBJ handle)
{
    if (handle) DeleteObject(handle);
}

} // namespace

HPEN axCreatePenWin(int style, int width, COLORREF pixel)
{
    // A geometric pen takes its colour from a brush, and a width of zero or less becomes 1.
    LOGBRUSH brush{.lbStyle = BS_SOLID, .lbColor = pixel, .lbHatch = 0};
    return ExtCreatePen(DWORD(PS_GEOMETRIC | style), DWORD(width > 0 ? width : 1), &brush, 0, nullptr);
}

void axGraphicsCreateArch(AxGraphics *graphics)
{
    AxGraphicsArch &a = graphics->arch;
    const AxGraphicsPart &g = graphics->graphics;
    // The old handles go first, so a repeated call after a colour or line change replaces them
    // without leaking.
    deleteHandle(a.pen);
    deleteHandle(a.foreground_brush);
    deleteHandle(a.background_brush);
    // A line type outside PS_SOLID to PS_DASHDOTDOT gives PS_NULL, a pen that draws nothing.
    int style = g.line_type >= PS_SOLID && g.line_type <= PS_DASHDOTDOT ? g.line_type : PS_NULL;
    a.pen = axCreatePenWin(style, g.line_width, COLORREF(g.foreground_pixel));
    a.foreground_brush = CreateSolidBrush(COLORREF(g.foreground_pixel));
    a.background_brush = CreateSolidBrush(COLORREF(g.background_pixel));
    axSetGraphicsMode(graphics, g.graphics_mode);
}

namespace {

HFONT createFontAt(const AxGraphics *graphics, int dpi)
{
    LOGFONTA font;
    axFontNameToLOGFONT(graphics->graphics.font_name, &font, 0);
    // The height is scaled from points to pixels: 12 at 96 dpi gives -16. The minus sign asks for
    // character height, not cell height.
    font.lfHeight = -MulDiv(font.lfHeight, dpi, 72);
    // Whole turns dropped first: tenths of any int of degrees fit in the field.
    font.lfEscapement = graphics->graphics.string_rotation % 360 * 10;
    return CreateFontIndirectA(&font);
}

int screenDpi(void)
{
    HDC screen = GetDC(nullptr);
    if (!screen) return 96;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

} // namespace

int axSetFontArch(AxGraphics *graphics)
{
    if (!graphics) return 0;
    deleteHandle(graphics->arch.font);
    deleteHandle(graphics->arch.screen_font);
    // The cached screen font was made from the earlier settings; axScreenFontWin builds a new one
    // on demand.
    graphics->arch.screen_font = nullptr;
    graphics->arch.font = createFontAt(graphics, 96);
    return 1;
}

// Returns a font the graphics object keeps owning. At 96 dpi that is the base font; at another
// density it is a copy cached with its dpi, rebuilt when the dpi changes. If the copy cannot be
// made, the base font serves.
HFONT axScreenFontWin(AxGraphics *graphics)
{
    AxGraphicsArch &a = graphics->arch;
    const int dpi = screenDpi();
    if (dpi == 96 || !a.font) return a.font;
    if (a.screen_font && a.screen_font_dpi == dpi) return a.screen_font;
    deleteHandle(a.screen_font);
    a.screen_font = createFontAt(graphics, dpi);
    a.screen_font_dpi = dpi;
    return a.screen_font ? a.screen_font : a.font;
}
