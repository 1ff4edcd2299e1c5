// The StatusBar class: fields by index, default and help fields.
#include "toolkit/widgets/status_bar.h"

#include <cstddef>

#include "base/debug.h"
#include "toolkit/core/frame.h"

namespace {

// Ties a StatusBar to the frame that holds it and passes field texts on to the native side.
// Creation stores the bar in the frame's status_bar slot; the text functions start from a
// component, go to its window and find the bar through that slot, so a caller needs no pointer to
// the bar itself. Indexes pass through fieldIndex before they reach the native calls. Freeing the
// bar empties the slot again.
#define SP(field) uint32_t(offsetof(AxStatusBar, status_bar) + offsetof(AxStatusBarPart, field))

const AxParamRec kStatusBarParams[] = {
    {"bUseLastItem", AX_PARAM_CREATE | AX_PARAM_GET, SP(use_last_item), "1"},
    {"PItemSizes", AX_PARAM_CREATE | AX_PARAM_GET, SP(item_sizes), nullptr},
    {"iDefaultItemIndex", AX_PARAM_CREATE | AX_PARAM_GET, SP(default_index), "0"},
    {"iHelpItemIndex", AX_PARAM_CREATE | AX_PARAM_GET, SP(help_index), "0"},
};

void statusBarPartInit(AxObject *object)
{
    AxStatusBarPart *s = AX_STATUS_BAR(reinterpret_cast<AxComponent *>(object));
    s->num_parts = 0;
    s->item_sizes = nullptr;
}

// A frame forgets a status bar that goes before it.
void statusBarPartFree(AxObject *object)
{
    AxComponent *bar = reinterpret_cast<AxComponent *>(object);
    AxComponent *window = axGetWindow(bar);
    // The slot is emptied only while it still names this bar. If another bar has been created in
    // the same frame since, the slot names that one and must keep it.
    if (window && window != bar && axIsFrame(window) && AX_FRAME(window)->status_bar == bar)
        AX_FRAME(window)->status_bar = nullptr;
}

AxComponent *statusBarOf(AxComponent *component)
{
    AxComponent *window = axGetWindow(component);
    if (!window || !axIsFrame(window)) return nullptr;
    AxComponent *bar = AX_FRAME(window)->status_bar;
    return bar && axIsCreated(bar) ? bar : nullptr;
}

// The field an index stands for: -2 the help field, -1 the default one;
// beyond the last field the last.
int fieldIndex(const AxStatusBarPart *s, int index)
{
    if (index <= -2) {
        index = s->help_index;
        axDebug(50, "axSetStatusText", "help_index = %d\n", index);
    } else if (index == -1) {
        index = s->default_index;
        axDebug(50, "axSetStatusText", "default_index = %d\n", index);
    }
    if (index > s->num_parts - 1) index = s->num_parts - 1;
    return index < 0 ? 0 : index;
}

} // namespace

AxClassRec axStatusBarClassRec = {
    .name = "StatusBar",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxStatusBar)),
    .param_count = int32_t(sizeof(kStatusBarParams) / sizeof(kStatusBarParams[0])),
    .params = kStatusBarParams,
    .part_init = statusBarPartInit,
    .part_free = statusBarPartFree,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = axStatusBarCreate,
    .destroy = nullptr,
    .set_params = [](AxObject *) { return 1; },
    .get_params = nullptr,
    .layout_flag = 0,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};
AxClassRec *axStatusBarClass = &axStatusBarClassRec;

int axStatusBarCreate(AxObject *object)
{
    AxComponent *bar = reinterpret_cast<AxComponent *>(object);
    if (!axStatusBarCreateArch(bar)) return 0;
    AxComponent *window = axGetWindow(bar);
    // The slot is filled only after the native bar exists, so a failed creation leaves the frame
    // as it was. A second bar in the same frame takes over the slot.
    if (window && axIsFrame(window)) AX_FRAME(window)->status_bar = bar;
    return 1;
}

AxComponent *axCreateStatusBar(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    std::vector<AxArg> args;
    axGatherSetArgs(&list, &args);
    va_end(list);
    // The parent must itself be of a window class; a container inside a window is refused. The
    // arguments are gathered before this check so that va_end is reached on each path.
    if (!parent || !axIsCreated(parent) || !parent->object.klass->window_flag) return nullptr;
    return axCreateComponentArg(axStatusBarClass, nullptr, name, parent, args.data(), int(args.size()));
}

int axSetStatusText(AxComponent *component, int index, const char *text)
{
    if (!component || !axIsCreated(component)) return 0;
    axDebug(80, "axSetStatusText", "index = %d, string = %s\n", index, text ? text : "");
    AxComponent *bar = statusBarOf(component);
    if (!bar) return 0;
    index = fieldIndex(AX_STATUS_BAR(bar), index);
    axDebug(80, "axSetStatusText", "updated index = %d\n", index);
    axSetStatusTextArch(bar, index, text ? text : "");
    return 1;
}

int axSetStatusHelpText(AxComponent *component, const char *text)
{
    return axSetStatusText(component, -2, text);
}

int axGetStatusHelpText(AxComponent *component, char *buffer, int size)
{
    // The buffer is emptied first, so a caller that ignores a result of -1 still finds a valid
    // empty string.
    if (buffer && size > 0) buffer[0] = '\0';
    if (!component || !axIsCreated(component)) return -1;
    AxComponent *bar = statusBarOf(component);
    if (!bar) return -1;
    return axGetStatusTextArch(bar, fieldIndex(AX_STATUS_BAR(bar), -2), buffer, size);
}

int axSetStatusDefaultText(AxComponent *component, const char *text)
{
    return axSetStatusText(component, -1, text);
}

// Gives the width of a field, 0 for the field that takes the rest of the bar, and -1 where there
// is no such field. With sizes {100, 50, 0}, index 0 gives 100 and index 1 gives 50; index 2 gives
// 0 if use_last_item is 1, else -1; index 3 gives -1.
int axGetStatusItemWidth(AxComponent *bar, int index)
{
    if (!bar || !axIsStatusBar(bar) || index < 0) return -1;
    AxStatusBarPart *s = AX_STATUS_BAR(bar);
    const int32_t *sizes = s->item_sizes;
    if (!sizes) return index == 0 ? 0 : -1;
    // The same limit as the fields: beyond it only the rest field remains.
    if (index >= AX_STATUS_MAX_WIDTHS) return index == AX_STATUS_MAX_WIDTHS && s->use_last_item == 1 ? 0 : -1;
    // The array carries no length, so each earlier entry is checked before sizes[index] is read;
    // otherwise an index past the end mark would read beyond the caller's array.
    for (int i = 0; i < index; i++)
        if (sizes[i] <= 0) return -1;
    if (sizes[index] > 0) return sizes[index];
    // An array that starts with its end mark describes a bar with the rest field alone. This query
    // then also switches use_last_item on, so it can change the bar's state.
    if (index == 0) {
        s->use_last_item = 1;
        return 0;
    }
    return s->use_last_item == 1 ? 0 : -1;
}
