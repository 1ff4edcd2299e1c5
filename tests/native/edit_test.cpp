// The EDIT control under injected keys and mouse: the text, the selection
// and the notifications to the parent, in order; the clipboard, undo, the
// limit, read-only and password fields, lines, UTF-8 and both themes.
#include <string>
#include <vector>

#include "window_test_support.h"

namespace {

// Runs EDIT controls in a headless window and checks their text, selection, pixels and parent
// notifications after injected keys, mouse and clock steps. The fixture creates the parent and
// sets a hook that appends WM_COMMAND codes to one shared list. Its edit() makes a field, gives it
// the focus and empties that list, so a test sees just what its own actions caused. Keys name no
// window, so the intended field must hold the focus before press() or type(). One test walks a
// table of cases; the others each cover one area, and the last group measures wrapped lines and
// the blinking caret.
std::vector<int> &editNotes()
{
    static std::vector<int> list;
    return list;
}

// Keeps the high word of wparam, the notification code, and drops the control id in the low word.
// Codes from several fields of one parent therefore land in one list, in order of arrival.
bool editHook(HWND, UINT message, WPARAM wparam, LPARAM, LRESULT *result)
{
    if (message != WM_COMMAND) return false;
    editNotes().push_back(HIWORD(wparam));
    *result = 0;
    return true;
}

// Short names keep the expected lists in the table readable. A change to the text normally appears
// as the pair U, C: EN_UPDATE comes before the redraw and EN_CHANGE after it.
const int U = EN_UPDATE;
const int C = EN_CHANGE;
const int M = EN_MAXTEXT;

// The buffer takes 255 bytes and the NUL; a longer text would come back cut, so compare such texts
// another way.
std::string textOf(HWND edit)
{
    char buffer[256] = "";
    GetWindowTextA(edit, buffer, int(sizeof buffer));
    return buffer;
}

// Reads the positions through the two pointers because the message's return value has just 16 bits
// for each. They are byte offsets with the lower one first, so they do not tell which end holds
// the caret.
void selectionOf(HWND edit, int *start, int *end)
{
    DWORD s = 0, e = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    *start = int(s);
    *end = int(e);
}

// Returns "<closed>" if the clipboard cannot be opened, which keeps that failure apart from an
// empty string for no text. The text is copied before CloseClipboard because the block belongs to
// the clipboard.
std::string clipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr)) return "<closed>";
    if (HANDLE block = GetClipboardData(CF_TEXT)) text = static_cast<const char *>(GlobalLock(block));
    CloseClipboard();
    return text;
}

void putOnClipboard(const char *text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The NUL is counted in, since CF_TEXT marks its end with it.
    size_t length = strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length);
    memcpy(GlobalLock(block), text, length);
    GlobalUnlock(block);
    // On success the system owns the block, so it is not freed here.
    ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    CloseClipboard();
}

// Gives a client point inside the line for a byte offset. EM_POSFROMCHAR answers with the
// character's top left corner; the 4 added to y moves the point off the line's upper edge so that
// clicks hit the text. The signed macros keep x negative for text scrolled out to the left.
POINT pointOf(HWND edit, int pos)
{
    LRESULT at = SendMessageA(edit, EM_POSFROMCHAR, WPARAM(pos), 0);
    return POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at) + 4};
}

void pump() { nativeTestPumpUntilIdle(); }

// Pumps after the key, so that the next key or check meets its finished effect.
void press(UINT vk, UINT modifiers = 0)
{
    nativeTestKeyPress(vk, modifiers);
    pump();
}

void type(const char *text)
{
    nativeTestType(text);
    pump();
}

const UINT kShift = NATIVE_TEST_SHIFT;
const UINT kCtrl = NATIVE_TEST_CONTROL;

// One row of the table. The action runs on a new, focused field with the given style and text;
// start and end are byte offsets, and the notes are those sent after the field was set up. The
// action is a plain function pointer, so its lambda cannot capture anything.
struct EditCase {
    const char *name;
    DWORD style;
    const char *initial;
    void (*act)(HWND edit);
    const char *text;
    int start, end;
    std::vector<int> notes;
};

