// The kind "Image": creation on the Primitive class, loading from a file,
// and redrawing its off-screen surface (also for canvases).
#include "toolkit/widgets/image.h"

#include "base/debug.h"
#include "base/path.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/win/draw_win.h"
#include "toolkit/win/image_win.h"
#include "toolkit/win/primitive_win.h"

namespace {

// The create step the seam held before ours: the other kinds made on the
// Primitive class (menu bars and separators).
int (*g_next_create_kind)(AxComponent *component);
bool g_creating_other; // guards against two steps that hand over to each other

// Images are made here and other kinds are passed to the step that was installed before. Returns 0
// if there is no such step, or if that step has led back here.
int createKind(AxComponent *component)
{
    if (axIsOwnKind(component, "Image")) return axImageCreate(component);
    if (!g_next_create_kind || g_creating_other) {
        axDebug(10, "primitiveCreate", "%s: not available\n", component->object.kind);
        return 0;
    }
    // Raised during the call, so that a step which hands the component back ends in the message
    // above instead of endless recursion.
    g_creating_other = true;
    int result = g_next_create_kind(component);
    g_creating_other = false;
    return result;
}

// An image made from a file carries the file name in its description, where axCreateImageFromFile
// puts it.
bool isFileImage(AxComponent *component)
{
    const char *file = component->component.description;
    return axIsOwnKind(component, "Image") && file && file[0];
}

AxComponent *createImage(AxComponent *parent, const char *name, std::vector<AxArg> *args)
{
    if (!parent || !axIsCreated(parent)) return nullptr;
    // Must come before the creation, because the Primitive class reaches axImageCreate through the
    // installed step.
    axInstallImageSeams();
    return axCreateComponentArg(axPrimitiveClass, "Image", name, parent, args->data(), int(args->size()));
}

} // namespace

// Copies the current table, replaces one entry and sets it back, so the other entries are kept.
void axInstallImageSeams(void)
{
    AxPrimitiveSeams seams = *axGetPrimitiveSeams();
    // Makes repeated calls harmless: a second pass would store createKind as its own successor and
    // lose the earlier step.
    if (seams.create_kind == createKind) return;
    g_next_create_kind = seams.create_kind;
    seams.create_kind = createKind;
    axSetPrimitiveSeams(&seams);
}

AxComponent *axCreateImage(AxComponent *parent, const char *name, int width, int height, ...)
{
    va_list list;
    va_start(list, height);
    // The size goes in front of the caller's arguments.
    std::vector<AxArg> args = {AxArg{"iWidth", width}, AxArg{"iHeight", height}};
    axGatherSetArgs(&list, &args);
    va_end(list);
    return createImage(parent, name, &args);
}

// The component is named after the file without its directory. The description argument holds just
// the pointer, so the file name must stay valid during the call.
AxComponent *axCreateImageFromFile(AxComponent *parent, const char *filename, ...)
{
    if (!filename) return nullptr;
    axDebug(80, "axCreateImageFromFile", "filename = %s\n", filename);
    va_list list;
    va_start(list, filename);
    std::vector<AxArg> args = {AxArg{"SDescription", int64_t(reinterpret_cast<intptr_t>(filename))}};
    axGatherSetArgs(&list, &args);
    va_end(list);
    return createImage(parent, axGetBaseName(filename), &args);
}

// Prepares the image, loads its file if it has one, and draws it for the first time. A file that
// cannot be loaded gives 0, and nothing is drawn.
int axImageCreate(AxComponent *image)
{
    axDebug(80, "axImageCreate", "in\n");
    AxPrimitiveArch *p = AX_PRIMITIVE(image);
    if (!axIsCreated(image)) {
        HWND parent = nullptr;
        // An image has no window of its own: it borrows the handle of its nearest ancestor that
        // has one, so this handle must not be destroyed with the image.
        for (AxComponent *c = axGetParent(image); c && !parent; c = axGetParent(c))
            parent = axGetWindowHandleWin(c);
        p->hwnd = parent;
        image->object.created = 1;
    }
    const char *file = image->component.description;
    if (file && file[0] && !axImageLoadArch(image, file)) return 0;
    // A callback given at creation serves as the draw function; without one, a draw function
    // already set is kept.
    if (AxCallbackFunc f = image->component.callback_func) {
        p->draw_func = f;
        p->draw_data = image->component.callback_data;
    }
    axRedrawImage(image, image->component.width, image->component.height);
    axDebug(80, "axImageCreate", "done\n");
    return 1;
}

// Brings the surface to the given size if needed, then draws. With a client size of 100 by 50, a
// call with 100 and 80 updates the bitmap first, while 0 and 0 just draws again.
int axRedrawImage(AxComponent *image, int width, int height)
{
    if (!image) return 0;
    AxComponentPart *c = &image->component;
    axDebug(30, "axRedrawImage", "input size = (%d, %d), client size = (%d, %d)\n", width, height,
            c->client_width, c->client_height);
    if ((width > 0 && width != c->client_width) || (height > 0 && height != c->client_height)) {
        c->client_width = width;
        c->client_height = height;
        // The new client size must be stored before this, and the bitmap updated before
        // axDrawImage draws on it.
        axUpdateImageBitmapArch(image);
    }
    int result = axDrawImage(image);
    axDebug(80, "axRedrawImage", "done\n");
    return result;
}

int axDrawImage(AxComponent *component)
{
    if (!component || !axIsDrawableArch(component)) return 0;
    axDebug(30, "axDrawImage", "in\n");
    // For a canvas the background depends on bDrawBackground; anything else counts as wanting one.
    bool background = !axIsCanvas(component) || axGetIntParam(component, "bDrawBackground", 1) == 1;
    // An image with a file name skips this step, but its draw callback still runs.
    if (background && !isFileImage(component)) axDrawImageArch(component);
    // Called last, so that what the application draws lies over the background.
    axEmitDrawCallback(component);
    axDebug(30, "axDrawImage", "done\n");
    return 1;
}

int axResizeImage(AxComponent *image, int width, int height)
{
    if (!image) return 0;
    // An unchanged size counts as success without drawing, unlike in axRedrawImage, which draws in
    // any case.
    if (width == image->component.client_width && height == image->component.client_height) return 1;
    return axRedrawImage(image, width, height);
}

int axIsImage(AxComponent *component) { return component && axIsOwnKind(component, "Image"); }
