#pragma once
// The headless back end's test API: input injection, pumping, a virtual
// clock for timers, a responder for loops that would block, and the
// pixels of windows. Call from the GUI thread (the test's thread).

#include "native/windows.h"

// Modifier flags for injected input (MK_SHIFT and MK_CONTROL as the mouse
// messages spell them, plus Alt).
#define NATIVE_TEST_SHIFT MK_SHIFT
#define NATIVE_TEST_CONTROL MK_CONTROL
#define NATIVE_TEST_ALT 0x1000u

// Starts the layer with the headless back end (AX_NATIVE_BACKEND is set to
// "headless" when unset). 1 when the headless back end runs.
int nativeTestInitialize(void);
// Destroys every window and clears the queue, timers, key state, focus,
// capture and the responder, and releases caught end signals. The clock
// keeps running forward.
void nativeTestReset(void);
// The display the headless back end reports (before or after start).
void nativeTestSetDisplay(int width, int height, double scale);
// The part of that display that panels leave to windows (the whole display
// until set; a new display resets it).
void nativeTestSetWorkArea(int left, int top, int right, int bottom);

// Mouse input at client coordinates of hwnd; button 0 left, 1 right,
// 2 middle. The message goes where a real one would (the window under the
// point, or the capture).
void nativeTestMouseMove(HWND hwnd, int x, int y, UINT modifiers);
void nativeTestMouseButton(HWND hwnd, int x, int y, int button, int down, UINT modifiers);
void nativeTestClick(HWND hwnd, int x, int y, UINT modifiers);
// notches > 0 turns the wheel away from the user (or to the right).
void nativeTestWheel(HWND hwnd, int x, int y, int notches, int horizontal, UINT modifiers);
// The window manager restacked top-level windows behind the program's
// back (a title-bar click raised one): the stacking order, topmost first,
// as a back end learns it from the display server.
void nativeTestRestackTopLevels(const HWND *topmost_first, int count);

// A key going down (again when it is held: auto-repeat) or up; text is
// what it types (may be NULL).
void nativeTestKey(UINT virtual_key, int down, const char *text);
// Presses and releases a key with modifiers held around it.
void nativeTestKeyPress(UINT virtual_key, UINT modifiers);
// Types UTF-8 text key by key (Shift for capitals; characters beyond
// ASCII as an input method delivers them).
void nativeTestType(const char *text);

// Gets, translates and dispatches messages until none waits (timers that
// are not due do not count). Returns how many it dispatched; -1 when it
// stopped after a very large number (a window that never validates).
int nativeTestPumpUntilIdle(void);
// The virtual clock in milliseconds, and moving it forward.
uint64_t nativeTestClock(void);
void nativeTestAdvanceClock(uint64_t ms);

// Called whenever a message loop (the main loop or a modal one) would
// block: it may inject input, post messages or close windows. owner is
// the window of the innermost modal loop (NULL outside one), depth the
// number of nested modal loops. Returns 1 when it did something.
typedef int (*NativeTestResponder)(HWND owner, int depth, void *data);
void nativeTestSetResponder(NativeTestResponder responder, void *data);

// The colour of a pixel of a window at client coordinates, read from its
// top-level surface; CLR_INVALID outside the surface.
COLORREF nativeTestGetPixel(HWND hwnd, int x, int y);
// Writes the whole window (non-client area included) as a PNG file.
int nativeTestSaveWindowPng(HWND hwnd, const char *path);

// The desktop's dark preference (announced as WM_SETTINGCHANGE
// "ImmersiveColorSet" when it changes) and a DPI change of the display
// (announced as WM_DPICHANGED to every top-level window).
void nativeTestSetDesktopDark(int dark);
void nativeTestChangeDpi(int dpi);
// The user id the single-instance listener accepts from peers (-1: the
// process's own), so that a test can stand for another user.
void nativeTestSetInstancePeerUid(long uid);
// Files dropped at a client point of hwnd (see nativeDropFiles).
int nativeTestDropFiles(HWND hwnd, int x, int y, int count, const char *const *names);