// The rows do not depend on each other: each gets its own field and a clipboard holding "12345".
// Rows that need the caret at the end of the initial text press End or set the selection first.
const EditCase kCases[] = {
    {"typing inserts at the caret, one update and change per key",
     0,
     "",
     [](HWND) { type("abc"); },
     "abc",
     3,
     3,
     {U, C, U, C, U, C}},
    {"shift and left extend the selection backwards",
     0,
     "hello",
     [](HWND) {
         // End puts the caret at 5, and the two shifted steps take it to 3 while the anchor stays
         // at 5.
         press(VK_END);
         press(VK_LEFT, kShift);
         press(VK_LEFT, kShift);
     },
     "hello",
     3,
     5,
     {}},
    {"home and shift end select the line",
     0,
     "hello",
     [](HWND) {
         press(VK_HOME);
         press(VK_END, kShift);
     },
     "hello",
     0,
     5,
     {}},
    {"left without shift collapses the selection to its start",
     0,
     "hello",
     [](HWND e) {
         // With 1 to 4 selected, Left goes to 1, the selection's start, and not one step back from
         // either end.
         SendMessageA(e, EM_SETSEL, 1, 4);
         press(VK_LEFT);
     },
     "hello",
     1,
     1,
     {}},
    {"ctrl left stops at word starts",
     0,
     "one two three",
     [](HWND) {
         // Words start at 0, 4 and 8, so from 13 the caret goes to 8 and then to 4.
         press(VK_END);
         press(VK_LEFT, kCtrl);
         press(VK_LEFT, kCtrl);
     },
     "one two three",
     4,
     4,
     {}},
    {"ctrl shift right selects up to the next word",
     0,
     "one two",
     [](HWND) {
         // The move ends at the start of "two", offset 4, so the blank after "one" is selected
         // too.
         press(VK_HOME);
         press(VK_RIGHT, kCtrl | kShift);
     },
     "one two",
     0,
     4,
     {}},
    {"typing replaces the selection",
     0,
     "hello",
     [](HWND e) {
         // Removing "hell" and inserting "j" count as one change, hence a single U, C pair.
         SendMessageA(e, EM_SETSEL, 0, 4);
         type("j");
     },
     "jo",
     1,
     1,
     {U, C}},
    {"backspace and delete remove one character each",
     0,
     "abcd",
     [](HWND e) {
         // From offset 2 Backspace takes "b" and leaves the caret at 1 in "acd"; Delete then takes
         // "c" after the caret.
         SendMessageA(e, EM_SETSEL, 2, 2);
         press(VK_BACK);
         press(VK_DELETE);
     },
     "ad",
     1,
     1,
     {U, C, U, C}},
    {"ctrl a selects everything", 0, "all of it", [](HWND) { press('A', kCtrl); }, "all of it", 0, 9, {}},
    {"double click selects the word under the pointer",
     0,
     "alpha beta gamma",
     [](HWND e) {
         // Offset 7 lies inside "beta", which spans 6 to 10. Two press and release pairs on the
         // same point make the double click, and the blank after the word stays unselected.
         POINT p = pointOf(e, 7);
         nativeTestMouseButton(e, p.x, p.y, 0, 1, 0);
         nativeTestMouseButton(e, p.x, p.y, 0, 0, 0);
         nativeTestMouseButton(e, p.x, p.y, 0, 1, 0);
         nativeTestMouseButton(e, p.x, p.y, 0, 0, 0);
         pump();
     },
     "alpha beta gamma",
     6,
     10,
     {}},
    {"dragging selects from the press to the pointer",
     0,
     "alpha beta",
     [](HWND e) {
         // Both points are read before the button goes down, while nothing in the field has moved.
         POINT from = pointOf(e, 2);
         POINT to = pointOf(e, 8);
         nativeTestMouseButton(e, from.x, from.y, 0, 1, 0);
         nativeTestMouseMove(e, to.x, to.y, MK_LBUTTON);
         nativeTestMouseButton(e, to.x, to.y, 0, 0, 0);
         pump();
     },
     "alpha beta",
     2,
     8,
     {}},
    {"shift click extends from the caret",
     0,
     "alpha beta",
     [](HWND e) {
         // The caret at 1 becomes the anchor, and the shifted click moves the other end to 6.
         SendMessageA(e, EM_SETSEL, 1, 1);
         POINT to = pointOf(e, 6);
         nativeTestClick(e, to.x, to.y, kShift);
         nativeTestMouseMove(e, to.x, to.y, 0); // the key state follows the mouse's flags
         pump();
     },
     "alpha beta",
     1,
     6,
     {}},
    {"copy then paste at the end doubles the text",
     0,
     "hey",
     [](HWND) {
         // Copying replaces "12345" with "hey" and sends no notification. End drops the selection,
         // as the paste would otherwise replace it, so the one U, C pair belongs to the paste.
         press('A', kCtrl);
         press('C', kCtrl);
         press(VK_END);
         press('V', kCtrl);
     },
     "heyhey",
     6,
     6,
     {U, C}},
    {"cut removes the selection",
     0,
     "hello world",
     [](HWND e) {
         // The range 0 to 6 includes the blank, so "world" remains with the caret at 0.
         SendMessageA(e, EM_SETSEL, 0, 6);
         press('X', kCtrl);
     },
     "world",
     0,
     0,
     {U, C}},
    {"undo takes back a run of typing at once",
     0,
     "x",
     [](HWND) {
         // The three keys form one undo step: three pairs for typing and one for the undo make
         // four.
         press(VK_END);
         type("abc");
         press('Z', kCtrl);
     },
     "x",
     1,
     1,
     {U, C, U, C, U, C, U, C}},
    {"undo twice restores the change",
     0,
     "x",
     [](HWND) {
         // The second Ctrl+Z reverses the first, so the text goes from "xab" to "x" and back, with
         // a pair for each undo.
         press(VK_END);
         type("ab");
         press('Z', kCtrl);
         press('Z', kCtrl);
     },
     "xab",
     3,
     3,
     {U, C, U, C, U, C, U, C}},
    {"read-only refuses typing, cut, paste and undo",
     ES_READONLY,
     "fixed",
     [](HWND) {
         // Ctrl+A still selects in a read-only field, which gives the final range 0 to 5. The
         // clipboard holds "12345", so the paste has something that must be refused.
         type("zz");
         press('A', kCtrl);
         press('X', kCtrl);
         press('V', kCtrl);
         press(VK_DELETE);
         press(VK_BACK);
     },
     "fixed",
     0,
     5,
     {}},
    {"the limit refuses what does not fit with EN_MAXTEXT",
     0,
     "",
     [](HWND e) {
         // The fourth key finds the field full and yields EN_MAXTEXT alone, with no update or
         // change.
         SendMessageA(e, EM_LIMITTEXT, 3, 0);
         type("abcd");
     },
     "abc",
     3,
     3,
     {U, C, U, C, U, C, M}},
    {"a paste beyond the limit is cut to fit",
     0,
     "ab",
     [](HWND e) {
         // Two bytes fit after "ab", so "12" goes in. EN_MAXTEXT comes before the pair for the
         // part that was inserted.
         SendMessageA(e, EM_LIMITTEXT, 4, 0);
         press(VK_END);
         press('V', kCtrl); // "12345" on the clipboard
     },
     "ab12",
     4,
     4,
     {M, U, C}},
    {"a number field refuses letters", ES_NUMBER, "", [](HWND) { type("4a2"); }, "42", 2, 2, {U, C, U, C}},
    {"a one-line field pastes the first line only",
     0,
     "",
     [](HWND) {
         // The paste ends before the line feed, and dropping the rest does not raise EN_MAXTEXT.
         putOnClipboard("first\nsecond");
         press('V', kCtrl);
     },
     "first",
     5,
     5,
     {U, C}},
    {"Enter starts a new line in a multi-line field",
     ES_MULTILINE | ES_WANTRETURN,
     "",
     [](HWND) {
         // Enter inserts CR LF, two bytes but one change: five pairs in all, and the caret at 2 +
         // 2 + 2 = 6.
         type("ab");
         press(VK_RETURN);
         type("cd");
     },
     "ab\r\ncd",
     6,
     6,
     {U, C, U, C, U, C, U, C, U, C}},
    {"up keeps the column in a multi-line field",
     ES_MULTILINE,
     "abcd\r\nef\r\nabcd",
     [](HWND e) {
         // The lines start at 0, 6 and 10, so 14 is column 4 of the last line. "ef" has just two
         // columns, yet the second Up returns to column 4: the wanted column is kept, not the one
         // the short line allowed.
         SendMessageA(e, EM_SETSEL, 14, 14);
         press(VK_UP);
         press(VK_UP);
     },
     "abcd\r\nef\r\nabcd",
     4,
     4,
     {}},
    {"arrows step over CR LF as one character",
     ES_MULTILINE,
     "ab\r\ncd",
     [](HWND e) {
         // One step goes from 2 to 4; a stop at 3 would split the CR LF pair.
         SendMessageA(e, EM_SETSEL, 2, 2);
         press(VK_RIGHT, kShift);
     },
     "ab\r\ncd",
     2,
     4,
     {}},
    {"Japanese text moves and deletes by whole characters",
     0,
     "",
     [](HWND) {
         // Each character takes three bytes in UTF-8. The caret goes from 9 to 6, and Backspace
         // removes bytes 3 to 6. Notifications count characters, not bytes: three pairs for typing
         // and one for the deletion.
         type("日本語");
         press(VK_LEFT);
         press(VK_BACK);
     },
     "日語",
     3,
     3,
     {U, C, U, C, U, C, U, C}},
    {"shift left selects a whole Japanese character",
     0,
     "かな",
     [](HWND) {
         press(VK_END);
         press(VK_LEFT, kShift);
     },
     "かな",
     3,
     6,
     {}},
    {"a selection set inside a character snaps to its start",
     0,
     "日本",
     [](HWND e) { SendMessageA(e, EM_SETSEL, 1, 5); },
     "日本",
     0,
     3,
     {}},
};

