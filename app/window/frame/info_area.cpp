// The information area beside the wave canvas: the selection page and the
// two label lists with their texts and buttons.

#include "app/window/frame/info_area.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/label_commands.h"
#include "app/window/commands/label_dialog.h"
#include "app/window/commands/play_commands.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/info_lines.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/cursor.h"
#include "app/window/view/label_edit.h"
#include "app/window/view/scroll.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/text_room.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/tab_box.h"
#include "toolkit/widgets/text_field.h"

namespace {

// Groups of the label pages (their menu groups) and of the parts whose
// sensitivity follows the picked label only: no window level is ever set
// for it, so a level change never enables them behind the lists' back.
constexpr int kNormalLabelGroup = 90;
constexpr int kRegionLabelGroup = 100;
constexpr int kLabelPartGroup = 105;
constexpr int kButtonWidth = 60;
// A title wider than the button widens it by this much beyond the text.
constexpr int kButtonTextMargin = 12;
constexpr int kDataTextWidth = 80;
// Counted twice in the height kept free below a label list, once for each gap between its three
// rows.
constexpr int kRowSpacing = 7;

OvInfoLabelPageRec *pageOf(OvInfoAreaRec *area, int kind)
{
    return kind == OV_INFO_REGION_LABEL ? &area->region : &area->normal;
}

// Gives null when there is no window, no wave or no label store, so callers need one test for all
// three cases.
OvLabelsRec *labelsOf(OvWindowRec *window)
{
    return window && !ovIsWindowWaveNone(window) ? window->wave->labels : nullptr;
}

// Slots 0 .. num_label - 1 hold the labels in use of the sorted store.
int slotsInUse(const OvLabelsRec *labels)
{
    // The count is held to the size of the buffer, so loops that run up to this value stay inside
    // the label array even if num_label is larger.
    if (!labels) return 0;
    return labels->num_label < labels->num_buffer ? labels->num_label : labels->num_buffer;
}

// A negative start time marks an empty slot. The index is not checked here, so callers must have
// tested it against the buffer first.
bool slotInUse(const OvLabelsRec *labels, int index) { return labels->label[index].time >= 0.0; }

// The end time alone decides the kind: a label with end 2.5 is a region, one with end -1 a normal
// label. An end of exactly 0 still counts as a region.
int kindOfSlot(const OvLabelsRec *labels, int index)
{
    return labels->label[index].end_time >= 0.0 ? OV_INFO_REGION_LABEL : OV_INFO_NORMAL_LABEL;
}

// A label's time as the window shows positions: its dimension text.
std::string dimText(OvWindowRec *window, double seconds, int left_justify)
{
    char buf[OV_INFO_STRING_SIZE];
    ovGetDimString(window, buf, left_justify, seconds);
    return buf;
}

std::string listLine(OvWindowRec *window, const OvLabelRec &label, int kind)
{
    char prefix[16] = "";
    // Channels are stored from 0 and shown from 1, so channel 0 gives "1/". A negative channel
    // gets no prefix.
    if (label.channel >= 0) std::snprintf(prefix, sizeof prefix, "%d/", label.channel + 1);
    const std::string start = dimText(window, label.time, 0);
    // Room for both label texts and two time texts; the 64 extra characters cover the prefix, the
    // separators and the padding of short data texts to four places.
    std::string line(std::strlen(label.data) + std::strlen(label.string) + 64 + OV_INFO_STRING_SIZE * 2,
                     '\0');
    int n = 0;
    if (kind == OV_INFO_REGION_LABEL) {
        const std::string end = dimText(window, label.end_time, 1);
        n = std::snprintf(line.data(), line.size(), "%s%s : %s  %4s  %s", prefix, start.c_str(), end.c_str(),
                          label.data, label.string);
    } else {
        n = std::snprintf(line.data(), line.size(), "%s%s  %4s  %s", prefix, start.c_str(), label.data,
                          label.string);
    }
    // snprintf returns the length the text needed, not what it wrote. A result that reaches the
    // buffer size is cut to size - 1, which drops the closing zero, and an error gives an empty
    // line.
    line.resize(n > 0 ? static_cast<size_t>(n) < line.size() ? static_cast<size_t>(n) : line.size() - 1 : 0);
    return line;
}

// Writes a text unless the field already shows it: rewriting the field
// the user types into would move the caret.
void setFieldText(AxComponent *field, const char *text)
{
    if (!field) return;
    const char *now = axGetTextString(field);
    if (now && std::strcmp(now, text) == 0) return;
    axSetTextString(field, text);
}

void setNumber(AxComponent *field, int64_t value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%" PRId64, value);
    setFieldText(field, buf);
}

void setTime(OvWindowRec *window, AxComponent *field, int64_t samp)
{
    char buf[OV_INFO_STRING_SIZE];
    ovGetDimString(window, buf, 1, ovSampToDim(window, samp));
    setFieldText(field, buf);
}

// The number a point field holds; false when it holds none (an empty or
// half-typed text is no request).
bool fieldNumber(AxComponent *field, int64_t *value)
{
    // Only the start of the text is tested, so "12 x" gives 12 while "-" and "" give false and
    // leave *value alone. Negative numbers pass, so callers check the range themselves. A number
    // too large for strtoll comes back as its limit, which is why the length field bounds it
    // before adding.
    const char *text = field ? axGetTextString(field) : nullptr;
    if (!text) return false;
    const char *p = text;
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '-' || *p == '+') p++;
    if (*p < '0' || *p > '9') return false;
    *value = std::strtoll(text, nullptr, 10);
    return true;
}

