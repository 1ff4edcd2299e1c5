// Callback dispatch: injected input reaches the component callbacks with
// their reasons, positions, key symbols and typed text; destruction inside
// callbacks, close styles, user events, modal frames and component ids.
#include <algorithm>
#include <string>
#include <vector>

#include "toolkit_test_support.h"

namespace {

// Injects mouse, key and wheel input, window messages and user events, and checks which callbacks
// run and what they can read while they run. The shared callback copies the details of the current
// event into a global list; user event handlers fill a second one. The fixture shows a frame with
// a canvas and drains the events of showing it, after which a test adds callbacks, injects input,
// pumps and compares. Other tests destroy components in the middle of a dispatch or a modal loop,
// and check component ids and the matching of control notifications.
struct Event {
    AxComponent *component;
    int reason;
    int x, y;
    unsigned long keysym;
    std::string text;
    int h, v;
};

std::vector<Event> g_events;

// The details are asked for while the callback runs, and kept by value for the test to read
// afterwards. Positions start at -1 and the symbol at 0. The data pointer is ignored, so every
// registration of this function writes to the same list.
void record(AxComponent *component, void *)
{
    Event e{component, axGetCallbackReason(component), -1, -1, 0, "", 0, 0};
    axGetCallbackMousePosition(component, &e.x, &e.y);
    axGetCallbackKeySym(component, &e.keysym);
    char buffer[8];
    int cut = -1;
    // The buffer is not initialised, so it is taken as text only when the getter reports a length
    // and not a negative result.
    if (axGetCallbackString(component, buffer, sizeof(buffer), &cut) >= 0) e.text = buffer;
    axGetCallbackWheelDelta(component, &e.h, &e.v);
    g_events.push_back(e);
}

std::vector<int> reasons(void)
{
    std::vector<int> out;
    for (const Event &e : g_events) out.push_back(e.reason);
    return out;
}

class CallbackTest : public ToolkitTest {
protected:
    AxComponent *frame = nullptr;
    AxComponent *canvas = nullptr;

    void SetUp() override
    {
        ToolkitTest::SetUp();
        g_events.clear();
        // Close style 3 calls back but leaves the frame shown and alive, as the CloseStyles test
        // below checks.
        frame = axCreateFrame("events", "eCloseStyle", 3, nullptr);
        canvas = makeChild(testCanvasClass(), "Canvas", frame, arg("bSpacingOn", 1),
                           arg("iInitialWidth", 100), arg("iInitialHeight", 80));
        axPopupWindow(frame);
        // Uses up the events that come from showing the frame, before a test has added its
        // callbacks, so that they are not counted as its input.
        pump();
    }

    void pump(void)
    {
        while (axProcessPendingEvent(top())) {
        }
    }