// Shared set-up for the tests here: a visible parent whose notifications are recorded, and a
// helper that makes focused fields in it. The wrapping tests further down use it too.
class EditTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The list is static and outlives a test, so codes left by an earlier one must go.
        editNotes().clear();
        nativeSetControlTheme(0);
        parent = topLevel(10, 10, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        recorderHook() = editHook;
    }
    void TearDown() override
    {
        // A test may end in the other theme; it is put back before the base class tears down.
        nativeSetControlTheme(0);
        HeadlessTest::TearDown();
    }
    HWND edit(DWORD style, const char *text, int height = 24)
    {
        HWND hwnd = CreateWindowExA(0, WC_EDITA, text, WS_CHILD | WS_VISIBLE | style, 10, next_y, 300, height,
                                    parent, reinterpret_cast<HMENU>(intptr_t(5)), nullptr, nullptr);
        // Places the next field 4 pixels below this one, and starts again at 10 when that would
        // reach 200. With the default height the tops are 10, 38, 66, 94, 122, 150 and 178; the
        // next would be 206, so it is 10.
        next_y = next_y + height + 4 < 200 ? next_y + height + 4 : 10;
        SetFocus(hwnd);
        pump();
        // Taking the focus sends notifications of its own, from this field and from the one that
        // lost it; they are dropped here.
        editNotes().clear();
        return hwnd;
    }

    HWND parent = nullptr;
    int next_y = 10;
};

