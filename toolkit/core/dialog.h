#pragma once
// Dialog: the class of the short-lived components that carry the settings
// of a message box or a standard dialog (colour, font, open and save file,
// folder, page setup). A Dialog never gets a native window of its own; the
// front ends create one, run the native dialog with its resources, return
// the answer and destroy it.

#include "base/types.h"
#include "toolkit/core/primitive.h"

// eDialogType.
typedef int AxDialogType;
#define AX_DIALOG_MESSAGE 0
#define AX_DIALOG_INFORMATION 1
#define AX_DIALOG_QUESTION 2
#define AX_DIALOG_WARNING 3
#define AX_DIALOG_ERROR 4
#define AX_DIALOG_WORKING 5

// eMessageBoxButtonType (5 is shown as OK and Cancel).
typedef int AxMessageBoxButtonType;
#define AX_MESSAGE_BOX_OK 0
#define AX_MESSAGE_BOX_OK_CANCEL 1
#define AX_MESSAGE_BOX_YES_NO 2
#define AX_MESSAGE_BOX_YES_NO_CANCEL 3
#define AX_MESSAGE_BOX_RETRY_CANCEL 4

// Answers of axCreateMessageBox and axPopupMessageBox.
#define AX_RESPONSE_OK 0
#define AX_RESPONSE_CANCEL 1
#define AX_RESPONSE_YES 2
#define AX_RESPONSE_NO 3
#define AX_RESPONSE_RETRY 4

// Modes of xaxPopupFileSelectionBoxArg.
#define AX_FILE_SELECTION_OPEN 0
#define AX_FILE_SELECTION_SAVE 1
#define AX_FILE_SELECTION_DIR 2

// The formatted text of the printf front ends stays below this.
#define AX_DISPLAY_MESSAGE_SIZE 1032

struct AxDialogPart {
    int32_t dialog_type;        // eDialogType
    int32_t button_type;        // eMessageBoxButtonType
    int32_t dialog_button_type; // eDialogBoxButtonType: the same under a second name
    char **file_filters;        // LFileFilters: patterns ("*.wav", "*" for all)
    char **file_types;          // LFileTypes: descriptions, same order
    int *file_filter_index;     // PFileFilterIndex: in the filter to preselect, out the one chosen
    char *initial_dir;          // SInitialDir
    char *initial_file_name;    // SInitialFileName
    int32_t path_must_exist;    // bPathMustExist
    int32_t file_must_exist;    // bFileMustExist
    int32_t overwrite_prompt;   // bOverwritePrompt
    char *initial_font;         // SInitialFont: an X logical font description
    char *initial_color;        // SInitialColor: a colour name or "#rrggbb"
    void *parent_window;        // PParentWindow: kept, not used here
    int32_t destructive_button; // bDestructiveButton: kept, not used here
};

struct AxDialog {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxDialogPart dialog;
};

#define AX_DIALOG(c) (&reinterpret_cast<AxDialog *>(c)->dialog)

extern AxClassRec axDialogClassRec;
extern AxClassRec *axDialogClass;

int axIsDialog(AxComponent *component);
// 1 for a Dialog, or a Frame whose eWindowType is 1.
int axIsDialogWindow(AxComponent *component);

// Message boxes. The key/value lists end with NULL.
int axCreateMessageBox(AxComponent *parent, const char *title, const char *message, ...);
int axCreateMessageBoxArg(AxComponent *parent, const char *title, const char *message, const AxArg *args,
                          int count);
int axPopupMessageBox(AxComponent *dialog, const char *message);
const char *axGetMessageBoxTitle(AxComponent *dialog);

// The printf front ends: a box once a GUI exists, else the error stream
// (then the count of bytes written).
int axDisplayError(AxComponent *parent, const char *title, const char *format, ...) AX_PRINTF(3, 4);
int axDisplayInformation(AxComponent *parent, const char *title, const char *format, ...) AX_PRINTF(3, 4);
int axDisplayWarning(AxComponent *parent, const char *title, const char *format, ...) AX_PRINTF(3, 4);
int axDisplayMessage(AxComponent *parent, const char *title, const char *format, ...) AX_PRINTF(3, 4);
// The same with no title.
int axDisplayErrorNoTitle(AxComponent *parent, const char *format, ...) AX_PRINTF(2, 3);
int axDisplayInformationNoTitle(AxComponent *parent, const char *format, ...) AX_PRINTF(2, 3);
int axDisplayWarningNoTitle(AxComponent *parent, const char *format, ...) AX_PRINTF(2, 3);
int axDisplayMessageNoTitle(AxComponent *parent, const char *format, ...) AX_PRINTF(2, 3);

// Standard dialogs. Each returns a new text the caller frees with axFree,
// or NULL when cancelled.
char *xaxChooseColor(AxComponent *parent, const char *name, ...);
char *xaxChooseColorArg(AxComponent *parent, const char *name, const AxArg *args, int count);
char *xaxChooseFont(AxComponent *parent, const char *name, ...);
char *xaxChooseFontArg(AxComponent *parent, const char *name, const AxArg *args, int count);
char *xaxGetOpenFileName(AxComponent *parent, const char *title, ...);
char *xaxGetOpenFileNameArg(AxComponent *parent, const char *title, const AxArg *args, int count);
char *xaxGetSaveFileName(AxComponent *parent, const char *title, ...);
char *xaxGetSaveFileNameArg(AxComponent *parent, const char *title, const AxArg *args, int count);
char *xaxGetSelectedDirName(AxComponent *parent, const char *title, ...);
char *xaxGetSelectedDirNameArg(AxComponent *parent, const char *title, const AxArg *args, int count);
char *xaxPopupFileSelectionBoxArg(AxComponent *parent, const char *title, int mode, const AxArg *args,
                                  int count);
// The save dialog's suffix rule for a chosen name: the suffix of filter
// index's pattern appended when the name has none, then the overwrite
// question. 0 when the user refuses to overwrite, else 1.
int axApplySaveFileSuffix(AxComponent *parent, char **path, const char *const *filters, int filter_index,
                          int overwrite_prompt);

// The toolkit's page-setup dialog run with a "PageSetupDialog" component:
// 1 when confirmed (the outputs then filled), 0 when not.
int axGetPageSetup(AxComponent *parent, unsigned *paper, unsigned *orientation, double *left, double *right,
                   double *top, double *bottom, ...);
int axGetPageSetupArg(AxComponent *parent, unsigned *paper, unsigned *orientation, double *left,
                      double *right, double *top, double *bottom, const AxArg *args, int count);

// Puts the message boxes and dialogs behind the seams of the prompts, the
// drawing targets and the parameter fields (done when the library loads;
// tests that replaced a seam call it again).
void axInstallDialogSeams(void);
