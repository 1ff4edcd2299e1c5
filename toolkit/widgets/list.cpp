// The List class and the list operations shared with combo boxes. The
// entries live only in the native control; every change of the entries or
// of the selection redraws the control at once, unless its redrawing is
// held (axSetListRedraw).
#include "toolkit/widgets/list.h"

#include <cstddef>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/list_win.h"

namespace {

#define LP(field) uint32_t(offsetof(AxList, list) + offsetof(AxListPart, field))
// The selected index is kept in the Primitive part, not in the list part, hence a second macro
// with another base.
#define PP(field) uint32_t(offsetof(AxList, primitive) + offsetof(AxPrimitiveArch, field))

// The default index of -1 means no initial selection, since axListCreate selects only an index of
// 0 or more.
const AxParamRec kListParams[] = {
    {"LListStrings", AX_PARAM_CREATE | AX_PARAM_GET, LP(list_strings), nullptr},
    {"iSelectedListIndex", AX_PARAM_CREATE, PP(shared_index), "-1"},
};

void listPartInit(AxObject *object)
{
    AxComponent *list = reinterpret_cast<AxComponent *>(object);
    AX_LIST(list)->list_strings = nullptr;
    list->component.spacing_on = 1;
}

// Nothing to forward to the control: neither list parameter carries the set flag.
int listSetParams(AxObject *) { return 1; }

// The List or ComboBox an operation acts on: the component itself or the
// content component of a composite.
AxComponent *listOf(AxComponent *component)
{
    if (!component) return nullptr;
    if (axIsList(component)) return component;
    AxComponent *content = component->component.content_component;
    // Only one level is searched, so a composite inside a composite is not followed.
    return content && content != component && axIsList(content) ? content : nullptr;
}

// Folds the control's negative answers into one: both LB_ERR (-1) and LB_ERRSPACE (-2) become -1.
int answer(LRESULT result) { return result < 0 ? -1 : int(result); }

LPARAM textParam(const char *text) { return reinterpret_cast<LPARAM>(text); }

// A change of the entries or the selection: the control is redrawn now.
int changed(AxComponent *list, LRESULT result)
{
    // The message has already been sent when this runs, as its answer is an argument. The redraw
    // happens for a refused change too.
    axUpdateListWin(list);
    return answer(result);
}

} // namespace

AxClassRec axListClassRec = {
    .name = "List",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxList)),
    .param_count = int32_t(sizeof(kListParams) / sizeof(kListParams[0])),
    .params = kListParams,
    .part_init = listPartInit,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = axListCreate,
    .destroy = nullptr,
    .set_params = listSetParams,
    .get_params = axListGetParams,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};
AxClassRec *axListClass = &axListClassRec;

AxComponent *axCreateList(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *created = axCreateListKind(axListClass, "List", parent, name, &list);
    va_end(list);
    return created;
}

// The pairs are gathered before the parent is checked. The va_list stays the caller's, who must
// end it after this returns.
AxComponent *axCreateListKind(AxClassRec *klass, const char *kind, AxComponent *parent, const char *name,
                              va_list *list)
{
    std::vector<AxArg> args;
    axGatherSetArgs(list, &args);
    if (!parent || !axIsCreated(parent) || !axIsCompositeComponent(parent)) return nullptr;
    return axCreateComponentArg(klass, kind, name, parent, args.data(), int(args.size()));
}

int axListCreate(AxObject *object)
{
    AxComponent *list = reinterpret_cast<AxComponent *>(object);
    axPrimitiveSetDefaultSize(list);
    if (!list->component.disable_initial_scaling) axScaleComponentGeometryWin(list);
    if (!axListCreateArch(list)) return 0;
    axPrimitiveSetToolTip(list);
    // The entries are sent as plain messages rather than through axAddListItem, which would redraw
    // for each one. The initial index is applied after them, because an entry must exist before it
    // can be selected; without strings it is not applied at all.
    if (char **strings = AX_LIST(list)->list_strings) {
        int i = 0;
        for (; strings[i]; i++) {
            axDebug(100, "axListCreate", "add strings[%d] = %s\n", i, strings[i]);
            axSendListMessageWin(list, AX_LIST_APPEND, 0, textParam(strings[i]));
        }
        axDebug(100, "axListCreate", "add strings done: i = %d\n", i);
        if (AX_PRIMITIVE(list)->shared_index >= 0)
            axSetSelectedListIndex(list, AX_PRIMITIVE(list)->shared_index);
        axUpdateListWin(list);
    }
    // One application function is registered for both reasons, so it has to cope with activation
    // as well as a changed selection.
    if (AxCallbackFunc f = list->component.callback_func) {
        axAddCallback(list, AX_ACTIVATE_CALLBACK, f, list->component.callback_data);
        axAddCallback(list, AX_VALUE_CHANGED_CALLBACK, f, list->component.callback_data);
    }
    return 1;
}