TEST_F(EditTest, KeysAndMouseGiveTheTextSelectionAndNotifications)
{
    for (const EditCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // Set again for each row, because some rows copy, cut or place other text.
        putOnClipboard("12345");
        HWND e = edit(c.style, c.initial, (c.style & ES_MULTILINE) ? 100 : 24);
        c.act(e);
        pump();
        EXPECT_EQ(textOf(e), c.text);
        int start = -1, end = -1;
        selectionOf(e, &start, &end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(editNotes(), c.notes);
        DestroyWindow(e);
        pump();
    }
}

TEST_F(EditTest, ClassAnswersItsWin32NameAndDialogCodes)
{
    HWND one = edit(0, "");
    HWND many = edit(ES_MULTILINE | ES_WANTRETURN, "", 100);
    char name[32] = "";
    GetClassNameA(one, name, int(sizeof name));
    EXPECT_STREQ(name, "Edit");
    // The codes a field gives a dialog that asks which keys it handles. The multi-line field adds
    // DLGC_WANTALLKEYS for Enter, which keeps the dialog from using that key for its default
    // button.
    const LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    EXPECT_EQ(SendMessageA(one, WM_GETDLGCODE, VK_RETURN, 0), base);
    EXPECT_EQ(SendMessageA(many, WM_GETDLGCODE, VK_RETURN, 0), base | DLGC_WANTALLKEYS);
    // Tab leaves a multi-line field so that dialogs stay usable by keyboard.
    EXPECT_EQ(SendMessageA(many, WM_GETDLGCODE, VK_TAB, 0), base);
}

TEST_F(EditTest, FocusChangesAreNotifiedInOrder)
{
    HWND first = edit(0, "a");
    HWND second = edit(0, "b");
    editNotes().clear();
    // The second field has the focus at this point, so each call takes it from one field and gives
    // it to the other: two codes per call.
    SetFocus(first);
    SetFocus(second);
    EXPECT_EQ(editNotes(), (std::vector<int>{EN_KILLFOCUS, EN_SETFOCUS, EN_KILLFOCUS, EN_SETFOCUS}));
}

TEST_F(EditTest, SetTextNotifiesOneLineFieldsOnlyAndResetsUndo)
{
    HWND one = edit(0, "");
    type("x");
    // Undo has to be available first, or the later check that it is gone would prove nothing.
    ASSERT_TRUE(SendMessageA(one, EM_CANUNDO, 0, 0));
    editNotes().clear();
    SetWindowTextA(one, "new");
    EXPECT_EQ(editNotes(), (std::vector<int>{U, C}));
    EXPECT_FALSE(SendMessageA(one, EM_CANUNDO, 0, 0));
    EXPECT_EQ(GetWindowTextLengthA(one), 3);

    HWND many = edit(ES_MULTILINE, "", 100);
    SetWindowTextA(many, "a\r\nb");
    EXPECT_TRUE(editNotes().empty());
    EXPECT_EQ(textOf(many), "a\r\nb");
}

TEST_F(EditTest, ClipboardRoundTripAndPasswordsStayOff)
{
    HWND plain = edit(0, "hello world");
    SendMessageA(plain, EM_SETSEL, 6, 11);
    SendMessageA(plain, WM_COPY, 0, 0);
    EXPECT_EQ(clipboardText(), "world");

    HWND secret = edit(ES_PASSWORD, "hunter2");
    EXPECT_EQ(SendMessageA(secret, EM_GETPASSWORDCHAR, 0, 0), '*');
    EXPECT_EQ(textOf(secret), "hunter2");
    // The clipboard holds "world" from the plain field. Finding it unchanged shows that neither
    // key copied the password, and the unchanged text shows that the cut removed nothing.
    press('A', kCtrl);
    press('C', kCtrl);
    press('X', kCtrl);
    EXPECT_EQ(clipboardText(), "world");
    EXPECT_EQ(textOf(secret), "hunter2");
}

TEST_F(EditTest, ClipboardRefusesASecondOpenerAndTextWithoutNul)
{
    HWND a = edit(0, "");
    HWND b = edit(0, "");
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b));
    // Three bytes leave no room for a NUL, which is what SetClipboardData has to refuse.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
    memcpy(GlobalLock(block), "abc", 3);
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);
    // A refused block still belongs to the caller, so it is freed here.
    GlobalFree(block);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(b));
    CloseClipboard();
}

