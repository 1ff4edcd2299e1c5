// The Text class: text fields and text areas over the EDIT control.
#include "toolkit/widgets/text_field.h"

#include <cstddef>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/text_field_win.h"

namespace {

// Holds the text resources of a component and carries them to and from a native EDIT control.
// Fields and areas share one class and differ by the kind name given at creation, which the
// axIsText tests look at. Most operations first pass through textOf, so they also work on a
// composite, and then either call the native side or send the control a message. The text_string
// kept here is a copy that is refreshed from the control when it is read.
#define TP(field) uint32_t(offsetof(AxText, text) + offsetof(AxTextPart, field))

const uint32_t kCLR = AX_PARAM_CREATE | AX_PARAM_SET | AX_PARAM_GET;
// Without the set flag a parameter is fixed at creation; among the text parameters this holds for
// eKeyboardType.
const uint32_t kCR = AX_PARAM_CREATE | AX_PARAM_GET;

const AxParamRec kTextParams[] = {
    {"STextString", kCLR, TP(text_string), nullptr}, {"bEditable", kCLR, TP(editable), "1"},
    {"SFontName", kCLR, TP(font_name), nullptr},     {"bDisableShortcut", kCLR, TP(disable_shortcut), "0"},
    {"eKeyboardType", kCR, TP(keyboard_type), "0"},
};

void textPartInit(AxObject *object)
{
    AxComponent *text = reinterpret_cast<AxComponent *>(object);
    text->component.spacing_on = 1;
    AX_TEXT(text)->font = nullptr;
}

// The string resources are freed with the object's other resources.
void textPartFree(AxObject *object)
{
    AxTextPart *t = AX_TEXT(reinterpret_cast<AxComponent *>(object));
    // The Text owns this font and deletes it here. NULL means that no own font was made, so there
    // is nothing to delete.
    if (t->font) DeleteObject(t->font);
    t->font = nullptr;
}

bool hasText(const char *text) { return text && text[0]; }

// A missing name equals nothing, not even another missing name. While no font name is set,
// axTextSetParams therefore applies the font on each call.
bool sameFontName(const char *a, const char *b) { return a && b && strcmp(a, b) == 0; }

// The Text itself, or the Text that is the component's content.
AxComponent *textOf(AxComponent *component)
{
    if (!component) return nullptr;
    if (axIsText(component)) return component;
    AxComponent *content = axGetComponent(component);
    return content && content != component && axIsText(content) ? content : nullptr;
}

bool isSelectOnlyCombo(AxComponent *text)
{
    return axIsKindOf(text, "ComboBox") && axGetIntParam(text, "bSelectOnly", 0) == 1;
}

AxComponent *createKind(const char *kind, AxComponent *parent, const char *name, va_list *list)
{
    std::vector<AxArg> args;
    // The arguments are read before the parent is checked; the list itself is ended by the calling
    // create function.
    axGatherSetArgs(list, &args);
    if (!parent || !axIsCreated(parent) || !axIsCompositeComponent(parent)) return nullptr;
    return axCreateComponentArg(axTextClass, kind, name, parent, args.data(), int(args.size()));
}

// Focus to the control, then one message to it.
int focusAndSend(AxComponent *component, unsigned message)
{
    AxComponent *text = textOf(component);
    HWND hwnd = axGetWindowHandleWin(text);
    if (!hwnd) return 0;
    SetFocus(hwnd);
    SendMessageA(hwnd, message, 0, 0);
    // The result says that the message was sent, not that it had an effect: copying with nothing
    // selected also gives 1.
    return 1;
}

// Adapts an operation to the callback signature. The Text to work on arrives as the callback data,
// the caller is returned unchanged, and the operation's own result is dropped.
AxComponent *callbackForm(AxComponent *caller, void *text, int (*operation)(AxComponent *))
{
    if (text) operation(static_cast<AxComponent *>(text));
    return caller;
}

} // namespace

