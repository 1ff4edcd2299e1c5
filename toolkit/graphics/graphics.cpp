// Graphics objects, the top level's graphics list and the system graphics.

#include "toolkit/graphics/graphics.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/plugin_canvas.h"

namespace {

// Keeps the graphics objects, each a set of drawing parameters with the GDI handles made from
// them, in one doubly linked list held by the top level. Creating by name first searches that
// list, so a known name updates the existing object, and a new one is appended before its
// parameters are set. axGraphicsCreate then settles colours, handles and font by comparing the
// object with its saved copy. The system graphics are ordinary members of the same list, found by
// fixed names and made on first request. Hooks set at program start let the top level create and
// free the list and register the drawing plug-ins.
#define GP(field) uint32_t(offsetof(AxGraphics, graphics) + offsetof(AxGraphicsPart, field))
constexpr uint32_t kAll = AX_PARAM_CREATE | AX_PARAM_SET | AX_PARAM_GET;

// Offsets count from the start of AxGraphics, not of its graphics part. Pixels, mode, alignment,
// rotation and the anti-alias switches have no text in the last column; graphicsPartInit gives
// them their first values.
const AxParamRec kGraphicsParams[] = {
    {"SFontName", kAll, GP(font_name), nullptr},
    {"SForeground", kAll, GP(foreground), nullptr},
    {"SBackground", kAll, GP(background), nullptr},
    {"lForegroundPixel", kAll, GP(foreground_pixel), nullptr},
    {"lBackgroundPixel", kAll, GP(background_pixel), nullptr},
    {"eLineType", kAll, GP(line_type), "0"},
    {"iLineWidth", kAll, GP(line_width), "1"},
    {"eGraphicsMode", kAll, GP(graphics_mode), nullptr},
    {"eStringAlignment", kAll, GP(string_alignment), nullptr},
    {"iStringRotation", kAll, GP(string_rotation), nullptr},
    {"eStringRotationFailedAlignment", kAll, GP(rotation_failed_alignment), nullptr},
    {"bUseAntiAliasDraw", kAll, GP(anti_alias_draw), nullptr},
    {"bUseAntiAliasFont", kAll, GP(anti_alias_font), nullptr},
};

// Only ever counts up, so that graphics created without a name get different names.
int g_user_number = 0;

AxTopLevel *requireTopLevel(void)
{
    AxTopLevel *top = axGetTopLevel();
    if (!top) axError(1, "axInitialize should be called.\n");
    return top;
}

// Black on white until parameters say otherwise. R2_COPYPEN is the raster operation of mode 0, so
// mode and rop2 start in agreement.
void graphicsPartInit(AxObject *object)
{
    AxGraphicsPart &g = reinterpret_cast<AxGraphics *>(object)->graphics;
    g.foreground_pixel = int32_t(axColorNameToPixelArch("black"));
    g.background_pixel = int32_t(axColorNameToPixelArch("white"));
    g.graphics_mode = 0;
    g.string_alignment = 0;
    g.string_rotation = 0;
    g.anti_alias_draw = 0;
    g.anti_alias_font = 1;
    reinterpret_cast<AxGraphics *>(object)->arch.rop2 = R2_COPYPEN;
}

// Clears the handle as well, so a second call does nothing and callers can store a new one in its
// place.
void deleteHandle(HGDIOBJ *handle)
{
    if (*handle) DeleteObject(*handle);
    *handle = nullptr;
}

void unlink(AxGraphics *graphics)
{
    AxTopLevel *top = axGetTopLevel();
    AxGraphicsArch &a = graphics->arch;
    if (top) {
        // The ends of the list are moved while a still holds its neighbours. A sole member is both
        // first and last, so both become null. Without a top level only the neighbours are joined.
        if (top->top.first_graphics == graphics) top->top.first_graphics = a.next;
        if (top->top.last_graphics == graphics) top->top.last_graphics = a.prev;
    }
    if (a.prev) a.prev->arch.next = a.next;
    if (a.next) a.next->arch.prev = a.prev;
    a.next = a.prev = nullptr;
}

void graphicsPartFree(AxObject *object)
{
    AxGraphics *graphics = reinterpret_cast<AxGraphics *>(object);
    AxGraphicsArch &a = graphics->arch;
    deleteHandle(reinterpret_cast<HGDIOBJ *>(&a.pen));
    deleteHandle(reinterpret_cast<HGDIOBJ *>(&a.foreground_brush));
    deleteHandle(reinterpret_cast<HGDIOBJ *>(&a.background_brush));
    deleteHandle(reinterpret_cast<HGDIOBJ *>(&a.font));
    deleteHandle(reinterpret_cast<HGDIOBJ *>(&a.screen_font));
    // Taking the object off the list here is what lets the loop in destroyTopLevelGraphics reach
    // its end.
    unlink(graphics);
}

// Steps 1 and 2 of an update: a pixel set directly drops its colour name;
// a name given (again) sets the pixel.
void resolveColor(bool created, char **name, int32_t *pixel, const char *old_name, int32_t old_pixel)
{
    // Here created means that the object existed before this update. A changed pixel wins even
    // over a name changed in the same update: with old pixel 0, new pixel 255 and the name
    // "black", the name is freed and 255 stays.
    if (created && *pixel != old_pixel) {
        axFree(*name);
        *name = nullptr;
        return;
    }
    // The names are compared by pointer, not by text, so a newly stored copy of the same name is
    // looked up again. At first creation any name that is not empty sets the pixel, even if a
    // pixel was given too.
    if (*name && (*name)[0] && (!created || !old_name || *name != old_name))
        *pixel = int32_t(axColorNameToPixelArch(*name));
}

bool sameFontText(const char *now, const char *before)
{
    bool now_empty = !now || !now[0];
    bool before_empty = !before || !before[0];
    // Must come before the other test: an emptied name counts as unchanged whatever stood there
    // before, while a first name after an empty one counts as a change.
    if (now_empty) return true; // emptied or never set: the native font stays
    return !before_empty && strcmp(now, before) == 0;
}

// The caller starts and ends the argument list; this only reads it into an array that lives until
// the creation is done.
AxGraphics *collectAndCreate(const char *name, va_list *list)
{
    std::vector<AxArg> args;
    axGatherSetArgs(list, &args);
    return axCreateGraphicsArg(name, args.data(), int(args.size()));
}

struct SystemGraphicsRow {
    const char *name;
    int color_index; // -1: black, -2: white, -3: none
    long normal;
};

constexpr int kBlack = -1, kWhite = -2, kNone = -3;
// A row's position is the type number that the system colour functions take, so moving a row
// changes what callers get and must be matched in kOrder in axUpdateSystemGraphics.
const SystemGraphicsRow kSystemGraphics[] = {
    {"axBackgroundGraphics", COLOR_BTNFACE, 0xC0C0C0},
    {"axTopShadowGraphics", COLOR_BTNHIGHLIGHT, 0xE7E7E7},
    {"axBottomShadowGraphics", COLOR_BTNSHADOW, 0x696969},
    {"axBlackGraphics", kBlack, 0x000000},
    {"axWhiteGraphics", kWhite, 0xFFFFFF},
    {"axHighlightGraphics", COLOR_3DLIGHT, 0xE7E7E7},
    {"axDarkShadowGraphics", COLOR_3DDKSHADOW, 0x000000},
    {"axFocusGraphics", kBlack, 0x000000},
    {"axTabBackgroundGraphics", COLOR_BTNFACE, 0xC0C0C0},
    {"axProgressBarGraphics", kNone, 0x6A240A},
    {"axLabelStringGraphics", kBlack, 0x000000},
};
constexpr int kSystemGraphicsCount = int(sizeof(kSystemGraphics) / sizeof(kSystemGraphics[0]));

void createTopLevelGraphics(AxTopLevel *)
{
    axCreateGraphics("axTopLevelGraphics", "lForegroundPixel", 0, nullptr);
}

// Takes the first member again and again instead of walking the links, because each one is gone
// from the list once freed.
void destroyTopLevelGraphics(AxTopLevel *top)
{
    while (top->top.first_graphics) axDestroyGraphics(top->top.first_graphics);
}

// Quitting removes the linked-in drawing plug-ins and then the list of the
// installed ones, which may have named them.
void unregisterDrawingPlugins(void)
{
    axUnregisterBuiltinDrawingPlugins();
    // A negative index asks for no name; it frees the list.
    axGetDrawingPluginName(-1, 0);
}

// The top level makes and frees the graphics list and lists the linked-in
// drawing plug-ins through its hooks.
const int g_hooks_installed = [] {
    // Runs while the program's static objects are set up, so no other code has to call it. Hooks
    // not named here stay null.
    AxTopLevelHooks hooks{};
    hooks.register_drawing_plugins = axRegisterBuiltinDrawingPlugins;
    hooks.unregister_drawing_plugins = unregisterDrawingPlugins;
    hooks.create_graphics = createTopLevelGraphics;
    hooks.destroy_graphics = destroyTopLevelGraphics;
    axSetTopLevelHooks(&hooks);
    return 1;
}();

} // namespace