TEST_F(EditTest, LineQueriesOfAMultiLineField)
{
    // The lines start at 0, 7, 15 and 17, and the third one is empty.
    HWND e = edit(ES_MULTILINE, "first\r\nsecond\r\n\r\nlast", 100);
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 1, 0), 7);
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 3, 0), 17);
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 4, 0), -1);
    // EM_LINELENGTH takes a character offset, not a line number: 8 lies in "second", and 15 is the
    // empty line.
    EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, 8, 0), 6);
    EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, 15, 0), 0);
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, 18, 0), 3);
    char line[16] = {};
    // EM_GETLINE reads the buffer's size from its first word, so it must be stored before the
    // call. The copied text gets no NUL, hence the explicit length of 3 below.
    WORD room = 3;
    memcpy(line, &room, sizeof room);
    EXPECT_EQ(SendMessageA(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 3);
    EXPECT_EQ(std::string(line, 3), "sec");
    SendMessageA(e, EM_SETSEL, 9, 9);
    // -1 asks for the line with the caret, which offset 9 puts in "second".
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, WPARAM(-1), 0), 7);
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 4);
    HWND one = edit(0, "abc");
    EXPECT_EQ(SendMessageA(one, EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(one, EM_LINELENGTH, 0, 0), 3);
}

TEST_F(EditTest, ReplaceSelectionAndReadOnlyToggle)
{
    HWND e = edit(ES_READONLY, "ab");
    // The program may change a read-only field; the user may not.
    SendMessageA(e, EM_SETSEL, 1, 1);
    // TRUE makes the replacement undoable, which the EM_CANUNDO check relies on. The caret ends at
    // 3, behind "XY", and that is where the later "q" goes in.
    SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("XY"));
    EXPECT_EQ(textOf(e), "aXYb");
    EXPECT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
    type("q");
    EXPECT_EQ(textOf(e), "aXYb");
    SendMessageA(e, EM_SETREADONLY, FALSE, 0);
    type("q");
    EXPECT_EQ(textOf(e), "aXYqb");
    EXPECT_EQ(GetWindowLongA(e, GWL_STYLE) & ES_READONLY, 0);
}

TEST_F(EditTest, GetTextNeverCutsACharacter)
{
    HWND e = edit(0, "a日");
    char buffer[4] = "zzz";
    // Room for 3 includes the NUL, so two bytes are left: "a" and the first of the three bytes of
    // the next character. The copy stops after "a" and returns 1. The "zzz" in the buffer would
    // expose a missing NUL.
    EXPECT_EQ(SendMessageA(e, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 1);
    EXPECT_STREQ(buffer, "a");
}

TEST_F(EditTest, LongTextScrollsToKeepTheCaretInside)
{
    HWND e = edit(ES_AUTOHSCROLL, "");
    type("a fairly long line of text that does not fit in the field at all");
    POINT caret = pointOf(e, GetWindowTextLengthA(e));
    RECT client;
    GetClientRect(e, &client);
    EXPECT_GE(caret.x, 0);
    EXPECT_LT(caret.x, client.right);
    press(VK_HOME);
    // Home scrolls back to the beginning, where the first character stands at the left margin of 2
    // pixels.
    EXPECT_EQ(pointOf(e, 0).x, 2);
}

TEST_F(EditTest, PasswordFieldDrawsTheMaskCharacter)
{
    // The masked field must look exactly like a plain field holding masks.
    HWND masked = edit(ES_PASSWORD, "abcd");
    // Made without edit(), which would move the focus; it has the same size as the masked field,
    // so pixels can be compared one to one.
    HWND plain = CreateWindowExA(0, WC_EDITA, "****", WS_CHILD | WS_VISIBLE, 10, 220, 300, 24, parent,
                                 nullptr, nullptr, nullptr);
    // With the focus on the parent, neither field draws a caret that could make the two differ.
    SetFocus(parent);
    UpdateWindow(parent);
    pump();
    int differing = 0, inked = 0;
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 300; x++) {
            COLORREF a = nativeTestGetPixel(masked, x, y);
            differing += a != nativeTestGetPixel(plain, x, y);
            // The pixel at the right end, clear of the four characters, serves as the background.
            // Counting what differs from it rules out a match between two blank fields.
            inked += a != nativeTestGetPixel(masked, 299, 12);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 10);
}

