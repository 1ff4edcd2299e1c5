// The status bar class: parts with texts, drawing types and tool tips.
#include <algorithm>
#include <string>
#include <vector>

#include "native/controls/control_internal.h"

namespace {

// Keeps and draws the fields of a status bar. statusMessage changes the StatusState and
// invalidates the window; paint later draws from that state, with partRect giving the place of
// each field. Simple mode shows a separate simple_part and leaves the parts alone, so their texts
// are back when it ends. The height comes from the font and min_height and is applied only by
// align, on creation and on WM_SIZE.
struct StatusPart {
    int right; // -1: to the right end
    std::string text;
    std::string tip;
    int type;
};

struct StatusState {
    // A new bar has one part across the full width. setParts refuses a count of 0, so the list
    // does not become empty.
    std::vector<StatusPart> parts = {StatusPart{-1, "", "", 0}};
    StatusPart simple_part;
    bool simple = false;
    int min_height = 0;
    HFONT font = nullptr;
};

const int kBorder = 2; // between parts and around the text

// Takes the larger of the padded text height and the bordered minimum. If controlScaled leaves
// values unchanged, a text height of 13 gives 13 + 4 + 4 = 21, and a min_height of 30 raises that
// to 34.
int barHeight(HWND hwnd, StatusState *s)
{
    HDC dc = GetDC(hwnd);
    int height = controlTextHeight(dc, s->font) + 2 * controlScaled(kBorder) + controlScaled(4);
    ReleaseDC(hwnd, dc);
    return std::max(height, s->min_height + 2 * controlScaled(kBorder));
}

// Sits at the bottom of the parent's client area, as wide as it.
void align(HWND hwnd, StatusState *s)
{
    HWND parent = GetParent(hwnd);
    RECT area;
    if (!parent || !GetClientRect(parent, &area)) return;
    int height = barHeight(hwnd, s);
    SetWindowPos(hwnd, nullptr, 0, area.bottom - height, area.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Outside simple mode the index must be valid, as it is not checked here. A part starts at the
// right edge of the one before it. With edges 100, 200, -1 and a client width of 300, part 2 spans
// 200 to 300; at width 150 it becomes 150 to 150, empty rather than inverted.
RECT partRect(HWND hwnd, const StatusState *s, int index)
{
    RECT client;
    GetClientRect(hwnd, &client);
    if (s->simple) return client;
    int left = index > 0 ? s->parts[size_t(index - 1)].right : 0;
    int right = s->parts[size_t(index)].right;
    if (right < 0 || right > client.right) right = client.right;
    left = std::min(std::max(left, 0), int(client.right));
    return RECT{left, client.top, std::max(left, right), client.bottom};
}

void paint(HWND hwnd, StatusState *s, HDC dc, const RECT &client)
{
    const ControlColors &c = controlColors();
    controlFill(dc, client, c.face);
    controlFill(dc, RECT{client.left, client.top, client.right, client.top + 1}, c.border);
    int count = s->simple ? 1 : int(s->parts.size());
    for (int i = 0; i < count; i++) {
        const StatusPart &part = s->simple ? s->simple_part : s->parts[size_t(i)];
        RECT r = partRect(hwnd, s, i);
        // The last part, and the single one of simple mode, gets no separator.
        if (!(part.type & SBT_NOBORDERS) && i + 1 < count)
            controlFill(dc, RECT{r.right - 1, r.top + 3, r.right, r.bottom - 3}, c.border);
        RECT text = {r.left + 2 * controlScaled(kBorder), r.top + 1, r.right - 2 * controlScaled(kBorder),
                     r.bottom};
        controlText(dc, s->font, text, part.text.c_str(), 0, c.text);
    }
}

// Returns null for an index past the end, so callers must check. The pointer holds only until the
// next setParts, whose resize may move the parts.
StatusPart *partOf(StatusState *s, WPARAM wparam)
{
    int index = int(wparam & 0xFF);
    if (s->simple && index == SB_SIMPLEID) return &s->simple_part;
    return index < int(s->parts.size()) ? &s->parts[size_t(index)] : nullptr;
}

LRESULT setParts(HWND hwnd, StatusState *s, WPARAM count, const int *edges)
{
    if (!edges || count == 0 || count > SB_MAX_PARTS) return FALSE;
    // Texts stay with their index; parts beyond the new count go.
    s->parts.resize(count);
    // Edges are stored as given; partRect clamps them to the client area on each use.
    for (size_t i = 0; i < count; i++) s->parts[i].right = edges[i];
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// Returns the full number of parts however many edges were copied, so a caller can pass null first
// to learn the count.
LRESULT getParts(const StatusState *s, WPARAM count, int *edges)
{
    if (edges)
        for (size_t i = 0; i < std::min(size_t(count), s->parts.size()); i++) edges[i] = s->parts[i].right;
    return LRESULT(s->parts.size());
}

// Cuts the text to fit but returns its full length: "Ready" with size 4 stores "Rea" and returns
// 5.
LRESULT copyText(const std::string &text, char *buffer, size_t size)
{
    if (buffer && size > 0) {
        size_t length = std::min(text.size(), size - 1);
        memcpy(buffer, text.data(), length);
        buffer[length] = '\0';
    }
    return LRESULT(text.size());
}

LRESULT statusMessage(HWND hwnd, StatusState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE:
        if (!(GetWindowLongA(hwnd, GWL_STYLE) & CCS_NOPARENTALIGN)) align(hwnd, s);
        return 0;
    case WM_SIZE:
        // Sent by the parent when it changes size: follow its bottom edge.
        if (!(GetWindowLongA(hwnd, GWL_STYLE) & CCS_NOPARENTALIGN)) align(hwnd, s);
        return 0;
    case SB_SETPARTS: return setParts(hwnd, s, wparam, reinterpret_cast<const int *>(lparam));
    case SB_GETPARTS: return getParts(s, wparam, reinterpret_cast<int *>(lparam));
    case SB_SETTEXTA: {
        StatusPart *part = partOf(s, wparam);
        if (!part) return FALSE;
        const char *text = reinterpret_cast<const char *>(lparam);
        part->text = text ? text : "";
        // The type stays in its high-byte position, so paint can test the SBT_ flags on it
        // directly.
        part->type = int(wparam & 0xFF00);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
        StatusPart *part = partOf(s, wparam);
        if (!part) return 0;
        // This message carries no buffer size: the caller must supply room for the length plus the
        // terminator, and can get the length from SB_GETTEXTLENGTHA first.
        if (message == SB_GETTEXTA)
            copyText(part->text, reinterpret_cast<char *>(lparam), part->text.size() + 1);
        return MAKELONG(WORD(part->text.size()), WORD(part->type));
    }
    case SB_SETTIPTEXTA: {
        StatusPart *part = partOf(s, wparam);
        const char *text = reinterpret_cast<const char *>(lparam);
        if (part) part->tip = text ? text : "";
        return 0;
    }
    case SB_GETTIPTEXTA: {
        StatusPart *part = partOf(s, LOWORD(wparam));
        // Here the high word of wParam is the buffer size, so a long tip is cut.
        if (part) copyText(part->tip, reinterpret_cast<char *>(lparam), HIWORD(wparam));
        return 0;
    }
    case SB_GETRECT: {
        RECT *rect = reinterpret_cast<RECT *>(lparam);
        // The full WPARAM is compared before it is narrowed to int, so a huge value cannot wrap
        // into range.
        if (!rect || (!s->simple && wparam >= s->parts.size())) return FALSE;
        *rect = partRect(hwnd, s, s->simple ? 0 : int(wparam));
        return TRUE;
    }
    case SB_GETBORDERS: {
        int *borders = reinterpret_cast<int *>(lparam);
        if (!borders) return FALSE;
        borders[0] = 0;
        borders[1] = controlScaled(kBorder);
        borders[2] = controlScaled(kBorder);
        return TRUE;
    }
    // Only stored here; the bar takes the new height at its next align.
    case SB_SETMINHEIGHT: s->min_height = int(wparam); return 0;
    case SB_SIMPLE:
        s->simple = wparam != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case SB_ISSIMPLE: return s->simple ? TRUE : FALSE;
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

const ControlClass<StatusState> kStatus = {.paint = paint, .message = statusMessage};

} // namespace

ATOM controlRegisterStatus()
{
    // A part that reaches the right end changes with the width, so a resize must repaint the whole
    // bar.
    return controlRegisterClass(STATUSCLASSNAMEA, controlProc<kStatus>, CS_HREDRAW | CS_VREDRAW);
}
