// The EDIT class: one-line and multi-line text fields with a caret, a
// selection made by mouse or keys, the clipboard, one level of undo and a
// length limit. The parent hears of every change as EN_UPDATE then
// EN_CHANGE, of focus as EN_SETFOCUS and EN_KILLFOCUS, and of text refused
// for the limit as EN_MAXTEXT.
#include <string>
#include <string_view>
#include <vector>

#include "native/controls/control_internal.h"

namespace {

const int kMarginX = 2;
const int kMarginY = 1;
const int kDefaultLimit = 30000;
const int kNoLimit = 0x7FFFFFFE;
const int kWheelLines = 3;
const UINT_PTR kBlinkTimer = 0xEB;

struct Snapshot {
    std::string text;
    int anchor;
    int caret;
};

// A line as shown: text[begin, end). A soft line was broken by wrapping:
// its end is where the next line begins, and no line break lies between.
struct Line {
    int begin;
    int end;
    bool soft;
};

// The lines as last laid out, and what they were laid out for (width 0:
// no wrapping).
struct Layout {
    std::vector<Line> lines;
    std::string text;
    int width = -1;
    HFONT font = nullptr;
    bool multi = false;
    char mask = 0;
};

struct EditState {
    std::string text; // UTF-8; a multi-line field ends lines in CR LF
    int anchor;       // where the selection began
    int caret;        // where it ends: the caret stands here
    Snapshot undo;    // the text before the last change
    bool can_undo;
    bool typing; // the last change was typed at the caret: more typing joins it
    bool modified;
    int limit; // bytes
    char mask; // password character, 0 when the text shows
    bool focused;
    bool caret_off; // the blinking caret is in its hidden half
    bool tracking;  // selecting with the mouse, capture is ours
    HFONT font;
    int scroll_x;   // pixels the text is moved left
    int first_line; // multi-line: the line at the top
    int goal_x;     // multi-line: the column Up and Down keep, -1 none
    mutable Layout layout;
};

UINT styleOf(HWND hwnd) { return UINT(GetWindowLongA(hwnd, GWL_STYLE)); }

bool isMultiLine(HWND hwnd) { return (styleOf(hwnd) & ES_MULTILINE) != 0; }

bool isReadOnly(HWND hwnd) { return (styleOf(hwnd) & ES_READONLY) != 0; }

// --- Characters and lines ---------------------------------------------

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The nearest character boundary at or before pos; CR LF is one unit.
int snap(const std::string &text, int pos)
{
    int size = int(text.size());
    pos = pos < 0 ? 0 : pos > size ? size : pos;
    while (pos > 0 && pos < size && isContinuation(text[size_t(pos)])) pos--;
    if (pos > 0 && pos < size && text[size_t(pos)] == '\n' && text[size_t(pos - 1)] == '\r') pos--;
    return pos;
}

int nextChar(const std::string &text, int pos)
{
    int size = int(text.size());
    if (pos >= size) return size;
    if (text[size_t(pos)] == '\r' && pos + 1 < size && text[size_t(pos + 1)] == '\n') return pos + 2;
    pos++;
    while (pos < size && isContinuation(text[size_t(pos)])) pos++;
    return pos;
}

int previousChar(const std::string &text, int pos) { return pos <= 0 ? 0 : snap(text, pos - 1); }

// Word characters: letters, digits, underscore and everything beyond
// ASCII (a run of kana or kanji moves as one word).
int charClass(const std::string &text, int pos)
{
    unsigned char c = static_cast<unsigned char>(text[size_t(pos)]);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return 0;
    if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) return 1;
    return 2;
}

int wordLeft(const std::string &text, int pos)
{
    while (pos > 0 && charClass(text, previousChar(text, pos)) == 0) pos = previousChar(text, pos);
    if (pos == 0) return 0;
    int kind = charClass(text, previousChar(text, pos));
    while (pos > 0 && charClass(text, previousChar(text, pos)) == kind) pos = previousChar(text, pos);
    return pos;
}

int wordRight(const std::string &text, int pos)
{
    int size = int(text.size());
    if (pos < size) {
        int kind = charClass(text, pos);
        while (pos < size && kind != 0 && charClass(text, pos) == kind) pos = nextChar(text, pos);
    }
    while (pos < size && charClass(text, pos) == 0 && text[size_t(pos)] != '\r' && text[size_t(pos)] != '\n')
        pos = nextChar(text, pos);
    return pos;
}

// Starts of the lines: one line unless multi-line.
std::vector<int> lineStarts(const std::string &text, bool multi_line)
{
    std::vector<int> starts{0};
    if (!multi_line) return starts;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        starts.push_back(int(at + 1));
    return starts;
}

int lineEnd(const std::string &text, bool multi_line, int start)
{
    if (!multi_line) return int(text.size());
    size_t at = text.find('\n', size_t(start));
    if (at == std::string::npos) return int(text.size());
    return at > size_t(start) && text[at - 1] == '\r' ? int(at - 1) : int(at);
}

int lineOf(const std::vector<Line> &lines, int pos)
{
    int line = 0;
    while (line + 1 < int(lines.size()) && lines[size_t(line + 1)].begin <= pos) line++;
    return line;
}

int selectionStart(const EditState *s) { return s->anchor < s->caret ? s->anchor : s->caret; }

int selectionEnd(const EditState *s) { return s->anchor < s->caret ? s->caret : s->anchor; }

// --- Measuring --------------------------------------------------------