TEST_F(EditTest, BothThemesPaintTheField)
{
    HWND e = edit(0, "text");
    HWND fixed = edit(ES_READONLY, "text");
    SetFocus(parent);
    UpdateWindow(parent);
    pump();
    // The point (290, 2) lies far right of the short text, so it shows the field's background.
    // Editable and read-only fields differ in both themes.
    EXPECT_EQ(nativeTestGetPixel(e, 290, 2), RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(nativeTestGetPixel(fixed, 290, 2), RGB(0xF0, 0xF0, 0xF0));
    // The fields already exist, so the switch has to repaint them, not just affect new ones.
    nativeSetControlTheme(1);
    UpdateWindow(parent);
    pump();
    EXPECT_EQ(nativeTestGetPixel(e, 290, 2), RGB(0x2B, 0x2B, 0x2B));
    EXPECT_EQ(nativeTestGetPixel(fixed, 290, 2), RGB(0x20, 0x20, 0x20));
}

TEST_F(EditTest, SelectionIsHighlightedWhileFocused)
{
    HWND e = edit(0, "WWWW");
    SendMessageA(e, EM_SETSEL, 0, 4);
    UpdateWindow(parent);
    pump();
    // The point is one row below the top of the line, above the ink of the letters, so it shows
    // the fill behind them. The text does not move when the focus leaves, so the same point is
    // read again.
    LRESULT at = SendMessageA(e, EM_POSFROMCHAR, 1, 0);
    EXPECT_EQ(nativeTestGetPixel(e, GET_X_LPARAM(at), GET_Y_LPARAM(at) + 1), RGB(0x00, 0x78, 0xD7));
    SetFocus(parent);
    UpdateWindow(parent);
    pump();
    EXPECT_EQ(nativeTestGetPixel(e, GET_X_LPARAM(at), GET_Y_LPARAM(at) + 1), RGB(0xFF, 0xFF, 0xFF));
}

TEST_F(EditTest, AlignmentPlacesTheText)
{
    HWND right = edit(ES_RIGHT, "abc");
    HWND centre = edit(ES_CENTER, "abc");
    RECT client;
    GetClientRect(right, &client);
    // Offset 3 is the end of the text, which stops 2 pixels short of the right edge.
    EXPECT_EQ(pointOf(right, 3).x, client.right - 2);
    int left = pointOf(centre, 0).x, end = pointOf(centre, 3).x;
    // Equal gaps on both sides mean that the left and right ends add up to the width; one pixel is
    // allowed for rounding.
    EXPECT_NEAR(left + end, client.right, 1);
    // A click left of a right-aligned text lands before its first character.
    nativeTestClick(right, 5, 10, 0);
    pump();
    int start = -1, stop = -1;
    selectionOf(right, &start, &stop);
    EXPECT_EQ(start, 0);
}

TEST_F(EditTest, ClickInALongLineFindsTheNearestCharacter)
{
    HWND e = edit(0, "");
    std::string long_line(20000, 'x');
    SetWindowTextA(e, long_line.c_str());
    POINT p = pointOf(e, 10);
    // One pixel right of the character's left edge is still nearer to offset 10 than to 11.
    nativeTestClick(e, p.x + 1, p.y, 0);
    pump();
    int start = -1, end = -1;
    selectionOf(e, &start, &end);
    EXPECT_EQ(start, 10);
}

TEST_F(EditTest, AFieldThatGrowsShowsItsWholeText)
{
    HWND e = edit(ES_AUTOHSCROLL, "");
    // In 8 pixels the text cannot fit, so a caret at its end scrolls the first character to a
    // negative x. Once the field is wide enough, that scroll has to go.
    MoveWindow(e, 10, 10, 8, 24, TRUE);
    SetWindowTextA(e, "some text");
    SendMessageA(e, EM_SETSEL, 9, 9);
    EXPECT_LT(pointOf(e, 0).x, 0);
    MoveWindow(e, 10, 10, 300, 24, TRUE);
    EXPECT_EQ(pointOf(e, 0).x, 2);
}

} // namespace