void setPageSensitive(OvInfoLabelPageRec *page, int flag)
{
    // The flag is set on each box and also on each of its buttons, then on the two text fields,
    // which lie in another box.
    for (AxComponent *box : {page->button_box, page->button_box2}) {
        if (!box) continue;
        axSetSensitive(box, flag);
        for (AxComponent *button = axGetChild(box); button; button = axGetNextSibling(button))
            axSetSensitive(button, flag);
    }
    axSetSensitive(page->data_text, flag);
    axSetSensitive(page->string_text, flag);
}

void clearPage(OvInfoLabelPageRec *page)
{
    setFieldText(page->data_text, "");
    setFieldText(page->string_text, "");
    setPageSensitive(page, 0);
}

// Writes texts into a label through the store, so that the kind's changed
// flag tells the close prompt to ask; unchanged texts change nothing.
void writeLabelTexts(OvWindowRec *window, int index, const char *data, const char *string)
{
    // A null data or string means "keep what the label has", which lets activateTextCB change one
    // text without knowing the other.
    OvLabelsRec *labels = labelsOf(window);
    if (!labels || index < 0 || index >= labels->num_buffer || !slotInUse(labels, index)) return;
    const OvLabelRec &label = labels->label[index];
    const char *new_data = data ? data : label.data;
    const char *new_string = string ? string : label.string;
    if (std::strcmp(new_data, label.data) == 0 && std::strcmp(new_string, label.string) == 0) return;
    // The store copies from its arguments into the slot: copy first.
    const std::string d = new_data, s = new_string;
    // Channel and both times are handed back as they were, so the label keeps its kind and only
    // its texts differ.
    ovChangeChannelLabel(window->wave, index, label.channel, d.c_str(), s.c_str(), label.time,
                         label.end_time);
}

// Plays the active label's range, or stops the play that runs.
void playActiveLabel(OvWindowRec *window)
{
    if (ovIsWindowWaveNone(window)) return;
    // A nonzero result means a running play was stopped, and the press is then used up: the same
    // button starts and stops.
    if (ovStopPlay(window)) return;
    int channel = -1;
    int64_t start = 0, end = 0;
    if (!ovGetLabelRegion(window, window->active_label, &channel, &start, &end)) return;
    ovPlayRegion(window, start, end, -1);
}

// A line of the kind's list picked (by the user or by Previous / Next).
void pickLine(OvInfoAreaRec *area, int kind, bool play)
{
    OvWindowRec *window = area->window;
    // list_updating is set while ovUpdateLabelList rebuilds the lists. Picks that arrive in that
    // time are ignored, since line numbers and slots may not match yet.
    if (ovIsWindowWaveNone(window) || !window->wave->labels || area->list_updating) return;
    const int position = axGetSelectedListIndex(pageOf(area, kind)->list);
    const int index = ovGetLabelIndexFromList(window, position, kind);
    // With no line picked the index is -1 and the page is cleared. For the label that is already
    // active only the texts are shown again, and the view does not jump.
    if (index < 0 || index == window->active_label) {
        updateLabelListText(area, index, kind);
    } else {
        window->active_label = index;
        updateLabelListText(area, index, kind);
        const int64_t samp = ovDimToSamp(window, ovGetLabelTime(window->wave, index));
        // Half the visible length is taken off to put the label in the middle: for sample 50000
        // and a window of 8000 samples the view is asked to start at 46000.
        ovScrollWindowEx(window, 0, samp - window->length / 2, 0, 0, 0);
        ovSetCursorPoint(window, samp);
        // The active label is drawn apart from the others.
        ovRefreshWindowState(window, 0);
    }
    // This plays the active label, not the index itself. For a valid line the two are equal by
    // now, because the branch above has just set active_label.
    if (play) playActiveLabel(window);
}