    HWND canvasHwnd(void) { return axGetWindowHandleWin(canvas); }
};

// Callback types are bits, so one registration can cover several of them.
const int kAllInput = AX_KEY_PRESS_CALLBACK | AX_KEY_RELEASE_CALLBACK | AX_BUTTON_PRESS_CALLBACK |
                      AX_BUTTON_RELEASE_CALLBACK | AX_POINTER_MOTION_CALLBACK | AX_WHEEL_CALLBACK |
                      AX_CONTROL_WHEEL_CALLBACK | AX_FOCUS_CALLBACK | AX_RESIZE_CALLBACK;

TEST_F(CallbackTest, MouseInputArrivesWithReasonsAndClientPositions)
{
    ASSERT_EQ(axAddCallback(canvas, kAllInput, record, nullptr), 1);
    // Pumped by itself, so that the motion is the first entry and can be checked by index.
    nativeTestMouseMove(canvasHwnd(), 20, 21, 0);
    pump();
    // The arguments after the position are the button, 0 for left and 1 for right, and then 1 for
    // press or 0 for release. Press and release use different points, so a position left over from
    // the event before would show.
    nativeTestMouseButton(canvasHwnd(), 10, 12, 0, 1, 0);
    nativeTestMouseButton(canvasHwnd(), 11, 13, 0, 0, 0);
    nativeTestMouseButton(canvasHwnd(), 30, 31, 1, 1, 0);
    nativeTestMouseButton(canvasHwnd(), 30, 31, 1, 0, 0);
    pump();
    std::vector<int> expected = {AX_CR_PTR_MOTION,      AX_CR_FOCUS_IN,      AX_CR_LBUTTON_PRESS,
                                 AX_CR_LBUTTON_RELEASE, AX_CR_RBUTTON_PRESS, AX_CR_RBUTTON_RELEASE};
    std::vector<int> got = reasons();
    // Focus comes with the first press; whether before or after it depends on
    // the order of the press's own steps, so the reasons are compared as sets.
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(g_events[0].x, 20);
    EXPECT_EQ(g_events[0].y, 21);
    for (const Event &e : g_events) {
        EXPECT_EQ(e.component, canvas);
        if (e.reason == AX_CR_LBUTTON_PRESS) {
            EXPECT_EQ(e.x, 10);
            EXPECT_EQ(e.y, 12);
        }
        if (e.reason == AX_CR_LBUTTON_RELEASE) {
            EXPECT_EQ(e.x, 11);
            EXPECT_EQ(e.y, 13);
        }
    }
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

TEST_F(CallbackTest, KeysGiveSymbolsAndTypedText)
{
    axAddCallback(canvas, AX_KEY_PRESS_CALLBACK | AX_KEY_RELEASE_CALLBACK, record, nullptr);
    SetFocus(canvasHwnd());
    pump();
    nativeTestType("a");
    pump();
    // The letter's key-down is not delivered; its WM_CHAR is, then the key-up.
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].reason, AX_CR_KEY_PRESS);
    // The symbol is 0x20 for both press and release of the letter; the letter itself is found in
    // the text.
    EXPECT_EQ(g_events[0].keysym, 0x20ul);
    EXPECT_EQ(g_events[0].text, "a");
    EXPECT_EQ(g_events[1].reason, AX_CR_KEY_RELEASE);
    EXPECT_EQ(g_events[1].keysym, 0x20ul);
    g_events.clear();
    // VK_F1 + 4 is F5. The X key symbols run in step from 0xFFBE for F1, so 0xFFBE + 4 gives the
    // 0xFFC2 expected below.
    nativeTestKeyPress(VK_F1 + 4, 0);
    nativeTestType("\xC3\xA9"); // é arrives whole, as an input method gives it
    pump();
    ASSERT_GE(g_events.size(), 3u);
    EXPECT_EQ(g_events[0].keysym, 0xFFC2ul);
    EXPECT_EQ(g_events[0].reason, AX_CR_KEY_PRESS);
    bool typed = false;
    // Searches all the entries, because the place of the typed text among the key events is left
    // open. Both bytes of the letter must come in one event.
    for (const Event &e : g_events) typed = typed || e.text == "\xC3\xA9";
    EXPECT_TRUE(typed);
}

TEST_F(CallbackTest, HeldShiftGivesOneKeyPressNotARepeatStream)
{
    axAddCallback(canvas, AX_KEY_PRESS_CALLBACK, record, nullptr);
    SetFocus(canvasHwnd());
    pump();
    // Four downs without an up between them are what a held key produces. Only the first may be
    // reported, and the release is not in the mask.
    for (int i = 0; i < 4; i++) nativeTestKey(VK_SHIFT, 1, nullptr);
    nativeTestKey(VK_SHIFT, 0, nullptr);
    pump();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].keysym, 0xFFE1ul);
}