// Word wrapping of multi-line fields without sideways scrolling.
namespace {

// A range of byte offsets without its end. A wrapped line ends where the next begins; a line
// closed by CR LF ends at the CR.
struct WrapLine {
    int begin;
    int end;
};

std::vector<WrapLine> shownLines(HWND e)
{
    std::vector<WrapLine> out;
    int count = int(SendMessageA(e, EM_GETLINECOUNT, 0, 0));
    for (int line = 0; line < count; line++) {
        int begin = int(SendMessageA(e, EM_LINEINDEX, WPARAM(line), 0));
        // EM_LINELENGTH wants a character offset, so the line's start is passed and not its
        // number.
        out.push_back(WrapLine{begin, begin + int(SendMessageA(e, EM_LINELENGTH, WPARAM(begin), 0))});
    }
    return out;
}

// The width of text in the field's own font, measured apart from the field.
int widthIn(HWND e, const std::string &text)
{
    HDC dc = GetDC(e);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(e, WM_GETFONT, 0, 0));
    // A field that was never given a font answers null; the default GUI font is measured then.
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.data(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(e, dc);
    return size.cx;
}

// Blanks at the end of a wrapped line may hang over the edge, so they are taken off before
// measuring. A text of blanks alone gives an empty string.
std::string trimmed(const std::string &text)
{
    size_t end = text.find_last_not_of(" \t");
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

} // namespace

TEST_F(EditTest, MultiLineFieldWrapsAtWordsAsFarAsEachLineHolds)
{
    const std::string text = "The quick brown fox jumps over the lazy dog while seven wizards quietly "
                             "judge the boxing match\r\nshort\r\nAnother paragraph follows here with words";
    // Made without edit() to get a narrow field, so it has no focus until SetFocus() further down.
    HWND e = CreateWindowExA(0, WC_EDITA, text.c_str(), WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 10, 124,
                             200, parent, nullptr, nullptr, nullptr);
    RECT client;
    GetClientRect(e, &client);
    int room = client.right - 4; // the text area inside the side margins
    std::vector<WrapLine> rows = shownLines(e);
    ASSERT_GT(rows.size(), 5u);
    EXPECT_EQ(textOf(e), text); // wrapping never changes the text
    for (size_t i = 0; i < rows.size(); i++) {
        SCOPED_TRACE(i);
        std::string row = text.substr(size_t(rows[i].begin), size_t(rows[i].end - rows[i].begin));
        EXPECT_LE(widthIn(e, trimmed(row)), room) << row;
        // The last line and those that end at a CR were not broken by wrapping, so the checks
        // below do not apply to them.
        if (i + 1 == rows.size() || text[size_t(rows[i].end)] == '\r') continue;
        // A soft break: it lands at a word start, and the next word would
        // not have fitted on this line.
        int next = rows[i + 1].begin;
        EXPECT_EQ(rows[i].end, next);
        EXPECT_EQ(text[size_t(next - 1)], ' ');
        EXPECT_NE(text[size_t(next)], ' ');
        // For the last word nothing is found and word_end is npos; the length computed from it is
        // then so large that substr() takes the rest of the text.
        size_t word_end = text.find_first_of(" \r", size_t(next));
        std::string longer = row + text.substr(size_t(next), word_end - size_t(next));
        EXPECT_GT(widthIn(e, longer), room) << longer;
    }
    // The hard line "short" is a line of its own.
    int short_at = int(text.find("short"));
    int short_line = int(SendMessageA(e, EM_LINEFROMCHAR, WPARAM(short_at), 0));
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, WPARAM(short_line), 0), short_at);
    EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, WPARAM(short_at), 0), 5);

    // Positions, the caret keys and clicks follow the shown lines.
    POINT second = pointOf(e, rows[1].begin);
    EXPECT_EQ(second.x, 2);
    EXPECT_GT(second.y, pointOf(e, 0).y);
    SetFocus(e);
    SendMessageA(e, EM_SETSEL, 2, 2);
    press(VK_DOWN);
    int start = -1, end = -1;
    selectionOf(e, &start, &end);
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, WPARAM(start), 0), 1);
    press(VK_END);
    selectionOf(e, &start, &end);
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, WPARAM(start), 0), 1); // End stays on the shown line
    // The end of this line is the same offset as the start of the next, so a caret placed there
    // would count as being on the next line. End must stop before it.
    EXPECT_LT(start, rows[1].end);
    POINT third = pointOf(e, rows[2].begin + 2);
    nativeTestClick(e, third.x + 1, third.y, 0);
    pump();
    selectionOf(e, &start, &end);
    EXPECT_EQ(start, rows[2].begin + 2);
    // A click right of a wrapped line stays on it.
    nativeTestClick(e, client.right - 1, second.y, 0);
    pump();
    selectionOf(e, &start, &end);
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, WPARAM(start), 0), 1);

    // A wider field holds more on a line; sideways scrolling turns wrapping off.
    size_t narrow = rows.size();
    MoveWindow(e, 10, 10, 380, 200, TRUE);
    EXPECT_LT(shownLines(e).size(), narrow);
    HWND scrolled =
        CreateWindowExA(0, WC_EDITA, text.c_str(), WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, 10,
                        10, 124, 200, parent, nullptr, nullptr, nullptr);
    // Without wrapping, the two CR LF pairs alone divide the text, which gives three lines.
    EXPECT_EQ(SendMessageA(scrolled, EM_GETLINECOUNT, 0, 0), 3);
}

