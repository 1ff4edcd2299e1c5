// The headless back end's test API.
#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "native/backend/backend.h"
#include "native/backend/headless.h"
#include "native/gdi/surface.h"
#include "native/input/input_internal.h"
#include "native/menu/menu_internal.h"
#include "native/message/message_internal.h"
#include "native/paint/paint_internal.h"
#include "native/shell/clipboard_internal.h"
#include "native/shell/shell.h"
#include "native/shell/shell_internal.h"
#include "native/testing.h"

namespace {

// Null means no test answer is set, and callResponder then returns 0. The back end only holds
// callResponder, so a test can swap or clear this pointer without installing anything again.
NativeTestResponder g_responder; // GUI thread
void *g_responder_data;

// Bounds nativeTestPumpUntilIdle, because a window that posts itself a new message for each one it
// handles would keep the queue from ever emptying.
const int kPumpLimit = 100000;

// Installed by nativeTestInitialize and run by headlessBeforeBlock when a loop is about to block.
// The modal owner and depth are read at the moment of the call, so a responder can tell which of
// several nested loops is asking.
int callResponder(void *)
{
    return g_responder ? g_responder(nativeModalOwner(), nativeModalDepth(), g_responder_data) : 0;
}

// Tests give points in the client area of hwnd, while the nativeInput mouse calls take screen
// points.
POINT screenPoint(HWND hwnd, int x, int y)
{
    POINT point = {x, y};
    ClientToScreen(hwnd, &point);
    return point;
}

// Holds the modifiers for one injected mouse event.
struct HeldModifiers {
    // Modifiers are only added, never taken away. With Control already down and NATIVE_TEST_SHIFT
    // asked for, the event sees both; the destructor then lets Shift go and leaves Control down.
    // The object must therefore live until the input call has returned.
    explicit HeldModifiers(UINT modifiers)
    {
        saved_shift = GetAsyncKeyState(VK_SHIFT) != 0;
        saved_control = GetAsyncKeyState(VK_CONTROL) != 0;
        saved_alt = GetAsyncKeyState(VK_MENU) != 0;
        nativeInputSyncModifiers(saved_shift || (modifiers & NATIVE_TEST_SHIFT),
                                 saved_control || (modifiers & NATIVE_TEST_CONTROL),
                                 saved_alt || (modifiers & NATIVE_TEST_ALT));
    }
    ~HeldModifiers() { nativeInputSyncModifiers(saved_shift, saved_control, saved_alt); }
    bool saved_shift, saved_control, saved_alt;
};

// Sends real key events, unlike HeldModifiers, so callers must pair a call with down true and one
// with down false, or the keys stay held.
void pressModifiers(UINT modifiers, bool down)
{
    if (modifiers & NATIVE_TEST_SHIFT) nativeInputKey(VK_SHIFT, down, 0x2A, nullptr);
    if (modifiers & NATIVE_TEST_CONTROL) nativeInputKey(VK_CONTROL, down, 0x1D, nullptr);
    if (modifiers & NATIVE_TEST_ALT) nativeInputKey(VK_MENU, down, 0x38, nullptr);
}

struct AsciiKey {
    char character;
    UINT virtual_key;
    bool shift;
};

// The keys of a US layout for the ASCII characters that are not letters
// or digits.
const AsciiKey kAsciiKeys[] = {
    {' ', VK_SPACE, false},
    {'\n', VK_RETURN, false},
    {'\r', VK_RETURN, false},
    {'\t', VK_TAB, false},
    {'\b', VK_BACK, false},
    {',', VK_OEM_COMMA, false},
    {'.', VK_OEM_PERIOD, false},
    {'-', VK_OEM_MINUS, false},
    {'=', VK_OEM_PLUS, false},
    {';', VK_OEM_1, false},
    {'/', VK_OEM_2, false},
    {'`', VK_OEM_3, false},
    {'[', VK_OEM_4, false},
    {'\\', VK_OEM_5, false},
    {']', VK_OEM_6, false},
    {'\'', VK_OEM_7, false},
    {'<', VK_OEM_COMMA, true},
    {'>', VK_OEM_PERIOD, true},
    {'_', VK_OEM_MINUS, true},
    {'+', VK_OEM_PLUS, true},
    {':', VK_OEM_1, true},
    {'?', VK_OEM_2, true},
    {'~', VK_OEM_3, true},
    {'{', VK_OEM_4, true},
    {'|', VK_OEM_5, true},
    {'}', VK_OEM_6, true},
    {'"', VK_OEM_7, true},
    {'!', '1', true},
    {'@', '2', true},
    {'#', '3', true},
    {'$', '4', true},
    {'%', '5', true},
    {'^', '6', true},
    {'&', '7', true},
    {'*', '8', true},
    {'(', '9', true},
    {')', '0', true},
};

// Letters and digits have virtual keys equal to their upper-case ASCII codes, so 'q' gives 'Q'
// without Shift and 'Q' gives 'Q' with it. False leaves both outputs unset, and the caller must
// not read them.
bool keyForAscii(char c, UINT *vk, bool *shift)
{
    if (c >= 'a' && c <= 'z') {
        *vk = UINT(c - 'a' + 'A');
        *shift = false;
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        *vk = UINT(c);
        *shift = true;
        return true;
    }
    if (c >= '0' && c <= '9') {
        *vk = UINT(c);
        *shift = false;
        return true;
    }
    // Shifted symbols name their base key: '%' is found as '5' with shift true.
    for (const AsciiKey &key : kAsciiKeys)
        if (key.character == c) {
            *vk = key.virtual_key;
            *shift = key.shift;
            return true;
        }
    return false;
}

const UINT kVkProcessKey = 0xE5; // the key an input method reports

} // namespace

