// The front ends of the standard dialogs: colour, font, open and save file
// and folder. Each creates a short-lived Dialog component with the
// caller's settings, runs the native dialog and returns a new text.
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/path.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/win/dialog_win.h"

namespace {

// Takes the list by pointer, as a va_list handed on by value could not be used by the caller
// afterwards. The caller keeps va_start and va_end, which must stand in one and the same function.
std::vector<AxArg> gather(va_list *list)
{
    std::vector<AxArg> args;
    axGatherSetArgs(list, &args);
    return args;
}

// Runs one chooser of kind with a Dialog under parent (required).
char *xchoose(AxComponent *parent, const char *kind, const char *name, const AxArg *args, int count,
              char *(*run)(AxComponent *, AxComponent *))
{
    if (!parent) {
        axDebug(10, kind, "a parent component is required\n");
        return nullptr;
    }
    // The arguments go in with the creation call, because some Dialog resources cannot be set
    // later.
    AxComponent *dialog = axCreateComponentArg(axDialogClass, kind, name, parent, args, count);
    if (!dialog) return nullptr;
    // Run before the component is deleted, since the native side reads its settings from it. The
    // result therefore has to be a text of its own that outlives the dialog.
    char *result = run(dialog, parent);
    axDeleteComponent(dialog);
    return result;
}

} // namespace

char *xaxChooseColorArg(AxComponent *parent, const char *name, const AxArg *args, int count)
{
    return xchoose(parent, "ColorDialog", name, args, count, xaxChooseColorArch);
}

char *xaxChooseColor(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    std::vector<AxArg> args = gather(&list);
    va_end(list);
    // The vector lives until this call has returned, so the bare pointer and count stay valid
    // throughout. With no settings given, the count is 0.
    return xaxChooseColorArg(parent, name, args.data(), int(args.size()));
}

char *xaxChooseFontArg(AxComponent *parent, const char *name, const AxArg *args, int count)
{
    return xchoose(parent, "FontDialog", name, args, count, xaxChooseFontArch);
}

char *xaxChooseFont(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    std::vector<AxArg> args = gather(&list);
    va_end(list);
    return xaxChooseFontArg(parent, name, args.data(), int(args.size()));
}

int axApplySaveFileSuffix(AxComponent *parent, char **path, const char *const *filters, int filter_index,
                          int overwrite_prompt)
{
    if (!path || !*path) return 1;
    // The filter list ends with NULL; a missing list counts as empty and leaves the name
    // unchanged.
    int count = 0;
    while (filters && filters[count]) count++;
    // Only the last part of the path is examined, so a dot in a folder name, as in "/my.dir/take",
    // does not pass for a suffix.
    const char *base = axGetBaseName(static_cast<const char *>(*path));
    // A name that has a suffix is accepted at once; the overwrite question further down is reached
    // only by names changed here.
    if (count == 0 || (base && axGetSuffix(base))) return 1;
    // An index outside the list falls back to the first pattern: with 3 filters, index 5 or -1
    // gives filters[0].
    const char *pattern = filters[filter_index >= 0 && filter_index < count ? filter_index : 0];
    // Room for the path, the whole pattern, a dot and the closing NUL. "/tmp/take" with "*.wav"
    // gives 9 + 5 + 2 = 16, and "/tmp/take.wav" needs 14.
    int size = int(strlen(*path) + strlen(pattern) + 2);
    char *suffixed = static_cast<char *>(xaxMalloc(size));
    memcpy(suffixed, *path, strlen(*path) + 1);
    axReplaceSuffixN(suffixed, size, pattern);
    // The old text goes only after it has been copied. The caller owns the new one in its place,
    // also when 0 is returned.
    axFree(*path);
    *path = suffixed;
    // The file check needs the suffixed name, as that is the one to be written. Only the exact
    // value 1 turns the question on.
    if (overwrite_prompt != 1 || !axFileExists(suffixed)) return 1;
    return axOverwritePrompt(parent, suffixed) ? 1 : 0;
}

char *xaxPopupFileSelectionBoxArg(AxComponent *parent, const char *title, int mode, const AxArg *args,
                                  int count)
{
    axSetRealizedWin();
    AxComponent *dialog = axCreateComponentArg(axDialogClass, "FileDialog", title, parent, args, count);
    if (!dialog) return nullptr;
    AxDialogPart *d = AX_DIALOG(dialog);
    // The native dialog works on this local copy, which also carries the user's last filter from
    // one round of the save loop to the next. Without a caller's index it starts at 0.
    int filter = d->file_filter_index ? *d->file_filter_index : 0;
    char *result = nullptr;
    if (mode != AX_FILE_SELECTION_SAVE) {
        result = xaxRunFileDialogWin(dialog, parent, mode, &filter);
    } else {
        // Until a name is accepted or the user cancels; a refused name
        // comes back in the dialog with its suffix.
        while ((result = xaxRunFileDialogWin(dialog, parent, mode, &filter)) != nullptr) {
            // Suppose "take" becomes "take.wav", that file exists and the user refuses: the answer
            // is 0 and the loop opens the dialog again. Acceptance leaves the loop with result
            // still owned, to be returned.
            if (axApplySaveFileSuffix(parent, &result, d->file_filters, filter, d->overwrite_prompt)) break;
            char *folder = xaxGetDirName(result);
            // Both texts are freed right afterwards, so the dialog must hold copies of its own.
            // The name must be set before result is freed, and the loop condition then overwrites
            // the stale pointer.
            axSetParams(dialog, "SInitialDir", folder, "SInitialFileName", result, nullptr);
            axFree(folder);
            axFree(result);
        }
    }
    // Stored after a cancel too, with whatever value filter has by then. Choosing a folder leaves
    // the caller's index untouched. This must precede the freeing of the dialog, because d points
    // into it.
    if (d->file_filter_index && mode != AX_FILE_SELECTION_DIR) *d->file_filter_index = filter;
    axFreeComponent(dialog);
    return result;
}

char *xaxGetOpenFileNameArg(AxComponent *parent, const char *title, const AxArg *args, int count)
{
    return xaxPopupFileSelectionBoxArg(parent, title, AX_FILE_SELECTION_OPEN, args, count);
}

char *xaxGetSaveFileNameArg(AxComponent *parent, const char *title, const AxArg *args, int count)
{
    return xaxPopupFileSelectionBoxArg(parent, title, AX_FILE_SELECTION_SAVE, args, count);
}

char *xaxGetSelectedDirNameArg(AxComponent *parent, const char *title, const AxArg *args, int count)
{
    return xaxPopupFileSelectionBoxArg(parent, title, AX_FILE_SELECTION_DIR, args, count);
}

// The macro pastes "Arg" to the name, so xaxGetOpenFileName forwards to xaxGetOpenFileNameArg; a
// new front end needs its Arg function declared first.
#define AX_FILE_FRONT_END(name)                                                                              \
    char *name(AxComponent *parent, const char *title, ...)                                                  \
    {                                                                                                        \
        va_list list;                                                                                        \
        va_start(list, title);                                                                               \
        std::vector<AxArg> args = gather(&list);                                                             \
        va_end(list);                                                                                        \
        return name##Arg(parent, title, args.data(), int(args.size()));                                      \
    }

AX_FILE_FRONT_END(xaxGetOpenFileName)
AX_FILE_FRONT_END(xaxGetSaveFileName)
AX_FILE_FRONT_END(xaxGetSelectedDirName)