// Creating and setting share axGraphicsCreate, which tells them apart by whether a saved copy
// exists.
AxClassRec axGraphicsClassRec = {
    .name = "Graphics",
    .superclass = nullptr,
    .object_size = int32_t(sizeof(AxGraphics)),
    .param_count = int32_t(sizeof(kGraphicsParams) / sizeof(kGraphicsParams[0])),
    .params = kGraphicsParams,
    .part_init = graphicsPartInit,
    .part_free = graphicsPartFree,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = axGraphicsCreate,
    .destroy = nullptr,
    .set_params = axGraphicsCreate,
    .get_params = nullptr,
    .layout_flag = 0,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};
AxClassRec *axGraphicsClass = &axGraphicsClassRec;

// Brings the object in line with its parameters. Both colours are settled before
// axGraphicsCreateArch runs, so that it finds the final pixels, and the font comes last.
int axGraphicsCreate(AxObject *object)
{
    AxGraphics *graphics = reinterpret_cast<AxGraphics *>(object);
    const AxGraphics *before = static_cast<const AxGraphics *>(axGetSavedObject(object));
    AxGraphicsPart &g = graphics->graphics;
    // At first creation there is no saved copy, so the old values passed on below are null and 0
    // and are not used for comparing.
    bool created = before != nullptr;
    resolveColor(created, &g.foreground, &g.foreground_pixel, created ? before->graphics.foreground : nullptr,
                 created ? before->graphics.foreground_pixel : 0);
    resolveColor(created, &g.background, &g.background_pixel, created ? before->graphics.background : nullptr,
                 created ? before->graphics.background_pixel : 0);
    axGraphicsCreateArch(graphics);
    // The font is set again at first creation, for a new name, when no font handle exists yet, or
    // when the rotation changed: going from 0 to 90 under the same name still sets it.
    if (!created || !sameFontText(g.font_name, before->graphics.font_name) || !graphics->arch.font ||
        g.string_rotation != before->graphics.string_rotation)
        axSetFontArch(graphics);
    return 1;
}