int nativeTestInitialize(void)
{
    // The last argument 0 keeps a value already in the environment, so another back end may be
    // chosen from outside. That is why the result is checked by name at the end, and 0 is returned
    // even though initialization worked.
    setenv("AX_NATIVE_BACKEND", "headless", 0);
    if (!nativeInitialize()) return 0;
    nativeHeadlessSetResponder(callResponder, nullptr);
    return strcmp(nativeBackendName(), "headless") == 0;
}

void nativeTestReset(void)
{
    NATIVE_GUI_OR();
    // The responder goes first, so that a loop run while windows are being destroyed can't call
    // into the finished test's data.
    g_responder = nullptr;
    g_responder_data = nullptr;
    // Destroying windows runs their procedures, which may post messages or start timers, so the
    // queue and timer resets have to come after it.
    nativeDestroyAllWindows();
    nativeHeadlessSetWorkArea(RECT{});
    nativeMenuReset();
    nativeQueueReset();
    nativeTimerReset();
    nativeInputReset();
    nativeInstanceSetExpectedUid(-1);
    nativeDropReset();
    nativeClipboardReset();
    nativeReleaseEndSignals();
}

// Also drops any work area, since nativeHeadlessSetDisplay empties it; call nativeTestSetWorkArea
// afterwards. Windows aren't told of a new scale here, which is what nativeTestChangeDpi adds.
void nativeTestSetDisplay(int width, int height, double scale)
{
    nativeHeadlessSetDisplay(width, height, scale);
    if (NativeWindow *desktop = nativeDesktop()) desktop->rect = RECT{0, 0, width, height};
}

// A rectangle without width or height, such as 0, 0, 0, 0, means the whole display again.
void nativeTestSetWorkArea(int left, int top, int right, int bottom)
{
    nativeHeadlessSetWorkArea(RECT{left, top, right, bottom});
}

void nativeTestMouseMove(HWND hwnd, int x, int y, UINT modifiers)
{
    NATIVE_GUI_OR();
    HeldModifiers held(modifiers);
    nativeInputMouseMove(nullptr, screenPoint(hwnd, x, y));
}

void nativeTestMouseButton(HWND hwnd, int x, int y, int button, int down, UINT modifiers)
{
    NATIVE_GUI_OR();
    // Checked before the cast to NativeMouseButton below, so a number outside 0 to 2 injects
    // nothing.
    if (button < 0 || button > 2) return;
    HeldModifiers held(modifiers);
    POINT screen = screenPoint(hwnd, x, y);
    // The desktop's part: a press on a window held off by its box.
    if (down) {
        // The hit test uses the screen point, so the window found may be one covering hwnd. With a
        // capture set the step is skipped.
        NativeWindow *under = nativeWindowAtScreenPoint(screen);
        if (under && !GetCapture()) nativeActivateModalPopup(nativeTopLevelOf(under));
    }
    nativeInputMouseButton(nullptr, screen, NativeMouseButton(button), down != 0);
}

