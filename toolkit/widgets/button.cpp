// The Button class: push buttons, check boxes, radio buttons and toggle
// buttons over the BUTTON control.
#include "toolkit/widgets/button.h"

#include <cstddef>
#include <cstring>

#include "base/debug.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/widgets/tool_bar.h"
#include "toolkit/win/control_win.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/menu_win.h"

namespace {

// Offsets run from the start of the whole AxButton, so one table can reach both the button's own
// part and the component part it inherits.
#define BP(field) uint32_t(offsetof(AxButton, button) + offsetof(AxButtonPart, field))
#define CP(field) uint32_t(offsetof(AxButton, component) + offsetof(AxComponentPart, field))

// The default, cancel and radio entries lack AX_PARAM_SET because buttonCreate uses them once, to
// register with the frame and to join a group.
const AxParamRec kButtonParams[] = {
    {"bSet", 7, BP(set), "0"},
    {"bDefaultButton", AX_PARAM_CREATE | AX_PARAM_GET, BP(default_button), "0"},
    {"bCancelButton", AX_PARAM_CREATE | AX_PARAM_GET, BP(cancel_button), "0"},
    {"bRadioEnd", AX_PARAM_CREATE | AX_PARAM_GET, BP(radio_end), "0"},
    {"PRadioGroupParent", AX_PARAM_CREATE | AX_PARAM_GET, CP(radio_group_parent), nullptr},
    {"bDestructiveButton", AX_PARAM_CREATE | AX_PARAM_GET, BP(destructive), "0"},
};

// Matched against a component's own kind name. The list holds menu and tool items too, which is
// why the state functions below branch before they touch a button control.
const char *const kToggleKinds[] = {"ToggleButton",        "CheckBox",     "RadioButton", "CheckBoxMenuItem",
                                    "RadioButtonMenuItem", "CheckToolItem"};

void buttonPartInit(AxObject *object)
{
    AxComponent *button = reinterpret_cast<AxComponent *>(object);
    *AX_BUTTON(button) = AxButtonPart{};
    // This flag lives in the inherited component part, which the reset of the button part above
    // does not reach.
    button->component.spacing_on = 1;
}

// Finds the component that holds the toggle state: the component itself, or its direct content
// component. It looks just one level down and returns null when neither is a toggle.
AxComponent *toggleOf(AxComponent *component)
{
    if (!component) return nullptr;
    if (axIsToggleKind(component)) return component;
    AxComponent *content = component->component.content_component;
    return content && content != component && axIsToggleKind(content) ? content : nullptr;
}

// Hooked to the value-changed event, since a BS_RADIOBUTTON control does not check itself when
// clicked.
void selectRadio(AxComponent *button, void *) { axCheckRadioButton(button); }

// Appends a radio button to its group parent's chain.
void joinRadioGroup(AxComponent *button)
{
    AxComponentPart *c = &button->component;
    // An explicit group parent wins over the real parent. The result is stored back so that
    // leaveRadioGroup can find the chain's head later.
    AxComponent *group = c->radio_group_parent ? c->radio_group_parent : axGetParent(button);
    c->radio_group_parent = group;
    if (!group) return;
    AxComponentPart *g = &group->component;
    // The number is taken before a radio_end button advances the parent's counter, so that button
    // still belongs to the group it closes. For A, B (end), C, D under one parent, the groups are
    // 0, 0, 1, 1 and the shared_index values 1, 2, 1, 0.
    c->radio_group = g->radio_group;
    AxPrimitiveArch *p = AX_PRIMITIVE(button);
    if (!g->radio_head) {
        g->radio_head = button;
        p->shared_index = 1;
        return;
    }
    // One chain holds all the groups of a parent in joining order; the group number tells them
    // apart.
    AxComponent *last = g->radio_head;
    while (last->component.next_radio) last = last->component.next_radio;
    last->component.next_radio = button;
    c->prev_radio = last;
    if (AX_BUTTON(button)->radio_end == 1) {
        p->shared_index = 2;
        g->radio_group++;
    } else {
        // A predecessor marked 2 closed its group, so this button opens the next one and gets 1;
        // otherwise it is an inner member with 0.
        p->shared_index = AX_PRIMITIVE(last)->shared_index == 2 ? 1 : 0;
    }
}

// Unlinks the button from both neighbours and moves the head on if it was first. The others keep
// their group numbers, so groups stay contiguous on the chain. For a button that never joined, the
// links are null and nothing changes.
void leaveRadioGroup(AxComponent *button)
{
    AxComponentPart *c = &button->component;
    if (c->prev_radio) c->prev_radio->component.next_radio = c->next_radio;
    if (c->next_radio) c->next_radio->component.prev_radio = c->prev_radio;
    AxComponent *group = c->radio_group_parent;
    if (group && group->component.radio_head == button) group->component.radio_head = c->next_radio;
    c->prev_radio = c->next_radio = nullptr;
}

int buttonCreate(AxObject *object)
{
    AxComponent *button = reinterpret_cast<AxComponent *>(object);
    AxButtonPart *b = AX_BUTTON(button);
    AxComponent *window = axGetWindow(button);
    if (window && axIsFrame(window)) {
        // A later button with the same flag replaces the earlier one, as the frame holds a single
        // pointer for each role.
        if (b->default_button) AX_FRAME(window)->default_button = button;
        if (b->cancel_button) AX_FRAME(window)->cancel_button = button;
    }
    // The default size is settled before scaling and before the control is made, so both work from
    // it.
    axPrimitiveSetDefaultSize(button);
    if (!button->component.disable_initial_scaling) axScaleComponentGeometryWin(button);
    if (!axButtonCreateArch(button)) return 0;
    if (axIsRadioKind(button)) {
        joinRadioGroup(button);
        axAddCallback(button, AX_VALUE_CHANGED_CALLBACK, selectRadio, nullptr);
    }
    axPrimitiveSetToolTip(button);
    // The initial state has to wait until the control exists, because axSetToggleStateArch can
    // send a check only to a window handle.
    if (axIsToggleKind(button)) axSetToggleState(button, b->set);
    if (AxCallbackFunc f = button->component.callback_func) {
        axDebug(40, "axButtonCreate", "add callback\n");
        // Toggles report a change of value and push buttons an activation, so the one callback
        // parameter is tied to whichever event suits the kind.
        axAddCallback(button, axIsToggleKind(button) ? AX_VALUE_CHANGED_CALLBACK : AX_ACTIVATE_CALLBACK, f,
                      button->component.callback_data);
    }
    return 1;
}

// The new values are already in the object when this runs; it only passes the title and check on
// to the native control.
int buttonSetParams(AxObject *object)
{
    AxComponent *button = reinterpret_cast<AxComponent *>(object);
    axButtonSetTitleArch(button);
    if (axIsToggleKind(button)) axSetToggleStateArch(button);
    return 1;
}

int buttonGetParams(AxObject *object)
{
    AxComponent *button = reinterpret_cast<AxComponent *>(object);
    // A click changes the native check without touching the stored field, so the field is
    // refreshed before it is read.
    if (axIsToggleKind(button)) AX_BUTTON(button)->set = axGetToggleStateArch(button);
    return 1;
}

int buttonDestroy(AxObject *object)
{
    // Unlinking comes first, while the object is intact, so that neighbours do not keep pointers
    // to a destroyed button.
    leaveRadioGroup(reinterpret_cast<AxComponent *>(object));
    return axPrimitiveClassRec.destroy(object);
}

// Runs whenever the button is freed, also with the box or window that holds
// it (whose children are freed without being destroyed), so that Return
// and Escape never reach a button that has gone.
void buttonPartFree(AxObject *object)
{
    AxComponent *button = reinterpret_cast<AxComponent *>(object);
    AxComponent *window = axGetWindow(button);
    if (!window || !axIsFrame(window)) return;
    // The comparison matters: if another button has since taken over the role, its registration
    // must stay.
    if (AX_FRAME(window)->default_button == button) AX_FRAME(window)->default_button = nullptr;
    if (AX_FRAME(window)->cancel_button == button) AX_FRAME(window)->cancel_button = nullptr;
}

// Shared tail of the three public creators. The arguments are gathered before the parent is
// checked, and null is returned when the parent is null, not yet created or not a container.
AxComponent *createKind(const char *kind, AxComponent *parent, const char *name, va_list *list)
{
    std::vector<AxArg> args;
    axGatherSetArgs(list, &args);
    if (!parent || !axIsCreated(parent) || !parent->object.klass->container_flag) return nullptr;
    return axCreateComponentArg(axButtonClass, kind, name, parent, args.data(), int(args.size()));
}

// Compares numbers only, so the answer has meaning just for buttons on the same parent's chain.
bool sameGroup(AxComponent *a, AxComponent *b)
{
    return a->component.radio_group == b->component.radio_group;
}

void clearRadio(AxComponent *radio)
{
    if (!axIsRadioKind(radio)) return;
    AX_BUTTON(radio)->set = 0;
    axDebug(50, "axSetToggleState", "%s: set: %d\n", axGetTitle(radio) ? axGetTitle(radio) : "", 0);
    axSetToggleStateArch(radio);
}

} // namespace