void stepLine(OvInfoAreaRec *area, int kind, int step)
{
    AxComponent *list = pageOf(area, kind)->list;
    const int position = axGetSelectedListIndex(list);
    if (position < 0) return;
    const int next = position + step;
    // Stepping stops at both ends of the list and does not wrap around.
    if (next < 0 || next >= axGetNumListItem(list)) return;
    // The order matters: pickLine reads the selected line back from the list, so the new line has
    // to be selected before it is called.
    axSetSelectedListIndex(list, next);
    pickLine(area, kind, false);
}

// The toolkit hands a callback one data pointer, which is needed for the area. The kind is
// therefore fixed by having one small function for each list and each set of buttons.
void regionListCB(AxComponent *list, void *area)
{
    selectLabelList(list, static_cast<OvInfoAreaRec *>(area), OV_INFO_REGION_LABEL);
}

void normalListCB(AxComponent *list, void *area)
{
    selectLabelList(list, static_cast<OvInfoAreaRec *>(area), OV_INFO_NORMAL_LABEL);
}

void regionButtonCB(AxComponent *button, void *area)
{
    buttonCB(button, static_cast<OvInfoAreaRec *>(area), OV_INFO_REGION_LABEL);
}

void normalButtonCB(AxComponent *button, void *area)
{
    buttonCB(button, static_cast<OvInfoAreaRec *>(area), OV_INFO_NORMAL_LABEL);
}

// --- Building ---

AxComponent *pointField(AxComponent *box, const char *name, const char *title, int editable,
                        OvInfoAreaRec *area)
{
    // One flag decides everything here: a field that cannot be edited gets neither the callback
    // nor the area, so the time fields only display and never reach ovSelectionTabTextCB.
    return axCreateParamField(box, name, 0, "STitle", axGetString(title), "bEditable", editable,
                              "iFieldOffset", 80, "iFieldSize", 160, "iMarginHeight", 3, "bDisableShortcut",
                              editable, "FCallbackFunc", editable ? ovSelectionTabTextCB : nullptr,
                              "PCallbackData", editable ? area : nullptr, nullptr);
}

bool buildSelectionPage(OvInfoAreaRec *area)
{
    area->selection_tab = axAddTabItem(area->tab_box, "selectionTab", -1, "STitle",
                                       axGetString("OV_SELECTION_TAB_TITLE"), "lSenseLevel", 20, nullptr);
    if (!area->selection_tab) return false;
    // Four rows: start, end, length and the play button, each with 6 pixels to spare. A field
    // height of 20 gives 104.
    const int box_size = 4 * (axGetDefaultFieldHeight(0) + 6);
    area->point_box = axCreateBox(area->selection_tab, "selectionPointBox", box_size, "STitle",
                                  axGetString("OV_SELECTION_TAB_POINT_BOX_TITLE"), "bTitleOn", 1, "bBorderOn",
                                  1, "bSpacingOn", 1, "bUseTextHeight", 1, nullptr);
    if (!area->point_box) return false;
    area->start_point_text =
        pointField(area->point_box, "selectionStartPointText", "OV_SELECTION_TAB_START_LABEL", 1, area);
    area->end_point_text =
        pointField(area->point_box, "selectionEndPointText", "OV_SELECTION_TAB_END_LABEL", 1, area);
    area->length_point_text =
        pointField(area->point_box, "selectionLengthPointText", "OV_SELECTION_TAB_LENGTH_LABEL", 1, area);
    area->play_button =
        axCreatePushButton(area->point_box, "selectionPlayButton", "STitle",
                           axGetString("OV_SELECTION_TAB_PLAY_LABEL"), "iWidth", kButtonWidth, "lSenseLevel",
                           30, "FCallbackFunc", ovPlaySelectionCB, "PCallbackData", area, nullptr);
    area->time_box = axCreateBox(area->selection_tab, "selectionTimeBox", 0, "STitle",
                                 axGetString("OV_SELECTION_TAB_TIME_BOX_TITLE"), "bTitleOn", 1, "bBorderOn",
                                 1, "bSpacingOn", 1, "bUseTextHeight", 1, nullptr);
    if (!area->time_box) return false;
    // These three show the same values as the point fields, in the window's own unit, and are
    // read-only; the selection is edited in points.
    area->start_time_text =
        pointField(area->time_box, "selectionStartTimeText", "OV_SELECTION_TAB_START_LABEL", 0, area);
    area->end_time_text =
        pointField(area->time_box, "selectionEndTimeText", "OV_SELECTION_TAB_END_LABEL", 0, area);
    area->length_time_text =
        pointField(area->time_box, "selectionLengthTimeText", "OV_SELECTION_TAB_LENGTH_LABEL", 0, area);
    // The area is given up if one of these is missing, so the update code can write to them
    // without further tests.
    return area->start_point_text && area->end_point_text && area->length_point_text && area->play_button &&
           area->start_time_text && area->end_time_text && area->length_time_text;
}

