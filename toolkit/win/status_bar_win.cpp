// The native side of status bars over the status-bar control.
#include <algorithm>
#include <cstring>
#include <vector>

#include "toolkit/widgets/status_bar.h"
#include "toolkit/win/control_win.h"
#include "toolkit/win/dpi.h"

namespace {

// The right edges of the fields (-1: to the right end) from PItemSizes.
std::vector<int> fieldEdges(AxComponent *bar)
{
    AxStatusBarPart *s = AX_STATUS_BAR(bar);
    std::vector<int> edges;
    // Without a list of sizes the whole bar is one field.
    if (!s->item_sizes) {
        edges.push_back(-1);
        return edges;
    }
    int right = 0;
    int count = 0;
    // The list ends at the first size that is not positive, or at AX_STATUS_MAX_WIDTHS. Edges add
    // up: scaled widths of 100 and 50 give 100 and 150.
    while (count < AX_STATUS_MAX_WIDTHS && s->item_sizes[count] > 0) {
        right += axScaleWidthByWindowDPIWin(bar, s->item_sizes[count]);
        edges.push_back(right);
        count++;
    }
    // A list with no usable size still needs one field, so the open-ended one is forced and
    // recorded in use_last_item.
    if (s->use_last_item == 1 || count == 0) {
        edges.push_back(-1);
        s->use_last_item = 1;
    }
    return edges;
}

} // namespace

int axStatusBarCreateArch(AxComponent *bar)
{
    AxComponentPart *c = &bar->component;
    // The position and size start at 0 because a status-bar control places itself along the bottom
    // of its parent.
    c->x = c->y = 0;
    c->current_width = c->current_height = 0;
    HWND hwnd = axCreateControlWin(bar, STATUSCLASSNAMEA, "", SBARS_TOOLTIPS | SBARS_SIZEGRIP);
    if (!hwnd) return 0;
    std::vector<int> edges = fieldEdges(bar);
    SendMessageA(hwnd, SB_SETPARTS, WPARAM(edges.size()), reinterpret_cast<LPARAM>(edges.data()));
    // The count includes the field that runs to the right end.
    AX_STATUS_BAR(bar)->num_parts = int32_t(edges.size());
    return 1;
}

int axGetStatusTextArch(AxComponent *bar, int index, char *buffer, int size)
{
    HWND hwnd = axGetWindowHandleWin(bar);
    if (!hwnd) return -1;
    // The low word is the length without the closing zero; the high word holds the drawing type.
    int length = LOWORD(SendMessageA(hwnd, SB_GETTEXTLENGTHA, WPARAM(index), 0));
    std::vector<char> text(size_t(length) + 1, '\0');
    SendMessageA(hwnd, SB_GETTEXTA, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    if (buffer && size > 0) {
        // Copies what fits and closes it with a zero: length 10 and size 5 keep four characters.
        // The full length is still returned, so a caller can tell that text was cut.
        size_t kept = std::min(size_t(length), size_t(size) - 1);
        memcpy(buffer, text.data(), kept);
        buffer[kept] = '\0';
    }
    return length;
}

int axSetStatusTextArch(AxComponent *bar, int index, const char *text)
{
    HWND hwnd = axGetWindowHandleWin(bar);
    if (!hwnd) return 0;
    SendMessageA(hwnd, SB_SETTEXTA, WPARAM(index), reinterpret_cast<LPARAM>(text));
    // The tip carries the same text, for a field too narrow to show it; it needs the
    // SBARS_TOOLTIPS style set at creation.
    SendMessageA(hwnd, SB_SETTIPTEXTA, WPARAM(index), reinterpret_cast<LPARAM>(text));
    return 1;
}