int axTextCreate(AxObject *object)
{
    AxComponent *text = reinterpret_cast<AxComponent *>(object);
    // The default size comes first and is then scaled, so that the native control is created with
    // its final geometry.
    axPrimitiveSetDefaultSize(text);
    if (!text->component.disable_initial_scaling) axScaleComponentGeometryWin(text);
    if (!axTextCreateArch(text)) return 0;
    axPrimitiveSetToolTip(text);
    if (hasText(AX_TEXT(text)->text_string)) axSetTextStringArch(text);
    // The creation callback is registered after the initial text has been set. A text field gets
    // it for both activation and value changes, an area for value changes only.
    if (AxCallbackFunc f = text->component.callback_func) {
        void *data = text->component.callback_data;
        if (axIsTextField(text)) {
            axDebug(80, "axTextCreate", "add activate callback for text field\n");
            axAddCallback(text, AX_ACTIVATE_CALLBACK, f, data);
        }
        axAddCallback(text, AX_VALUE_CHANGED_CALLBACK, f, data);
    }
    return 1;
}

int axTextSetParams(AxObject *object)
{
    AxComponent *text = reinterpret_cast<AxComponent *>(object);
    const AxText *old = static_cast<const AxText *>(axGetSavedObject(object));
    // The saved object holds the values from before the change, and comparing with it limits the
    // native calls to what differs. Without a control there is nothing to update, and the new
    // values simply stay in the part.
    if (!old || !axGetWindowHandleWin(text)) return 1;
    AxTextPart *t = AX_TEXT(text);
    if (t->editable != old->text.editable) axSetTextEditableArch(text);
    if (!sameFontName(t->font_name, old->text.font_name)) axSetTextFontArch(text);
    // The strings are compared by pointer, not by content, so a new string with the same letters
    // is sent to the control again.
    if (hasText(t->text_string) && t->text_string != old->text.text_string) axSetTextStringArch(text);
    return 1;
}

int axTextGetParams(AxObject *object)
{
    (void)object;
    return 1;
}

AxClassRec axTextClassRec = {
    .name = "Text",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxText)),
    .param_count = int32_t(sizeof(kTextParams) / sizeof(kTextParams[0])),
    .params = kTextParams,
    .part_init = textPartInit,
    .part_free = textPartFree,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = axTextCreate,
    .destroy = nullptr,
    .set_params = axTextSetParams,
    .get_params = axTextGetParams,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};
AxClassRec *axTextClass = &axTextClassRec;

AxComponent *axCreateTextField(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *text = createKind("TextField", parent, name, &list);
    va_end(list);
    return text;
}

AxComponent *axCreateTextArea(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *text = createKind("TextArea", parent, name, &list);
    va_end(list);
    return text;
}

// Reads the control's current text into the part and returns the part's own string. The caller
// must not free it, and axSetTextString releases it when it stores another; xaxGetTextString gives
// a copy to keep, which the caller frees.
const char *axGetTextString(AxComponent *component)
{
    AxComponent *text = textOf(component);
    if (!text) return nullptr;
    AxTextPart *t = AX_TEXT(text);
    if (isSelectOnlyCombo(text))
        axGetSelectedComboTextArch(text);
    else
        axGetTextStringArch(text);
    return t->text_string;
}

char *xaxGetTextString(AxComponent *component)
{
    const char *text = axGetTextString(component);
    return text ? xaxStrClone(text) : nullptr;
}

int axSetTextString(AxComponent *component, const char *string)
{
    if (!string) return 0;
    AxComponent *text = textOf(component);
    if (!text) return 0;
    AxTextPart *t = AX_TEXT(text);
    // The caller may pass the very pointer axGetTextString returned, and then nothing is copied or
    // freed. Otherwise the copy is made before the old text is freed, because the string may point
    // into that text.
    if (string != t->text_string) {
        char *copy = xaxStrClone(string);
        axFree(t->text_string);
        t->text_string = copy;
    }
    // A combo box whose text cannot be typed takes it by selecting an entry, and the result is
    // that of the selection. Elsewhere the text is written directly and the result is 1.
    if (axIsKindOf(text, "ComboBox") && (isSelectOnlyCombo(text) || t->editable == 0))
        return axSelectComboTextArch(text);
    axSetTextStringArch(text);
    return 1;
}

int axGetDefaultFieldHeight(int flag) { return flag == 1 ? 32 : 18; }

int axIsText(AxComponent *component) { return component && axIsKindOf(component, "Text"); }

int axIsTextField(AxComponent *component) { return component && axIsKindOf(component, "TextField"); }