// A device context with the field's font selected.
class Ruler {
public:
    Ruler(HWND hwnd, HFONT font, HDC paint_dc = nullptr)
        : hwnd_(hwnd), dc_(paint_dc ? paint_dc : GetDC(hwnd)), own_(paint_dc == nullptr)
    {
        old_ = SelectObject(dc_, font ? font : controlDefaultFont());
        TEXTMETRICA metrics = {};
        GetTextMetricsA(dc_, &metrics);
        height_ = metrics.tmHeight > 0 ? metrics.tmHeight : 16;
    }
    ~Ruler()
    {
        SelectObject(dc_, old_);
        if (own_) ReleaseDC(hwnd_, dc_);
    }
    Ruler(const Ruler &) = delete;
    Ruler &operator=(const Ruler &) = delete;
    int width(std::string_view text) const
    {
        if (text.empty()) return 0;
        SIZE size = {};
        GetTextExtentPoint32A(dc_, text.data(), int(text.size()), &size);
        return size.cx;
    }
    int height() const { return height_; }
    HDC dc() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
    bool own_;
    HGDIOBJ old_;
    int height_;
};

// What the field shows for text[begin, end): the mask once per character
// in a password field.
std::string shown(const EditState *s, int begin, int end)
{
    if (!s->mask) return s->text.substr(size_t(begin), size_t(end - begin));
    std::string out;
    for (int at = begin; at < end; at = nextChar(s->text, at)) out += s->mask;
    return out;
}

int textAreaWidth(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int width = client.right - 2 * controlScaled(kMarginX);
    return width > 1 ? width : 1;
}

// A one-line field is never lower than its text and a margin above and
// below: fields laid out at a fixed height would otherwise cut a taller
// font's descenders ("_" of a name, "g" and "y"), as a scaled or a
// Japanese desktop's font is. The text's height covers the ascent and the
// descent of every font it may be drawn in (GetTextMetrics).
int lowestHeight(HWND hwnd, const EditState *s)
{
    if (isMultiLine(hwnd)) return 0;
    Ruler ruler(hwnd, s->font);
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, DWORD(styleOf(hwnd)), FALSE, DWORD(GetWindowLongA(hwnd, GWL_EXSTYLE)));
    // A field without a frame (the edit part of a combo box) lies in a box
    // that gives it its margins.
    int frame_height = frame.bottom - frame.top;
    int margin = frame_height > 0 ? controlScaled(kMarginY) : 0;
    return ruler.height() + 2 * margin + frame_height;
}

void keepTextHeight(HWND hwnd, const EditState *s, WINDOWPOS *pos)
{
    if (pos) pos->cy = std::max(pos->cy, lowestHeight(hwnd, s));
}

// Grows the field now when its font or frame asks for more room.
void growToText(HWND hwnd, const EditState *s)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    if (r.bottom - r.top >= lowestHeight(hwnd, s)) return;
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int visibleLines(HWND hwnd, const Ruler &ruler)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int lines = (client.bottom - 2 * controlScaled(kMarginY)) / ruler.height();
    return lines > 1 ? lines : 1;
}

// Where a line begins on the screen, before scrolling: right and centred
// fields move a line that fits.
int lineOrigin(HWND hwnd, const Ruler &ruler, const EditState *s, int begin, int end)
{
    UINT align = styleOf(hwnd) & (ES_CENTER | ES_RIGHT);
    if (align == ES_LEFT) return controlScaled(kMarginX);
    int free = textAreaWidth(hwnd) - ruler.width(shown(s, begin, end));
    if (free <= 0) return controlScaled(kMarginX);
    return controlScaled(kMarginX) + (align == ES_CENTER ? free / 2 : free);
}

int caretX(HWND hwnd, const Ruler &ruler, const EditState *s, int line_begin, int line_end, int pos)
{
    return lineOrigin(hwnd, ruler, s, line_begin, line_end) + ruler.width(shown(s, line_begin, pos));
}

// --- Lines ------------------------------------------------------------

// A multi-line field that does not scroll sideways wraps its lines at the
// right edge.
bool wraps(HWND hwnd)
{
    UINT style = styleOf(hwnd);
    return (style & ES_MULTILINE) && !(style & ES_AUTOHSCROLL);
}

bool isBlank(const std::string &text, int pos)
{
    return text[size_t(pos)] == ' ' || text[size_t(pos)] == '\t';
}

// Where text[begin, end), too wide for width, breaks: after the last word
// that fits, the blanks after it staying on the line (they may hang past
// the edge); end when only blanks overflow. A word wider than the field
// breaks after its last character that fits, one character at least.
int wrapPoint(const Ruler &ruler, const EditState *s, int begin, int end, int width)
{
    const std::string &text = s->text;
    int best = begin;
    for (int pos = begin; pos < end;) {
        int word_end = pos;
        while (word_end < end && !isBlank(text, word_end)) word_end = nextChar(text, word_end);
        if (word_end > begin && ruler.width(shown(s, begin, word_end)) > width) break;
        int next = word_end;
        while (next < end && isBlank(text, next)) next++;
        if (next >= end) return end;
        best = pos = next;
    }
    if (best > begin) return best;
    // Widths grow with the prefix: a binary search over the character
    // boundaries finds the last one that fits.
    std::vector<int> stops;
    for (int pos = nextChar(text, begin); pos < end; pos = nextChar(text, pos)) stops.push_back(pos);
    size_t low = 0, high = stops.size();
    while (low < high) {
        size_t middle = (low + high) / 2;
        if (ruler.width(shown(s, begin, stops[middle])) <= width)
            low = middle + 1;
        else
            high = middle;
    }
    return low == 0 ? nextChar(text, begin) : stops[low - 1];
}

void wrapLine(HWND hwnd, const EditState *s, int begin, int end, int width, std::vector<Line> &out)
{
    Ruler ruler(hwnd, s->font);
    while (ruler.width(shown(s, begin, end)) > width) {
        int at = wrapPoint(ruler, s, begin, end, width);
        if (at >= end) break;
        out.push_back(Line{begin, at, true});
        begin = at;
    }
    out.push_back(Line{begin, end, false});
}