// Message boxes and standard dialogs. While one is up, the responder (or a
// test through it) reads what it was given and answers it; the innermost
// open one counts. With no responder set, a headless dialog answers at
// once as if dismissed (a box as by Escape, or No; a chooser cancelled).
#define NATIVE_TEST_DIALOG_NONE 0
#define NATIVE_TEST_DIALOG_MESSAGE_BOX 1
#define NATIVE_TEST_DIALOG_OPEN_FILE 2
#define NATIVE_TEST_DIALOG_SAVE_FILE 3
#define NATIVE_TEST_DIALOG_FOLDER 4
#define NATIVE_TEST_DIALOG_COLOR 5
#define NATIVE_TEST_DIALOG_FONT 6
typedef struct NativeTestDialog {
    int kind;    // NATIVE_TEST_DIALOG_...
    HWND window; // the message box's window (NULL for the choosers)
    HWND owner;  // as given
    const char *title;
    const char *text; // the message of a box
    UINT flags;       // MB_..., OFN_..., BIF_..., CC_..., CF_... as given
    int filter_count;
    const char *const *filter_names;
    const char *const *filter_patterns; // "*.wav;*.WAV"
    int filter_index;                   // 0-based preselected filter; -1 without filters
    const char *initial_folder;
    const char *initial_name;
    COLORREF color; // the colour chooser's starting colour
    LOGFONTA font;  // the font chooser's starting font
} NativeTestDialog;
// Fills dialog with the innermost open dialog; 0 (kind NONE) when none.
// The texts stay valid while the dialog is up.
int nativeTestGetDialog(NativeTestDialog *dialog);
// Answers the innermost chooser: a path (file or folder) with the filter
// chosen (0-based; -1 keeps the preselected one), a colour, a font, or a
// cancel. A message box is answered by clicking its button (IDOK ...).
// 1 when there was such a dialog to answer.
int nativeTestAnswerFile(const char *path, int filter_index);
int nativeTestAnswerColor(COLORREF color);
int nativeTestAnswerFont(const LOGFONTA *font);
int nativeTestCancelDialog(void);
int nativeTestAnswerMessageBox(int id);
// 1 while a responder is set.
int nativeTestHasResponder(void);

// Printing (native/print/print.h). The resolution of printer DCs whose
// device mode names none (36 to 1200 dots per inch; other values restore
// the default), and a list of destinations to offer instead of asking CUPS
// (count < 0 asks CUPS again).
void nativeTestSetPrintResolution(int dpi);
void nativeTestSetPrintDestinations(const char *const *names, int count);
// The print and page-setup dialogs (kinds for nativeTestGetDialog), what
// they show, and answers: each field set to keep (-1, or NULL) leaves the
// control as it is; the answer presses OK, after which the dialog may stay
// up when an entry was refused (nativeTestGetDialog tells).
#define NATIVE_TEST_DIALOG_PRINT 7
#define NATIVE_TEST_DIALOG_PAGE_SETUP 8
#define NATIVE_TEST_PRINT_ALL 0
#define NATIVE_TEST_PRINT_PAGES 1
#define NATIVE_TEST_PRINT_SELECTION 2
typedef struct NativeTestPrintDialog {
    int destination_count; // the CUPS destinations, then printing to a file
    const char *const *destinations;
    int destination;  // the one chosen (index)
    const char *file; // the file name shown
    int copies;
    int range; // NATIVE_TEST_PRINT_...
    int pages_enabled;
    int selection_enabled;
    int from_page;
    int to_page;
    int monochrome;
} NativeTestPrintDialog;
typedef struct NativeTestPrintAnswer {
    int destination;  // index, -1 keeps
    const char *file; // NULL keeps
    int copies;       // -1 keeps
    int range;        // -1 keeps
    int from_page;    // -1 keeps
    int to_page;      // -1 keeps
    int monochrome;   // -1 keeps
} NativeTestPrintAnswer;
typedef struct NativeTestPageSetupDialog {
    uint32_t paper; // id in base's paper table, 0 for a size not in it
    int landscape;
    int margins[4]; // left, top, right, bottom in the dialog's unit
    int paper_enabled;
    int orientation_enabled;
    int margins_enabled;
} NativeTestPageSetupDialog;
typedef struct NativeTestPageSetupAnswer {
    uint32_t paper; // 0 keeps
    int landscape;  // -1 keeps
    int margins[4]; // -1 keeps
} NativeTestPageSetupAnswer;
int nativeTestGetPrintDialog(NativeTestPrintDialog *dialog);
int nativeTestAnswerPrint(const NativeTestPrintAnswer *answer);
int nativeTestGetPageSetupDialog(NativeTestPageSetupDialog *dialog);
int nativeTestAnswerPageSetup(const NativeTestPageSetupAnswer *answer);