// What differs between the two label pages, so that buildLabelPage can build both. The names are
// more than labels: activateTextCB tells the page by the prefix "region" and the data field by its
// full name, so a name changed in the tables below must be changed there too.
struct PageNames {
    const char *tab, *title, *list, *text_box, *data_text, *string_text, *button_box, *button_box2;
    int group;
    AxCallbackFunc list_cb, button_cb;
};

const PageNames kRegionNames = {
    "regionLabelTab",     "OV_REGION_LABEL_LABEL", "regionLabelList",
    "regionLabelTextBox", "regionLabelDataText",   "regionLabelText",
    "regionButtonBox",    "regionButtonBox2",      kRegionLabelGroup,
    regionListCB,         regionButtonCB,
};
const PageNames kNormalNames = {
    "normalLabelTab",     "OV_NORMAL_LABEL_LABEL", "normalLabelList",
    "normalLabelTextBox", "normalLabelDataText",   "normalLabelText",
    "normalButtonBox",    "normalButtonBox2",      kNormalLabelGroup,
    normalListCB,         normalButtonCB,
};

AxComponent *pageButton(AxComponent *box, const char *name, const char *title, AxCallbackFunc callback,
                        OvInfoAreaRec *area)
{
    const char *text = axGetString(title);
    // A text 70 pixels wide gives max(60, 82) = 82, one of 40 gives max(60, 52) = 60. Titles up to
    // 48 pixels thus keep the common width.
    const int width = std::max(kButtonWidth, ovControlTextWidth(text) + kButtonTextMargin);
    return axCreatePushButton(box, name, "STitle", text, "iWidth", width, "lGroupId", kLabelPartGroup,
                              "FCallbackFunc", callback, "PCallbackData", area, nullptr);
}

AxComponent *pageText(AxComponent *box, const char *name, int width, OvInfoAreaRec *area)
{
    return axCreateTextField(box, name, "iWidth", width, "lGroupId", kLabelPartGroup, "FCallbackFunc",
                             activateTextCB, "PCallbackData", area, nullptr);
}

bool buildLabelPage(OvInfoAreaRec *area, OvInfoLabelPageRec *page, const PageNames &n)
{
    page->tab = axAddTabItem(area->tab_box, n.tab, -1, "STitle", axGetString(n.title), "lGroupId", n.group,
                             "lSenseLevel", 10, nullptr);
    if (!page->tab) return false;
    // Below the list three rows of one tall field height each, and the
    // spacing between them.
    const int row = axGetDefaultFieldHeight(1);
    // The negative height leaves the rows below free: with a row of 24 it is -(72 + 14), so the
    // list takes the height of the page less 86 pixels.
    page->list =
        axCreateList(page->tab, n.list, "iInitialHeight", 10, "iHeight", -(3 * row + 2 * kRowSpacing),
                     "FCallbackFunc", n.list_cb, "PCallbackData", area, nullptr);
    page->text_box = axCreateBox(page->tab, n.text_box, row, "eOrientation", 0, nullptr);
    if (!page->list || !page->text_box) return false;
    page->data_text = pageText(page->text_box, n.data_text, kDataTextWidth, area);
    page->string_text = pageText(page->text_box, n.string_text, -1, area);
    page->button_box =
        axCreateBox(page->tab, n.button_box, row, "eOrientation", 0, "lGroupId", kLabelPartGroup, nullptr);
    page->button_box2 =
        axCreateBox(page->tab, n.button_box2, row, "eOrientation", 0, "lGroupId", kLabelPartGroup, nullptr);
    if (!page->button_box || !page->button_box2) return false;
    // buttonCB picks its action by these object names. Both pages use the same ones, and the
    // callback from the table tells which page was meant.
    page->update_button =
        pageButton(page->button_box, "updateButton", "OV_UPDATE_LABEL_LABEL", n.button_cb, area);
    page->select_button =
        pageButton(page->button_box, "selectButton", "OV_SELECT_LABEL_LABEL", n.button_cb, area);
    page->edit_button = pageButton(page->button_box, "editButton", "OV_EDIT_LABEL_LABEL", n.button_cb, area);
    page->erase_button =
        pageButton(page->button_box, "eraseButton", "OV_ERASE_LABEL_LABEL", n.button_cb, area);
    page->play_button = pageButton(page->button_box2, "playButton", "OV_PLAY_LABEL_LABEL", n.button_cb, area);
    page->prev_button = pageButton(page->button_box2, "prevButton", "OV_PREV_LABEL_LABEL", n.button_cb, area);
    page->next_button = pageButton(page->button_box2, "nextButton", "OV_NEXT_LABEL_LABEL", n.button_cb, area);
    // Five buttons with their whole titles do not fit one row of the
    // area's width, so Concatenate ends the second row.
    page->cat_button = pageButton(page->button_box2, "catButton", "OV_CAT_LABEL_LABEL", n.button_cb, area);
    return page->data_text && page->string_text;
}

