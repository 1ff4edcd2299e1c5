// Labels and progress bars over the STATIC and progress-bar controls.
#include "toolkit/widgets/label.h"

#include <cstddef>

#include "base/debug.h"
#include "toolkit/win/control_win.h"
#include "toolkit/win/dpi.h"

namespace {

// Each record gives a field's byte distance from the start of the whole object, so the part's
// offset and the field's offset are added. The alignment has no set flag because it becomes a
// window style at creation and axLabelSetParams does not look at it.
const AxParamRec kLabelParams[] = {
    {"eAlignment", AX_PARAM_CREATE | AX_PARAM_GET,
     uint32_t(offsetof(AxLabel, label) + offsetof(AxLabelPart, alignment)), "1"},
};

#define PP(field) uint32_t(offsetof(AxProgressBar, progress) + offsetof(AxProgressBarPart, field))
// The segmented flag can be given at creation and read back but not set later: it only chooses the
// control's style, and axProgressBarSetParams forwards just the range, the value and the
// increment.
const AxParamRec kProgressParams[] = {
    {"iValue", 7, PP(value), "0"},
    {"iMinimum", 7, PP(minimum), "0"},
    {"iMaximum", 7, PP(maximum), "100"},
    {"iIncrement", 7, PP(increment), "10"},
    {"bSegmentedProgressBar", AX_PARAM_CREATE | AX_PARAM_GET, PP(segmented), "0"},
};

void labelPartInit(AxObject *object) { reinterpret_cast<AxComponent *>(object)->component.spacing_on = 1; }

void progressPartInit(AxObject *object)
{
    AxComponentPart *c = &reinterpret_cast<AxComponent *>(object)->component;
    c->margin_width = c->margin_height = c->spacing = 7;
    c->spacing_on = 1;
}

// Must run before the control is made, as both create steps do. The default size is settled before
// the scaling, and disable_initial_scaling leaves out the scaling alone.
void prepareGeometry(AxComponent *component)
{
    axPrimitiveSetDefaultSize(component);
    if (!component->component.disable_initial_scaling) axScaleComponentGeometryWin(component);
}

// Limits a value to the bar's own range, both ends included: with 0 to 100, 130 gives 100, -5
// gives 0 and 40 stays 40.
int clampToRange(const AxProgressBarPart *p, int value)
{
    return value < p->minimum ? p->minimum : value > p->maximum ? p->maximum : value;
}

// Adds a trace and then calls the Primitive's set_size directly through its class record, so the
// sizing rules stay in one place.
int progressSetSize(AxComponent *component, int width, int height)
{
    axDebug(80, "axProgressBarSetSize", "width = %d, height = %d\n", width, height);
    return axPrimitiveClassRec.methods.set_size(component, width, height);
}

// Finds the bar a public call acts on: the component itself, or the content component of a
// composite, one level deep. NULL and other components give nullptr, which the callers report as
// 0.
AxComponent *progressOf(AxComponent *component)
{
    if (!component) return nullptr;
    if (axIsProgressBar(component)) return component;
    AxComponent *content = component->component.content_component;
    return content && content != component && axIsProgressBar(content) ? content : nullptr;
}

// Common body of both creators. The keyword pairs are read through the caller's va_list, so the
// caller must keep va_start and va_end around this call. The result is nullptr unless the parent
// is already created and its class is a container.
AxComponent *createIn(AxClassRec *klass, const char *kind, AxComponent *parent, const char *name,
                      va_list *list)
{
    std::vector<AxArg> args;
    axGatherSetArgs(list, &args);
    if (!parent || !axIsCreated(parent) || !parent->object.klass->container_flag) return nullptr;
    return axCreateComponentArg(klass, kind, name, parent, args.data(), int(args.size()));
}

} // namespace

int axLabelCreate(AxObject *object)
{
    AxComponent *label = reinterpret_cast<AxComponent *>(object);
    prepareGeometry(label);
    int alignment = AX_LABEL(label)->alignment;
    // Values other than 1 and 2 fall back to left alignment, so 0 and 7 look the same.
    DWORD style = alignment == 2 ? SS_RIGHT : alignment == 1 ? SS_CENTER : SS_LEFT;
    return axCreateControlWin(label, WC_STATICA, axControlTextWin(label), style) ? 1 : 0;
}

int axLabelSetParams(AxObject *object)
{
    AxComponent *label = reinterpret_cast<AxComponent *>(object);
    const AxComponent *old = static_cast<const AxComponent *>(axGetSavedObject(object));
    HWND hwnd = axGetWindowHandleWin(label);
    char *title = label->component.title;
    // Pointers are compared, not characters: an equal text at a new address is sent again, and a
    // null title leaves the shown text alone.
    if (hwnd && old && title && title != old->component.title) SetWindowTextA(hwnd, title);
    return 1;
}

int axProgressBarCreate(AxObject *object)
{
    AxComponent *bar = reinterpret_cast<AxComponent *>(object);
    prepareGeometry(bar);
    return axProgressBarCreateArch(bar);
}

