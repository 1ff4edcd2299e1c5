// Message boxes built by the layer in both back ends: a modal popup with
// the type's icon, the text wrapped to lines, a row of push buttons in the
// controls' theme, the default button, Return, Escape and the letters of
// the buttons.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "base/debug.h"
#include "native/controls/control_internal.h"
#include "native/dialogs/dialog_internal.h"
#include "native/window/window_internal.h"

namespace {

const char kBoxClass[] = "NativeMessageBox";

struct BoxButton {
    int id;
    const char *key; // of the label in the program's language
    const char *english;
    char letter; // pressed by this key, alone or with Alt; 0 for none
};

const BoxButton kOk = {IDOK, "AX_OK_LABEL", "OK", 0};
const BoxButton kCancel = {IDCANCEL, "AX_CANCEL_LABEL", "Cancel", 0};
const BoxButton kAbort = {IDABORT, "AX_ABORT_LABEL", "Abort", 'a'};
const BoxButton kRetry = {IDRETRY, "AX_RETRY_LABEL", "Retry", 'r'};
const BoxButton kIgnore = {IDIGNORE, "AX_IGNORE_LABEL", "Ignore", 'i'};
const BoxButton kYes = {IDYES, "AX_YES_LABEL", "Yes", 'y'};
const BoxButton kNo = {IDNO, "AX_NO_LABEL", "No", 'n'};

struct ButtonSet {
    UINT type;
    std::vector<BoxButton> buttons;
};

const ButtonSet kButtonSets[] = {
    {MB_OK, {kOk}},
    {MB_OKCANCEL, {kOk, kCancel}},
    {MB_ABORTRETRYIGNORE, {kAbort, kRetry, kIgnore}},
    {MB_YESNOCANCEL, {kYes, kNo, kCancel}},
    {MB_YESNO, {kYes, kNo}},
    {MB_RETRYCANCEL, {kRetry, kCancel}},
};

// Looks only at the button bits of type. A value with no row falls back to the lone OK, so the
// list is never empty and callers may read its first entry. The reference points into the static
// table.
const std::vector<BoxButton> &buttonsOf(UINT type)
{
    for (const ButtonSet &set : kButtonSets)
        if (set.type == (type & MB_TYPEMASK)) return set.buttons;
    return kButtonSets[0].buttons;
}

bool hasButton(const std::vector<BoxButton> &buttons, int id)
{
    return std::any_of(buttons.begin(), buttons.end(), [id](const BoxButton &b) { return b.id == id; });
}

// What Escape and the close box answer: Cancel when there is one, OK for a
// lone OK, nothing (0) otherwise, as on Windows.
int dismissAnswer(UINT type)
{
    const std::vector<BoxButton> &buttons = buttonsOf(type);
    // MB_OKCANCEL gives IDCANCEL and MB_OK gives IDOK, while MB_YESNO gives 0, which finish
    // ignores, so the box stays up until a button is pressed.
    if (hasButton(buttons, IDCANCEL)) return IDCANCEL;
    return buttons.size() == 1 ? buttons[0].id : 0;
}

// Sizes in pixels at 96 dots per inch.
struct Metrics {
    int margin, icon, gap, button_width, button_height, button_gap, text_width, min_width;
};
const Metrics kMetrics96 = {16, 32, 12, 80, 26, 8, 400, 220};

// Lives on runBox's stack while the window keeps a bare pointer to it in GWLP_USERDATA. It is
// filled in before that pointer is set, and the pointer is cleared before the window is destroyed.
struct BoxState {
    NativeDialogRequest *request;
    std::vector<BoxButton> buttons;
    std::vector<std::string> lines;
    Metrics m;
    int line_height;
    int result;
};

// The BUTTON class's own procedure, below the boxes' key handling (GUI
// thread).
WNDPROC g_button_proc;

// Null before runBox has stored the state and again during destruction, so every caller tests it.
BoxState *stateOf(HWND box) { return reinterpret_cast<BoxState *>(GetWindowLongPtrA(box, GWLP_USERDATA)); }

size_t utf8Next(const std::string &text, size_t at)
{
    // The position must be inside the text. Bytes of the form 10xxxxxx continue a character, so a
    // three-byte character at 0 gives 3, and no line is cut inside one.
    size_t next = at + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) next++;
    return next;
}

