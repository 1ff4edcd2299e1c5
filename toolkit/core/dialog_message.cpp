// Message boxes: the front ends that create a "MessageDialog" component,
// show it and destroy it; the printf front ends that fall back to the error
// stream before the toolkit has started; the caption rule; and the yes/no
// questions of the frame's prompts.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "base/debug.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/win/dialog_win.h"

namespace {

// Indexed by eDialogType, so the order must follow the AX_DIALOG_ values: type 3, a warning, picks
// "AX_WARNING_TITLE".
const char *const kTitleKeys[] = {"AX_MESSAGE_TITLE", "AX_INFORMATION_TITLE", "AX_QUESTION_TITLE",
                                  "AX_WARNING_TITLE", "AX_ERROR_TITLE",       "AX_WORKING_TITLE"};

// Either a created parent or a created top level is enough, so a null parent is fine once the
// toolkit runs.
bool guiStarted(AxComponent *parent) { return (parent && axIsCreated(parent)) || axIsToplevelCreated(); }

// The result has two meanings: the box's answer, or what fprintf returns. A 0 may thus be
// AX_RESPONSE_OK or an empty text written to the stream.
int display(AxComponent *parent, const char *title, int type, const char *format, va_list list)
{
    char text[AX_DISPLAY_MESSAGE_SIZE];
    // Longer text is cut to 1031 characters plus the NUL, and a null format gives an empty text.
    // The call uses up list, so the callers may do no more than va_end it.
    vsnprintf(text, sizeof text, format ? format : "", list);
    if (!guiStarted(parent)) {
        // Before the toolkit starts: start-up errors still reach the user.
        return fprintf(axGetStdErr(), "%s", text);
    }
    return axCreateMessageBox(parent, title, text, "eDialogType", type, "eMessageBoxButtonType",
                              AX_MESSAGE_BOX_OK, nullptr);
}

// The table's text with its one "%s" replaced by argument. The tables may
// come from files, so the text is never used as a format.
std::string fillArgument(const char *text, const char *argument)
{
    std::string out = text ? text : "";
    size_t at = out.find("%s");
    // Only the first "%s" is replaced: "Replace %s?" with "a.wav" becomes "Replace a.wav?". Text
    // without one stays as it is, and a "%s" inside the argument is not expanded.
    if (at != std::string::npos) out.replace(at, 2, argument ? argument : "");
    return out;
}

} // namespace

int axCreateMessageBoxArg(AxComponent *parent, const char *title, const char *message, const AxArg *args,
                          int count)
{
    // The title is passed as the component's name, not as its STitle; axGetMessageBoxTitle turns
    // to the name when no STitle has been set.
    AxComponent *dialog = axCreateComponentArg(axDialogClass, "MessageDialog", title, parent, args, count);
    // A failed creation gives the same value as a press of OK. For a Yes/No box that still differs
    // from AX_RESPONSE_YES, so axDialogQuestion takes it as a refusal.
    if (!dialog) return AX_RESPONSE_OK;
    int response = axPopupMessageBox(dialog, message);
    axDebug(30, "axCreateMessageBox", "axPopupMessageBox done\n");
    axDeleteComponent(dialog);
    axDebug(30, "axCreateMessageBox", "done: response = %d\n", response);
    return response;
}

int axCreateMessageBox(AxComponent *parent, const char *title, const char *message, ...)
{
    va_list list;
    va_start(list, message);
    std::vector<AxArg> args;
    axGatherSetArgs(&list, &args);
    va_end(list);
    return axCreateMessageBoxArg(parent, title, message, args.data(), int(args.size()));
}

// Looks for a caption in the order title, object name, type. The first two are returned as
// pointers into the component, so they must not be freed or used after it is destroyed.
const char *axGetMessageBoxTitle(AxComponent *dialog)
{
    if (!dialog) return axGetString("AX_MESSAGE_TITLE");
    // Any title that is set wins, even an empty one, whereas an empty object name is passed over.
    if (dialog->component.title) return dialog->component.title;
    if (dialog->object.name && dialog->object.name[0]) return dialog->object.name;
    // The kind is tested before the cast, since dialog_type exists only in a Dialog; another
    // component counts as type 0.
    int type = axIsDialog(dialog) ? AX_DIALOG(dialog)->dialog_type : 0;
    // Types outside 1 to 5 share the plain message caption, which also keeps the index within the
    // table: type 7 gives kTitleKeys[0].
    return axGetString(type >= 1 && type <= 5 ? kTitleKeys[type] : kTitleKeys[0]);
}

// Each use defines a pair of functions that differ only in the title. The result is held in a
// variable because va_end has to come after display, which reads the list, and before the return.
#define AX_DISPLAY_FRONT_END(name, type)                                                                     \
    int name(AxComponent *parent, const char *title, const char *format, ...)                                \
    {                                                                                                        \
        va_list list;                                                                                        \
        va_start(list, format);                                                                              \
        int result = display(parent, title, type, format, list);                                             \
        va_end(list);                                                                                        \
        return result;                                                                                       \
    }                                                                                                        \
    int name##NoTitle(AxComponent *parent, const char *format, ...)                                          \
    {                                                                                                        \
        va_list list;                                                                                        \
        va_start(list, format);                                                                              \
        int result = display(parent, nullptr, type, format, list);                                           \
        va_end(list);                                                                                        \
        return result;                                                                                       \
    }

AX_DISPLAY_FRONT_END(axDisplayError, AX_DIALOG_ERROR)
AX_DISPLAY_FRONT_END(axDisplayInformation, AX_DIALOG_INFORMATION)
AX_DISPLAY_FRONT_END(axDisplayWarning, AX_DIALOG_WARNING)
AX_DISPLAY_FRONT_END(axDisplayMessage, AX_DIALOG_MESSAGE)

// The frame's prompts: Yes/No boxes, a warning for overwriting, a question
// for the rest. 1 when answered Yes.
int axDialogQuestion(AxComponent *parent, const char *title_key, const char *message_key,
                     const char *argument)
{
    std::string key = title_key ? title_key : "";
    // The test looks at the title's key, not at the translated text, so it works in every
    // language; renaming a key to drop "OVERWRITE" would turn its warning into a question.
    int type = key.find("OVERWRITE") != std::string::npos ? AX_DIALOG_WARNING : AX_DIALOG_QUESTION;
    // Kept in a named string so that the pointer from c_str() stays valid while the box is open.
    std::string message = fillArgument(axGetString(message_key), argument);
    int response = axCreateMessageBox(parent, axGetString(title_key), message.c_str(), "eDialogType", type,
                                      "eMessageBoxButtonType", AX_MESSAGE_BOX_YES_NO, nullptr);
    // Anything but Yes counts as a refusal, so a caller goes ahead only on an explicit answer.
    return response == AX_RESPONSE_YES ? 1 : 0;
}