// The lines as shown: one unless multi-line; a wrapping field breaks the
// lines that are wider than its text area. The layout is kept until the
// text, the width or the font changes.
std::vector<Line> lines(HWND hwnd, const EditState *s)
{
    bool multi = isMultiLine(hwnd);
    int width = wraps(hwnd) ? textAreaWidth(hwnd) : 0;
    Layout &kept = s->layout;
    if (kept.width == width && kept.multi == multi && kept.font == s->font && kept.mask == s->mask &&
        kept.text == s->text)
        return kept.lines;
    std::vector<Line> out;
    for (int begin : lineStarts(s->text, multi)) {
        int end = lineEnd(s->text, multi, begin);
        if (width > 0 && end > begin)
            wrapLine(hwnd, s, begin, end, width, out);
        else
            out.push_back(Line{begin, end, false});
    }
    kept = Layout{
        .lines = out, .text = s->text, .width = width, .font = s->font, .multi = multi, .mask = s->mask};
    return out;
}

// Where the caret goes at the end of a line: a soft line's end is the next
// line's beginning, so its last character stands for it.
int lineStop(const std::string &text, const Line &line)
{
    return line.soft ? previousChar(text, line.end) : line.end;
}

// The position nearest to client point x, y.
int hitTest(HWND hwnd, const EditState *s, int x, int y)
{
    Ruler ruler(hwnd, s->font);
    bool multi = isMultiLine(hwnd);
    std::vector<Line> all = lines(hwnd, s);
    int line = multi ? s->first_line + (y - controlScaled(kMarginY)) / ruler.height() : 0;
    if (y < controlScaled(kMarginY) && multi) line = s->first_line - 1;
    line = line < 0 ? 0 : line >= int(all.size()) ? int(all.size()) - 1 : line;
    int begin = all[size_t(line)].begin;
    int end = all[size_t(line)].end;
    int want = x + s->scroll_x;
    // Widths grow with the prefix: a binary search over the character
    // boundaries finds the last one left of the point, then the nearer of
    // it and the next.
    std::vector<int> stops;
    for (int pos = begin; pos < end; pos = nextChar(s->text, pos)) stops.push_back(pos);
    if (!all[size_t(line)].soft) stops.push_back(end);
    size_t low = 0, high = stops.size() - 1;
    while (low < high) {
        size_t middle = (low + high + 1) / 2;
        if (caretX(hwnd, ruler, s, begin, end, stops[middle]) <= want)
            low = middle;
        else
            high = middle - 1;
    }
    if (low + 1 < stops.size()) {
        int left = caretX(hwnd, ruler, s, begin, end, stops[low]);
        int right = caretX(hwnd, ruler, s, begin, end, stops[low + 1]);
        if (right - want < want - left) return stops[low + 1];
    }
    return stops[low];
}

// --- Scrolling --------------------------------------------------------