int widthOf(HDC dc, const std::string &text)
{
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.data(), int(text.size()), &size);
    return size.cx;
}

// Breaks one paragraph at spaces, or between characters where a word is
// wider than the line (Japanese text has no spaces).
void wrapParagraph(HDC dc, const std::string &text, int width, std::vector<std::string> *lines)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start, last_space = std::string::npos;
        while (end < text.size()) {
            size_t next = utf8Next(text, end);
            // The test end > start lets the first character through even if it is wider than the
            // line, so each round takes at least one and the loop ends.
            if (end > start && widthOf(dc, text.substr(start, next - start)) > width) break;
            if (text[end] == ' ') last_space = end;
            end = next;
        }
        // With room for four equal characters, "aa bbb" stops at index 4; the space at 2 pulls end
        // back, giving "aa", and the next line starts at "bbb" once the space is skipped. A space
        // at the start itself is not used, as it would give an empty line.
        if (end < text.size() && last_space != std::string::npos && last_space > start) end = last_space;
        lines->push_back(text.substr(start, end - start));
        start = end;
        while (start < text.size() && text[start] == ' ') start++;
    }
}

std::vector<std::string> wrapText(HDC dc, const std::string &text, int width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= gives one last round after a trailing newline: "a\n" yields "a" and a blank line, and
    // an empty text yields one blank line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        if (paragraph.empty())
            lines.emplace_back();
        else
            wrapParagraph(dc, paragraph, width, &lines);
        start = end + 1;
    }
    return lines;
}

Metrics scaled(int dpi)
{
    auto s = [dpi](int n) { return MulDiv(n, dpi, 96); };
    const Metrics &m = kMetrics96;
    return {s(m.margin),        s(m.icon),       s(m.gap),        s(m.button_width),
            s(m.button_height), s(m.button_gap), s(m.text_width), s(m.min_width)};
}

bool hasIcon(const BoxState *s) { return (s->request->flags & MB_ICONMASK) != 0; }

int textLeft(const BoxState *s) { return s->m.margin + (hasIcon(s) ? s->m.icon + s->m.gap : 0); }

int textHeight(const BoxState *s) { return int(s->lines.size()) * s->line_height; }

int textTop(const BoxState *s)
{
    // A short text is centred on the icon.
    int icon = hasIcon(s) ? s->m.icon : 0;
    // One 16-pixel line beside a 32-pixel icon starts at 16 + 8 = 24; with 48 pixels of text the
    // difference is negative, and max keeps the text at the margin.
    return s->m.margin + std::max(0, (icon - textHeight(s)) / 2);
}

int buttonsTop(const BoxState *s)
{
    int icon = hasIcon(s) ? s->m.icon : 0;
    // Below whichever is taller, icon or text: 16 + 32 + 16 + 12 = 76 for a short text with an
    // icon. createButtons and clientSize both take the row's place from here, so they agree.
    return s->m.margin + std::max(icon, textHeight(s)) + s->m.margin + s->m.gap;
}

SIZE clientSize(HDC dc, const BoxState *s)
{
    int text = 0;
    for (const std::string &line : s->lines) text = std::max(text, widthOf(dc, line));
    int count = int(s->buttons.size());
    int row = count * s->m.button_width + (count - 1) * s->m.button_gap;
    // The widest of three needs: OK and Cancel take 2 * 80 + 8 + 2 * 16 = 200, so with a short
    // text min_width makes it 220.
    int width = std::max({textLeft(s) + text + s->m.margin, row + 2 * s->m.margin, s->m.min_width});
    return {width, buttonsTop(s) + s->m.button_height + s->m.margin};
}