TEST_F(CallbackTest, WheelGoesToPlainOrControlCallbacksOnly)
{
    // The two vectors stay empty: their addresses merely give the registrations different data.
    // The reason in the shared list tells which of them ran.
    std::vector<Event> plain, control;
    axAddCallback(canvas, AX_WHEEL_CALLBACK, record, &plain);
    axAddCallback(canvas, AX_CONTROL_WHEEL_CALLBACK, record, &control);
    nativeTestWheel(canvasHwnd(), 5, 5, 2, 0, 0);
    pump();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].reason, AX_CR_WHEEL);
    EXPECT_EQ(g_events[0].v, 2);
    g_events.clear();
    // The held Control key sends the wheel to the other callback, and the plain one must stay
    // silent, hence exactly one entry.
    nativeTestWheel(canvasHwnd(), 5, 5, -1, 0, NATIVE_TEST_CONTROL);
    pump();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].reason, AX_CR_CONTROL_WHEEL);
}

TEST_F(CallbackTest, ResizeOfACanvasReachesItsResizeCallback)
{
    axAddCallback(canvas, AX_RESIZE_CALLBACK, record, nullptr);
    // Position and size change in one call, and this must give one resize callback, not two.
    MoveWindow(canvasHwnd(), 7, 7, 150, 90, TRUE);
    pump();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].reason, AX_CR_RESIZE);
}

TEST_F(CallbackTest, DuplicatesAreRefusedAndFreedEntriesAreReused)
{
    EXPECT_EQ(axAddCallback(canvas, AX_BUTTON_PRESS_CALLBACK, record, nullptr), 1);
    // An entry is a duplicate when component, type, function and data all agree. The same function
    // with another data pointer, as with marker below, is a new entry.
    EXPECT_EQ(axAddCallback(canvas, AX_BUTTON_PRESS_CALLBACK, record, nullptr), 0);
    EXPECT_EQ(axAddCallback(canvas, 0x40000000, record, nullptr), 0); // no row carries this bit
    int marker = 0;
    axAddCallback(canvas, AX_BUTTON_PRESS_CALLBACK, record, &marker);
    EXPECT_EQ(axRemoveCallback(canvas, AX_BUTTON_PRESS_CALLBACK, record, nullptr), 1);
    int second = 0;
    axAddCallback(canvas, AX_BUTTON_PRESS_CALLBACK, record, &second);
    // The table belongs to the frame, although the callbacks were added to the canvas.
    AxCallbackTable &table = AX_PRIMITIVE(frame)->callbacks;
    // The new entry took the first freed place, ahead of the marker's.
    bool seen_second = false;
    // Removing the first entry frees a place ahead of marker's, and the entry for second goes
    // there instead of to the end. Walking up from index 0 must therefore meet second before
    // marker.
    for (int i = 0; i < table.count; i++) {
        if (table.entries[i].data == &second) seen_second = true;
        if (table.entries[i].data == &marker) {
            EXPECT_TRUE(seen_second);
            break;
        }
    }
}

// The callback is handed the canvas that was pressed, so the frame to destroy reaches it through
// this global.
AxComponent *g_victim;

void destroyVictim(AxComponent *, void *)
{
    axDestroyComponent(g_victim, 1);
    // Leaves an empty entry as proof that the callback ran, without asking the destroyed component
    // for anything.
    g_events.push_back(Event{});
}

TEST_F(CallbackTest, ACallbackThatDestroysItsOwnFrameEndsTheDispatchSafely)
{
    AxComponent *other = axCreateFrame("victim", nullptr);
    AxComponent *child = makeChild(testCanvasClass(), "Canvas", other, arg("bSpacingOn", 1),
                                   arg("iInitialWidth", 50), arg("iInitialHeight", 50));
    axPopupWindow(other);
    pump();
    g_victim = other;
    // Taken while the frame lives: a pointer alone cannot tell a dead component from a new one at
    // the same address, and the serial can.
    uint64_t serial = axGetComponentSerial(other);
    axAddCallback(child, AX_BUTTON_PRESS_CALLBACK, destroyVictim, nullptr);
    axAddCallback(child, AX_BUTTON_PRESS_CALLBACK, record, nullptr); // must not run
    // The handle is also taken beforehand, because the child goes with its frame and cannot be
    // asked afterwards.
    HWND hwnd = axGetWindowHandleWin(child);
    nativeTestMouseButton(hwnd, 5, 5, 0, 1, 0);
    pump();
    // The one entry comes from destroyVictim; a second would mean that the dispatch went on to the
    // next callback of a destroyed component.
    EXPECT_EQ(g_events.size(), 1u);
    EXPECT_FALSE(axIsComponentAlive(other, serial));
    EXPECT_FALSE(IsWindow(hwnd));
    // Destroying again through a stale pointer is not possible; the keeper lives on.
    EXPECT_TRUE(axIsCreated(keeper));
}

