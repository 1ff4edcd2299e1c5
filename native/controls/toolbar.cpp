// The tool-bar class: buttons with images from added bitmaps, check
// buttons and check groups, greyed buttons, hot tracking, and tool tips
// for the buttons through the tool-tip class.
#include <algorithm>
#include <vector>

#include "native/controls/control_internal.h"

namespace {

// Runs a row of picture buttons on one window, from hit testing to drawing. Window messages enter
// through barMessage, which answers them itself or hands them to the mouse, button or size
// handlers; these change the shared BarState and invalidate the window, so that the next paint
// shows the result. Button rectangles are derived data: whatever changes sizes, order or
// visibility has to run layoutButtons, which also rebuilds the tool tip's tools. The hot and
// pressed fields are indexes into the button list and lose their meaning when that list changes. A
// completed click updates the check state first and then tells the parent.
struct Image {
    std::vector<uint32_t> pixels; // 0x00RRGGBB, row by row; transparent as TB_TRANSPARENT_COLOR
};

// The record is the caller's data, copied in. The rectangle is in client coordinates and stays
// empty until layoutButtons fills it.
struct Button {
    TBBUTTON record;
    RECT rect;
};

// A button refers to its picture by index into images, so the order in which bitmaps are added
// matters. Both hot and pressed use -1 for none.
struct BarState {
    std::vector<Button> buttons;
    std::vector<Image> images;
    int bitmap_width = 16;
    int bitmap_height = 15;
    int button_width = 0; // 0: from the bitmap size
    int button_height = 0;
    int hot = -1;     // button under the pointer
    int pressed = -1; // button the left button went down on (capture is ours)
    HWND tooltip = nullptr;
    // Holds just the ids the tool tip accepted, so that syncTools can remove exactly those even
    // after the buttons themselves have changed.
    std::vector<UINT_PTR> tool_ids; // the buttons' tools in the tool tip
    HFONT font = nullptr;
};

const int kPad = 2;         // around the row of buttons
const int kImageMargin = 8; // a button is this much larger than its image
const int kSeparatorWidth = 8;
const UINT_PTR kHotTimer = 1;
const UINT kHotPollMs = 100;
const int kMaxBitmapSide = 4096;
const uint64_t kMaxImagePixels = uint64_t(1) << 24; // of all images of one bitmap

// The colour of the mask pixel in DIB order (blue in the low byte).
const uint32_t kMaskPixel = 0x00FF00FFu;

// An explicit size wins and zero falls back to the bitmap: with the default 16 by 15 bitmap a
// button is 16 + 8 = 24 wide and 15 + 8 = 23 high.
int buttonWidth(const BarState *s)
{
    return s->button_width > 0 ? s->button_width : s->bitmap_width + kImageMargin;
}

int buttonHeight(const BarState *s)
{
    return s->button_height > 0 ? s->button_height : s->bitmap_height + kImageMargin;
}

// With the default bitmap size this is 23 + 2 * 2 = 27.
int barHeight(const BarState *s) { return buttonHeight(s) + 2 * kPad; }

bool isSeparator(const Button &b) { return (b.record.fsStyle & TBSTYLE_SEP) != 0; }

bool isHidden(const Button &b) { return (b.record.fsState & TBSTATE_HIDDEN) != 0; }

bool isEnabled(const Button &b) { return (b.record.fsState & TBSTATE_ENABLED) != 0; }

// Finds the first button with the id, so with duplicate ids the later ones can't be reached by
// command. Separators are passed over because their idCommand may equal that of a real button. The
// result counts separators and hidden buttons, as it indexes the whole list.
int indexOfCommand(const BarState *s, WPARAM id)
{
    for (size_t i = 0; i < s->buttons.size(); i++)
        if (!isSeparator(s->buttons[i]) && s->buttons[i].record.idCommand == int(id)) return int(i);
    return -1;
}

int buttonAt(const BarState *s, POINT point)
{
    for (size_t i = 0; i < s->buttons.size(); i++) {
        const Button &b = s->buttons[i];
        // PtInRect leaves out the right and bottom edges, so neighbours that share an edge never
        // both match: with buttons at 2..26 and 26..50, x = 26 belongs to the second. Disabled
        // buttons do match; callers check that state themselves.
        if (!isHidden(b) && !isSeparator(b) && PtInRect(&b.rect, point)) return int(i);
    }
    return -1;
}

// The buttons' tools in the tool tip follow the buttons: rebuilt whenever
// buttons move.
void syncTools(HWND hwnd, BarState *s)
{
    if (!s->tooltip) return;
    // The old tools go first, by their remembered ids, because a tool tip refuses a second tool
    // with the same window and id.
    for (UINT_PTR id : s->tool_ids) {
        TOOLINFOA info = {};
        info.cbSize = sizeof info;
        info.hwnd = hwnd;
        info.uId = id;
        SendMessageA(s->tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
    s->tool_ids.clear();
    for (const Button &b : s->buttons) {
        if (isSeparator(b) || isHidden(b)) continue;
        TOOLINFOA info = {};
        info.cbSize = sizeof info;
        info.hwnd = hwnd;
        info.uId = UINT_PTR(b.record.idCommand);
        info.rect = b.rect;
        // The tip asks for the text when it is about to show, and barMessage passes that request
        // to the parent. No text is stored here.
        info.lpszText = LPSTR_TEXTCALLBACKA;
        // A refused tool, such as a second button with the same command id, is not remembered;
        // removing it later would take away the first button's tool.
        if (SendMessageA(s->tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)))
            s->tool_ids.push_back(info.uId);
    }
}

// Places the buttons from left to right without gaps. With default sizes the first covers x 2..26,
// a separator after it 26..34 and the next button 34..58, all from y 2 to 25.
void layoutButtons(HWND hwnd, BarState *s)
{
    int x = kPad;
    for (Button &b : s->buttons) {
        if (isHidden(b)) {
            // A hidden button gets an empty rectangle at the current x and doesn't advance it, so
            // the following buttons close up.
            b.rect = RECT{x, kPad, x, kPad};
            continue;
        }
        // For a separator iBitmap is a width in pixels and not an image index; zero or less gives
        // the standard 8.
        int width =
            isSeparator(b) ? (b.record.iBitmap > 0 ? b.record.iBitmap : kSeparatorWidth) : buttonWidth(s);
        b.rect = RECT{x, kPad, x + width, kPad + buttonHeight(s)};
        x += width;
    }
    syncTools(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Sits at the top of the parent, as wide as it, unless told otherwise.
void align(HWND hwnd, BarState *s)
{
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    // Either style alone is enough to leave position and size to the owner.
    if (style & (CCS_NOPARENTALIGN | CCS_NORESIZE)) return;
    HWND parent = GetParent(hwnd);
    RECT area;
    if (!parent || !GetClientRect(parent, &area)) return;
    SetWindowPos(hwnd, nullptr, 0, 0, area.right, barHeight(s), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Cuts a bitmap into count images of the bitmap size; parts outside the
// bitmap are transparent. Returns the index of the first new image.
LRESULT addBitmap(HWND hwnd, BarState *s, WPARAM count, const TBADDBITMAP *add)
{
    // Bounding count first keeps the 64-bit product below from overflowing: at most 4096 * 4096 *
    // 4096, which is 2 to the power 36. A non-null hInst would make nID a resource id rather than
    // a bitmap handle, so it is refused.
    if (!add || add->hInst || count == 0 || count > 4096) return -1;
    // Limits the memory for the cut images, whatever the real size of the bitmap. At 16 by 15 even
    // 4096 images need just 983040 pixels, but at 256 by 256 the limit is 256 images.
    if (uint64_t(count) * uint64_t(s->bitmap_width) * uint64_t(s->bitmap_height) > kMaxImagePixels) return -1;
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(add->nID);
    HDC dc = GetDC(hwnd);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biHeight = -1; // ask for top-down rows
    // Without a pixel buffer GetDIBits fills in the header, which gives the bitmap's size before
    // memory is reserved for it.
    int height = GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS);
    int width = info.bmiHeader.biWidth;
    std::vector<uint32_t> pixels;
    // The width may be 16 times the height limit because the images lie side by side in one strip.
    if (height > 0 && width > 0 && width <= kMaxBitmapSide * 16 && height <= kMaxBitmapSide) {
        pixels.resize(size_t(width) * size_t(height));
        info.bmiHeader.biHeight = -height;
        if (GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS) != height)
            pixels.clear();
    }
    ReleaseDC(hwnd, dc);
    if (pixels.empty()) return -1;
    LRESULT first = LRESULT(s->images.size());
    int w = s->bitmap_width, h = s->bitmap_height;
    for (size_t n = 0; n < count; n++) {
        Image image;
        // Starting from the mask colour makes whatever the bitmap doesn't cover transparent.
        image.pixels.assign(size_t(w) * size_t(h), kMaskPixel);
        for (int y = 0; y < std::min(h, height); y++)
            for (int x = 0; x < w; x++) {
                // Column x of image n comes from column n * w + x of the strip. With w = 16 and a
                // strip 40 wide, image 2 starts at 32, so its columns 0 to 7 are copied and 8 to
                // 15 stay transparent.
                int64_t sx = int64_t(n) * w + x;
                if (sx < width)
                    image.pixels[size_t(y) * size_t(w) + size_t(x)] =
                        pixels[size_t(y) * size_t(width) + size_t(sx)] & 0xFFFFFFu;
            }
        s->images.push_back(std::move(image));
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return first;
}

// Inserts copies of count records in their given order. A position past the end is clamped, so a
// very large index appends.
LRESULT insertButtons(HWND hwnd, BarState *s, size_t at, size_t count, const TBBUTTON *records)
{
    if (!records || count == 0 || count > 4096) return FALSE;
    at = std::min(at, s->buttons.size());
    for (size_t i = 0; i < count; i++)
        s->buttons.insert(s->buttons.begin() + long(at + i), Button{records[i], {}});
    // Positions after the insertion point have shifted, so the old indexes could name other
    // buttons.
    s->hot = s->pressed = -1;
    layoutButtons(hwnd, s);
    return TRUE;
}

LRESULT deleteButton(HWND hwnd, BarState *s, WPARAM index)
{
    if (index >= s->buttons.size()) return FALSE;
    s->buttons.erase(s->buttons.begin() + long(index));
    // Capture is held while a button is pressed, and has to be given up even if another button was
    // the one deleted, since the press is dropped below.
    if (s->pressed >= 0) ReleaseCapture();
    s->hot = s->pressed = -1;
    layoutButtons(hwnd, s);
    return TRUE;
}

// A check group is the run of TBSTYLE_GROUP check buttons around index.
void uncheckGroup(BarState *s, int index)
{
    // The range test comes first so that -1 or the list's size ends the walk without being used as
    // an index.
    auto inGroup = [s](int i) {
        return i >= 0 && i < int(s->buttons.size()) &&
               (s->buttons[size_t(i)].record.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP;
    };
    // The walk goes outwards both ways and stops at the first button outside the group; the button
    // at index is left alone. With a group at 2..4 and index 3, buttons 2 and 4 are cleared.
    for (int i = index - 1; inGroup(i); i--) s->buttons[size_t(i)].record.fsState &= BYTE(~TBSTATE_CHECKED);
    for (int i = index + 1; inGroup(i); i++) s->buttons[size_t(i)].record.fsState &= BYTE(~TBSTATE_CHECKED);
}

// Changes the check state before sending WM_COMMAND, so a parent that asks for the state in its
// handler gets the new one. A click on the checked button of a group leaves it checked, while a
// lone check button toggles.
void click(HWND hwnd, BarState *s, int index)
{
    TBBUTTON &r = s->buttons[size_t(index)].record;
    if ((r.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
        r.fsState |= TBSTATE_CHECKED;
        uncheckGroup(s, index);
    } else if (r.fsStyle & TBSTYLE_CHECK) {
        r.fsState ^= TBSTATE_CHECKED;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    HWND parent = GetParent(hwnd);
    // Kept as the last step because the parent may add or delete buttons while handling it, after
    // which r could refer to freed memory. The message has room for only the low 16 bits of the
    // id.
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(WORD(r.idCommand), BN_CLICKED),
                     reinterpret_cast<LPARAM>(hwnd));
}

// The bar's tools are plain rectangles without TTF_SUBCLASS, so the tip doesn't watch this window
// and learns of the mouse only through these relayed messages.
void relayToTip(HWND hwnd, BarState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (!s->tooltip || !IsWindow(s->tooltip)) return;
    MSG msg = {hwnd, message, wparam, lparam, 0, {}, 0};
    SendMessageA(s->tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void setHot(HWND hwnd, BarState *s, int index)
{
    // Without this test every mouse move within a button would repaint the bar and restart the
    // timer.
    if (index == s->hot) return;
    s->hot = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    if (index >= 0)
        SetTimer(hwnd, kHotTimer, kHotPollMs, nullptr);
    else
        KillTimer(hwnd, kHotTimer);
}

// Without leave notifications the hot button is dropped when a poll finds
// the pointer elsewhere.
void pollHot(HWND hwnd, BarState *s)
{
    POINT screen;
    // During a press the hot button stays as it is; mouse also leaves it alone until the button is
    // released.
    if (s->pressed >= 0) return;
    // The window test matters as well as the position, because another window may cover the bar at
    // that point.
    if (GetCursorPos(&screen) && WindowFromPoint(screen) == hwnd) {
        POINT point = screen;
        ScreenToClient(hwnd, &point);
        setHot(hwnd, s, buttonAt(s, point));
        return;
    }
    setHot(hwnd, s, -1);
}

LRESULT mouse(HWND hwnd, BarState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    relayToTip(hwnd, s, message, wparam, lparam);
    POINT point = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    // Looked up after the relay: the tip may notify the parent through this bar, and the parent
    // may change the buttons in its handler.
    int index = buttonAt(s, point);
    switch (message) {
    case WM_MOUSEMOVE:
        if (s->pressed < 0)
            setHot(hwnd, s, index);
        else
            InvalidateRect(hwnd, nullptr, TRUE); // pressed look follows the pointer
        return 0;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second press of a quick pair arrives as a double click. Taking it as a
    // press keeps fast repeated clicks from being lost.
    case WM_LBUTTONDBLCLK:
        if (index < 0 || !isEnabled(s->buttons[size_t(index)])) return 0;
        s->pressed = index;
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONUP: {
        int was = s->pressed;
        if (was < 0) return 0;
        // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED that this causes finds no press
        // to cancel. The old value is kept in was for the test below.
        s->pressed = -1;
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, TRUE);
        // A click counts only if the release is over the button that was pressed and it is still
        // enabled, so dragging off cancels it.
        if (index == was && isEnabled(s->buttons[size_t(was)])) click(hwnd, s, was);
        return 0;
    }
    default: return 0;
    }
}

// The image of a button drawn on its face: transparent pixels take the
// face's colour; a disabled button's image is faded into the face.
void paintImage(HDC dc, const BarState *s, const Button &b, COLORREF face, bool enabled)
{
    int index = b.record.iBitmap;
    if (index < 0 || index >= int(s->images.size())) return;
    const Image &image = s->images[size_t(index)];
    int w = s->bitmap_width, h = s->bitmap_height;
    // The copy to the screen reads w * h pixels from rows, which takes its size from the image, so
    // the two have to agree.
    if (image.pixels.size() != size_t(w) * size_t(h)) return;
    // A COLORREF has red in its low byte and a DIB pixel has blue there, so the two are swapped.
    uint32_t face_pixel = uint32_t(GetRValue(face)) << 16 | uint32_t(GetGValue(face)) << 8 | GetBValue(face);
    std::vector<uint32_t> rows(image.pixels.size());
    for (size_t i = 0; i < rows.size(); i++) {
        uint32_t p = image.pixels[i];
        if (p == kMaskPixel) {
            rows[i] = face_pixel;
        } else if (!enabled) {
            // A third of the picture's brightness over two thirds of the face.
            uint32_t grey = ((p >> 16 & 0xFF) * 30 + (p >> 8 & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
            uint32_t out = 0;
            // Pure red gives a grey of 255 * 30 / 100 = 76; over a face channel of 240 the result
            // is (76 + 480) / 3 = 185. The highest possible value is (255 + 510) / 3 = 255, so no
            // channel spills into the next.
            for (int shift : {0, 8, 16}) out |= ((grey + 2 * (face_pixel >> shift & 0xFF)) / 3) << shift;
            rows[i] = out;
        } else {
            rows[i] = p;
        }
    }
    BITMAPINFO info = {};
    // The negative height marks the rows as top-down, the order in which addBitmap stored them.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // Centres the image: for a button at 2..26 and a 16 wide image, x is (28 - 16) / 2 = 6,
    // leaving 4 pixels on each side.
    int x = (b.rect.left + b.rect.right - w) / 2;
    int y = (b.rect.top + b.rect.bottom - h) / 2;
    SetDIBitsToDevice(dc, x, y, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), rows.data(), &info, DIB_RGB_COLORS);
}

void paintButton(HDC dc, const BarState *s, int index, const ControlColors &c)
{
    const Button &b = s->buttons[size_t(index)];
    if (isHidden(b)) return;
    if (isSeparator(b)) {
        int x = (b.rect.left + b.rect.right) / 2;
        controlFill(dc, RECT{x, b.rect.top + 2, x + 1, b.rect.bottom - 2}, c.border);
        return;
    }
    bool enabled = isEnabled(b);
    bool checked = (b.record.fsState & TBSTATE_CHECKED) != 0;
    POINT cursor = {};
    bool pushed = (b.record.fsState & TBSTATE_PRESSED) != 0;
    // A mouse press shows only while the pointer is over the button, which tells the user whether
    // letting go will click. TBSTATE_PRESSED, set by message, shows wherever the pointer is.
    if (index == s->pressed && GetCursorPos(&cursor)) {
        ScreenToClient(WindowFromDC(dc), &cursor);
        pushed = pushed || PtInRect(&b.rect, cursor);
    }
    COLORREF face = c.face;
    if (enabled && (pushed || checked)) face = c.pressed;
    controlFill(dc, b.rect, face);
    // The pushed or checked frame takes precedence over the hot one, and a disabled button gets
    // neither.
    if (enabled && (pushed || checked))
        controlFrame(dc, b.rect, c.accent);
    else if (enabled && index == s->hot)
        controlFrame(dc, b.rect, c.border);
    paintImage(dc, s, b, face, enabled);
}

void paint(HWND hwnd, BarState *s, HDC dc, const RECT &client)
{
    const ControlColors &c = controlColors();
    controlFill(dc, client, c.face);
    controlFill(dc, RECT{client.left, client.bottom - 1, client.right, client.bottom}, c.border);
    for (size_t i = 0; i < s->buttons.size(); i++) paintButton(dc, s, int(i), c);
}

// Button state changes by command id: TB_ENABLEBUTTON, TB_CHECKBUTTON,
// TB_PRESSBUTTON and TB_HIDEBUTTON set (LOWORD(lParam) != 0) or clear a flag.
LRESULT setFlag(HWND hwnd, BarState *s, WPARAM id, BYTE flag, bool on)
{
    int index = indexOfCommand(s, id);
    if (index < 0) return FALSE;
    TBBUTTON &r = s->buttons[size_t(index)].record;
    BYTE before = r.fsState;
    r.fsState = on ? BYTE(r.fsState | flag) : BYTE(r.fsState & ~flag);
    if (flag == TBSTATE_CHECKED && on && (r.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
        uncheckGroup(s, index);
    if (flag == TBSTATE_ENABLED && !on && s->pressed == index) {
        // A button disabled in mid-press must not click on release, so the press is dropped before
        // capture is given up.
        s->pressed = -1;
        ReleaseCapture();
    }
    // Only a real change of visibility moves buttons. Skipping the layout otherwise also spares
    // rebuilding the tools, which would hide a tip that is showing.
    if (flag == TBSTATE_HIDDEN && before != r.fsState) layoutButtons(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT hasFlag(const BarState *s, WPARAM id, BYTE flag)
{
    int index = indexOfCommand(s, id);
    return index >= 0 && (s->buttons[size_t(index)].record.fsState & flag) ? TRUE : FALSE;
}

LRESULT buttonMessage(HWND hwnd, BarState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    bool on = LOWORD(lparam) != 0;
    switch (message) {
    case TB_ENABLEBUTTON: return setFlag(hwnd, s, wparam, TBSTATE_ENABLED, on);
    case TB_CHECKBUTTON: return setFlag(hwnd, s, wparam, TBSTATE_CHECKED, on);
    case TB_PRESSBUTTON: return setFlag(hwnd, s, wparam, TBSTATE_PRESSED, on);
    case TB_HIDEBUTTON: return setFlag(hwnd, s, wparam, TBSTATE_HIDDEN, on);
    case TB_ISBUTTONENABLED: return hasFlag(s, wparam, TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED: return hasFlag(s, wparam, TBSTATE_CHECKED);
    case TB_ISBUTTONPRESSED: return hasFlag(s, wparam, TBSTATE_PRESSED);
    case TB_ISBUTTONHIDDEN: return hasFlag(s, wparam, TBSTATE_HIDDEN);
    case TB_GETSTATE: {
        int index = indexOfCommand(s, wparam);
        return index < 0 ? -1 : s->buttons[size_t(index)].record.fsState;
    }
    case TB_SETSTATE: {
        int index = indexOfCommand(s, wparam);
        if (index < 0) return FALSE;
        // The exclusive or keeps the bits that differ: going from 0x04 to 0x0C gives 0x08, the
        // hidden flag, so a new layout is needed. It has to be worked out before the state is
        // overwritten.
        bool hidden_changed =
            ((s->buttons[size_t(index)].record.fsState ^ BYTE(LOWORD(lparam))) & TBSTATE_HIDDEN) != 0;
        s->buttons[size_t(index)].record.fsState = BYTE(LOWORD(lparam));
        if (hidden_changed) layoutButtons(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TB_COMMANDTOINDEX: return indexOfCommand(s, wparam);
    case TB_BUTTONCOUNT: return LRESULT(s->buttons.size());
    // This message and TB_GETITEMRECT take a position in the list, not a command id.
    case TB_GETBUTTON: {
        TBBUTTON *out = reinterpret_cast<TBBUTTON *>(lparam);
        if (!out || wparam >= s->buttons.size()) return FALSE;
        *out = s->buttons[wparam].record;
        return TRUE;
    }
    case TB_GETITEMRECT: {
        RECT *out = reinterpret_cast<RECT *>(lparam);
        if (!out || wparam >= s->buttons.size()) return FALSE;
        *out = s->buttons[wparam].rect;
        return TRUE;
    }
    default: return 0;
    }
}

LRESULT sizeMessage(HWND hwnd, BarState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case TB_BUTTONSTRUCTSIZE: return 0; // records are always TBBUTTON
    case TB_SETBITMAPSIZE: {
        int w = LOWORD(lparam), h = HIWORD(lparam);
        if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide) return FALSE;
        // Images already cut keep their size: only those of the new size are drawn.
        if (!s->images.empty() && (w != s->bitmap_width || h != s->bitmap_height)) s->images.clear();
        // A new size has emptied the image list by now, so the bitmaps have to be added again
        // before pictures appear.
        s->bitmap_width = w;
        s->bitmap_height = h;
        layoutButtons(hwnd, s);
        align(hwnd, s);
        return TRUE;
    }
    // A zero in either half returns that dimension to the size derived from the bitmap.
    case TB_SETBUTTONSIZE:
        s->button_width = LOWORD(lparam);
        s->button_height = HIWORD(lparam);
        layoutButtons(hwnd, s);
        align(hwnd, s);
        return TRUE;
    case TB_GETBUTTONSIZE: return MAKELONG(WORD(buttonWidth(s)), WORD(buttonHeight(s)));
    case TB_AUTOSIZE: align(hwnd, s); return 0;
    default: return 0;
    }
}

// The tool tip shows the button texts in the bar's font.
void fontChanged(HWND, BarState *s, BOOL)
{
    if (s->tooltip) SendMessageA(s->tooltip, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), 0);
}

LRESULT barMessage(HWND hwnd, BarState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE:
        // Without the style tooltip stays null, and the functions that use it then do nothing.
        if (GetWindowLongA(hwnd, GWL_STYLE) & TBSTYLE_TOOLTIPS)
            s->tooltip = CreateWindowExA(WS_EX_TOOLWINDOW, TOOLTIPS_CLASSA, nullptr, WS_POPUP, 0, 0, 0, 0,
                                         hwnd, nullptr, nullptr, nullptr);
        align(hwnd, s);
        return 0;
    case WM_DESTROY:
        if (s->tooltip && IsWindow(s->tooltip)) DestroyWindow(s->tooltip);
        s->tooltip = nullptr;
        return 0;
    case WM_SIZE:
        // Sent by the parent when it changes size: follow its width. A bar
        // resized without a redraw (the toolkit's layout moves it quietly)
        // would leave the surface it grew over unpainted.
        align(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_TIMER:
        if (wparam == kHotTimer) pollHot(hwnd, s);
        return 0;
    case WM_NOTIFY: {
        // The tool tip's requests go on to the parent, which knows the texts.
        NMHDR *header = reinterpret_cast<NMHDR *>(lparam);
        HWND parent = GetParent(hwnd);
        // Only notifications from the bar's own tip are passed on. The send is synchronous, so the
        // text the parent puts in the record is there when the tip reads it.
        if (!header || !parent || header->hwndFrom != s->tooltip) return 0;
        return SendMessageA(parent, WM_NOTIFY, wparam, lparam);
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP: return mouse(hwnd, s, message, wparam, lparam);
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: relayToTip(hwnd, s, message, wparam, lparam); return 0;
    case WM_CAPTURECHANGED:
        // Something else took the mouse, so the release may never arrive here; the press ends
        // without a click.
        if (s->pressed >= 0 && reinterpret_cast<HWND>(lparam) != hwnd) {
            s->pressed = -1;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case TB_ADDBITMAP: return addBitmap(hwnd, s, wparam, reinterpret_cast<const TBADDBITMAP *>(lparam));
    case TB_ADDBUTTONSA:
        return insertButtons(hwnd, s, s->buttons.size(), wparam, reinterpret_cast<const TBBUTTON *>(lparam));
    case TB_INSERTBUTTONA:
        return insertButtons(hwnd, s, wparam, 1, reinterpret_cast<const TBBUTTON *>(lparam));
    case TB_DELETEBUTTON: return deleteButton(hwnd, s, wparam);
    case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(s->tooltip);
    case TB_BUTTONSTRUCTSIZE:
    case TB_SETBITMAPSIZE:
    case TB_SETBUTTONSIZE:
    case TB_GETBUTTONSIZE:
    case TB_AUTOSIZE: return sizeMessage(hwnd, s, message, wparam, lparam);
    default:
        // The add, insert and delete messages also lie in this range but were caught by the cases
        // above. Unhandled numbers within it return 0 and don't reach DefWindowProcA.
        if (message >= TB_ENABLEBUTTON && message <= TB_GETITEMRECT)
            return buttonMessage(hwnd, s, message, wparam, lparam);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

const ControlClass<BarState> kToolBar = {.paint = paint, .message = barMessage, .font_changed = fontChanged};

} // namespace

// The tool-tip class has to be registered too before a bar with TBSTYLE_TOOLTIPS is created, or
// that bar gets no tip.
ATOM controlRegisterToolBar()
{
    return controlRegisterClass(TOOLBARCLASSNAMEA, controlProc<kToolBar>,
                                CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
}