void updateScrollBar(HWND hwnd, const EditState *s, int line_count, int page)
{
    if (!(styleOf(hwnd) & WS_VSCROLL)) return;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = line_count - 1;
    info.nPage = UINT(page);
    info.nPos = s->first_line;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

int clampFirstLine(int first, int line_count, int page)
{
    int last = line_count - page;
    if (first > last) first = last;
    return first < 0 ? 0 : first;
}

// Moves the view so that the caret shows.
void scrollToCaret(HWND hwnd, EditState *s)
{
    Ruler ruler(hwnd, s->font);
    bool multi = isMultiLine(hwnd);
    std::vector<Line> all = lines(hwnd, s);
    int line = lineOf(all, s->caret);
    int begin = all[size_t(line)].begin;
    int end = all[size_t(line)].end;
    int x = caretX(hwnd, ruler, s, begin, end, s->caret) - controlScaled(kMarginX);
    int width = textAreaWidth(hwnd);
    if (wraps(hwnd))
        s->scroll_x = 0; // the lines fit: blanks past the edge hang out of sight
    else if (x - s->scroll_x >= width)
        s->scroll_x = x - width + width / 4;
    else if (x < s->scroll_x)
        s->scroll_x = x - width / 4 > 0 ? x - width / 4 : 0;
    // Never more than the line needs (the field may have grown): a line
    // that fits is not scrolled at all.
    int needed = caretX(hwnd, ruler, s, begin, end, end) - controlScaled(kMarginX) + 1 - width;
    if (s->scroll_x > needed) s->scroll_x = needed > 0 ? needed : 0;
    if (!multi) return;
    int page = visibleLines(hwnd, ruler);
    if (line < s->first_line)
        s->first_line = line;
    else if (line >= s->first_line + page)
        s->first_line = line - page + 1;
    s->first_line = clampFirstLine(s->first_line, int(all.size()), page);
    updateScrollBar(hwnd, s, int(all.size()), page);
}

void scrollLines(HWND hwnd, EditState *s, int first)
{
    Ruler ruler(hwnd, s->font);
    int count = int(lines(hwnd, s).size());
    int page = visibleLines(hwnd, ruler);
    first = clampFirstLine(first, count, page);
    if (first == s->first_line) return;
    s->first_line = first;
    updateScrollBar(hwnd, s, count, page);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void onVerticalScroll(HWND hwnd, EditState *s, WPARAM wparam)
{
    Ruler ruler(hwnd, s->font);
    int page = visibleLines(hwnd, ruler);
    int first = s->first_line;
    switch (LOWORD(wparam)) {
    case SB_LINEUP: first--; break;
    case SB_LINEDOWN: first++; break;
    case SB_PAGEUP: first -= page; break;
    case SB_PAGEDOWN: first += page; break;
    case SB_TOP: first = 0; break;
    case SB_BOTTOM: first = int(s->text.size()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: first = short(HIWORD(wparam)); break;
    default: return;
    }
    scrollLines(hwnd, s, first);
}

// --- Caret ------------------------------------------------------------

// The caret's column on the screen; empty when its line is scrolled away.
RECT caretRect(HWND hwnd, const EditState *s)
{
    Ruler ruler(hwnd, s->font);
    bool multi = isMultiLine(hwnd);
    std::vector<Line> all = lines(hwnd, s);
    int line = lineOf(all, s->caret);
    const Line &row = all[size_t(line)];
    int x = caretX(hwnd, ruler, s, row.begin, row.end, s->caret) - s->scroll_x;
    RECT client;
    GetClientRect(hwnd, &client);
    int y = multi ? controlScaled(kMarginY) + (line - s->first_line) * ruler.height()
                  : (client.bottom - ruler.height()) / 2;
    return RECT{x, y, x + 1, y + ruler.height()};
}

// The caret shows at once after every move or change, and blinks at the
// desktop's rate while the field has the focus. Each half of a blink
// repaints the caret's column from the field itself, so it never leaves
// marks behind.
void restartBlink(HWND hwnd, EditState *s)
{
    s->caret_off = false;
    UINT blink = GetCaretBlinkTime();
    if (s->focused && blink != INFINITE)
        SetTimer(hwnd, kBlinkTimer, blink, nullptr);
    else
        KillTimer(hwnd, kBlinkTimer);
}

void blink(HWND hwnd, EditState *s)
{
    if (!s->focused) {
        KillTimer(hwnd, kBlinkTimer);
        return;
    }
    s->caret_off = !s->caret_off;
    RECT caret = caretRect(hwnd, s);
    InflateRect(&caret, 1, 0);
    InvalidateRect(hwnd, &caret, FALSE);
}

// --- Changing the text ------------------------------------------------

void notify(HWND hwnd, WORD code) { controlCommand(hwnd, code); }

void changed(HWND hwnd, EditState *s)
{
    scrollToCaret(hwnd, s);
    restartBlink(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    notify(hwnd, EN_UPDATE);
    notify(hwnd, EN_CHANGE);
}

// Text as this field holds it: a one-line field keeps the first line of
// what the user pastes; a multi-line field ends every line in CR LF.
std::string fieldText(HWND hwnd, std::string_view text)
{
    if (!isMultiLine(hwnd)) {
        size_t end = text.find_first_of("\r\n");
        return std::string(text.substr(0, end));
    }
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) out += '\n';
    }
    return out;
}

// The longest head of text that fits in room bytes without cutting a
// character.
std::string_view fitting(std::string_view text, size_t room)
{
    if (text.size() <= room) return text;
    size_t end = room;
    while (end > 0 && isContinuation(text[end])) end--;
    if (end > 0 && text[end] == '\n' && text[end - 1] == '\r') end--;
    return text.substr(0, end);
}

enum UndoMode { kNoUndo, kUndoable, kTyped };

// Replaces the selection with text. Text beyond the limit is refused with
// EN_MAXTEXT; nothing changes when nothing is left to change.
void replaceSelection(HWND hwnd, EditState *s, std::string_view text, UndoMode mode)
{
    int start = selectionStart(s);
    int end = selectionEnd(s);
    size_t kept = s->text.size() - size_t(end - start);
    size_t room = size_t(s->limit) > kept ? size_t(s->limit) - kept : 0;
    std::string_view insert = fitting(text, room);
    if (insert.size() < text.size()) notify(hwnd, EN_MAXTEXT);
    if (insert.empty() && start == end) return;
    bool joins = mode == kTyped && s->typing && s->can_undo && start == end;
    if (mode != kNoUndo && !joins) {
        s->undo = Snapshot{s->text, s->anchor, s->caret};
        s->can_undo = true;
    } else if (mode == kNoUndo) {
        s->can_undo = false; // a change that cannot be undone ends the undo
    }
    s->typing = mode == kTyped;
    s->text.replace(size_t(start), size_t(end - start), insert);
    s->anchor = s->caret = start + int(insert.size());
    s->modified = true;
    s->goal_x = -1;
    changed(hwnd, s);
}

void undo(HWND hwnd, EditState *s)
{
    if (!s->can_undo) return;
    // Undo twice is redo: the undone text becomes the undo.
    Snapshot now{s->text, s->anchor, s->caret};
    s->text = s->undo.text;
    s->anchor = s->undo.anchor;
    s->caret = s->undo.caret;
    s->undo = now;
    s->typing = false;
    s->modified = true;
    changed(hwnd, s);
}

void setText(HWND hwnd, EditState *s, const char *text)
{
    s->text = text ? text : "";
    s->anchor = s->caret = 0;
    s->can_undo = false;
    s->typing = false;
    s->modified = false;
    s->scroll_x = 0;
    s->first_line = 0;
    s->goal_x = -1;
    scrollToCaret(hwnd, s);
    restartBlink(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void select(HWND hwnd, EditState *s, int anchor, int caret)
{
    anchor = snap(s->text, anchor);
    caret = snap(s->text, caret);
    s->typing = false;
    if (anchor == s->anchor && caret == s->caret) return;
    s->anchor = anchor;
    s->caret = caret;
    scrollToCaret(hwnd, s);
    restartBlink(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void moveCaret(HWND hwnd, EditState *s, int pos, bool extend)
{
    select(hwnd, s, extend ? s->anchor : pos, pos);
}

// --- Clipboard --------------------------------------------------------

bool copy(HWND hwnd, EditState *s)
{
    int start = selectionStart(s);
    int end = selectionEnd(s);
    if (start == end || s->mask) return false; // a password is never handed out
    if (!OpenClipboard(hwnd)) return false;
    size_t length = size_t(end - start);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    bool done = false;
    if (block) {
        char *bytes = static_cast<char *>(GlobalLock(block));
        s->text.copy(bytes, length, size_t(start));
        bytes[length] = '\0';
        GlobalUnlock(block);
        EmptyClipboard();
        done = SetClipboardData(CF_TEXT, block) != nullptr;
        if (!done) GlobalFree(block);
    }
    CloseClipboard();
    return done;
}

void paste(HWND hwnd, EditState *s)
{
    if (isReadOnly(hwnd) || !OpenClipboard(hwnd)) return;
    std::string text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        const char *bytes = static_cast<const char *>(GlobalLock(block));
        text.assign(bytes, strnlen(bytes, GlobalSize(block)));
        GlobalUnlock(block);
    }
    CloseClipboard();
    if (!text.empty()) replaceSelection(hwnd, s, fieldText(hwnd, text), kUndoable);
}

void clear(HWND hwnd, EditState *s)
{
    if (!isReadOnly(hwnd) && s->anchor != s->caret) replaceSelection(hwnd, s, "", kUndoable);
}

void cut(HWND hwnd, EditState *s)
{
    if (!isReadOnly(hwnd) && copy(hwnd, s)) clear(hwnd, s);
}

// --- Keyboard ---------------------------------------------------------

bool keyHeld(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The position one line up (-1) or down (+1), at the remembered column.
int verticalMove(HWND hwnd, EditState *s, int count)
{
    Ruler ruler(hwnd, s->font);
    std::vector<Line> all = lines(hwnd, s);
    int line = lineOf(all, s->caret);
    const Line &here = all[size_t(line)];
    if (s->goal_x < 0) s->goal_x = caretX(hwnd, ruler, s, here.begin, here.end, s->caret);
    int target = line + count;
    if (target < 0) return 0;
    if (target >= int(all.size())) return int(s->text.size());
    int y = controlScaled(kMarginY) + (target - s->first_line) * ruler.height();
    int goal = s->goal_x;
    int pos = hitTest(hwnd, s, goal - s->scroll_x, y);
    s->goal_x = goal;
    return pos;
}

int lineHome(HWND hwnd, const EditState *s)
{
    std::vector<Line> all = lines(hwnd, s);
    return all[size_t(lineOf(all, s->caret))].begin;
}

int lineEndOfCaret(HWND hwnd, const EditState *s)
{
    std::vector<Line> all = lines(hwnd, s);
    return lineStop(s->text, all[size_t(lineOf(all, s->caret))]);
}

void keyDown(HWND hwnd, EditState *s, WPARAM vk)
{
    bool shift = keyHeld(VK_SHIFT);
    bool control = keyHeld(VK_CONTROL);
    bool multi = isMultiLine(hwnd);
    int size = int(s->text.size());
    bool selected = s->anchor != s->caret;
    int page = 1;
    if (multi) {
        Ruler ruler(hwnd, s->font);
        page = visibleLines(hwnd, ruler);
    }
    int goal = s->goal_x;
    s->goal_x = -1;
    switch (vk) {
    case VK_LEFT:
        if (selected && !shift && !control) return moveCaret(hwnd, s, selectionStart(s), false);
        return moveCaret(hwnd, s, control ? wordLeft(s->text, s->caret) : previousChar(s->text, s->caret),
                         shift);
    case VK_RIGHT:
        if (selected && !shift && !control) return moveCaret(hwnd, s, selectionEnd(s), false);
        return moveCaret(hwnd, s, control ? wordRight(s->text, s->caret) : nextChar(s->text, s->caret),
                         shift);
    case VK_HOME: return moveCaret(hwnd, s, control || !multi ? 0 : lineHome(hwnd, s), shift);
    case VK_END: return moveCaret(hwnd, s, control || !multi ? size : lineEndOfCaret(hwnd, s), shift);
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        int step = vk == VK_UP || vk == VK_DOWN ? 1 : page;
        int sign = vk == VK_UP || vk == VK_PRIOR ? -1 : 1;
        if (!multi) {
            if (vk == VK_UP || vk == VK_DOWN)
                return moveCaret(
                    hwnd, s, sign < 0 ? previousChar(s->text, s->caret) : nextChar(s->text, s->caret), shift);
            return;
        }
        s->goal_x = goal;
        int pos = verticalMove(hwnd, s, sign * step);
        goal = s->goal_x;
        moveCaret(hwnd, s, pos, shift);
        s->goal_x = goal;
        return;
    }
    case VK_DELETE:
        if (shift) return cut(hwnd, s);
        if (isReadOnly(hwnd)) return;
        if (!selected) {
            int next = control ? wordRight(s->text, s->caret) : nextChar(s->text, s->caret);
            if (next == s->caret) return;
            s->anchor = next;
        }
        return replaceSelection(hwnd, s, "", kUndoable);
    case VK_INSERT:
        if (control)
            copy(hwnd, s);
        else if (shift)
            paste(hwnd, s);
        return;
    default: s->goal_x = goal; return;
    }
}

void backspace(HWND hwnd, EditState *s, bool word)
{
    if (s->anchor == s->caret) {
        int before = word ? wordLeft(s->text, s->caret) : previousChar(s->text, s->caret);
        if (before == s->caret) return;
        s->anchor = before;
    }
    replaceSelection(hwnd, s, "", kUndoable);
}

void typeText(HWND hwnd, EditState *s, std::string text)
{
    UINT style = styleOf(hwnd);
    if (isReadOnly(hwnd)) return;
    if ((style & ES_NUMBER) && (text.size() != 1 || text[0] < '0' || text[0] > '9')) return;
    for (char &c : text) {
        if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    replaceSelection(hwnd, s, text, kTyped);
}

void character(HWND hwnd, EditState *s, WPARAM code)
{
    bool multi = isMultiLine(hwnd);
    switch (code) {
    case 1: // Ctrl+A
        return select(hwnd, s, 0, int(s->text.size()));
    case 3: // Ctrl+C
        copy(hwnd, s);
        return;
    case 22: // Ctrl+V
        return paste(hwnd, s);
    case 24: // Ctrl+X
        return cut(hwnd, s);
    case 26: // Ctrl+Z
        return isReadOnly(hwnd) ? void() : undo(hwnd, s);
    case 8:
    case 127: // Ctrl+Backspace
        return isReadOnly(hwnd) ? void() : backspace(hwnd, s, code == 127);
    case 10:
    case 13:
        if (multi) typeText(hwnd, s, "\r\n");
        return;
    case 9:
        if (multi) typeText(hwnd, s, "\t");
        return;
    default:
        // One byte is one character only in ASCII: the rest of UTF-8
        // arrives as WM_IME_CHAR.
        if (code >= 32 && code < 127) typeText(hwnd, s, std::string(1, char(code)));
        return;
    }
}

// WM_IME_CHAR carries a character's UTF-8 bytes, lead byte highest.
void imeCharacter(HWND hwnd, EditState *s, WPARAM packed)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char byte = char((packed >> shift) & 0xFF);
        if (byte || !bytes.empty()) bytes += byte;
    }
    if (!bytes.empty()) typeText(hwnd, s, bytes);
}

// --- Mouse ------------------------------------------------------------

void selectWord(HWND hwnd, EditState *s, int pos)
{
    const std::string &text = s->text;
    if (pos >= int(text.size()) && pos > 0) pos = previousChar(text, pos);
    if (pos >= int(text.size())) return;
    int kind = charClass(text, pos);
    int begin = pos;
    while (begin > 0 && charClass(text, previousChar(text, begin)) == kind) begin = previousChar(text, begin);
    int end = nextChar(text, pos);
    while (end < int(text.size()) && charClass(text, end) == kind) end = nextChar(text, end);
    select(hwnd, s, begin, end);
}

LRESULT mouse(HWND hwnd, EditState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    int x = GET_X_LPARAM(lparam);
    int y = GET_Y_LPARAM(lparam);
    switch (message) {
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        s->goal_x = -1;
        moveCaret(hwnd, s, hitTest(hwnd, s, x, y), (wparam & MK_SHIFT) != 0);
        s->tracking = true;
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        selectWord(hwnd, s, hitTest(hwnd, s, x, y));
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking && (wparam & MK_LBUTTON)) moveCaret(hwnd, s, hitTest(hwnd, s, x, y), true);
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
        }
        return 0;
    default: return 0;
    }
}

// --- Painting ---------------------------------------------------------

void paintLine(HWND hwnd, const Ruler &ruler, const EditState *s, const Line &row, int y, bool show_selection)
{
    int begin = row.begin;
    int end = row.end;
    const ControlColors &c = controlColors();
    int x = caretX(hwnd, ruler, s, begin, end, begin) - s->scroll_x;
    HDC dc = ruler.dc();
    std::string line = shown(s, begin, end);
    SetTextColor(dc, IsWindowEnabled(hwnd) ? c.text : c.grey_text);
    TextOutA(dc, x, y, line.data(), int(line.size()));
    int from = selectionStart(s) > begin ? selectionStart(s) : begin;
    int to = selectionEnd(s) < end ? selectionEnd(s) : end;
    bool breaks = !row.soft && selectionEnd(s) > end && selectionStart(s) <= end && end < int(s->text.size());
    if (!show_selection || (from >= to && !breaks)) return;
    int left = caretX(hwnd, ruler, s, begin, end, from) - s->scroll_x;
    int right = caretX(hwnd, ruler, s, begin, end, to > from ? to : from) - s->scroll_x;
    if (breaks) right += ruler.height() / 3; // the line end is selected too
    controlFill(dc, RECT{left, y, right, y + ruler.height()}, c.accent);
    if (to > from) {
        std::string part = shown(s, from, to);
        SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
        TextOutA(dc, left, y, part.data(), int(part.size()));
    }
}

void paint(HWND hwnd, EditState *s, HDC dc, const RECT &client)
{
    const ControlColors &c = controlColors();
    bool enabled = IsWindowEnabled(hwnd) != 0;
    controlFill(dc, client, enabled && !isReadOnly(hwnd) ? c.field : c.face);
    {
        Ruler ruler(hwnd, s->font, dc);
        SetBkMode(dc, TRANSPARENT);
        bool multi = isMultiLine(hwnd);
        std::vector<Line> all = lines(hwnd, s);
        int page = multi ? visibleLines(hwnd, ruler) + 1 : 1;
        bool show_selection = s->focused || (styleOf(hwnd) & ES_NOHIDESEL);
        int top = multi ? controlScaled(kMarginY) : (client.bottom - ruler.height()) / 2;
        for (int line = multi ? s->first_line : 0; line < int(all.size()) && line < s->first_line + page;
             line++) {
            int y = top + (line - (multi ? s->first_line : 0)) * ruler.height();
            paintLine(hwnd, ruler, s, all[size_t(line)], y, show_selection);
        }
        if (s->focused && !s->caret_off) {
            int line = lineOf(all, s->caret);
            const Line &row = all[size_t(line)];
            int x = caretX(hwnd, ruler, s, row.begin, row.end, s->caret) - s->scroll_x;
            int y = top + (line - (multi ? s->first_line : 0)) * ruler.height();
            controlFill(dc, RECT{x, y, x + 1, y + ruler.height()}, c.text);
        }
    }
}

// --- Queries ----------------------------------------------------------

LRESULT getText(const EditState *s, WPARAM size, LPARAM lparam)
{
    char *buffer = reinterpret_cast<char *>(lparam);
    if (!buffer || size == 0) return 0;
    size_t length = fitting(s->text, size_t(size) - 1).size();
    s->text.copy(buffer, length);
    buffer[length] = '\0';
    return LRESULT(length);
}

LRESULT getLine(HWND hwnd, const EditState *s, WPARAM index, LPARAM lparam)
{
    char *buffer = reinterpret_cast<char *>(lparam);
    if (!buffer) return 0;
    WORD room;
    memcpy(&room, buffer, sizeof room);
    std::vector<Line> all = lines(hwnd, s);
    size_t line = isMultiLine(hwnd) ? size_t(index) : 0;
    if (line >= all.size()) return 0;
    int begin = all[line].begin;
    size_t length = size_t(all[line].end - begin);
    length = length < room ? length : room;
    s->text.copy(buffer, length, size_t(begin)); // no NUL, as Windows
    return LRESULT(length);
}

// EM_LINELENGTH: the length of the line holding pos; for -1 the characters
// of the selection's lines that are not selected.
LRESULT lineLength(HWND hwnd, const EditState *s, WPARAM wparam)
{
    std::vector<Line> all = lines(hwnd, s);
    if (int(wparam) == -1) {
        int first = all[size_t(lineOf(all, selectionStart(s)))].begin;
        int last_end = all[size_t(lineOf(all, selectionEnd(s)))].end;
        return (selectionStart(s) - first) + (last_end - selectionEnd(s));
    }
    const Line &line = all[size_t(lineOf(all, int(wparam)))];
    return line.end - line.begin;
}

LRESULT lineIndex(HWND hwnd, const EditState *s, WPARAM wparam)
{
    std::vector<Line> all = lines(hwnd, s);
    int line = int(wparam) == -1 ? lineOf(all, s->caret) : int(wparam);
    return line >= 0 && line < int(all.size()) ? all[size_t(line)].begin : -1;
}

LRESULT lineFromChar(HWND hwnd, const EditState *s, WPARAM wparam)
{
    int pos = int(wparam) == -1 ? selectionStart(s) : int(wparam);
    return lineOf(lines(hwnd, s), pos);
}

LRESULT getSelection(const EditState *s, WPARAM wparam, LPARAM lparam)
{
    DWORD start = DWORD(selectionStart(s));
    DWORD end = DWORD(selectionEnd(s));
    if (DWORD *out = reinterpret_cast<DWORD *>(wparam)) *out = start;
    if (DWORD *out = reinterpret_cast<DWORD *>(lparam)) *out = end;
    return LRESULT(DWORD(MAKELONG(start > 0xFFFF ? 0xFFFF : start, end > 0xFFFF ? 0xFFFF : end)));
}

// EM_SETSEL: -1 as start drops the selection, -1 as end is the end of the
// text; the caret goes to end.
void setSelection(HWND hwnd, EditState *s, WPARAM wparam, LPARAM lparam)
{
    int start = int(wparam);
    int end = int(lparam);
    int size = int(s->text.size());
    if (start == -1) return select(hwnd, s, s->caret, s->caret);
    if (end < 0 || end > size) end = size;
    if (start < 0 || start > size) start = size;
    select(hwnd, s, start, end);
}

// EM_POSFROMCHAR: the client point of the character at pos (x in the low
// word, y in the high word); -1 past the end of the text.
LRESULT positionOf(HWND hwnd, const EditState *s, WPARAM wparam)
{
    int pos = int(wparam);
    if (pos < 0 || pos > int(s->text.size())) return -1;
    pos = snap(s->text, pos);
    Ruler ruler(hwnd, s->font);
    bool multi = isMultiLine(hwnd);
    std::vector<Line> all = lines(hwnd, s);
    int line = lineOf(all, pos);
    const Line &row = all[size_t(line)];
    int x = caretX(hwnd, ruler, s, row.begin, row.end, pos) - s->scroll_x;
    RECT client;
    GetClientRect(hwnd, &client);
    int y = multi ? controlScaled(kMarginY) + (line - s->first_line) * ruler.height()
                  : (client.bottom - ruler.height()) / 2;
    return LRESULT(DWORD(MAKELONG(x, y)));
}

LRESULT dialogCode(HWND hwnd, WPARAM key)
{
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (!isMultiLine(hwnd) || key == VK_TAB || key == VK_ESCAPE) return code;
    if (key == VK_RETURN && !(styleOf(hwnd) & ES_WANTRETURN)) return code;
    return code | DLGC_WANTALLKEYS;
}

void setReadOnly(HWND hwnd, bool read_only)
{
    UINT style = styleOf(hwnd);
    style = read_only ? (style | ES_READONLY) : (style & ~UINT(ES_READONLY));
    SetWindowLongA(hwnd, GWL_STYLE, LONG(style));
    InvalidateRect(hwnd, nullptr, TRUE);
}

void onCreate(HWND hwnd, EditState *s, const CREATESTRUCTA *create)
{
    s->limit = kDefaultLimit;
    s->goal_x = -1;
    if ((styleOf(hwnd) & ES_PASSWORD) && !isMultiLine(hwnd)) s->mask = '*';
    setText(hwnd, s, create ? create->lpszName : nullptr);
    growToText(hwnd, s);
}

void focus(HWND hwnd, EditState *s, bool focused)
{
    s->focused = focused;
    restartBlink(hwnd, s);
    if (!focused && s->tracking) {
        s->tracking = false;
        ReleaseCapture();
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    notify(hwnd, focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

LRESULT editMessage(HWND hwnd, EditState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case EM_GETSEL: return getSelection(s, wparam, lparam);
    case EM_SETSEL: setSelection(hwnd, s, wparam, lparam); return 0;
    case EM_REPLACESEL:
        replaceSelection(hwnd, s,
                         reinterpret_cast<const char *>(lparam) ? reinterpret_cast<const char *>(lparam) : "",
                         wparam ? kUndoable : kNoUndo);
        return 0;
    case EM_SCROLLCARET:
        scrollToCaret(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wparam != 0; return 0;
    case EM_GETLINECOUNT: return LRESULT(lines(hwnd, s).size());
    case EM_LINEINDEX: return lineIndex(hwnd, s, wparam);
    case EM_LINELENGTH: return lineLength(hwnd, s, wparam);
    case EM_LINEFROMCHAR: return lineFromChar(hwnd, s, wparam);
    case EM_GETLINE: return getLine(hwnd, s, wparam, lparam);
    case EM_LIMITTEXT: s->limit = wparam == 0 || wparam > WPARAM(kNoLimit) ? kNoLimit : int(wparam); return 0;
    case EM_GETLIMITTEXT: return s->limit;
    case EM_CANUNDO: return s->can_undo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO: {
        bool could = s->can_undo;
        undo(hwnd, s);
        return could ? TRUE : FALSE;
    }
    case EM_EMPTYUNDOBUFFER:
        s->can_undo = false;
        s->typing = false;
        return 0;
    case EM_SETPASSWORDCHAR:
        if (!isMultiLine(hwnd)) {
            s->mask = char(wparam & 0xFF);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(s->mask);
    case EM_GETFIRSTVISIBLELINE: return isMultiLine(hwnd) ? s->first_line : hitTest(hwnd, s, 0, 0);
    case EM_SETREADONLY: setReadOnly(hwnd, wparam != 0); return TRUE;
    case EM_POSFROMCHAR: return positionOf(hwnd, s, wparam);
    case EM_CHARFROMPOS: {
        int pos = hitTest(hwnd, s, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        int line = lineOf(lines(hwnd, s), pos);
        return LRESULT(DWORD(MAKELONG(pos, line)));
    }
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

void destroying(HWND hwnd, EditState *s)
{
    KillTimer(hwnd, kBlinkTimer);
    if (s->tracking) ReleaseCapture();
}

void fontChanged(HWND hwnd, EditState *s, BOOL)
{
    growToText(hwnd, s);
    scrollToCaret(hwnd, s);
}

LRESULT text(HWND hwnd, EditState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_SETTEXT:
        setText(hwnd, s, reinterpret_cast<const char *>(lparam));
        if (!isMultiLine(hwnd)) { // as Windows: a multi-line field stays quiet
            notify(hwnd, EN_UPDATE);
            notify(hwnd, EN_CHANGE);
        }
        return TRUE;
    case WM_GETTEXT: return getText(s, wparam, lparam);
    default: return LRESULT(s->text.size()); // WM_GETTEXTLENGTH
    }
}

LRESULT editWindowMessage(HWND hwnd, EditState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE: onCreate(hwnd, s, reinterpret_cast<const CREATESTRUCTA *>(lparam)); return 0;
    case WM_WINDOWPOSCHANGING: keepTextHeight(hwnd, s, reinterpret_cast<WINDOWPOS *>(lparam)); return 0;
    case WM_SIZE:
        scrollToCaret(hwnd, s);
        if (wraps(hwnd)) InvalidateRect(hwnd, nullptr, TRUE); // the lines break elsewhere now
        return 0;
    case WM_CHAR: character(hwnd, s, wparam); return 0;
    case WM_IME_CHAR: imeCharacter(hwnd, s, wparam); return 0;
    case WM_KEYDOWN: keyDown(hwnd, s, wparam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return mouse(hwnd, s, message, wparam, lparam);
    case WM_CAPTURECHANGED: s->tracking = false; return 0;
    case WM_TIMER:
        if (wparam == kBlinkTimer) blink(hwnd, s);
        return 0;
    case WM_MOUSEWHEEL:
        if (!isMultiLine(hwnd)) return DefWindowProcA(hwnd, message, wparam, lparam);
        scrollLines(hwnd, s, s->first_line - GET_WHEEL_DELTA_WPARAM(wparam) * kWheelLines / WHEEL_DELTA);
        return 0;
    case WM_VSCROLL: onVerticalScroll(hwnd, s, wparam); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: focus(hwnd, s, message == WM_SETFOCUS); return 0;
    case WM_GETDLGCODE: return dialogCode(hwnd, wparam);
    case WM_SETCURSOR: SetCursor(LoadCursorA(nullptr, IDC_IBEAM)); return TRUE;
    case WM_CUT: cut(hwnd, s); return 0;
    case WM_COPY: copy(hwnd, s); return 0;
    case WM_PASTE: paste(hwnd, s); return 0;
    case WM_CLEAR: clear(hwnd, s); return 0;
    default: return editMessage(hwnd, s, message, wparam, lparam);
    }
}

const ControlClass<EditState> kEdit = {
    .paint = paint,
    .message = editWindowMessage,
    .destroying = destroying,
    .font_changed = fontChanged,
    .text = text,
};

} // namespace

ATOM controlRegisterEdit() { return controlRegisterClass(WC_EDITA, controlProc<kEdit>, CS_DBLCLKS); }