// The type's picture: a disc with a letter for information, question and
// error, a triangle with "!" for a warning.
void drawIcon(HDC dc, const BoxState *s)
{
    UINT icon = s->request->flags & MB_ICONMASK;
    int x = s->m.margin, y = s->m.margin, size = s->m.icon;
    COLORREF fill = icon == MB_ICONERROR     ? RGB(0xD8, 0x3B, 0x3B)
                    : icon == MB_ICONWARNING ? RGB(0xF2, 0xB1, 0x1D)
                                             : RGB(0x1E, 0x70, 0xC8);
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, fill);
    HGDIOBJ old_brush = SelectObject(dc, brush), old_pen = SelectObject(dc, pen);
    if (icon == MB_ICONWARNING) {
        POINT points[] = {{x + size / 2, y + 1}, {x + size - 1, y + size - 2}, {x, y + size - 2}};
        Polygon(dc, points, 3);
    } else {
        Ellipse(dc, x, y, x + size, y + size);
    }
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(brush);
    DeleteObject(pen);
    const char *glyph = icon == MB_ICONERROR      ? "\xC3\x97"
                        : icon == MB_ICONWARNING  ? "!"
                        : icon == MB_ICONQUESTION ? "?"
                                                  : "i";
    LOGFONTA spec = {};
    spec.lfHeight = -size * 5 / 8;
    spec.lfWeight = FW_BOLD;
    strcpy(spec.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirectA(&spec);
    RECT box = {x, y + (icon == MB_ICONWARNING ? size / 8 : 0), x + size, y + size};
    controlText(dc, font, box, glyph, 1,
                icon == MB_ICONWARNING ? RGB(0x20, 0x20, 0x20) : RGB(0xFF, 0xFF, 0xFF));
    DeleteObject(font);
}

void paintBox(HWND box, BoxState *s)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(box, &paint);
    const ControlColors &c = controlColors();
    RECT client;
    GetClientRect(box, &client);
    // The whole client area is filled here, because boxProc answers WM_ERASEBKGND without erasing.
    controlFill(dc, client, c.face);
    if (hasIcon(s)) drawIcon(dc, s);
    // The same font as runBox measured with; another would make the lines miss their wrapped
    // width.
    HGDIOBJ old = SelectObject(dc, controlDefaultFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, c.text);
    int y = textTop(s);
    for (const std::string &line : s->lines) {
        TextOutA(dc, textLeft(s), y, line.data(), int(line.size()));
        y += s->line_height;
    }
    SelectObject(dc, old);
    EndPaint(box, &paint);
}

void finish(HWND box, int answer)
{
    BoxState *s = stateOf(box);
    // Ignores a dismissal that has no answer. After the first answer later ones, such as a second
    // click before the loop has ended, change nothing.
    if (!s || answer == 0 || s->request->done) return;
    s->result = answer;
    s->request->done = 1;
    // The modal loop looks at its flag after a message: give it one.
    PostMessageA(box, WM_NULL, 0, 0);
}

// The letters of the buttons, and dialog navigation for the rest.
bool boxKey(HWND box, HWND from, UINT message, WPARAM key, LPARAM lparam)
{
    BoxState *s = stateOf(box);
    if (!s) return false;
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return false;
    // Letter key codes equal the upper-case ASCII codes, and the table holds lower case. Other
    // keys become 0, which the loop skips so that it does not match the buttons without a letter.
    int letter = key >= 'A' && key <= 'Z' ? tolower(int(key)) : 0;
    for (const BoxButton &b : s->buttons)
        if (letter && b.letter == letter) {
            SendMessageA(GetDlgItem(box, b.id), BM_CLICK, 0, 0);
            return true;
        }
    // IsDialogMessageA wants a whole message, so one is rebuilt from the parts; it handles Tab,
    // the arrows, Return and Escape and tells whether it took the key.
    MSG msg = {};
    msg.hwnd = from;
    msg.message = message;
    msg.wParam = key;
    msg.lParam = lparam;
    return IsDialogMessageA(box, &msg) != FALSE;
}

