// What every standard dialog shares: the stack of open dialogs, the
// extended error, the choice of back end, the file filters, and the
// window class and the place of the layer's own dialog windows.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <fnmatch.h>

#include "native/backend/backend.h"
#include "native/dialogs/dialog_internal.h"

namespace {

// Routes each chooser request to the back end in use and keeps the state the dialogs have in
// common: the open requests, the last error and the text lookup. nativeRunChooser is the way in
// for the choosers; it refuses at once when nobody could answer, and otherwise keeps the request
// on the stack while it runs. The remaining functions are helpers for texts, owners, filters and
// the layer's own windows. The shared state has no lock and relies on being used from the GUI
// thread.
std::vector<NativeDialogRequest *> *g_open; // GUI thread; innermost last; never freed
DWORD g_error;                              // GUI thread
NativeTextLookup g_lookup;                  // GUI thread

std::vector<NativeDialogRequest *> &openDialogs()
{
    if (!g_open) g_open = new std::vector<NativeDialogRequest *>;
    return *g_open;
}

std::string lowered(const char *text)
{
    std::string out(text);
    // The cast matters: tolower is undefined for negative values, which the bytes of non-ASCII
    // UTF-8 can be where char is signed.
    for (char &c : out) c = char(tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

void nativeDialogPush(NativeDialogRequest *request) { openDialogs().push_back(request); }

// Removes the request by its address, wherever it stands; one that is not on the stack changes
// nothing.
void nativeDialogPop(NativeDialogRequest *request)
{
    auto &open = openDialogs();
    open.erase(std::remove(open.begin(), open.end(), request), open.end());
}

NativeDialogRequest *nativeDialogInnermost(void)
{
    return g_open && !g_open->empty() ? g_open->back() : nullptr;
}

void nativeSetTextLookup(NativeTextLookup lookup) { g_lookup = lookup; }

const char *nativeDialogText(const char *key, const char *english)
{
    const char *text = g_lookup ? g_lookup(key) : nullptr;
    // A text equal to its key means the table has no entry, so english is used, as it is for a
    // null or empty text.
    return text && *text && strcmp(text, key) != 0 ? text : english;
}

std::string nativeDialogTextAbout(const char *key, const char *english,
                                  const std::vector<std::string> &values)
{
    std::string text = nativeDialogText(key, english);
    if (values.empty()) return text;
    if (text.find("%s") == std::string::npos) return "\"" + values[0] + "\"\n" + text;
    std::string out;
    size_t next = 0, from = 0;
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", from)) {
        out += text.substr(from, at - from);
        // Placeholders beyond the last value stay as "%s". The search goes on in text, not in out,
        // so a "%s" inside a file name is never replaced.
        out += next < values.size() ? values[next++] : std::string("%s");
        from = at + 2;
    }
    return out + text.substr(from);
}

HWND nativeDialogOwner(HWND owner)
{
    // A handle that is no longer a window is treated like no owner. GA_ROOT then climbs from a
    // child control to its top-level window.
    HWND chosen = owner && IsWindow(owner) ? owner : GetActiveWindow();
    return chosen ? GetAncestor(chosen, GA_ROOT) : nullptr;
}

void nativeSetDialogError(DWORD error) { g_error = error; }

DWORD CommDlgExtendedError(void) { return g_error; }

int nativeDialogsUnattended(void)
{
    const NativeBackend *backend = nativeBackend();
    return backend && backend == &nativeHeadlessBackend && !nativeTestHasResponder() ? 1 : 0;
}

int nativeRunChooser(NativeDialogRequest *request)
{
    const NativeBackend *backend = nativeBackend();
    if (!backend) return 0;
    // Returns before the push below because nativeGtkRunChooser pushes and pops the request
    // itself; doing both would list it twice.
    if (backend == &nativeGtkBackend) return nativeGtkRunChooser(request);
    if (nativeDialogsUnattended()) return 0;
    nativeDialogPush(request);
    int confirmed = nativeHeadlessRunChooser(request);
    nativeDialogPop(request);
    return confirmed;
}

void nativeParseFilter(const char *filter, std::vector<std::string> *names,
                       std::vector<std::string> *patterns)
{
    if (!filter) return;
    // Pairs until an empty description; a description without patterns
    // ends the list as well.
    for (const char *p = filter; *p;) {
        const char *name = p;
        p += strlen(p) + 1;
        // Names and patterns are added together or not at all, so both lists keep the same length
        // and one index serves both. "Sound", "*.wav" and an empty string give one pair.
        if (!*p) break;
        names->push_back(name);
        patterns->push_back(p);
        p += strlen(p) + 1;
    }
}

int nativeMatchFilter(const char *patterns, const char *name)
{
    if (!patterns || !name) return 0;
    std::string all = lowered(patterns), base = lowered(name);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(';', start);
        // The last pattern has no ';' after it. Ending it at the size moves start past the size,
        // which stops the loop.
        if (end == std::string::npos) end = all.size();
        std::string one = all.substr(start, end - start);
        // "*.*" is every name, with a dot or not.
        if (one == "*.*" || one == "*") return 1;
        // Empty pieces, as after the last ';' in "*.wav;", match nothing. With FNM_PERIOD a
        // leading dot needs a dot in the pattern, so "*.wav" does not match ".wav".
        if (!one.empty() && fnmatch(one.c_str(), base.c_str(), FNM_PERIOD) == 0) return 1;
        start = end + 1;
    }
    return 0;
}

bool nativeRegisterDialogClass(const char *class_name, WNDPROC proc)
{
    WNDCLASSA existing;
    // A class name keeps its first window procedure: a later call with another proc returns true
    // without registering it.
    if (GetClassInfoA(nullptr, class_name, &existing)) return true;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = class_name;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    return RegisterClassA(&wc) != 0;
}

void nativePlaceDialog(HWND window, HWND owner, SIZE client)
{
    DWORD style = DWORD(GetWindowLongA(window, GWL_STYLE));
    RECT frame = {0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT around = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner && IsWindow(owner) && IsWindowVisible(owner))
        GetWindowRect(GetAncestor(owner, GA_ROOT), &around);
    // Half the sum of the edges less the width centres the window: an owner from 100 to 500 and a
    // width of 200 give x = 200.
    int x = std::max(0, (around.left + around.right - width) / 2);
    int y = std::max(0, (around.top + around.bottom - height) / 2);
    SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}