// The slots of one kind's labels, in the order of the sorted store: line k
// of the kind's list shows slot k of these.
std::vector<int> kindSlots(const OvLabelsRec *labels, int kind)
{
    // For slots holding normal, region, normal the normal list gets {0, 2} and the region list
    // {1}. Without a store the result is empty. ovGetLabelIndexFromList and ovGetLabelListIndex
    // count in the same way and must stay in step with this.
    std::vector<int> slots;
    for (int i = 0; i < slotsInUse(labels); i++)
        if (slotInUse(labels, i) && kindOfSlot(labels, i) == kind) slots.push_back(i);
    return slots;
}

bool lineIs(AxComponent *list, int position, const std::string &line)
{
    // The list returns a text that the caller owns, so it is freed here after the comparison.
    char *text = axGetListItem(list, position);
    const bool same = text && line == text;
    axFree(text);
    return same;
}

// Brings one kind's list to the store's lines. The lines that match at the
// head and the tail stay; those between are deleted and inserted. Each of
// those moves every tail line, so when that costs more than rewriting all
// from the head, the tail is rewritten too: a list of a million lines
// changes in linear time whether one label or every line changed. The list
// is drawn once, at the end.
void refillList(OvInfoAreaRec *area, int kind)
{
    AxComponent *list = pageOf(area, kind)->list;
    if (!list) return;
    OvWindowRec *window = area->window;
    const OvLabelsRec *labels = labelsOf(window);
    const std::vector<int> slots = kindSlots(labels, kind);
    // Lines are formatted when asked for, not all kept in memory. labels may be null, but then
    // slots is empty and no line is ever asked for.
    auto line = [&](int64_t k) { return listLine(window, labels->label[slots[size_t(k)]], kind); };
    const int64_t old_count = std::max(axGetNumListItem(list), 0);
    const int64_t new_count = static_cast<int64_t>(slots.size());
    int64_t head = 0;
    while (head < old_count && head < new_count && lineIs(list, int(head), line(head))) head++;
    int64_t tail = 0;
    // Both bounds leave out the lines already matched at the head, so no line is counted twice.
    // Going from "A A" to "A" gives head 1 and tail 0, and one line is deleted.
    while (tail < old_count - head && tail < new_count - head &&
           lineIs(list, int(old_count - 1 - tail), line(new_count - 1 - tail)))
        tail++;
    // The left side is the lines to delete and insert times the tail lines each of them moves; the
    // right side is the cost of rewriting all behind the head. Ten lines of which one in the
    // middle changed, with head 4 and tail 5, give 2 * 5 = 10 against 12, so the tail stays. With
    // head 0 and tail 6 it is 8 * 6 = 48 against 20, and the tail is rewritten.
    if ((old_count + new_count - 2 * (head + tail)) * tail > old_count + new_count - 2 * head) tail = 0;
    // Equal lists end here, before redrawing is switched off, so an update without changes does
    // not make the list flicker.
    if (head == old_count && head == new_count) return;
    axSetListRedraw(list, 0);
    // Deleting runs from the back so that the numbers of the lines still to go do not shift.
    // Inserting then runs forward, each line landing at its final place and pushing the kept tail
    // down.
    for (int64_t i = old_count - tail - 1; i >= head; i--) axDeleteListItem(list, int(i));
    for (int64_t i = head; i < new_count - tail; i++) axInsertListItem(list, line(i).c_str(), int(i));
    // Redrawing must be switched on again on every way out, so no return may be added between the
    // two calls.
    axSetListRedraw(list, 1);
}

} // namespace