AxGraphics *axAllocGraphics(const char *name)
{
    AxTopLevel *top = requireTopLevel();
    AxGraphics *graphics = reinterpret_cast<AxGraphics *>(axAllocObject(axGraphicsClass, nullptr, name));
    if (!graphics) return nullptr;
    // Appends at the end. The old last member must be linked forward before last_graphics is
    // overwritten; in an empty list the new object becomes the first one too.
    graphics->arch.prev = top->top.last_graphics;
    if (top->top.last_graphics)
        top->top.last_graphics->arch.next = graphics;
    else
        top->top.first_graphics = graphics;
    top->top.last_graphics = graphics;
    return graphics;
}

// A name already in the list updates that object instead of adding a second one, so callers using
// the same name share it. A null or empty name always makes a new object.
AxGraphics *axCreateGraphicsArg(const char *name, const AxArg *args, int count)
{
    char user_name[40];
    AxGraphics *graphics = nullptr;
    if (!name || !name[0]) {
        requireTopLevel();
        // Fifteen letters, at most ten digits, a line end and the closing zero fit well within the
        // 40 bytes.
        snprintf(user_name, sizeof user_name, "_axGraphicsUser%d\n", ++g_user_number);
        name = user_name;
    } else {
        graphics = axFindGraphics(name);
    }
    if (!graphics) {
        graphics = axAllocGraphics(name);
        if (!graphics) {
            axDebug(10, "axCreateGraphicsArg", "axAllocGraphics failed\n");
            return nullptr;
        }
    }
    axSetObjectParamsArg(&graphics->object, args, count);
    return graphics;
}

