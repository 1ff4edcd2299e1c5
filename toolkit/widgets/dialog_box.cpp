// The DialogBox class: a frame, a main box and a row of standard buttons.
#include "toolkit/widgets/dialog_box.h"

#include <cstddef>
#include <cstring>

#include "base/debug.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/forwarding.h"
#include "toolkit/win/scrolled_body_win.h"

namespace {

// Offsets count from the start of AxDialogBox, as the part lies behind the object and component
// parts.
#define DP(field) uint32_t(offsetof(AxDialogBox, dialog_box) + offsetof(AxDialogBoxPart, field))

// These values are handed to the frame by makeFrame, apart from the button type, which makeButtons
// uses. dialogSetParams does not pass later changes of them on.
const AxParamRec kDialogBoxParams[] = {
    {"ePopupStyle", AX_PARAM_CREATE | AX_PARAM_GET, DP(popup_style), "1"},
    {"eCloseStyle", AX_PARAM_CREATE | AX_PARAM_GET, DP(close_style), nullptr},
    {"eDialogBoxButtonType", AX_PARAM_CREATE | AX_PARAM_GET, DP(button_type), "1"},
    {"bResizable", AX_PARAM_CREATE | AX_PARAM_GET, DP(resizable), "0"},
    {"bIconfiable", AX_PARAM_CREATE | AX_PARAM_GET, DP(iconifiable), "0"},
    {"bSimplifiable", AX_PARAM_CREATE | AX_PARAM_GET, DP(simplifiable), "0"},
    {"bHelpButtonVisible", AX_PARAM_CREATE | AX_PARAM_GET, DP(help_button_visible), "0"},
    {"PParentWindow", AX_PARAM_CREATE | AX_PARAM_GET, DP(parent_window), nullptr},
    {"PSystemWindow", AX_PARAM_CREATE | AX_PARAM_GET, DP(system_window), nullptr},
};

struct ButtonSpec {
    // The name is both the component name of the button and the key by which kReasons finds its
    // call reason.
    const char *name;
    const char *label_key;
    // Handed on as bCancelButton.
    int cancel;
};

// The button row of each eDialogBoxButtonType; the first is the default.
struct ButtonRow {
    // Shorter rows are filled up with kNone, whose null name ends the loop in makeButtons.
    ButtonSpec buttons[3];
};

const ButtonSpec kOk = {"_OkButton", "AX_OK_LABEL", 0};
const ButtonSpec kCancel = {"_CancelButton", "AX_CANCEL_LABEL", 1};
const ButtonSpec kYes = {"_YesButton", "AX_YES_LABEL", 0};
const ButtonSpec kNo = {"_NoButton", "AX_NO_LABEL", 0};
const ButtonSpec kRetry = {"_RetryButton", "AX_RETRY_LABEL", 0};
const ButtonSpec kApply = {"_ApplyButton", "AX_APPLY_LABEL", 0};
const ButtonSpec kNone = {nullptr, nullptr, 0};

// A type outside 1 to 5 gives a lone OK button. The order matters: makeButtons makes the first
// button the default one, so type 3 gives Yes, No, Cancel with Yes as default.
ButtonRow rowOf(int type)
{
    switch (type) {
    case 1: return {{kOk, kCancel, kNone}};
    case 2: return {{kYes, kNo, kNone}};
    case 3: return {{kYes, kNo, kCancel}};
    case 4: return {{kRetry, kCancel, kNone}};
    case 5: return {{kOk, kCancel, kApply}};
    default: return {{kOk, kNone, kNone}};
    }
}

// The names must match those of the button specs above. A button added there without an entry here
// would report AX_CR_ACTIVATE.
const struct {
    const char *name;
    int reason;
} kReasons[] = {
    {"_OkButton", AX_CR_OK}, {"_CancelButton", AX_CR_CANCEL}, {"_YesButton", AX_CR_YES},
    {"_NoButton", AX_CR_NO}, {"_RetryButton", AX_CR_RETRY},   {"_ApplyButton", AX_CR_APPLY},
};

// Only the address is stored, so the text or object must stay alive until the call that receives
// the argument has returned.
AxArg ptr(const char *key, const void *value)
{
    return AxArg{key, int64_t(reinterpret_cast<intptr_t>(value))};
}

AxArg num(const char *key, int64_t value) { return AxArg{key, value}; }

void dialogPartInit(AxObject *object)
{
    AxComponent *dialog = reinterpret_cast<AxComponent *>(object);
    AxComponentPart *c = &dialog->component;
    c->orientation = 1;
    c->margin_width = c->margin_height = c->spacing = 7;
    // The resources already hold their defaults ("ePopupStyle" and
    // "eDialogBoxButtonType" 1): only the components start empty.
    AxDialogBoxPart *d = AX_DIALOG_BOX(dialog);
    // A null frame means that there is no window yet; dialogDestroy, dialogSetParams and the map
    // methods test for it.
    d->frame = d->main_box = d->unused = d->button_box = nullptr;
    for (AxComponent *&button : d->buttons) button = nullptr;
}

// A button of the row: the dialog box's callback with the button's reason.
void buttonPressed(AxComponent *button, void *data)
{
    AxComponent *dialog = static_cast<AxComponent *>(data);
    // The callback is read at each press, so one that is changed after creation takes effect.
    AxCallbackFunc function = dialog->component.callback_func;
    // The reason is set before the call, because the callback receives the button, not the dialog
    // box, and asks it for the reason.
    button->component.call_reason = axDialogBoxButtonReason(button->object.name);
    if (function) function(button, dialog->component.callback_data);
}

// The dialog box hangs at the end of its frame's children (outside the
// layout), so that the frame's destruction frees it with the rest.
void attachToFrame(AxComponent *dialog, AxComponent *frame)
{
    // Appends to a doubly linked list: with no last child the dialog becomes the first one too.
    AxComponentPart *c = &dialog->component;
    AxComponentPart *f = &frame->component;
    c->parent = frame;
    c->prev_sibling = f->last_child;
    c->next_sibling = nullptr;
    if (f->last_child)
        f->last_child->component.next_sibling = dialog;
    else
        f->first_child = dialog;
    f->last_child = dialog;
}

// Unlinks the dialog from its neighbours, or moves the frame's first or last pointer where it has
// none. The links are cleared at the end, so a second call stops at the parent test.
void detachFromFrame(AxComponent *dialog)
{
    AxComponentPart *c = &dialog->component;
    AxComponent *frame = c->parent;
    if (!frame) return;
    AxComponentPart *f = &frame->component;
    if (c->prev_sibling)
        c->prev_sibling->component.next_sibling = c->next_sibling;
    else
        f->first_child = c->next_sibling;
    if (c->next_sibling)
        c->next_sibling->component.prev_sibling = c->prev_sibling;
    else
        f->last_child = c->prev_sibling;
    c->parent = c->prev_sibling = c->next_sibling = nullptr;
}

// Builds the frame from the dialog box's own parameters. The arguments hold bare pointers to the
// title and the help path, which live in the dialog or its name.
AxComponent *makeFrame(AxComponent *dialog)
{
    AxComponentPart *c = &dialog->component;
    AxDialogBoxPart *d = AX_DIALOG_BOX(dialog);
    const char *name = axGetName(dialog);
    // An empty title counts as missing: the component name takes its place, and an empty text if
    // there is no name either.
    const char *title = c->title && c->title[0] ? c->title : name ? name : "";
    const AxArg args[] = {
        num("eWindowType", 1),
        ptr("STitle", title),
        num("ePopupStyle", d->popup_style),
        num("eCloseStyle", d->close_style),
        num("bResizable", d->resizable),
        num("bIconfiable", d->iconifiable),
        num("bSimplifiable", d->simplifiable),
        ptr("PParentWindow", d->parent_window),
        ptr("PSystemWindow", d->system_window),
        num("lGroupId", c->group_id),
        ptr("PUserData", c->user_data),
        num("iMarginWidth", 6),
        num("iMarginHeight", 6),
        num("iSpacing", 0),
        num("bHelpButtonVisible", d->help_button_visible),
        ptr("SHelpPath", c->help_path),
    };
    return axCreateFrameArg(name, args, int(sizeof args / sizeof args[0]));
}

// Needs button_box to exist. Returns 0 at the first button that cannot be made, and dialogCreate
// then fails as well.
int makeButtons(AxComponent *dialog)
{
    AxDialogBoxPart *d = AX_DIALOG_BOX(dialog);
    ButtonRow row = rowOf(d->button_type);
    for (int i = 0; i < 3; i++) {
        const ButtonSpec &spec = row.buttons[i];
        if (!spec.name) break;
        const char *label = axGetString(spec.label_key);
        // Only the first button of the row gets bDefaultButton, while the cancel mark comes from
        // its spec. For type 1 that is OK as default and Cancel as cancel button.
        d->buttons[i] = axCreatePushButton(d->button_box, spec.name, "STitle", label, "bDefaultButton",
                                           i == 0 ? 1 : 0, "bCancelButton", spec.cancel, nullptr);
        if (!d->buttons[i]) return 0;
        // The dialog box travels as callback data, from which buttonPressed gets the application's
        // function.
        axAddCallback(d->buttons[i], AX_ACTIVATE_CALLBACK, buttonPressed, dialog);
    }
    return 1;
}

// Order matters: the frame comes first because both boxes are created in it, and the button box
// must stand before makeButtons fills it. Any failure returns 0.
int dialogCreate(AxObject *object)
{
    AxComponent *dialog = reinterpret_cast<AxComponent *>(object);
    AxComponentPart *c = &dialog->component;
    AxDialogBoxPart *d = AX_DIALOG_BOX(dialog);
    d->frame = makeFrame(dialog);
    if (!d->frame) return 0;
    // With close style 3, closing the frame calls the application directly, so the callback
    // receives the frame instead of a button. The function is the one held at creation, whereas
    // buttonPressed looks it up at each press.
    if (d->close_style == 3 && c->callback_func)
        axAddCallback(d->frame, AX_CLOSE_CALLBACK, c->callback_func, c->callback_data);
    // The layout parameters set on the dialog box apply to the main box, since that is where the
    // contents are arranged.
    d->main_box = axCreateBox(d->frame, "_DialogBox_MainBox", -31, "eOrientation", c->orientation,
                              "iMarginWidth", c->margin_width, "iMarginHeight", c->margin_height,
                              "bSpacingOn", c->spacing_on, "iSpacing", c->spacing, nullptr);
    d->button_box = axCreateBox(d->frame, "_DialogBox_ButtonBox", 0, "eOrientation", 0, "iMarginWidth", 6,
                                "iMarginHeight", 6, "iSpacing", 7, nullptr);
    if (!d->main_box || !d->button_box) return 0;
    axSetScrollsContents(d->main_box, 1);
    c->content_component = d->main_box;
    c->window = d->frame;
    if (!makeButtons(dialog)) return 0;
    // Linked last, after every step that can fail, so a dialog that was not finished does not hang
    // in the frame's child list.
    attachToFrame(dialog, d->frame);
    return 1;
}

// Destruction can start from the dialog box or from its frame, and this handles both.
int dialogDestroy(AxObject *object)
{
    AxComponent *dialog = reinterpret_cast<AxComponent *>(object);
    AxDialogBoxPart *d = AX_DIALOG_BOX(dialog);
    AxComponent *frame = d->frame;
    // Cleared before anything is destroyed, so that frameOf no longer hands out the dying frame.
    d->frame = nullptr;
    // Out of the frame first: the frame's destruction must not free us.
    detachFromFrame(dialog);
    // A frame that is already being destroyed is left to finish by itself; otherwise it is taken
    // down here.
    if (frame && !axIsComponentDestroying(frame)) axDestroyWindow(frame);
    return 1;
}

// Only the title reaches the frame after creation. A null title leaves the frame's caption as it
// is.
int dialogSetParams(AxObject *object)
{
    AxComponent *dialog = reinterpret_cast<AxComponent *>(object);
    AxComponent *frame = AX_DIALOG_BOX(dialog)->frame;
    if (frame && dialog->component.title) axSetParams(frame, "STitle", dialog->component.title, nullptr);
    return 1;
}

AxComponent *frameOf(AxComponent *dialog) { return AX_DIALOG_BOX(dialog)->frame; }

// Showing and hiding the dialog box means popping its frame up and down, with 0 as result when
// there is no frame. Sizes and sensitivity go to the frame too.
const AxComponentMethods kDialogMethods =
    axForwardedMethods<frameOf>([](AxComponent *d) { return frameOf(d) ? axPopupWindow(frameOf(d)) : 0; },
                                [](AxComponent *d) { return frameOf(d) ? axPopdownWindow(frameOf(d)) : 0; },
                                [](AxComponent *d, int flag) { return axSetSensitive(frameOf(d), flag); });

} // namespace