// With container_flag 0, createKind refuses a button as the parent of another button.
AxClassRec axButtonClassRec = {
    .name = "Button",
    .superclass = &axLabelClassRec,
    .object_size = int32_t(sizeof(AxButton)),
    .param_count = int32_t(sizeof(kButtonParams) / sizeof(kButtonParams[0])),
    .params = kButtonParams,
    .part_init = buttonPartInit,
    .part_free = buttonPartFree,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = buttonCreate,
    .destroy = buttonDestroy,
    .set_params = buttonSetParams,
    .get_params = buttonGetParams,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};
AxClassRec *axButtonClass = &axButtonClassRec;

AxComponent *axCreatePushButton(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *button = createKind("PushButton", parent, name, &list);
    va_end(list);
    return button;
}

AxComponent *axCreateCheckBox(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *button = createKind("CheckBox", parent, name, &list);
    va_end(list);
    return button;
}

// The kind name alone makes buttonCreate join the group and install the selection callback.
AxComponent *axCreateRadioButton(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *button = createKind("RadioButton", parent, name, &list);
    va_end(list);
    return button;
}

int axIsButton(AxComponent *component) { return component && axIsKindOf(component, "Button"); }

int axIsToggleKind(AxComponent *component)
{
    if (!component) return 0;
    for (const char *kind : kToggleKinds)
        if (axIsOwnKind(component, kind)) return 1;
    return 0;
}

