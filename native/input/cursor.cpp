// Cursors: the system shapes, named by their IDC_* ids. The handle of a
// system cursor is its id, so it is shared and never destroyed.
#include "native/backend/backend.h"
#include "native/input/input_internal.h"
#include "native/input/input_state.h"

namespace {

bool isSystemCursor(uintptr_t id)
{
    switch (id) {
    case 32512:
    case 32513:
    case 32514:
    case 32515:
    case 32516:
    case 32642:
    case 32643:
    case 32644:
    case 32645:
    case 32646:
    case 32648:
    case 32649:
    case 32650:
    case 32651: return true;
    default: return false;
    }
}

} // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (instance || !IS_INTRESOURCE(name)) return nullptr;
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    return isSystemCursor(id) ? reinterpret_cast<HCURSOR>(id) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    NATIVE_GUI_OR(nullptr);
    NativeInputState &input = nativeInput();
    HCURSOR old = input.cursor;
    if (cursor != old) {
        input.cursor = cursor;
        nativeBackend()->set_cursor(cursor);
    }
    return old;
}

HCURSOR GetCursor(void)
{
    NATIVE_GUI_OR(nullptr);
    return nativeInput().cursor;
}
