// The message boxes and dialogs put behind the seams that the frame's
// prompts, the drawing targets and the parameter fields call through.
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/win/dialog_win.h"

namespace {

// In place when the library is loaded, before any prompt can ask.
const int g_installed = [] {
    axInstallDialogSeams();
    return 1;
}();

} // namespace

void axInstallDialogSeams(void)
{
    axSetQuestionFunc(axDialogQuestion);
    AxDrawingDialogSeams drawing = axGetDrawingDialogSeams();
    drawing.get_save_file_name = xaxGetSaveFileNameArg;
    axSetDrawingDialogSeams(&drawing);
    const AxParamFieldDialogSeams fields = {
        .get_selected_dir_name = xaxGetSelectedDirNameArg,
        .get_open_file_name = xaxGetOpenFileNameArg,
        .get_save_file_name = xaxGetSaveFileNameArg,
        .choose_color = xaxChooseColorArg,
        .choose_font = xaxChooseFontArg,
    };
    axSetParamFieldDialogSeams(&fields);
}