TEST_F(EditTest, WrappedFieldBreaksLongWordsAndScrollsToTheCaret)
{
    HWND e = edit(ES_MULTILINE | WS_VSCROLL, "", 60);
    MoveWindow(e, 10, 10, 80, 60, TRUE);
    // A word without blanks offers no word start to break at, so the lines must break between its
    // letters.
    std::string word(60, 'w');
    type(word.c_str());
    std::vector<WrapLine> rows = shownLines(e);
    ASSERT_GT(rows.size(), 2u);
    RECT client;
    GetClientRect(e, &client);
    for (const WrapLine &row : rows) {
        EXPECT_GT(row.end, row.begin);
        // All letters are the same, so a prefix as long as the row has the row's width.
        EXPECT_LE(widthIn(e, word.substr(0, size_t(row.end - row.begin))), client.right - 4);
    }
    // The caret is on the last line, scrolled into view, not sideways.
    EXPECT_GT(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    POINT caret = pointOf(e, int(word.size()));
    EXPECT_GE(caret.x, 0);
    EXPECT_LT(caret.x, client.right);
    EXPECT_GE(caret.y, 0);
    EXPECT_LT(caret.y, client.bottom);
    EXPECT_EQ(pointOf(e, rows.back().begin).x, 2);
    // Deleting joins the lines again.
    press('A', NATIVE_TEST_CONTROL);
    type("ab cd");
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 1);
    // The shorter text fits on one line, so the field must also scroll back to the top.
    EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditTest, CaretBlinksAtTheDesktopRateWithoutLeavingMarks)
{
    HWND e = edit(0, "abc");
    HWND other = edit(0, "");
    SetFocus(e);
    SendMessageA(e, EM_SETSEL, 3, 3);
    UpdateWindow(parent);
    pump();
    // The time the caret stays shown, and then hidden; a full blink takes twice as long. The
    // asserts exclude a failed call and a caret that does not blink.
    UINT half = GetCaretBlinkTime();
    ASSERT_GT(half, 0u);
    ASSERT_NE(half, INFINITE);
    POINT at = pointOf(e, 3);
    // Sampled 6 pixels right of the caret, behind the text, so it is the plain field colour that
    // caretShows() compares with.
    COLORREF field = nativeTestGetPixel(e, at.x + 6, at.y);
    // Captures by reference, so after "at" is updated it looks at the new caret position.
    auto caretShows = [&] {
        UpdateWindow(parent);
        return nativeTestGetPixel(e, at.x, at.y) != field;
    };
    auto snapshot = [&] {
        RECT client;
        GetClientRect(e, &client);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < client.bottom; y++)
            for (int x = 0; x < client.right; x++) pixels.push_back(nativeTestGetPixel(e, x, y));
        return pixels;
    };
    EXPECT_TRUE(caretShows());
    // Stopping one millisecond short and then adding it pins the change to exactly one interval.
    nativeTestAdvanceClock(half - 1);
    pump();
    EXPECT_TRUE(caretShows());
    nativeTestAdvanceClock(1);
    pump();
    EXPECT_FALSE(caretShows());
    std::vector<COLORREF> hidden = snapshot();
    nativeTestAdvanceClock(half);
    pump();
    EXPECT_TRUE(caretShows());
    // Typing shows the caret at once and starts the blink again.
    nativeTestAdvanceClock(half);
    pump();
    EXPECT_FALSE(caretShows());
    type("d");
    // The caret moved with the new letter, so its position must be read again.
    at = pointOf(e, 4);
    EXPECT_TRUE(caretShows());
    nativeTestAdvanceClock(half - 1);
    pump();
    EXPECT_TRUE(caretShows());
    // Many blinks later the hidden half looks exactly as before: nothing
    // of the caret stays behind. Without the focus no caret shows.
    press(VK_BACK);
    at = pointOf(e, 3);
    // Backspace shows the caret and restarts the blink, so an odd number of intervals ends in the
    // hidden half. The text is "abc" again, which allows the comparison with the earlier snapshot.
    for (int i = 0; i < 7; i++) {
        nativeTestAdvanceClock(half);
        pump();
    }
    EXPECT_FALSE(caretShows());
    EXPECT_EQ(snapshot(), hidden);
    SetFocus(other);
    pump();
    // Several intervals cover both halves of the blink, so a caret still running without the focus
    // would be seen.
    for (int i = 0; i < 3; i++) {
        nativeTestAdvanceClock(half);
        pump();
        EXPECT_FALSE(caretShows());
    }
    EXPECT_EQ(snapshot(), hidden);
}
