#pragma once
// Internal to the native layer: the request record every standard dialog
// fills for its back end, and the stack of open dialogs that the headless
// back end's test API reads and answers.

#include <string>
#include <vector>

#include "native/dialogs/dialogs.h"
#include "native/testing.h"

struct NativeDialogRequest {
    int kind; // NATIVE_TEST_DIALOG_...
    HWND owner;
    HWND window; // the message box; NULL for the choosers
    std::string title;
    std::string text; // the message of a box
    UINT flags;       // MB_... or OFN_..., BIF_..., CC_..., CF_...
    std::vector<std::string> filter_names;
    std::vector<std::string> filter_patterns; // "*.wav;*.WAV"
    int filter_index;                         // 0-based, -1 when there are no filters
    std::string initial_folder;
    std::string initial_name;
    COLORREF color;
    LOGFONTA font;
    // The answer.
    int done;
    int confirmed;
    std::string path;
};

// Runs a chooser (file, folder, colour, font) on the back end in use: the
// GTK chooser, or the responder of the headless back end. Fills the
// answer; 1 when the user confirmed.
int nativeRunChooser(NativeDialogRequest *request);
int nativeGtkRunChooser(NativeDialogRequest *request);
int nativeHeadlessRunChooser(NativeDialogRequest *request);

// The open dialogs, innermost last (GUI thread).
void nativeDialogPush(NativeDialogRequest *request);
void nativeDialogPop(NativeDialogRequest *request);
NativeDialogRequest *nativeDialogInnermost(void);

// Sets the error CommDlgExtendedError reports.
void nativeSetDialogError(DWORD error);

// 1 when the back end has no display and no test answers its loops: a
// modal loop would then wait for ever, so dialogs answer at once as if
// dismissed.
int nativeDialogsUnattended(void);

// The text of key in the program's language (nativeSetTextLookup), else
// english.
const char *nativeDialogText(const char *key, const char *english);
// A text of the table about a name: each "%s" of the text takes the next
// of values (the name first); a text with no "%s" gets the name on a line
// of its own before it. Plain replacement, no printf format: the text
// comes from a table.
std::string nativeDialogTextAbout(const char *key, const char *english,
                                  const std::vector<std::string> &values);

// The top-level window a dialog stays above: its owner's, or without one
// the thread's active window, which a modal dialog holds off as well. NULL
// when there is none.
HWND nativeDialogOwner(HWND owner);

// Registers the window class of one of the layer's own dialog windows
// (the arrow over it) unless it is there already. True when it is.
bool nativeRegisterDialogClass(const char *class_name, WNDPROC proc);
// Sizes one of them to a client area of client and centres it on its
// owner's top level (when shown), else on the screen; never above or left
// of the screen.
void nativePlaceDialog(HWND window, HWND owner, SIZE client);

// Splits a filter string of pairs (description NUL patterns NUL ... NUL).
void nativeParseFilter(const char *filter, std::vector<std::string> *names,
                       std::vector<std::string> *patterns);
// 1 when name matches one of the ';'-separated glob patterns, without case.
int nativeMatchFilter(const char *patterns, const char *name);

// The GtkWidget of a top-level window of the GTK back end (NULL for other
// windows and back ends), so that a chooser sits over its owner.
void *nativeGtkTopLevelWidget(HWND top_level);
