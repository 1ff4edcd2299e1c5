// Nested modal loops.
#include <vector>

#include "native/input/input.h"
#include "native/message/message_internal.h"
#include "native/window/window_internal.h"

namespace {

// Runs message loops inside other loops and records their owners as a stack, whose size is the
// nesting depth and whose last entry is the current owner. A separate bounded pass serves waiting
// messages without blocking and leaves that stack alone. Both post WM_QUIT again so that an
// enclosing loop sees it.
std::vector<HWND> *g_modal_owners; // GUI thread; innermost last; never freed

std::vector<HWND> &owners()
{
    if (!g_modal_owners) g_modal_owners = new std::vector<HWND>;
    return *g_modal_owners;
}

} // namespace

int nativeRunModalLoop(HWND owner, const int *done)
{
    return nativeRunModalLoopFiltered(owner, done, nullptr, nullptr);
}

int nativeRunModalLoopFiltered(HWND owner, const int *done, NativeModalFilter filter, void *data)
{
    NATIVE_GUI_OR(0);
    if (!done) return 0;
    // A null owner is pushed too, so the depth stays right; every exit below reaches the matching
    // pop.
    owners().push_back(owner);
    int result = 1;
    MSG msg;
    while (!*done) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(int(msg.wParam)); // the outer loop ends too
            result = 0;
            break;
        }
        if (got < 0) {
            result = 0;
            break;
        }
        if (filter && filter(&msg, data)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    owners().pop_back();
    return result;
}

int nativeModalDepth(void) { return g_modal_owners ? int(g_modal_owners->size()) : 0; }

HWND nativeModalOwner(void) { return nativeModalDepth() > 0 ? owners().back() : nullptr; }

int nativeServeQueue(int most)
{
    NATIVE_GUI_OR(0);
    MSG msg;
    int served = 0;
    // The count is tested first: once the limit is reached, no further message is removed and
    // lost.
    while (served < most && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam)); // for the layer's own loop, once the foreign one ends
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        served++;
    }
    return served;
}