int axListGetParams(AxObject *object)
{
    // Called for its side effect: it copies the control's present selection into shared_index, so
    // that a read does not return the index given at creation.
    axGetSelectedListIndex(reinterpret_cast<AxComponent *>(object));
    return 1;
}

void axAddListStrings(AxComponent *list, char **strings, int selected)
{
    // Each string goes through axAddListItem and so redraws; hold the redrawing around long
    // additions. A null array adds nothing, but the selection below still takes place.
    for (int i = 0; strings && strings[i]; i++) axAddListItem(list, strings[i]);
    if (selected >= 0) axSetSelectedListIndex(list, selected);
}

int axIsList(AxComponent *component)
{
    return component && (axIsKindOf(component, "List") || axIsKindOf(component, "ComboBox"));
}

int axIsComboBox(AxComponent *component) { return component && axIsKindOf(component, "ComboBox"); }

int axIsComboBoxComponent(AxComponent *component)
{
    if (axIsComboBox(component)) return 1;
    AxComponent *content = component ? component->component.content_component : nullptr;
    return content && content != component && axIsComboBox(content);
}

int axAddListItem(AxComponent *component, const char *text)
{
    AxComponent *list = listOf(component);
    if (!list || !text) return -1;
    axDebug(80, "axAddListItem", "item = %s\n", text);
    return changed(list, axSendListMessageWin(list, AX_LIST_APPEND, 0, textParam(text)));
}

int axInsertListItem(AxComponent *component, const char *text, int index)
{
    AxComponent *list = listOf(component);
    // A negative index is refused here because the control takes -1 as a request to append at the
    // end.
    if (!list || !text || index < 0) return -1;
    return changed(list, axSendListMessageWin(list, AX_LIST_INSERT, WPARAM(index), textParam(text)));
}

int axDeleteListItem(AxComponent *component, int index)
{
    AxComponent *list = listOf(component);
    if (!list || index < 0) return -1;
    // The control answers a deletion with the number of entries left, which is turned into the
    // deleted position: removing entry 2 of 5 is answered with 4, and the caller gets 2.
    return changed(list, axSendListMessageWin(list, AX_LIST_DELETE, WPARAM(index), 0)) < 0 ? -1 : index;
}

int axDeleteAllListItem(AxComponent *component)
{
    AxComponent *list = listOf(component);
    if (!list) return 0;
    changed(list, axSendListMessageWin(list, AX_LIST_DELETE_ALL, 0, 0));
    return 1;
}

int axGetNumListItem(AxComponent *component)
{
    // Only a trace: a composite holding a list is reported here too, yet its content is still
    // counted below.
    if (!axIsList(component)) axDebug(100, "axGetNumListItem", "component is not list\n");
    AxComponent *list = listOf(component);
    return list ? answer(axSendListMessageWin(list, AX_LIST_COUNT, 0, 0)) : -1;
}

int axGetSelectedListIndex(AxComponent *component)
{
    AxComponent *list = listOf(component);
    if (!list) return -1;
    int index = answer(axSendListMessageWin(list, AX_LIST_GET_SELECTED, 0, 0));
    // The answer is cached in the Primitive part, including -1 when nothing is selected.
    AX_PRIMITIVE(list)->shared_index = index;
    return index;
}

int axSetSelectedListIndex(AxComponent *component, int index)
{
    AxComponent *list = listOf(component);
    // A negative index is refused, so this call cannot clear a selection; axSelectListItem sends
    // -1 itself for that.
    if (!list || index < 0) return -1;
    return changed(list, axSendListMessageWin(list, AX_LIST_SELECT, WPARAM(index), 0));
}

int axFindListItem(AxComponent *component, const char *text)
{
    AxComponent *list = listOf(component);
    if (!list || !text) return -1;
    // A start position of -1 makes the search cover the list from its first entry.
    return answer(axSendListMessageWin(list, AX_LIST_FIND_EXACT, WPARAM(-1), textParam(text)));
}

