#pragma once
// Graphics objects: everything a drawing call needs besides its coordinates
// (colours, pen, raster mode, font, text alignment and rotation), with the
// vocabulary around them: colour names and pixels, font names as X logical
// font descriptions and their LOGFONT form, cursors, the named system
// graphics and the HSL conversions of the colour dialog. GUI thread only.

#include <cstdint>

#include "native/gdi.h"
#include "native/windows.h"
#include "toolkit/core/object.h"

struct AxGraphics;

struct AxGraphicsPart {
    char *font_name;  // SFontName
    char *foreground; // SForeground
    char *background; // SBackground
    int32_t foreground_pixel;
    int32_t background_pixel;
    int32_t line_type;
    int32_t line_width;
    int32_t graphics_mode;
    int32_t string_alignment;
    int32_t string_rotation;
    int32_t rotation_failed_alignment;
    int32_t anti_alias_draw;
    int32_t anti_alias_font;
};

struct AxGraphicsArch {
    HFONT font;
    // The same font at the screen's DPI (font is made at 96 for pages and
    // metafiles); made when first drawn on a screen of another DPI.
    HFONT screen_font;
    int32_t screen_font_dpi;
    HPEN pen;
    HBRUSH foreground_brush;
    HBRUSH background_brush;
    int32_t rop2;
    AxGraphics *next;
    AxGraphics *prev;
};

struct AxGraphics {
    AxObject object;
    AxGraphicsPart graphics;
    AxGraphicsArch arch;
};

extern AxClassRec axGraphicsClassRec;
extern AxClassRec *axGraphicsClass;

// Style flags of a parsed font name.
#define AX_FONT_ROMAN 0x1
#define AX_FONT_ITALIC 0x2
#define AX_FONT_OBLIQUE 0x4
#define AX_FONT_LIGHT 0x10
#define AX_FONT_MEDIUM 0x20
#define AX_FONT_BOLD 0x40
#define AX_FONT_BLACK 0x80
#define AX_FONT_CONDENSED 0x2000
#define AX_FONT_NARROW 0x4000
#define AX_FONT_EXTENDED 0x8000
#define AX_FONT_MONOSPACED 0x10000
#define AX_FONT_CHARCELL 0x20000
#define AX_FONT_PROPORTIONAL 0x40000

// Room a caller gives axPixelToColorName and the family of axParseFontName.
#define AX_COLOR_NAME_SIZE 23
#define AX_FONT_FAMILY_SIZE 256

typedef int AxCursorType;
struct AxCursor {
    HCURSOR handle;
    int32_t type;
};

// Objects.
AxGraphics *axCreateGraphics(const char *name, ...);
AxGraphics *axCreateGraphicsArg(const char *name, const AxArg *args, int count);
AxGraphics *axAllocGraphics(const char *name);
AxGraphics *axFindGraphics(const char *name);
int axSetGraphicsParams(AxGraphics *graphics, ...);
int axGetGraphicsParams(AxGraphics *graphics, ...);
void axDestroyGraphics(AxGraphics *graphics);
int axGraphicsCreate(AxObject *object);
long axGetForegroundPixel(AxGraphics *graphics);
long axGetBackgroundPixel(AxGraphics *graphics);
int axSetForegroundPixel(AxGraphics *graphics, long pixel);
int axSetBackgroundPixel(AxGraphics *graphics, long pixel);
int axSetGraphicsMode(AxGraphics *graphics, int mode);
int axSetGraphicsFontName(AxGraphics *graphics, const char *font_name);
// The first graphics object of the top level (NULL without one).
AxGraphics *axGetFirstGraphics(void);

// Colours.
long axColorNameToPixelArch(const char *name);
int axPixelToColorName(long pixel, char *buffer);
long axPixelToRGB(long pixel, int *red, int *green, int *blue);
void axHSLToRGB(double *red, double *green, double *blue, double hue, double saturation, double lightness);
void axRGBToHSL(double *hue, double *saturation, double *lightness, double red, double green, double blue);
// Rows of the colour-name table, for tests and the colour dialog.
int axGetColorNameCount(void);
const char *axGetColorNameAt(int row, long *pixel);

// Font names.
int axParseFontName(const char *font_name, char *family, int *flags, int *size);
int axComposeFontName(char *buffer, const char *family, int flags, int size);
int axFontNameToLOGFONT(const char *font_name, LOGFONTA *font, int convert);
void axLOGFONTToFontName(const LOGFONTA *font, char *buffer);
char **axGetFontFamilyListArch(void);
int axIsFontStyleAvailableArch(const char *family, int style);

// Cursors.
AxCursor *axGetCursor(AxCursorType type);
void axFreeCursor(AxCursor *cursor);

// System graphics and colours.
AxGraphics *axGetSystemGraphics(int type);
AxGraphics *axCreateSystemGraphics(int type);
void axUpdateSystemGraphics(void);
int axGetSystemColorPixel(int type, long *pixel);
int axGetSystemColorPixelArch(int type, long *pixel);
int axGetSystemColorPixelNormal(int type, long *pixel);

// Windows side.
void axGraphicsCreateArch(AxGraphics *graphics);
HPEN axCreatePenWin(int style, int width, COLORREF pixel);
int axSetFontArch(AxGraphics *graphics);
// The font text is drawn and measured with on screen.
HFONT axScreenFontWin(AxGraphics *graphics);
