// Dropped files: a record per drop, handed to the receiving window as an
// HDROP and released by DragFinish. Handles are checked against the live
// records, so a stale or forged handle is refused.
#include <set>
#include <string>
#include <vector>

#include "native/message/message.h"
#include "native/shell/shell.h"
#include "native/shell/shell_internal.h"
#include "native/window/window_internal.h"

namespace {

// Carries one drop from nativeDropFiles to the window that accepts it. The record's address
// travels as the handle in a posted WM_DROPFILES, so the record must outlive the call. The query
// functions look it up in g_drops, and DragFinish or nativeDropReset ends its life.
struct DropRecord {
    std::vector<std::string> names;
    POINT point;
};

std::set<DropRecord *> g_drops; // GUI thread

DropRecord *recordOf(HDROP drop)
{
    DropRecord *record = reinterpret_cast<DropRecord *>(drop);
    // Compares the address only; a stale handle is never dereferenced.
    return g_drops.count(record) ? record : nullptr;
}

} // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    LONG style = GetWindowLongA(hwnd, GWL_EXSTYLE);
    SetWindowLongA(hwnd, GWL_EXSTYLE,
                   accept ? LONG(style | LONG(WS_EX_ACCEPTFILES)) : LONG(style & ~LONG(WS_EX_ACCEPTFILES)));
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size)
{
    NATIVE_GUI_OR(0);
    DropRecord *record = recordOf(drop);
    if (!record) return 0;
    // Must precede the range check, which would refuse this index.
    if (index == 0xFFFFFFFFu) return UINT(record->names.size());
    if (index >= record->names.size()) return 0;
    const std::string &name = record->names[index];
    // The length excludes the NUL, so the caller's buffer needs one byte more.
    if (!buffer) return UINT(name.size());
    if (size == 0) return 0;
    // With size 5, "notes.txt" is cut to "note" plus the NUL, and 4 is returned.
    UINT copy = UINT(name.size()) < size - 1 ? UINT(name.size()) : size - 1;
    name.copy(buffer, copy);
    buffer[copy] = '\0';
    return copy;
}

BOOL DragQueryPoint(HDROP drop, POINT *point)
{
    NATIVE_GUI_OR(FALSE);
    DropRecord *record = recordOf(drop);
    if (!record || !point) return FALSE;
    *point = record->point;
    return TRUE;
}

void DragFinish(HDROP drop)
{
    NATIVE_GUI_OR();
    if (DropRecord *record = recordOf(drop)) {
        g_drops.erase(record);
        delete record;
    }
}

int nativeDropFiles(HWND hwnd, POINT point, int count, const char *const *names)
{
    NATIVE_GUI_OR(0);
    HWND target = hwnd;
    while (target && !(GetWindowLongA(target, GWL_EXSTYLE) & LONG(WS_EX_ACCEPTFILES))) {
        HWND parent = GetParent(target);
        // The point is converted at each step up, so it ends in the accepting window's
        // coordinates.
        if (parent) MapWindowPoints(target, parent, &point, 1);
        target = parent;
    }
    if (!target || count <= 0 || !names) return 0;
    DropRecord *record = new DropRecord{{}, point};
    for (int i = 0; i < count; i++)
        if (names[i]) record->names.push_back(names[i]);
    // Registered before posting, so the handle is already known when the message is handled; a
    // failed post takes it back.
    g_drops.insert(record);
    if (!PostMessageA(target, WM_DROPFILES, WPARAM(record), 0)) {
        g_drops.erase(record);
        delete record;
        return 0;
    }
    return 1;
}

void nativeDropReset(void)
{
    for (DropRecord *record : g_drops) delete record;
    g_drops.clear();
}