void nativeTestClick(HWND hwnd, int x, int y, UINT modifiers)
{
    // Each half converts the client point afresh. If the press moves the window, the release still
    // lands on the same client point, at a different screen position. The modifiers are also
    // restored between the two.
    nativeTestMouseButton(hwnd, x, y, 0, 1, modifiers);
    nativeTestMouseButton(hwnd, x, y, 0, 0, modifiers);
}

void nativeTestWheel(HWND hwnd, int x, int y, int notches, int horizontal, UINT modifiers)
{
    NATIVE_GUI_OR();
    HeldModifiers held(modifiers);
    // Notches keep their sign: -2 becomes -240, as WHEEL_DELTA is 120.
    nativeInputWheel(nullptr, screenPoint(hwnd, x, y), notches * WHEEL_DELTA, horizontal != 0);
}

void nativeTestRestackTopLevels(const HWND *topmost_first, int count)
{
    NATIVE_GUI_OR();
    std::vector<NativeWindow *> windows;
    // Handles that no longer name a window are dropped and the order of the rest is kept, so three
    // handles with one stale restack two windows.
    for (int i = 0; i < count; i++)
        if (NativeWindow *window = nativeWindowFromHandle(topmost_first[i])) windows.push_back(window);
    nativeRestackTopLevels(windows.data(), int(windows.size()));
}

void nativeTestKey(UINT virtual_key, int down, const char *text)
{
    NATIVE_GUI_OR();
    nativeInputKey(virtual_key, down != 0, 0, text);
}

void nativeTestKeyPress(UINT virtual_key, UINT modifiers)
{
    NATIVE_GUI_OR();
    // The modifiers go down before the key and up after it, so both key events see them held. No
    // text is passed, unlike in nativeTestType.
    pressModifiers(modifiers, true);
    nativeInputKey(virtual_key, true, 0, nullptr);
    nativeInputKey(virtual_key, false, 0, nullptr);
    pressModifiers(modifiers, false);
}

// Types UTF-8 text character by character. ASCII with an entry in keyForAscii becomes a press and
// release of that key; anything else arrives as one kVkProcessKey press carrying the whole
// character. Null or empty text types nothing.
void nativeTestType(const char *text)
{
    NATIVE_GUI_OR();
    for (size_t at = 0; text && text[at];) {
        unsigned char lead = static_cast<unsigned char>(text[at]);
        UINT vk;
        bool shift;
        if (lead < 0x80 && keyForAscii(char(lead), &vk, &shift)) {
            char typed[2] = {char(lead), '\0'};
            // Shift is held around the key so that the key state agrees with the text: 'A' sends
            // Shift down, A down with "A", A up, Shift up.
            if (shift) nativeInputKey(VK_SHIFT, true, 0x2A, nullptr);
            nativeInputKey(vk, true, 0, typed);
            nativeInputKey(vk, false, 0, nullptr);
            if (shift) nativeInputKey(VK_SHIFT, false, 0x2A, nullptr);
            at++;
            continue;
        }
        // Continuation bytes have 10 as their top bits, so the euro sign, E2 82 AC, gives length
        // 3. The terminating zero fails the test and ends the scan.
        size_t length = 1;
        while (text[at + length] && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) length++;
        std::string character(text + at, length);
        nativeInputKey(kVkProcessKey, true, 0, character.c_str());
        nativeInputKey(kVkProcessKey, false, 0, nullptr);
        at += length;
    }
}

// Returns the number of messages taken, or -1 at the limit. It doesn't move the clock, so a timer
// due later stays pending until nativeTestAdvanceClock is called first.
int nativeTestPumpUntilIdle(void)
{
    NATIVE_GUI_OR(0);
    MSG msg;
    int count = 0;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is removed and counted but not dispatched, and the loop goes on with what is
        // left.
        if (msg.message != WM_QUIT) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (++count >= kPumpLimit) return -1;
    }
    return count;
}

uint64_t nativeTestClock(void) { return nativeNow(); }

