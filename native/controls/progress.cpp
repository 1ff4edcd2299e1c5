// The progress bar class: a 32-bit range and a position that every
// message keeps inside it (stepping past an end stops there).
#include <algorithm>
#include <cstdint>

#include "native/controls/control_internal.h"

namespace {

// The limits may be set in reverse order; clampTo still keeps the position between them.
struct ProgressState {
    int low = 0;
    int high = 100;
    int position = 0;
    int step = 10;
};

// Takes 64 bits so that callers can add a step or delta without overflow: 95 plus a step of 10
// arrives as 105 and becomes 100. The bounds are sorted first, since std::clamp requires it.
int clampTo(const ProgressState *s, int64_t position)
{
    return int(std::clamp<int64_t>(position, std::min(s->low, s->high), std::max(s->low, s->high)));
}

void paint(HWND hwnd, ProgressState *s, HDC dc, const RECT &r)
{
    const ControlColors &c = controlColors();
    controlFill(dc, r, c.field);
    controlFrame(dc, r, c.border);
    int64_t range = int64_t(s->high) - s->low;
    // An empty or reversed range shows just the empty field, which also avoids dividing by zero.
    if (range > 0) {
        bool vertical = (GetWindowLongA(hwnd, GWL_STYLE) & PBS_VERTICAL) != 0;
        // The frame takes one pixel at each end. A width of 200 leaves 198, and position 50 of 0
        // to 100 fills 99.
        int64_t length = vertical ? r.bottom - 2 : r.right - 2;
        int filled = int(length * (int64_t(s->position) - s->low) / range);
        // A vertical bar grows upward from the bottom edge.
        RECT bar = vertical ? RECT{1, r.bottom - 1 - filled, r.right - 1, r.bottom - 1}
                            : RECT{1, 1, 1 + filled, r.bottom - 1};
        controlFill(dc, bar, c.accent);
    }
}

// Returns the old position, which is the result of all three messages that move it.
LRESULT setPosition(HWND hwnd, ProgressState *s, int64_t position)
{
    int previous = s->position;
    s->position = clampTo(s, position);
    if (s->position != previous) InvalidateRect(hwnd, nullptr, TRUE);
    return previous;
}

LRESULT setRange(HWND hwnd, ProgressState *s, int low, int high)
{
    // The old limits are packed as 16-bit halves, so wider values lose their upper bits here.
    LRESULT previous = MAKELONG(WORD(s->low), WORD(s->high));
    s->low = low;
    s->high = high;
    s->position = clampTo(s, s->position);
    InvalidateRect(hwnd, nullptr, TRUE);
    return previous;
}

LRESULT progressMessage(HWND hwnd, ProgressState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case PBM_SETRANGE: return setRange(hwnd, s, LOWORD(lparam), HIWORD(lparam));
    case PBM_SETRANGE32: return setRange(hwnd, s, int(wparam), int(lparam));
    case PBM_GETRANGE:
        if (lparam) {
            PBRANGE *range = reinterpret_cast<PBRANGE *>(lparam);
            range->iLow = s->low;
            range->iHigh = s->high;
        }
        return wparam ? s->low : s->high;
    case PBM_SETPOS: return setPosition(hwnd, s, int(wparam));
    // The cast to int restores the sign of a negative delta before the 64-bit sum.
    case PBM_DELTAPOS: return setPosition(hwnd, s, int64_t(s->position) + int(wparam));
    case PBM_SETSTEP: {
        int previous = s->step;
        s->step = int(wparam);
        return previous;
    }
    case PBM_STEPIT: return setPosition(hwnd, s, int64_t(s->position) + s->step);
    case PBM_GETPOS: return s->position;
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

const ControlClass<ProgressState> kProgress = {.paint = paint, .message = progressMessage};

} // namespace

ATOM controlRegisterProgress() { return controlRegisterClass(PROGRESS_CLASSA, controlProc<kProgress>, 0); }