TEST_F(CallbackTest, CloseStyles)
{
    // Style 0 ignores the request, 1 calls back and hides the frame, 2 calls back and destroys it,
    // and 3 calls back and changes nothing.
    struct Case {
        int style;
        bool called;
        bool visible;
        bool alive;
    } cases[] = {
        {0, false, true, true}, {1, true, false, true}, {2, true, false, false}, {3, true, true, true}};
    for (const Case &c : cases) {
        g_events.clear();
        AxComponent *f = axCreateFrame("closing", "eCloseStyle", c.style, nullptr);
        axAddCallback(f, AX_CLOSE_CALLBACK, record, nullptr);
        axPopupWindow(f);
        pump();
        uint64_t serial = axGetComponentSerial(f);
        HWND hwnd = axGetWindowHandleWin(f);
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
        pump();
        EXPECT_EQ(!g_events.empty(), c.called) << c.style;
        if (c.called) {
            EXPECT_EQ(g_events[0].reason, AX_CR_CLOSE);
        }
        EXPECT_EQ(axIsComponentAlive(f, serial) != 0, c.alive) << c.style;
        EXPECT_EQ(IsWindow(hwnd) != 0, c.alive) << c.style;
        // After style 2 the frame is gone, so it is neither asked about its visibility nor
        // destroyed a second time.
        if (c.alive) {
            EXPECT_EQ(IsWindowVisible(hwnd) != 0, c.visible) << c.style;
            axDestroyComponent(f, 0);
        }
    }
}

TEST_F(CallbackTest, TheFrameCallTypeOfTheApplicationIsReachable)
{
    ASSERT_EQ(axAddCallback(frame, AX_FRAME_CALLBACK, record, nullptr), 1);
    // The message is sent and not posted, so the callback has run by the time the call returns and
    // no pump is needed.
    SendMessageA(axGetWindowHandleWin(frame), AX_FRAME_MESSAGE, 0, 0);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].component, frame);
}

struct UserEvent {
    AxComponent *component;
    int code;
    void *data;
};
std::vector<UserEvent> g_user_events;

int onUserEvent(AxComponent *component, int code, void *data)
{
    g_user_events.push_back(UserEvent{component, code, data});
    return 1;
}