int axIsTextArea(AxComponent *component) { return component && axIsKindOf(component, "TextArea"); }

int axIsTextFieldComponent(AxComponent *component) { return axIsTextField(textOf(component)); }

int axIsTextEditable(AxComponent *component)
{
    AxComponent *text = textOf(component);
    // A select-only combo box counts as not editable, whatever its bEditable says.
    if (!text || isSelectOnlyCombo(text)) return 0;
    return AX_TEXT(text)->editable == 0 ? 0 : 1;
}

// Positions go to the control as they are, so in an area they count a line end as the two
// characters CR LF, while text_string holds a single LF. In "ab", line end, "cd" the letter c is
// at 4 here but at 3 in text_string.
int axSetTextSelection(AxComponent *component, int start, int end)
{
    AxComponent *text = textOf(component);
    if (!text || start < -1 || end < -1) return 0;
    // An empty range is a cursor position, so 5 and 5 go to axSetTextCursorPosition. A start of -1
    // stays here, since EM_SETSEL takes it as a request to remove the selection.
    if (start != -1 && end == start) return axSetTextCursorPosition(text, start);
    HWND hwnd = axGetWindowHandleWin(text);
    if (!hwnd) return 0;
    axDebug(80, "axSetTextSelection", "start = %ld, end = %ld\n", long(start), long(end));
    SetFocus(hwnd);
    SendMessageA(hwnd, EM_SETSEL, WPARAM(start), end);
    // EM_SETSEL does not scroll by itself, so an area is told to bring the caret into view.
    if (axIsTextArea(text)) SendMessageA(hwnd, EM_SCROLLCARET, 0, 0);
    return 1;
}

int axSetTextCursorPosition(AxComponent *component, int pos)
{
    AxComponent *text = textOf(component);
    HWND hwnd = axGetWindowHandleWin(text);
    if (!hwnd || pos < -1) return 0;
    SetFocus(hwnd);
    SendMessageA(hwnd, EM_SETSEL, WPARAM(pos), pos);
    if (axIsTextArea(text)) SendMessageA(hwnd, EM_SCROLLCARET, 0, 0);
    return 1;
}

// For EM_SETSEL, a start of 0 with an end of -1 covers the whole text, so its length is not
// needed.
int axSelectAllText(AxComponent *component) { return axSetTextSelection(component, 0, -1); }

int axGetTextCursorPosition(AxComponent *component, int *pos)
{
    HWND hwnd = axGetWindowHandleWin(textOf(component));
    if (!hwnd) return 0;
    DWORD start = 0, end = 0;
    // The positions are fetched through pointers because the packed return value of EM_GETSEL has
    // only 16 bits for each.
    SendMessageA(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // With a selection the position reported is its end: a selection from 2 to 6 gives 6.
    if (pos) *pos = int(end);
    return 1;
}

int axGetTextSelection(AxComponent *component, int *start, int *end)
{
    HWND hwnd = axGetWindowHandleWin(textOf(component));
    if (!hwnd) return 0;
    DWORD from = 0, to = 0;
    SendMessageA(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    // An empty selection gives 0, like a missing control, and leaves the outputs untouched.
    if (from >= to) return 0;
    if (start) *start = int(from);
    if (end) *end = int(to);
    return 1;
}

int axClearText(AxComponent *component) { return focusAndSend(component, WM_CLEAR); }

int axCopyText(AxComponent *component) { return focusAndSend(component, WM_COPY); }

int axCutText(AxComponent *component) { return focusAndSend(component, WM_CUT); }

int axPasteText(AxComponent *component) { return focusAndSend(component, WM_PASTE); }

AxComponent *axClearTextCB(AxComponent *caller, void *text)
{
    return callbackForm(caller, text, axClearText);
}

AxComponent *axCopyTextCB(AxComponent *caller, void *text) { return callbackForm(caller, text, axCopyText); }

AxComponent *axCutTextCB(AxComponent *caller, void *text) { return callbackForm(caller, text, axCutText); }

AxComponent *axPasteTextCB(AxComponent *caller, void *text)
{
    return callbackForm(caller, text, axPasteText);
}

AxComponent *axSelectAllTextCB(AxComponent *caller, void *text)
{
    return callbackForm(caller, text, axSelectAllText);
}