LRESULT buttonProc(HWND button, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The focus is on a button, so keys arrive here and not at the box; boxKey sees them first,
    // and only what it leaves goes to the class's procedure.
    HWND box = GetParent(button);
    if (boxKey(box, button, message, wparam, lparam)) return 0;
    return CallWindowProcA(g_button_proc, button, message, wparam, lparam);
}

LRESULT boxProc(HWND box, UINT message, WPARAM wparam, LPARAM lparam)
{
    BoxState *s = stateOf(box);
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (s) {
            paintBox(box, s);
            return 0;
        }
        break;
    case WM_COMMAND:
        if (!s) break;
        // Escape sends IDCANCEL without a control: it answers only where
        // the box has a way out.
        if (lparam == 0 && LOWORD(wparam) == IDCANCEL)
            finish(box, dismissAnswer(s->request->flags));
        else if (hasButton(s->buttons, LOWORD(wparam)))
            finish(box, LOWORD(wparam));
        return 0;
    case WM_CLOSE:
        // The window is not destroyed here: finish only ends the loop, and runBox tears the box
        // down. Where dismissAnswer gives 0 the close request is swallowed.
        if (s) finish(box, dismissAnswer(s->request->flags));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (boxKey(box, box, message, wparam, lparam)) return 0;
        break;
    default: break;
    }
    return DefWindowProcA(box, message, wparam, lparam);
}

int defaultIndex(UINT type, size_t count)
{
    // The bits from 8 up hold the number: MB_DEFBUTTON2 is 0x100 and gives 1. A number past the
    // last button falls back to the first.
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < count ? int(index) : 0;
}

const char *labelOf(const BoxButton &button) { return nativeDialogText(button.key, button.english); }

void createButtons(HWND box, BoxState *s, int client_width)
{
    int count = int(s->buttons.size());
    int row = count * s->m.button_width + (count - 1) * s->m.button_gap;
    int x = (client_width - row) / 2, y = buttonsTop(s);
    int chosen = defaultIndex(s->request->flags, s->buttons.size());
    HWND focus = nullptr;
    for (int i = 0; i < count; i++) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0u) |
                      (i == chosen ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND button = CreateWindowExA(
            0, WC_BUTTONA, labelOf(s->buttons[size_t(i)]), style, x, y, s->m.button_width, s->m.button_height,
            box, reinterpret_cast<HMENU>(intptr_t(s->buttons[size_t(i)].id)), nullptr, nullptr);
        // Must be read before the next line replaces it, or buttonProc would call itself without
        // end. All the buttons share one class, so each round stores the same value.
        g_button_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(button, GWLP_WNDPROC));
        SetWindowLongPtrA(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buttonProc));
        if (i == chosen) focus = button;
        x += s->m.button_width + s->m.button_gap;
    }
    if (focus) SetFocus(focus);
}

struct Disabled {
    HWND box;
    std::vector<HWND> windows;
};

BOOL disableOther(HWND hwnd, LPARAM data)
{
    Disabled *d = reinterpret_cast<Disabled *>(data);
    // Windows already disabled are left off the list, so that runBox does not enable them at the
    // end.
    if (hwnd != d->box && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
        EnableWindow(hwnd, FALSE);
        d->windows.push_back(hwnd);
    }
    return TRUE;
}

