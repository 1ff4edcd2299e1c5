// The Windows side of message boxes: the dialog's type and buttons become
// MessageBoxA's icon and button set, and its answer the toolkit's response.
#include "toolkit/win/dialog_win.h"

#include "toolkit/core/toplevel.h"

namespace {

// Working dialogs share the error icon, and an unlisted type shows no icon.
UINT iconOf(int dialog_type)
{
    switch (dialog_type) {
    case AX_DIALOG_INFORMATION: return MB_ICONINFORMATION;
    case AX_DIALOG_WARNING: return MB_ICONWARNING;
    case AX_DIALOG_ERROR:
    case AX_DIALOG_WORKING: return MB_ICONERROR;
    default: return 0;
    }
}

// An unlisted button type gets a lone OK button.
UINT buttonsOf(int button_type)
{
    switch (button_type) {
    case AX_MESSAGE_BOX_OK_CANCEL:
    case 5: return MB_OKCANCEL;
    case AX_MESSAGE_BOX_YES_NO: return MB_YESNO;
    case AX_MESSAGE_BOX_YES_NO_CANCEL: return MB_YESNOCANCEL;
    case AX_MESSAGE_BOX_RETRY_CANCEL: return MB_RETRYCANCEL;
    default: return MB_OK;
    }
}

int responseOf(int answer)
{
    switch (answer) {
    case IDCANCEL: return AX_RESPONSE_CANCEL;
    case IDRETRY: return AX_RESPONSE_RETRY;
    case IDYES: return AX_RESPONSE_YES;
    case IDNO: return AX_RESPONSE_NO;
    default: return AX_RESPONSE_OK;
    }
}

} // namespace

void axSetRealizedWin(void)
{
    if (AxTopLevel *top = axGetTopLevel()) top->arch.realized = 1;
}

// A component without a native window of its own is represented by the window that contains it.
HWND axDialogOwnerWin(AxComponent *parent)
{
    if (!parent) return nullptr;
    HWND own = axGetWindowHandleWin(parent);
    return own ? own : axGetWindowHandleWin(axGetWindow(parent));
}

// Shows the box and waits for the answer. A component that is not a Dialog is accepted too: it
// gets no icon and a single OK button.
int axPopupMessageBox(AxComponent *dialog, const char *message)
{
    axSetRealizedWin();
    const char *caption = axGetMessageBoxTitle(dialog);
    const AxDialogPart *d = axIsDialog(dialog) ? AX_DIALOG(dialog) : nullptr;
    // The box has no owner window, so MB_TASKMODAL is what blocks the thread's other top-level
    // windows while it is up.
    UINT type =
        iconOf(d ? d->dialog_type : 0) | buttonsOf(d ? d->button_type : 0) | MB_TASKMODAL | MB_SETFOREGROUND;
    HWND foreground = GetForegroundWindow();
    int answer = MessageBoxA(nullptr, message ? message : "", caption, type);
    // MB_SETFOREGROUND took the foreground, so it is given back. The earlier window may have been
    // destroyed while the box was up, hence IsWindow.
    if (foreground && IsWindow(foreground)) SetForegroundWindow(foreground);
    return responseOf(answer);
}