// Gives a new control its state from the part. The range goes first because the control limits a
// position to the range it has at that moment; with the default range still in force, a position
// of 500 would be cut to 100.
int axProgressBarCreateArch(AxComponent *bar)
{
    AxProgressBarPart *p = AX_PROGRESS_BAR(bar);
    const char *name = axGetName(bar);
    // Only a segmented value of exactly 1 leaves out PBS_SMOOTH; every other value gives the
    // smooth bar.
    HWND hwnd =
        axCreateControlWin(bar, PROGRESS_CLASSA, name ? name : "", p->segmented == 1 ? 0 : PBS_SMOOTH);
    if (!hwnd) return 0;
    // 32-bit range: large maximums are not cut to 16 bits.
    SendMessageA(hwnd, PBM_SETRANGE32, WPARAM(p->minimum), p->maximum);
    // The limited value is stored back, so a bar created with value 150 and maximum 100 reports
    // 100 later, the same as it shows.
    p->value = clampToRange(p, p->value);
    SendMessageA(hwnd, PBM_SETPOS, WPARAM(p->value), 0);
    SendMessageA(hwnd, PBM_SETSTEP, WPARAM(p->increment), 0);
    return 1;
}

int axProgressBarSetParams(AxObject *object)
{
    AxComponent *bar = reinterpret_cast<AxComponent *>(object);
    HWND hwnd = axGetWindowHandleWin(bar);
    const AxProgressBar *old = static_cast<const AxProgressBar *>(axGetSavedObject(object));
    // Without a control or a saved copy there is nothing to compare or send; the new values simply
    // stay in the part.
    if (!hwnd || !old) return 1;
    AxProgressBarPart *p = AX_PROGRESS_BAR(bar);
    // The range is sent before the value. When the maximum goes from 100 to 200 and the value to
    // 150 in one call, the reverse order would have the control cut 150 to 100.
    if (p->minimum != old->progress.minimum || p->maximum != old->progress.maximum)
        SendMessageA(hwnd, PBM_SETRANGE32, WPARAM(p->minimum), p->maximum);
    if (p->value != old->progress.value) SendMessageA(hwnd, PBM_SETPOS, WPARAM(p->value), 0);
    if (p->increment != old->progress.increment) SendMessageA(hwnd, PBM_SETSTEP, WPARAM(p->increment), 0);
    return 1;
}

AxClassRec axLabelClassRec = {
    .name = "Label",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxLabel)),
    .param_count = 1,
    .params = kLabelParams,
    .part_init = labelPartInit,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = axLabelCreate,
    .destroy = nullptr,
    .set_params = axLabelSetParams,
    .get_params = nullptr,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};
AxClassRec *axLabelClass = &axLabelClassRec;

AxClassRec axProgressBarClassRec = {
    .name = "ProgressBar",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxProgressBar)),
    .param_count = int32_t(sizeof(kProgressParams) / sizeof(kProgressParams[0])),
    .params = kProgressParams,
    .part_init = progressPartInit,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = [](AxClassRec *) {},
    .reserved = nullptr,
    .create = axProgressBarCreate,
    .destroy = nullptr,
    .set_params = axProgressBarSetParams,
    .get_params = nullptr,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {.map = nullptr,
                .unmap = nullptr,
                .set_size = progressSetSize,
                .get_size = nullptr,
                .get_client_size = nullptr,
                .set_sensitive = nullptr,
                .reserved = nullptr,
                .add_callback = nullptr,
                .remove_callback = nullptr,
                .call_reason = nullptr,
                .mouse_position = nullptr,
                .key_sym = nullptr,
                .typed_char = nullptr},
};
AxClassRec *axProgressBarClass = &axProgressBarClassRec;

AxComponent *axCreateLabel(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *label = createIn(axLabelClass, "Label", parent, name, &list);
    va_end(list);
    return label;
}

AxComponent *axCreateProgressBar(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *bar = createIn(axProgressBarClass, "ProgressBar", parent, name, &list);
    va_end(list);
    return bar;
}

int axIsLabel(AxComponent *component) { return component && axIsKindOf(component, "Label"); }

int axIsProgressBar(AxComponent *component) { return component && axIsKindOf(component, "ProgressBar"); }

int axIncrementProgressBar(AxComponent *component)
{
    AxComponent *bar = progressOf(component);
    if (!bar) return 0;
    AxProgressBarPart *p = AX_PROGRESS_BAR(bar);
    axDebug(50, "axIncrementProgressBar", "value = %d\n", p->value);
    // The sum is formed in 64 bits, since an int would overflow for a value near its upper limit.
    // It is then cut to the maximum: 95 plus 10 with maximum 100 gives 105, stored as 100.
    int64_t next = int64_t(p->value) + p->increment;
    int new_value = int(next > p->maximum ? p->maximum : next);
    axDebug(50, "axIncrementProgressBar", "new_value = %d\n", new_value);
    // A bar already at its maximum gets no step message, because the value does not change.
    if (new_value != p->value)
        if (HWND hwnd = axGetWindowHandleWin(bar)) SendMessageA(hwnd, PBM_STEPIT, 0, 0);
    p->value = new_value;
    return 1;
}

int axSetProgressBarValue(AxComponent *component, int value)
{
    AxComponent *bar = progressOf(component);
    if (!bar) return 0;
    AxProgressBarPart *p = AX_PROGRESS_BAR(bar);
    // The value is kept even when the bar has no control yet; axProgressBarCreateArch then sends
    // it at creation.
    p->value = clampToRange(p, value);
    if (HWND hwnd = axGetWindowHandleWin(bar)) SendMessageA(hwnd, PBM_SETPOS, WPARAM(p->value), 0);
    return 1;
}

int axGetProgressBarValue(AxComponent *component, int *value)
{
    AxComponent *bar = progressOf(component);
    if (!bar) return 0;
    // Reads the part, not the control. A null pointer is accepted, and the result then only tells
    // whether there is a bar.
    if (value) *value = AX_PROGRESS_BAR(bar)->value;
    return 1;
}
