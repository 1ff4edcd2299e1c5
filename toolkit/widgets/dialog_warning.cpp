/*
 * Shows a warning whose title and message are looked up by string key.
 */
#include "toolkit/widgets/dialog_warning.h"

#include "toolkit/core/dialog.h"
#include "toolkit/core/strings.h"

void showStandardDialogWarning(AxComponent *parent, const char *title_key, const char *message_key)
{
    // The message is passed through "%s" so that a percent sign in it stays literal.
    axDisplayWarning(parent, axGetString(title_key), "%s", axGetString(message_key));
}