TEST_F(CallbackTest, UserEventCodesAreRangeChecked)
{
    g_user_events.clear();
    // The code is in range, but with no handler on the component the post is refused and nothing
    // is queued for later.
    EXPECT_EQ(axPostUserEvent(canvas, 0x4001, nullptr), 0); // no handler yet
    ASSERT_EQ(axAddUserEventCallback(canvas, onUserEvent), 1);
    EXPECT_EQ(axAddUserEventCallback(canvas, onUserEvent), 0);
    int data = 0;
    // The range runs from 0x4000 to AX_USER_EVENT_LAST with both ends included. The codes next to
    // each end, a negative one and the largest int are refused.
    struct Case {
        int code;
        int posted;
    } cases[] = {
        {0x3FFF, 0},     {0x4000, 1}, {0x4001, 1}, {AX_USER_EVENT_LAST, 1}, {AX_USER_EVENT_LAST + 1, 0},
        {0x7FFFFFFF, 0}, {-1, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(axPostUserEvent(canvas, c.code, &data), c.posted) << std::hex << c.code;
    pump();
    // The three accepted posts arrive in the order they were made, and the refused ones leave no
    // trace.
    ASSERT_EQ(g_user_events.size(), 3u);
    EXPECT_EQ(g_user_events[0].code, 0x4000);
    EXPECT_EQ(g_user_events[1].code, 0x4001);
    EXPECT_EQ(g_user_events[2].code, AX_USER_EVENT_LAST);
    EXPECT_EQ(g_user_events[1].data, &data);
    EXPECT_EQ(g_user_events[1].component, canvas);
}

int removeSecondHandler(AxComponent *component, int code, void *data);

int secondHandler(AxComponent *component, int code, void *data)
{
    g_user_events.push_back(UserEvent{component, code, data});
    return 1;
}

// Changes the handler list while it is being walked, taking out the handler that is next in turn.
// It records nothing itself.
int removeSecondHandler(AxComponent *component, int, void *)
{
    axRemoveUserEventCallback(component, secondHandler);
    return 1;
}

TEST_F(CallbackTest, AUserEventForAComponentThatWentMeanwhileIsNotDelivered)
{
    g_user_events.clear();
    ASSERT_EQ(axAddUserEventCallback(canvas, onUserEvent), 1);
    int data = 0;
    ASSERT_EQ(axPostUserEvent(canvas, 0x4002, &data), 1);
    // The posted event names the canvas; the canvas goes before it arrives.
    axDeleteComponent(canvas);
    // The fixture's pointer is cleared so that nothing can reach the deleted canvas through it.
    canvas = nullptr;
    pump();
    EXPECT_TRUE(g_user_events.empty());
}

TEST_F(CallbackTest, AUserEventHandlerMayRemoveTheNextHandler)
{
    g_user_events.clear();
    ASSERT_EQ(axAddUserEventCallback(canvas, removeSecondHandler), 1);
    ASSERT_EQ(axAddUserEventCallback(canvas, secondHandler), 1);
    ASSERT_EQ(axAddUserEventCallback(canvas, onUserEvent), 1);
    ASSERT_EQ(axPostUserEvent(canvas, 0x4003, nullptr), 1);
    pump();
    // The removed handler is not called; the one after it still is.
    ASSERT_EQ(g_user_events.size(), 1u);
    EXPECT_EQ(g_user_events[0].code, 0x4003);
}

int g_modal_step;
AxComponent *g_modal;
AxComponent *g_bystander;

// Called while the modal loop runs, when the test itself is held inside axPopupWindow and cannot
// act. The first call hides the other frame, the second destroys the modal one and so ends the
// loop; any later call returns 0.
int modalResponder(HWND, int, void *)
{
    switch (g_modal_step++) {
    case 0:
        // Popping down another frame leaves the modal frame modal.
        axPopdownWindow(g_bystander);
        EXPECT_EQ(axGetModalFrame(), g_modal);
        return 1;
    case 1: axDestroyComponent(g_modal, 1); return 1;
    default: return 0;
    }
}

TEST_F(CallbackTest, AModalFrameDestroyedWhileItsLoopRunsEndsTheLoopSafely)
{
    g_bystander = axCreateFrame("bystander", nullptr);
    axPopupWindow(g_bystander);
    pump();
    g_modal = axCreateFrame("modal", "ePopupStyle", 1, nullptr);
    // The counter and the responder must be ready before the modal frame is shown, because that
    // call does not return until its loop ends.
    g_modal_step = 0;
    nativeTestSetResponder(modalResponder, nullptr);
    axPopupWindow(g_modal); // returns once the responder destroyed it
    nativeTestSetResponder(nullptr, nullptr);
    // The counter goes up with each call, so 2 means that both steps ran and the responder was not
    // called again after the frame was gone.
    EXPECT_EQ(g_modal_step, 2);
    EXPECT_EQ(axGetModalFrame(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(axGetWindowHandleWin(keeper)));
}

TEST_F(CallbackTest, ComponentIdsStayWithinSixteenBitsAndComeBack)
{
    // A minimal class whose create step just reports success, so that a great many components can
    // be made cheaply. It lives on the stack, so its components are all destroyed before the test
    // ends.
    AxClassRec plain{};
    plain.name = "Plain";
    plain.superclass = &axComponentClassRec;
    plain.object_size = int32_t(sizeof(AxComponent));
    plain.create = [](AxObject *) { return 1; };
    int last = 0;
    // Create and destroy until the fresh ids are used up.
    for (;;) {
        AxComponent *c = axCreateComponentArg(&plain, nullptr, nullptr, keeper, nullptr, 0);
        ASSERT_TRUE(c);
        last = axGetComponentId(c);
        axDestroyComponent(c, 0);
        // Looked at after the component is destroyed: once the next fresh id is past the limit,
        // the id just used was the last one, which is checked below.
        if (axGetComponentList()->next_id > AX_MAX_COMPONENT_ID) break;
    }
    EXPECT_EQ(last, AX_MAX_COMPONENT_ID);
    // No fresh id is left, so this one has to be an id given back earlier, and still between 1 and
    // the limit.
    AxComponent *recycled = axCreateComponentArg(&plain, nullptr, nullptr, keeper, nullptr, 0);
    ASSERT_TRUE(recycled);
    EXPECT_GT(axGetComponentId(recycled), 0);
    EXPECT_LE(axGetComponentId(recycled), AX_MAX_COMPONENT_ID);
    axDestroyComponent(recycled, 0);
}

TEST_F(CallbackTest, ControlNotificationsAreMatchedByWindowNotOnlyById)
{
    AxComponent *a = makeChild(testControlClass(), "PushButton", frame, arg("bSpacingOn", 1));
    AxComponent *b = makeChild(testControlClass(), "PushButton", frame, arg("bSpacingOn", 1));
    // Two controls whose 16-bit command ids collide.
    b->component.component_id = a->component.component_id;
    axAddCallback(a, AX_ACTIVATE_CALLBACK, record, nullptr);
    axAddCallback(b, AX_ACTIVATE_CALLBACK, record, nullptr);
    // The low word is the shared id and the high word 0 is the code for a click.
    WPARAM command = MAKEWPARAM(WORD(a->component.component_id), 0);
    SendMessageA(axGetWindowHandleWin(frame), WM_COMMAND, command, LPARAM(axGetWindowHandleWin(b)));
    // Both buttons have the id, but the window sent with the message is b's, so a must not be
    // called.
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].component, b);
    EXPECT_EQ(g_events[0].reason, AX_CR_ACTIVATE);
    g_events.clear();
    // A menu command carries no window: the id alone decides.
    SendMessageA(axGetWindowHandleWin(frame), WM_COMMAND, command, 0);
    // Both callbacks run, since both components carry the id and there is no window to choose
    // between them.
    EXPECT_EQ(g_events.size(), 2u);
}

// The callback type is the same for all four buttons; the reason is taken from the component's
// name. A leading underscore is not required, as yesButton shows, and a name without a special
// meaning gives the plain activate reason.
TEST_F(CallbackTest, DialogButtonNamesGiveTheirReasons)
{
    struct Case {
        const char *name;
        int reason;
    } cases[] = {{"_OkButton", AX_CR_OK},
                 {"_RetryButton", AX_CR_RETRY},
                 {"mine", AX_CR_ACTIVATE},
                 {"yesButton", AX_CR_YES}};
    for (const Case &c : cases) {
        g_events.clear();
        AxArg args[] = {arg("bSpacingOn", 1)};
        AxComponent *button = axCreateComponentArg(testControlClass(), "PushButton", c.name, frame, args, 1);
        axAddCallback(button, AX_ACTIVATE_CALLBACK, record, nullptr);
        // The buttons of earlier rounds are still in the frame, so the message names both the id
        // and the window of the new one.
        SendMessageA(axGetWindowHandleWin(frame), WM_COMMAND,
                     MAKEWPARAM(WORD(button->component.component_id), 0),
                     LPARAM(axGetWindowHandleWin(button)));
        ASSERT_EQ(g_events.size(), 1u) << c.name;
        EXPECT_EQ(g_events[0].reason, c.reason) << c.name;
    }
}

} // namespace