// The superclass is Component, not Primitive, so the record has no window handle of its own.
// container_flag allows the dialog box to be given as parent to axCreateBox.
AxClassRec axDialogBoxClassRec = {
    .name = "DialogBox",
    .superclass = &axComponentClassRec,
    .object_size = int32_t(sizeof(AxDialogBox)),
    .param_count = int32_t(sizeof(kDialogBoxParams) / sizeof(kDialogBoxParams[0])),
    .params = kDialogBoxParams,
    .part_init = dialogPartInit,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = dialogCreate,
    .destroy = dialogDestroy,
    .set_params = dialogSetParams,
    .get_params = nullptr,
    .layout_flag = 0, // its frame lays out the boxes; the dialog box itself takes no room
    .window_flag = 1,
    .container_flag = 1,
    .methods = kDialogMethods,
};
AxClassRec *axDialogBoxClass = &axDialogBoxClassRec;

// The dialog box is created without a parent, since its frame does not exist yet; attachToFrame
// sets the parent during creation. An owner window is given through PParentWindow.
AxComponent *axCreateDialogBoxArg(const char *name, const AxArg *args, int count)
{
    if (!axGetTopLevel()) axError(1, "axInitialize should be called.\n");
    return axCreateComponentArg(axDialogBoxClass, nullptr, name, nullptr, args, count);
}

AxComponent *axCreateDialogBox(const char *name, ...)
{
    va_list list;
    va_start(list, name);
    std::vector<AxArg> args;
    axGatherSetArgs(&list, &args);
    // The gathered arguments are in the vector by now, so the list can be ended before the dialog
    // is made.
    va_end(list);
    return axCreateDialogBoxArg(name, args.data(), int(args.size()));
}

// Accepts two class names, "DialogBox" and "Dialog"; null gives 0.
int axIsDialogBox(AxComponent *component)
{
    return component && (axIsKindOf(component, "DialogBox") || axIsKindOf(component, "Dialog")) ? 1 : 0;
}

// "_YesButton" gives AX_CR_YES; a null name falls through to AX_CR_ACTIVATE like an unknown one.
int axDialogBoxButtonReason(const char *name)
{
    for (const auto &r : kReasons)
        if (name && strcmp(name, r.name) == 0) return r.reason;
    return AX_CR_ACTIVATE;
}