// The windows the box holds off while it is up: its owner's top level, or
// with MB_TASKMODAL and no owner every other top level of the thread.
Disabled disableOwners(HWND box, HWND owner, UINT type)
{
    Disabled d{box, {}};
    HWND root = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
    if (root) {
        if (IsWindowEnabled(root)) {
            EnableWindow(root, FALSE);
            d.windows.push_back(root);
        }
    } else if (type & MB_TASKMODAL) {
        EnumThreadWindows(GetCurrentThreadId(), disableOther, reinterpret_cast<LPARAM>(&d));
    }
    return d;
}

int unattendedAnswer(NativeDialogRequest *request)
{
    int answer = dismissAnswer(request->flags);
    // MB_YESNO answers IDNO; MB_ABORTRETRYIGNORE has no No and answers its first button, IDABORT.
    if (answer == 0)
        answer = hasButton(buttonsOf(request->flags), IDNO) ? IDNO : buttonsOf(request->flags)[0].id;
    axDebug(10, "MessageBoxA", "nobody to answer \"%s\": %d\n", request->text.c_str(), answer);
    return answer;
}

int runBox(NativeDialogRequest *request)
{
    if (!nativeRegisterDialogClass(kBoxClass, boxProc)) return 0;
    HWND previous = GetActiveWindow();
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    // Owned, so that the desktop keeps the box above the window it waits on.
    HWND owner = nativeDialogOwner(request->owner);
    HWND box = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kBoxClass, request->title.c_str(),
                               style, 0, 0, 100, 100, owner, nullptr, nullptr, nullptr);
    if (!box) return 0;
    // From here until it is cleared, nativeTestAnswerMessageBox can find the box's buttons.
    request->window = box;
    HDC dc = GetDC(box);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    BoxState state{request, buttonsOf(request->flags), {}, dpi > 0 ? scaled(dpi) : kMetrics96, 0, 0};
    HGDIOBJ old = SelectObject(dc, controlDefaultFont());
    state.line_height = controlTextHeight(dc, controlDefaultFont());
    state.lines = wrapText(dc, request->text, state.m.text_width);
    // All buttons grow to suit the widest label: one of 70 pixels needs 70 + 2 * 16 = 102 instead
    // of 80. This has to come before clientSize and createButtons, which lay out the row with that
    // width.
    for (const BoxButton &b : state.buttons)
        state.m.button_width = std::max(state.m.button_width, widthOf(dc, labelOf(b)) + 2 * state.m.margin);
    SIZE client = clientSize(dc, &state);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    SetWindowLongPtrA(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    nativePlaceDialog(box, owner, client);
    createButtons(box, &state, client.cx);
    Disabled disabled = disableOwners(box, request->owner, request->flags);
    ShowWindow(box, SW_SHOW);
    if (request->flags & (MB_SETFOREGROUND | MB_TOPMOST | MB_TASKMODAL | MB_SYSTEMMODAL))
        SetForegroundWindow(box);
    SetActiveWindow(box);
    nativeRunModalLoop(box, &request->done);
    // Enabled before the box is destroyed, so that activation has an enabled window to go to. Each
    // handle is checked because its window may have gone while the loop ran.
    for (HWND w : disabled.windows)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    SetWindowLongPtrA(box, GWLP_USERDATA, 0);
    DestroyWindow(box);
    request->window = nullptr;
    if (previous && IsWindow(previous)) SetActiveWindow(previous);
    return state.result;
}

} // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    NATIVE_GUI_OR(0);
    NativeDialogRequest request{};
    request.kind = NATIVE_TEST_DIALOG_MESSAGE_BOX;
    request.owner = owner;
    request.title = caption ? caption : "Error";
    request.text = text ? text : "";
    request.flags = type;
    request.filter_index = -1;
    // Answered without a window and without a push, so the test API does not see this request.
    if (nativeDialogsUnattended()) return unattendedAnswer(&request);
    // Pushed before the box exists, so that the test API can find it during the loop, and popped
    // even when runBox fails, since the request is a local that ends with this call.
    nativeDialogPush(&request);
    int answer = runBox(&request);
    nativeDialogPop(&request);
    return answer;
}
