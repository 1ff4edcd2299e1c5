// The Dialog class: the record that carries a message box's or a standard
// dialog's settings while its front end runs the native dialog.
#include "toolkit/core/dialog.h"

#include <cstddef>

#include "base/memory.h"
#include "toolkit/core/frame.h"

namespace {

// Offsets are counted from the start of the whole AxDialog, not of its own part, because the table
// below is applied to a pointer to the complete object.
#define DP(field) uint32_t(offsetof(AxDialog, dialog) + offsetof(AxDialogPart, field))
const uint32_t kAny = AX_PARAM_CREATE | AX_PARAM_SET | AX_PARAM_GET;
const uint32_t kAtCreation = AX_PARAM_CREATE | AX_PARAM_GET;

// The entries with kAtCreation leave out AX_PARAM_SET, so a box's type, buttons and parent window
// have to be in the creation arguments. Defaults are written as text; of the flags only
// bPathMustExist starts at 1.
const AxParamRec kDialogParams[] = {
    {"eDialogType", kAtCreation, DP(dialog_type), "0"},
    {"eMessageBoxButtonType", kAtCreation, DP(button_type), "0"},
    {"eDialogBoxButtonType", kAtCreation, DP(dialog_button_type), "0"},
    {"LFileFilters", kAny, DP(file_filters), nullptr},
    {"LFileTypes", kAny, DP(file_types), nullptr},
    {"PFileFilterIndex", kAny, DP(file_filter_index), nullptr},
    {"SInitialDir", kAny, DP(initial_dir), nullptr},
    {"SInitialFileName", kAny, DP(initial_file_name), nullptr},
    {"bPathMustExist", kAny, DP(path_must_exist), "1"},
    {"bFileMustExist", kAny, DP(file_must_exist), "0"},
    {"bOverwritePrompt", kAny, DP(overwrite_prompt), "0"},
    {"SInitialFont", kAny, DP(initial_font), nullptr},
    {"SInitialColor", kAny, DP(initial_color), nullptr},
    {"PParentWindow", kAtCreation, DP(parent_window), nullptr},
    {"bDestructiveButton", kAtCreation, DP(destructive_button), "0"},
};

void dialogPartInit(AxObject *object)
{
    AxDialogPart *d = AX_DIALOG(object);
    d->file_filters = d->file_types = nullptr;
    d->file_filter_index = nullptr;
    d->parent_window = nullptr;
    // Freed before being cleared, so on entry each of these must already hold NULL or a block
    // axFree accepts. The filter lists, the index and the parent window above are merely cleared,
    // since they point at data of the caller.
    axFree(d->initial_dir);
    axFree(d->initial_file_name);
    axFree(d->initial_font);
    axFree(d->initial_color);
    d->initial_dir = d->initial_file_name = d->initial_font = d->initial_color = nullptr;
    // An unset title stays NULL, so that a message box without one takes
    // its object name or its type's caption.
    AxComponentPart *c = &reinterpret_cast<AxComponent *>(object)->component;
    // The title lies in the component part, not in the dialog's own, so that part must be in order
    // before this runs.
    axFree(c->title);
    c->title = nullptr;
}

} // namespace

// No method slots are filled here, so axFindMethod passes this class by and goes on to
// axPrimitiveClassRec and its superclasses.
AxClassRec axDialogClassRec = {
    .name = "Dialog",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxDialog)),
    .param_count = int32_t(sizeof(kDialogParams) / sizeof(kDialogParams[0])),
    .params = kDialogParams,
    .part_init = dialogPartInit,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = nullptr,
    .destroy = nullptr,
    .set_params = nullptr,
    .get_params = nullptr,
    .layout_flag = 1,
    .window_flag = 1,
    .container_flag = 1,
    .methods = {},
};
AxClassRec *axDialogClass = &axDialogClassRec;

int axIsDialog(AxComponent *component) { return component && axIsKindOf(component, "Dialog") ? 1 : 0; }

int axIsDialogWindow(AxComponent *component)
{
    if (!component) return 0;
    if (axIsKindOf(component, "Dialog")) return 1;
    // AX_FRAME is an unchecked cast, so the kind test must come first; && keeps window_type from
    // being read on other components.
    return axIsKindOf(component, "Frame") && AX_FRAME(component)->window_type == 1 ? 1 : 0;
}