AxGraphics *axCreateGraphics(const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxGraphics *graphics = collectAndCreate(name, &list);
    va_end(list);
    return graphics;
}

AxGraphics *axFindGraphics(const char *name)
{
    AxTopLevel *top = requireTopLevel();
    if (!name) return nullptr;
    // Searches from the newest to the oldest, so if several share a name the latest is found.
    for (AxGraphics *g = top->top.last_graphics; g; g = g->arch.prev)
        if (g->object.name && strcmp(g->object.name, name) == 0) return g;
    return nullptr;
}

// Asks for the top level without reporting an error, so before it exists the answer is simply
// null.
AxGraphics *axGetFirstGraphics(void)
{
    AxTopLevel *top = axGetTopLevel();
    return top ? top->top.first_graphics : nullptr;
}

int axSetGraphicsParams(AxGraphics *graphics, ...)
{
    if (!graphics) return 0;
    va_list list;
    va_start(list, graphics);
    std::vector<AxArg> args;
    axGatherSetArgs(&list, &args);
    va_end(list);
    return axSetObjectParamsArg(&graphics->object, args.data(), int(args.size()));
}

int axGetGraphicsParams(AxGraphics *graphics, ...)
{
    if (!graphics) return 0;
    va_list list;
    va_start(list, graphics);
    std::vector<AxArg> args;
    axGatherGetArgs(&list, &args);
    va_end(list);
    return axGetObjectParamsArg(&graphics->object, args.data(), int(args.size()));
}

void axDestroyGraphics(AxGraphics *graphics)
{
    if (graphics) axFreeObject(&graphics->object);
}

long axGetForegroundPixel(AxGraphics *graphics) { return graphics ? graphics->graphics.foreground_pixel : 0; }

long axGetBackgroundPixel(AxGraphics *graphics) { return graphics ? graphics->graphics.background_pixel : 0; }

// Changes the pixel directly, without the parameter path or its comparison with the saved copy.
// Pen and foreground brush are remade because both carry the colour; the stored colour name is
// left as it is.
int axSetForegroundPixel(AxGraphics *graphics, long pixel)
{
    if (!graphics) return 0;
    AxGraphicsArch &a = graphics->arch;
    graphics->graphics.foreground_pixel = int32_t(pixel);
    deleteHandle(reinterpret_cast<HGDIOBJ *>(&a.pen));
    deleteHandle(reinterpret_cast<HGDIOBJ *>(&a.foreground_brush));
    // Line types outside PS_SOLID to PS_DASHDOTDOT, 0 to 4, get a null pen, which draws no line.
    int style = graphics->graphics.line_type;
    a.pen = axCreatePenWin(style >= PS_SOLID && style <= PS_DASHDOTDOT ? style : PS_NULL,
                           graphics->graphics.line_width, COLORREF(pixel));
    a.foreground_brush = CreateSolidBrush(COLORREF(pixel));
    return 1;
}

// Only the background brush depends on this colour, so the pen is not remade.
int axSetBackgroundPixel(AxGraphics *graphics, long pixel)
{
    if (!graphics) return 0;
    graphics->graphics.background_pixel = int32_t(pixel);
    deleteHandle(reinterpret_cast<HGDIOBJ *>(&graphics->arch.background_brush));
    graphics->arch.background_brush = CreateSolidBrush(COLORREF(pixel));
    return 1;
}

int axSetGraphicsMode(AxGraphics *graphics, int mode)
{
    // Indexed by mode, so mode 1 gives R2_XORPEN. The range test below must follow the length of
    // this table.
    static const int32_t kRop2[] = {R2_COPYPEN, R2_XORPEN, R2_NOTCOPYPEN, R2_MASKPEN, R2_MERGEPEN};
    if (!graphics) return 0;
    graphics->graphics.graphics_mode = mode;
    if (mode < 0 || mode > 4) return 0;
    graphics->arch.rop2 = kRop2[mode];
    return 1;
}

// A null or empty name is refused with 0 and the old font stays; otherwise the font is set at
// once, even if the name is the same as before.
int axSetGraphicsFontName(AxGraphics *graphics, const char *font_name)
{
    if (!graphics || !font_name || !font_name[0]) return 0;
    axFree(graphics->graphics.font_name);
    graphics->graphics.font_name = xaxStrClone(font_name);
    axSetFontArch(graphics);
    return 1;
}