int axSelectListItem(AxComponent *component, const char *text)
{
    AxComponent *list = listOf(component);
    if (!list || !text) return -1;
    int index = axFindListItem(list, text);
    // A text that is not found clears the selection. The return value is fixed at -1, because the
    // control answers -1 to this message even when it succeeds.
    if (index < 0) {
        changed(list, axSendListMessageWin(list, AX_LIST_SELECT, WPARAM(-1), 0));
        return -1;
    }
    return axSetSelectedListIndex(list, index);
}

// Returns a copy that the caller must release with axFree, or nullptr for a bad index.
char *axGetListItem(AxComponent *component, int index)
{
    AxComponent *list = listOf(component);
    if (!list || index < 0) return nullptr;
    LRESULT length = axSendListMessageWin(list, AX_LIST_TEXT_LENGTH, WPARAM(index), 0);
    // The limit keeps the added terminator within an int: 2147483646 plus 1 still fits, while a
    // length of 2147483647 is refused.
    if (length < 0 || length > INT32_MAX - 1) return nullptr;
    char *text = static_cast<char *>(xaxMalloc(int(length) + 1));
    text[0] = '\0';
    if (axSendListMessageWin(list, AX_LIST_TEXT, WPARAM(index), reinterpret_cast<LPARAM>(text)) < 0) {
        axFree(text);
        return nullptr;
    }
    text[length] = '\0';
    return text;
}

// The caller frees the result, as with axGetListItem; nullptr when nothing is selected.
char *xaxGetSelectedListItem(AxComponent *component)
{
    int index = axGetSelectedListIndex(component);
    return index < 0 ? nullptr : axGetListItem(component, index);
}

int axDeleteListItemByText(AxComponent *component, const char *text)
{
    // Removes one match per call, the one the search finds first; a null text ends here with -1.
    int index = axFindListItem(component, text);
    return index < 0 ? -1 : axDeleteListItem(component, index);
}

int axReplaceListItem(AxComponent *component, const char *text, int index)
{
    AxComponent *list = listOf(component);
    if (!list || !text || index < 0) return -1;
    // Read before the deletion, since deleting the selected entry loses the selection.
    int selected = axGetSelectedListIndex(list);
    // This also stops an index equal to the count: with 3 entries, inserting at 3 would append
    // instead of replace.
    if (axDeleteListItem(list, index) < 0) return -1; // no entry to replace
    int result = axInsertListItem(list, text, index);
    if (result >= 0 && selected == index) axSetSelectedListIndex(list, result);
    return result;
}

int axMoveListItem(AxComponent *component, int index, int up)
{
    AxComponent *list = listOf(component);
    char *text = list ? axGetListItem(list, index) : nullptr;
    if (!text) return -1;
    int selected = axGetSelectedListIndex(list);
    int count = axGetNumListItem(list);
    int result = -1;
    if (!up && index < count - 1)
        result = index + 1;
    else if (up && index > 0)
        result = index - 1;
    // The target is a position after the deletion. Moving entry 1 of 3 down gives 2: deletion
    // leaves two entries, and inserting at 2 puts the text last. At either edge the result stays
    // -1 and nothing is touched.
    if (result >= 0) {
        axDeleteListItem(list, index);
        axInsertListItem(list, text, result);
        if (selected == index) axSetSelectedListIndex(list, result);
    }
    axFree(text);
    return result;
}

int axMoveListItemDown(AxComponent *component, int index) { return axMoveListItem(component, index, 0); }

int axMoveListItemUp(AxComponent *component, int index) { return axMoveListItem(component, index, 1); }

int axClearListItems(AxComponent *component)
{
    // Only the component's own control: a composite has no entries to clear
    // and a window that is no list would never refuse the deletion.
    if (!axIsList(component)) return 1;
    // Removes the first entry until the control refuses, which it does once the list is empty.
    // Nothing is redrawn in between, only once afterwards.
    while (axSendListMessageWin(component, AX_LIST_DELETE, 0, 0) >= 0)
        ;
    axUpdateListWin(component);
    return 1;
}

int axSetListRedraw(AxComponent *component, int redraw)
{
    AxComponent *list = listOf(component);
    if (!list) return 0;
    axSetListRedrawWin(list, redraw);
    return 1;
}
