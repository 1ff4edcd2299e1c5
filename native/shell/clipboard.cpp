// The clipboard: an opener, the text, and the memory blocks that carry it.
#include "native/shell/clipboard.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "native/shell/clipboard_internal.h"
#include "native/window/window_internal.h"

namespace {

// A block is its size followed by the bytes; the handle points at the
// record, the lock answers the bytes.
struct Block {
    size_t size;
    // Marks where the payload starts. sizeof(Block) already counts this byte and any padding, so
    // GlobalAlloc reserves slightly more than was asked, while size keeps the exact request.
    unsigned char bytes[1];
};

// The clipboard's state (GUI thread only).
struct Clipboard {
    bool open;
    HWND owner;
    // Tells an empty text from no text at all; consulted only while no port is installed.
    bool has_text;
    std::string text;
    HGLOBAL handed_out; // the last GetClipboardData block, ours
    HGLOBAL taken;      // the last SetClipboardData block, ours
    const NativeClipboardPort *port;
};

Clipboard &clipboard()
{
    static Clipboard state{};
    return state;
}

void dropHandedOut(Clipboard &c)
{
    GlobalFree(c.handed_out);
    c.handed_out = nullptr;
}

void dropTaken(Clipboard &c)
{
    GlobalFree(c.taken);
    c.taken = nullptr;
}

// With a port installed, the display's answer alone counts and the text kept here is not a
// fallback. On false without a port, the caller's string is untouched.
bool readText(Clipboard &c, std::string *text)
{
    if (c.port) return c.port->get_text(text) == 1;
    if (!c.has_text) return false;
    *text = c.text;
    return true;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes)
{
    // Without this check the sum could wrap: a request of SIZE_MAX bytes would allocate only
    // sizeof(Block) - 1.
    if (bytes > SIZE_MAX - sizeof(Block)) return nullptr;
    void *memory = (flags & GMEM_ZEROINIT) ? calloc(1, sizeof(Block) + bytes) : malloc(sizeof(Block) + bytes);
    if (!memory) return nullptr;
    Block *block = static_cast<Block *>(memory);
    block->size = bytes;
    return block;
}

LPVOID GlobalLock(HGLOBAL block) { return block ? static_cast<Block *>(block)->bytes : nullptr; }

BOOL GlobalUnlock(HGLOBAL block)
{
    (void)block;
    return FALSE; // no lock count is kept: the block is unlocked
}

size_t GlobalSize(HGLOBAL block) { return block ? static_cast<Block *>(block)->size : 0; }

HGLOBAL GlobalFree(HGLOBAL block)
{
    free(block);
    return nullptr;
}

BOOL OpenClipboard(HWND owner)
{
    NATIVE_GUI_OR(FALSE);
    Clipboard &c = clipboard();
    // The same owner may open again, but openings are not counted: one CloseClipboard ends them
    // all.
    if (c.open && c.owner != owner) return FALSE;
    c.open = true;
    c.owner = owner;
    return TRUE;
}

BOOL CloseClipboard(void)
{
    NATIVE_GUI_OR(FALSE);
    Clipboard &c = clipboard();
    if (!c.open) return FALSE;
    // Pointers got from GetClipboardData die here; the stored text and the taken block outlive the
    // close.
    dropHandedOut(c);
    c.open = false;
    c.owner = nullptr;
    return TRUE;
}

BOOL EmptyClipboard(void)
{
    NATIVE_GUI_OR(FALSE);
    Clipboard &c = clipboard();
    if (!c.open) return FALSE;
    dropHandedOut(c);
    dropTaken(c);
    c.has_text = false;
    c.text.clear();
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    NATIVE_GUI_OR(FALSE);
    std::string text;
    return format == CF_TEXT && readText(clipboard(), &text) ? TRUE : FALSE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    NATIVE_GUI_OR(nullptr);
    Clipboard &c = clipboard();
    // Each refusal leaves the block with the caller; it becomes the clipboard's only once stored
    // in taken.
    if (!c.open || format != CF_TEXT || !data) return nullptr;
    const char *bytes = static_cast<const char *>(GlobalLock(data));
    // The search is bounded by the block: "hello" with its NUL in 6 bytes gives 5, while 6 bytes
    // without a NUL give 6, the block's size, and are refused. A block of size 0 is refused the
    // same way.
    size_t length = strnlen(bytes, GlobalSize(data));
    if (length == GlobalSize(data)) return nullptr; // no NUL inside the block: not text
    c.text.assign(bytes, length);
    c.has_text = true;
    if (c.port) c.port->set_text(c.text);
    dropTaken(c);
    c.taken = data;
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    NATIVE_GUI_OR(nullptr);
    Clipboard &c = clipboard();
    std::string text;
    if (!c.open || format != CF_TEXT || !readText(c, &text)) return nullptr;
    // Freed only after the read succeeded, so a failed call leaves the earlier block valid, while
    // a successful one invalidates it.
    dropHandedOut(c);
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, text.size() + 1);
    if (!block) return nullptr;
    memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    c.handed_out = block;
    return block;
}

void nativeClipboardSetPort(const NativeClipboardPort *port) { clipboard().port = port; }

// Works whether or not the clipboard is open, and leaves the installed port in place.
void nativeClipboardReset(void)
{
    Clipboard &c = clipboard();
    dropHandedOut(c);
    dropTaken(c);
    c.open = false;
    c.owner = nullptr;
    c.has_text = false;
    c.text.clear();
}