int axIsRadioKind(AxComponent *component)
{
    return component &&
           (axIsOwnKind(component, "RadioButton") || axIsOwnKind(component, "RadioButtonMenuItem"));
}

// Returns 0 and leaves *state untouched when there is no toggle. The state pointer may be null, in
// which case only the stored field is refreshed.
int axGetToggleState(AxComponent *component, int *state)
{
    AxComponent *toggle = toggleOf(component);
    if (!toggle) return 0;
    // A check tool item keeps its state in its own part.
    if (axIsCheckToolItem(toggle)) return axGetCheckToolItemState(toggle, state);
    AX_BUTTON(toggle)->set = axGetToggleStateArch(toggle);
    if (state) *state = AX_BUTTON(toggle)->set;
    return 1;
}

// Succeeds even when there is no native window yet, since the stored value remains. It does not
// clear other radio buttons; axCheckRadioButton does that.
int axSetToggleState(AxComponent *component, int state)
{
    AxComponent *toggle = toggleOf(component);
    if (!toggle) return 0;
    if (axIsCheckToolItem(toggle)) return axSetCheckToolItemState(toggle, state);
    AX_BUTTON(toggle)->set = state;
    axDebug(50, "axSetToggleState", "%s: set: %d\n", axGetTitle(toggle) ? axGetTitle(toggle) : "", state);
    axSetToggleStateArch(toggle);
    return 1;
}

int axCheckRadioButton(AxComponent *button)
{
    if (!button || !axIsCreated(button) || !axIsRadioKind(button)) {
        axDebug(50, "axCheckRadioButton", "not radio button\n");
        return 0;
    }
    // Groups are contiguous on the chain, so each walk can stop at the first neighbour with
    // another number. With A and B in group 0 and C in group 1, checking B clears A and leaves C
    // alone.
    for (AxComponent *r = button->component.prev_radio; r && sameGroup(r, button);
         r = r->component.prev_radio)
        clearRadio(r);
    for (AxComponent *r = button->component.next_radio; r && sameGroup(r, button);
         r = r->component.next_radio)
        clearRadio(r);
    axSetToggleState(button, 1);
    axDebug(80, "axCheckRadioButton", "done\n");
    return 1;
}

// Copies the label without its mnemonic marks and returns the marked character, or 0. "&Save &&
// Exit" gives "Save & Exit" and 'S'. With several marks the last wins, and a lone '&' at the end
// is dropped. The text buffer needs room for the label's length plus one; a null label yields an
// empty string.
int axGetMnemonic(const char *label, char *text)
{
    int mnemonic = 0;
    size_t out = 0;
    for (size_t i = 0; label && label[i]; i++) {
        if (label[i] == '&') {
            if (label[i + 1] == '&') {
                text[out++] = '&';
                i++;
                continue;
            }
            // The cast keeps character codes above 127 positive.
            if (label[i + 1]) mnemonic = static_cast<unsigned char>(label[i + 1]);
            continue;
        }
        text[out++] = label[i];
    }
    text[out] = '\0';
    return mnemonic;
}