OvInfoAreaRec *ovCreateInfoArea(AxComponent *parent, OvWindowRec *window)
{
    if (!parent || !axIsCreated(parent) || !window) return nullptr;
    // The memory comes raw, so the assignment below gives every member its start value before any
    // is read; the page builders can fail half-way and leave the rest null.
    auto *area = static_cast<OvInfoAreaRec *>(xaxMalloc(static_cast<int>(sizeof(OvInfoAreaRec))));
    *area = OvInfoAreaRec{};
    area->window = window;
    area->tab_box = axCreateTabBox(parent, "labelListTabBox", 0, nullptr);
    bool built = area->tab_box && buildSelectionPage(area) &&
                 buildLabelPage(area, &area->region, kRegionNames) &&
                 buildLabelPage(area, &area->normal, kNormalNames);
    if (!built) {
        // What was made dies with the frame; without its pages the area
        // is of no use.
        axFree(area);
        return nullptr;
    }
    axMapTabItem(area->tab_box, 0);
    clearPage(&area->region);
    clearPage(&area->normal);
    // The selection page is reached through the window.
    window->info_area = area;
    ovUpdateLabelList(area);
    // Called on its own because ovUpdateLabelList returns before it gets to the selection when the
    // tab box or the information box is not visible yet.
    ovUpdateInfoAreaSelection(window);
    ovSetWindowSenseLevel(window, 0);
    return area;
}

// Frees the record only. The components belong to the frame, and window->info_area is not touched
// here.
void ovDestroyInfoArea(OvInfoAreaRec *area) { axFree(area); }

int ovUpdateLabelList(OvInfoAreaRec *area)
{
    // A hidden area is not kept up to date: 0 means nothing was done, and the update has to be
    // called again once the area can be seen.
    if (!area || !area->window || !area->tab_box || !axIsVisible(area->tab_box)) return 0;
    OvWindowRec *window = area->window;
    if (window->info_box && !axIsVisible(window->info_box)) return 0;
    area->list_updating = 1;
    refillList(area, OV_INFO_REGION_LABEL);
    refillList(area, OV_INFO_NORMAL_LABEL);
    if (!ovSelectLabelList(area)) {
        // Reached when no active label could be picked. A page whose list has no picked line is
        // emptied and disabled, so no text of an erased label stays open for editing.
        for (int kind : {OV_INFO_REGION_LABEL, OV_INFO_NORMAL_LABEL})
            if (axGetSelectedListIndex(pageOf(area, kind)->list) < 0) updateLabelListText(area, -1, kind);
    }
    ovUpdateInfoAreaSelection(window);
    area->list_updating = 0;
    return 1;
}

void ovUpdateAllLabelList(OvWindowRec *window)
{
    if (!window) return;
    // A window without an information area passes null here, which ovUpdateLabelList accepts.
    ovUpdateLabelList(window->info_area);
    for (OvWindowRec *other = ovGetNextWindow(window); other && other != window;
         other = ovGetNextWindow(other))
        ovUpdateLabelList(other->info_area);
}

int ovSelectLabelList(OvInfoAreaRec *area)
{
    if (!area || !area->window) return 0;
    OvWindowRec *window = area->window;
    const int active = window->active_label;
    int is_region = 0;
    const int position = ovGetLabelListIndex(window, active, &is_region);
    // The order of the tests matters: a position of 0 or more proves that the store exists and
    // that active lies inside it, which slotInUse relies on.
    if (position < 0 || !slotInUse(labelsOf(window), active)) {
        // No active label: no line stays picked.
        axSetSelectedListIndex(area->region.list, -1);
        axSetSelectedListIndex(area->normal.list, -1);
        return 0;
    }
    const int kind = is_region ? OV_INFO_REGION_LABEL : OV_INFO_NORMAL_LABEL;
    AxComponent *list = pageOf(area, kind)->list;
    // The list may still be shorter than the store if it has not been refilled since labels were
    // added. Nothing is picked then.
    if (position >= axGetNumListItem(list)) return 0;
    axSetSelectedListIndex(list, position);
    updateLabelListText(area, active, kind);
    return 1;
}