void nativeTestAdvanceClock(uint64_t ms)
{
    NATIVE_GUI_OR();
    // The entry may be null in a back end without a virtual clock, and the call then does nothing.
    // Advancing only adds to the time; pump afterwards to handle the timers that came due.
    if (nativeBackend()->advance_clock) nativeBackend()->advance_clock(ms);
}

// Only the pointer to data is kept, so it must stay valid until the responder is replaced or the
// test is reset.
void nativeTestSetResponder(NativeTestResponder responder, void *data)
{
    g_responder = responder;
    g_responder_data = data;
}

int nativeTestHasResponder(void) { return g_responder ? 1 : 0; }

COLORREF nativeTestGetPixel(HWND hwnd, int x, int y)
{
    NATIVE_GUI_OR(CLR_INVALID);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || window == nativeDesktop()) return CLR_INVALID;
    // A child has its pixels on its top-level window's surface, so the client point is shifted by
    // the child's origin there. The limits checked are the surface's, not the child's: a point
    // outside the child but on the surface returns what is drawn there.
    NativeSurface *surface = nativeTopLevelOf(window)->surface;
    POINT origin = nativeClientSurfaceOrigin(window);
    int sx = origin.x + x, sy = origin.y + y;
    if (sx < 0 || sy < 0 || sx >= nativeSurfaceWidth(surface) || sy >= nativeSurfaceHeight(surface))
        return CLR_INVALID;
    int stride = 0;
    // The stride counts pixels, not bytes. The pixel has red in its high byte and COLORREF has it
    // in the low one, so 0xFF8040 comes back as 0x4080FF.
    uint32_t pixel = nativeSurfacePixels(surface, &stride)[size_t(sy) * size_t(stride) + size_t(sx)];
    return RGB((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
}

int nativeTestSaveWindowPng(HWND hwnd, const char *path)
{
    NATIVE_GUI_OR(0);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || window == nativeDesktop() || !path) return 0;
    NativeSurface *source = nativeTopLevelOf(window)->surface;
    RECT client = nativeClientInWindow(window);
    POINT origin = nativeClientSurfaceOrigin(window);
    // Finds the window's own corner on the surface, so the picture includes the frame. A client
    // origin at 110, 60 that lies 4, 24 inside the window gives 106, 36.
    int left = origin.x - client.left, top = origin.y - client.top;
    int width = window->rect.right - window->rect.left;
    int height = window->rect.bottom - window->rect.top;
    // An empty window still gets a surface of at least one pixel each way; the loops then copy
    // nothing into it.
    NativeSurface *copy = nativeSurfaceCreate(width > 0 ? width : 1, height > 0 ? height : 1);
    if (!copy) return 0;
    int source_stride = 0, copy_stride = 0;
    const uint32_t *from = nativeSurfacePixels(source, &source_stride);
    uint32_t *to = nativeSurfacePixels(copy, &copy_stride);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            int sx = left + x, sy = top + y;
            if (sx >= 0 && sy >= 0 && sx < nativeSurfaceWidth(source) && sy < nativeSurfaceHeight(source))
                to[size_t(y) * size_t(copy_stride) + size_t(x)] =
                    from[size_t(sy) * size_t(source_stride) + size_t(sx)];
        }
    // Cairo must be told of pixels written behind its back before it uses the surface again.
    cairo_surface_mark_dirty(nativeSurfaceCairo(copy));
    int written = nativeSurfaceWritePng(copy, path);
    nativeSurfaceDestroy(copy);
    return written;
}

void nativeTestSetDesktopDark(int dark) { nativeAnnounceDesktopDark(dark); }

void nativeTestChangeDpi(int dpi)
{
    int width = 0, height = 0;
    nativeBackend()->screen_size(&width, &height);
    // The size stays and only the scale changes: 144 gives 1.5, from which headlessDpi computes
    // 144 again. This precedes the announcement so that handlers asking for the DPI already get
    // the new one.
    nativeHeadlessSetDisplay(width, height, dpi / 96.0);
    nativeAnnounceDpi(dpi);
}

void nativeTestSetInstancePeerUid(long uid) { nativeInstanceSetExpectedUid(uid); }

int nativeTestDropFiles(HWND hwnd, int x, int y, int count, const char *const *names)
{
    // The point is passed on as given, without the screenPoint conversion of the mouse methods.
    return nativeDropFiles(hwnd, POINT{x, y}, count, names);
}