// Returns 1 only when a title leaves visible text. A missing or empty title puts the name in the
// buffer but still returns 0. The buffer must hold the longer of title and name with its
// terminator.
int axGetNonMnemonicTitle(AxComponent *component, char *buffer)
{
    const char *title = component ? axGetTitle(component) : nullptr;
    if (title && *title) {
        axGetMnemonic(title, buffer);
        return buffer[0] ? 1 : 0;
    }
    const char *name = component ? axGetName(component) : nullptr;
    strcpy(buffer, name ? name : "");
    return 0;
}

// Returns the component itself when it already leads its group, and null for anything but a radio
// kind.
AxComponent *axGetFirstRadio(AxComponent *component)
{
    if (!axIsRadioKind(component)) return nullptr;
    AxComponent *r = component;
    while (r->component.prev_radio && sameGroup(r->component.prev_radio, component))
        r = r->component.prev_radio;
    return r;
}

AxComponent *axGetLastRadio(AxComponent *component)
{
    if (!axIsRadioKind(component)) return nullptr;
    AxComponent *r = component;
    while (r->component.next_radio && sameGroup(r->component.next_radio, component))
        r = r->component.next_radio;
    return r;
}

// Stops at the group's edge: the neighbour may exist on the chain yet belong to the next group,
// which gives null.
AxComponent *axGetNextRadio(AxComponent *component)
{
    AxComponent *next = component ? component->component.next_radio : nullptr;
    return next && sameGroup(next, component) ? next : nullptr;
}

AxComponent *axGetPrevRadio(AxComponent *component)
{
    AxComponent *prev = component ? component->component.prev_radio : nullptr;
    return prev && sameGroup(prev, component) ? prev : nullptr;
}

// The button must not be on a chain already, since appending it again would link the chain into a
// loop. buttonCreate joins its own radio kinds.
void axJoinRadioGroup(AxComponent *button)
{
    if (button) joinRadioGroup(button);
}

void axRadioSelectCB(AxComponent *button, void *data) { selectRadio(button, data); }

int axRadioFlagValue(int flag) { return flag == 1 ? 33 : 19; }

int axButtonCreateArch(AxComponent *button)
{
    DWORD style = WS_TABSTOP;
    // Windows flips a BS_AUTOCHECKBOX by itself on a click, so the stored state lags until it is
    // next read back.
    if (axIsOwnKind(button, "CheckBox") || axIsOwnKind(button, "ToggleButton"))
        style |= BS_AUTOCHECKBOX;
    else if (axIsRadioKind(button))
        style |= BS_RADIOBUTTON; // the toolkit keeps the group's checks
    else
        style |= AX_BUTTON(button)->default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    return axCreateControlWin(button, WC_BUTTONA, axControlTextWin(button), style) ? 1 : 0;
}

int axButtonSetTitleArch(AxComponent *button)
{
    const AxComponent *old = static_cast<const AxComponent *>(axGetSavedObject(&button->object));
    HWND hwnd = axGetWindowHandleWin(button);
    char *title = button->component.title;
    // Pointers are compared, not text: only a title stored at a new address since the saved copy
    // is sent.
    if (hwnd && old && title && title != old->component.title) SetWindowTextA(hwnd, title);
    return 1;
}

int axGetToggleStateArch(AxComponent *component)
{
    if (axIsKindOf(component, "MenuItem")) return axGetMenuItemCheckWin(component);
    HWND hwnd = axGetWindowHandleWin(component);
    if (!hwnd) return AX_BUTTON(component)->set;
    // BM_GETCHECK can also report an indeterminate state, which is folded into 1 here.
    return SendMessageA(hwnd, BM_GETCHECK, 0, 0) != 0 ? 1 : 0;
}

int axSetToggleStateArch(AxComponent *component)
{
    if (axIsKindOf(component, "MenuItem")) return axSetMenuItemCheckWin(component);
    HWND hwnd = axGetWindowHandleWin(component);
    if (!hwnd) return 0;
    // Only a stored 1 shows as checked; any other value, such as 2, is sent as unchecked.
    SendMessageA(hwnd, BM_SETCHECK, AX_BUTTON(component)->set == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    return 1;
}