void ovUpdateInfoAreaSelection(OvWindowRec *window)
{
    OvInfoAreaRec *area = window ? window->info_area : nullptr;
    if (!area || !area->selection_tab || !area->start_point_text) return;
    // Writing to the fields could come back through ovSelectionTabTextCB as if the user had typed.
    // The callback does nothing while this flag is set.
    area->selection_updating = 1;
    int64_t start = 0, end = 0;
    if (window->sel_st >= 0 && window->sel_ed >= 0) {
        start = window->sel_st;
        end = window->sel_ed;
        setNumber(area->start_point_text, start);
    } else {
        // Without a selection the start field keeps its number.
        if (!fieldNumber(area->start_point_text, &start)) {
            start = 0;
            setFieldText(area->start_point_text, "0");
        }
        // With no selection and 700 in the start field, the fields read 700, 700 and length 0, so
        // the number typed there is not lost.
        end = start;
    }
    setNumber(area->end_point_text, end);
    setNumber(area->length_point_text, end - start);
    setTime(window, area->start_time_text, start);
    setTime(window, area->end_time_text, end);
    setTime(window, area->length_time_text, end - start);
    area->selection_updating = 0;
}

void updateLabelListText(OvInfoAreaRec *area, int index, int kind)
{
    if (!area) return;
    OvWindowRec *window = area->window;
    // Only here does the kind passed in count: with no label to ask, it names the page to clear.
    if (index < 0) {
        clearPage(pageOf(area, kind));
        return;
    }
    const OvLabelsRec *labels = labelsOf(window);
    if (!labels || index >= labels->num_buffer || !slotInUse(labels, index)) return;
    // For an existing label the store decides the page, not the argument.
    const int own = kindOfSlot(labels, index);
    OvInfoLabelPageRec *page = pageOf(area, own);
    setPageSensitive(page, 1);
    setFieldText(page->data_text, labels->label[index].data);
    setFieldText(page->string_text, labels->label[index].string);
    // The texts always belong to the one active label, so the page of the other kind is emptied
    // and disabled.
    clearPage(pageOf(area, own == OV_INFO_REGION_LABEL ? OV_INFO_NORMAL_LABEL : OV_INFO_REGION_LABEL));
    // With the link switched on, showing a label also selects its range. This runs on each refresh
    // that finds an active label, not only when the user picks a line.
    if (window->config && window->config->link_region_label == 1) ovSelectLabelRegion(window, index);
}

int ovGetLabelListIndex(OvWindowRec *window, int index, int *is_region)
{
    const OvLabelsRec *labels = labelsOf(window);
    if (!labels || index < 0 || index >= slotsInUse(labels)) return -1;
    // Whether the slot is in use is not tested here; ovSelectLabelList does that itself after the
    // call.
    const int kind = kindOfSlot(labels, index);
    if (is_region) *is_region = kind == OV_INFO_REGION_LABEL ? 1 : 0;
    int position = 0;
    // Counts the labels of the same kind in front of it. For slots region, normal, region, normal,
    // index 3 has one normal label before it and so stands at position 1.
    for (int i = 0; i < index; i++)
        if (slotInUse(labels, i) && kindOfSlot(labels, i) == kind) position++;
    return position;
}

int ovGetLabelIndexFromList(OvWindowRec *window, int position, int kind)
{
    const OvLabelsRec *labels = labelsOf(window);
    if (!labels || position < 0) return -1;
    const int wanted = kind == 1 ? OV_INFO_REGION_LABEL : OV_INFO_NORMAL_LABEL;
    int count = 0;
    for (int i = 0; i < slotsInUse(labels); i++) {
        if (!slotInUse(labels, i) || kindOfSlot(labels, i) != wanted) continue;
        // The reverse of ovGetLabelListIndex: in the same four slots, position 1 of the normal
        // list passes slot 1 with count 0 and returns slot 3. A position past the last label falls
        // through to -1.
        if (count++ == position) return i;
    }
    return -1;
}

void ovSelectionTabTextCB(AxComponent *field, void *data)
{
    auto *area = static_cast<OvInfoAreaRec *>(data);
    if (!area || area->selection_updating) return;
    OvWindowRec *window = area->window;
    if (ovIsWindowWaveNone(window)) return;
    // A number counts when Enter confirms it: keystroke by keystroke, typing
    // 700 into the start field would first select from 7.
    if (axGetCallbackReason(field) != AX_CR_ACTIVATE) return;
    // The callback comes from the text inside the parameter field.
    AxComponent *which = nullptr;
    for (AxComponent *candidate : {area->start_point_text, area->end_point_text, area->length_point_text})
        if (field == candidate || axIsInside(field, candidate)) which = candidate;
    int64_t v = 0;
    if (!which || !fieldNumber(which, &v)) return;
    const int channel = window->wave->sel_channel;
    const int64_t st = window->sel_st, ed = window->sel_ed;
    if (which == area->start_point_text) {
        // The start must stay below the present end. Without a selection the end is negative, so
        // no start is accepted.
        if (v >= 0 && v < ed) ovSelectRegion(window, channel, v, ed);
    } else if (which == area->end_point_text) {
        if (v > 0 && v > st) ovSelectRegion(window, channel, st, v);
    } else if (v > 0 && st >= 0) {
        // A length past the end selects to the end; the sum must not
        // overflow on the way.
        const int64_t total = ovGetTotalLength(window->wave);
        // With st 100, a total of 1000 and a typed length of 5000, the end handed on is 1100. Even
        // the largest number fieldNumber can return is cut to the total before the sum.
        ovSelectRegion(window, channel, st, st + std::min(v, total));
    }
}

