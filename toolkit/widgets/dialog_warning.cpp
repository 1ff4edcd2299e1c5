#include "toolkit/widgets/dialog_warning.h"

#include "base/debug.h"
#include "toolkit/core/strings.h"

void showStandardDialogWarning(AxComponent *, const char *title_key, const char *message_key)
{
    axDebug(30, "showStandardDialogWarning", "%s: %s\n", axGetString(title_key), axGetString(message_key));
}