AxCursor *axGetCursor(AxCursorType type)
{
    // Types without a case keep the arrow. Several types share a shape: 7 and 10 take one
    // diagonal, 8 and 9 the other.
    LPCSTR shape = IDC_ARROW;
    switch (type) {
    case 1: shape = IDC_IBEAM; break;
    case 2: shape = IDC_WAIT; break;
    case 3: shape = IDC_CROSS; break;
    case 4: shape = IDC_HAND; break;
    case 5:
    case 6: shape = IDC_SIZEALL; break;
    case 7:
    case 10: shape = IDC_SIZENESW; break;
    case 8:
    case 9: shape = IDC_SIZENWSE; break;
    case 11:
    case 12: shape = IDC_SIZENS; break;
    case 13:
    case 14: shape = IDC_SIZEWE; break;
    default: break;
    }
    HCURSOR handle = LoadCursorA(nullptr, shape);
    if (!handle) return nullptr;
    AxCursor *cursor = static_cast<AxCursor *>(xaxMalloc(sizeof(AxCursor)));
    *cursor = AxCursor{.handle = handle, .type = type};
    return cursor;
}

// Frees only the small record: the handle is a shared system cursor, loaded without a module, and
// must not be destroyed.
void axFreeCursor(AxCursor *cursor) { axFree(cursor); }

int axGetSystemColorPixelArch(int type, long *pixel)
{
    // The range test must come first, as it guards the table reads after it. Type 9, the progress
    // bar, has no system colour and returns 0.
    if (type < 0 || type >= kSystemGraphicsCount || kSystemGraphics[type].color_index == kNone || !pixel)
        return 0;
    int index = kSystemGraphics[type].color_index;
    *pixel = index == kBlack ? 0x000000L : index == kWhite ? 0xFFFFFFL : long(GetSysColor(index));
    return 1;
}

// Gives the fixed colour from the table rather than the desktop's, so it also answers for type 9,
// which axGetSystemColorPixelArch refuses.
int axGetSystemColorPixelNormal(int type, long *pixel)
{
    if (type < 0 || type >= kSystemGraphicsCount || !pixel) return 0;
    *pixel = kSystemGraphics[type].normal;
    return 1;
}

int axGetSystemColorPixel(int type, long *pixel)
{
    return pixel ? axGetSystemColorPixelArch(type, pixel) : 0;
}

AxGraphics *axCreateSystemGraphics(int type)
{
    long pixel = 0;
    if (!axGetSystemColorPixelArch(type, &pixel)) {
        axDebug(10, "axCreateSystemGraphics", "axGetSystemColorPixelArch failed\n");
        return nullptr;
    }
    return axCreateGraphics(kSystemGraphics[type].name, "lForegroundPixel", int(pixel), nullptr);
}

// Makes the graphics on the first request and finds it by name afterwards. Type 9 gives null
// unless a graphics of that name has been created some other way.
AxGraphics *axGetSystemGraphics(int type)
{
    if (type < 0 || type >= kSystemGraphicsCount) return nullptr;
    AxGraphics *graphics = axFindGraphics(kSystemGraphics[type].name);
    return graphics ? graphics : axCreateSystemGraphics(type);
}

// Brings existing system graphics up to the desktop's present colours and creates none that were
// not yet asked for.
void axUpdateSystemGraphics(void)
{
    // Holds each type number once; a new table row needs its number added here. Type 9 is passed
    // over, having no system colour.
    static const int kOrder[] = {0, 1, 2, 5, 6, 3, 4, 7, 8, 9, 10};
    for (int type : kOrder) {
        AxGraphics *graphics = axFindGraphics(kSystemGraphics[type].name);
        long pixel = 0;
        // Graphics whose pixel already agrees are left alone, which spares remaking them. A
        // foreground that a caller changed on a system graphics is put back to the system colour.
        if (graphics && axGetSystemColorPixelArch(type, &pixel) &&
            pixel != graphics->graphics.foreground_pixel)
            axSetGraphicsParams(graphics, "lForegroundPixel", int(pixel), nullptr);
    }
}