void ovPlaySelectionCB(AxComponent *, void *data)
{
    auto *area = static_cast<OvInfoAreaRec *>(data);
    OvWindowRec *window = area ? area->window : nullptr;
    // An empty selection, where start and end are equal, is not played either.
    if (ovIsWindowWaveNone(window) || window->sel_st < 0 || window->sel_ed <= window->sel_st) return;
    if (ovStopPlay(window)) return;
    ovPlayRegion(window, window->sel_st, window->sel_ed, -1);
}

void selectLabelList(AxComponent *list, OvInfoAreaRec *area, int kind)
{
    if (!area) return;
    // A plain pick only moves to the label; activating the line also plays it.
    pickLine(area, kind, axGetCallbackReason(list) == AX_CR_ACTIVATE);
}

void activateTextCB(AxComponent *text, void *data)
{
    auto *area = static_cast<OvInfoAreaRec *>(data);
    if (!area || axGetCallbackReason(text) != AX_CR_ACTIVATE) return;
    OvWindowRec *window = area->window;
    OvLabelsRec *labels = labelsOf(window);
    const int active = window ? window->active_label : -1;
    // The text goes to the active label, not to the line picked in the list, so that label must
    // still exist and be in use.
    if (!labels || active < 0 || active >= labels->num_buffer || !slotInUse(labels, active)) return;
    const char *name = text->object.name;
    const bool is_data = name && (std::strcmp(name, "regionLabelDataText") == 0 ||
                                  std::strcmp(name, "normalLabelDataText") == 0);
    const bool region_page = name && std::strncmp(name, "region", 6) == 0;
    const char *typed = axGetTextString(text);
    // The text is copied because the field owns its buffer and may be rewritten by the updates
    // that follow.
    std::string value = typed ? typed : "";
    // Just one of the two texts is passed; the null for the other keeps it as it is.
    writeLabelTexts(window, active, is_data ? value.c_str() : nullptr, is_data ? nullptr : value.c_str());
    ovUpdateLabels(window);
    // Enter moves on to the next line of the same list, so that labels can be typed one after
    // another. On the last line nothing moves.
    stepLine(area, region_page ? OV_INFO_REGION_LABEL : OV_INFO_NORMAL_LABEL, 1);
}

void buttonCB(AxComponent *button, OvInfoAreaRec *area, int kind)
{
    if (!area || !button || !button->object.name) return;
    OvWindowRec *window = area->window;
    if (ovIsWindowWaveNone(window)) return;
    OvInfoLabelPageRec *page = pageOf(area, kind);
    const int position = axGetSelectedListIndex(page->list);
    // The buttons work on the line picked in their own page's list. Without one the index is -1
    // and the press does nothing.
    const int index = ovGetLabelIndexFromList(window, position, kind);
    if (index < 0) return;
    const std::string name = button->object.name;
    if (name == "updateButton") {
        const char *data = axGetTextString(page->data_text);
        const char *string = axGetTextString(page->string_text);
        // Both texts are copied before the label is written, since the fields may be refilled
        // while the change is carried out.
        const std::string d = data ? data : "", s = string ? string : "";
        writeLabelTexts(window, index, d.c_str(), s.c_str());
        ovUpdateLabels(window);
    } else if (name == "selectButton") {
        ovSelectLabelRegion(window, index);
    } else if (name == "editButton") {
        ovPopupLabelDialog(window, index);
    } else if (name == "eraseButton") {
        ovEraseLabel(button, window, index);
    } else if (name == "catButton") {
        ovCatRegionLabels(window, index, 0);
    } else if (name == "playButton") {
        playActiveLabel(window);
    } else if (name == "prevButton") {
        stepLine(area, kind, -1);
    } else if (name == "nextButton") {
        stepLine(area, kind, 1);
    }
}
