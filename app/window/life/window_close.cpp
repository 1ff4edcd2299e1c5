// Closing a wave window: the save-changes questions for the document and
// its labels, the save itself, and the window turning into the empty window
// or going (with the application when it was the last).

#include "app/window/life/window_close.h"

#include <string>

#include "app/settings/config.h"
#include "app/wave/edit_entry.h"
#include "app/wave/label_file.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_access.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/gui_handoff.h"
#include "app/window/life/window.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/window_hooks.h"
#include "base/memory.h"
#include "base/path.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/core/toplevel.h"

namespace {

std::string formatted(const char *key, const char *argument)
{
    char text[AX_DISPLAY_MESSAGE_SIZE];
    snprintf(text, sizeof(text), axGetString(key), argument);
    return text;
}

OvLabelsRec *labelsOf(OvWindowRec *window) { return window->wave ? ovGetLabels(window->wave) : nullptr; }

const char *labelFileName(OvWindowRec *window, int region_flag)
{
    OvLabelsRec *labels = labelsOf(window);
    if (!labels) return nullptr;
    const char *name = region_flag ? ovGetRegionLabelFileName(labels) : ovGetNormalLabelFileName(labels);
    return name && name[0] != '\0' ? name : nullptr;
}

int labelsChanged(OvWindowRec *window, int region_flag)
{
    OvLabelsRec *labels = labelsOf(window);
    if (!labels) return 0;
    return region_flag ? ovIsRegionLabelChanged(labels) : ovIsNormalLabelChanged(labels);
}

// A name for a file chosen by the user, NULL when cancelled.
char *askSaveName(OvWindowRec *window, const char *initial_name)
{
    return xaxGetSaveFileName(window->frame, axGetString("OV_SAVE_DIALOG_TITLE"), "SInitialFileName",
                              initial_name ? initial_name : "", "bPathMustExist", 1, "bFileMustExist", 0,
                              "bOverwritePrompt", 1, nullptr);
}

// Saves the document to its own file; a document without one (untitled,
// generated, recorded) asks for a name. -1 when the user cancelled that.
int saveDocument(OvWindowRec *window)
{
    OvWaveRec *wave = window->wave;
    if (!ovCopyOrigFileName(wave).empty()) return ovWriteWave(nullptr, nullptr, nullptr, wave, 0);
    char *path = askSaveName(window, window->name);
    if (!path) return -1;
    const int saved = ovWriteWave(path, nullptr, nullptr, wave, 0);
    axFree(path);
    return saved;
}

// A document whose contents live only in temporary files is lost on
// closing unless it is saved, whatever its modified flag says. An analysis
// result is not the user's work: it is computed again from its source at
// any time, so only one saved to a file of its own is asked for.
int documentNeedsSaving(OvWindowRec *window)
{
    const bool has_file = !ovCopyOrigFileName(window->wave).empty();
    if (window->analysis_flag == 1 && !has_file) return 0;
    return ovIsWaveModified(window->wave) || !has_file;
}

void clearDialogAndRelated(OvWindowRec *window)
{
    OvTopLevelRec *top = window->config ? window->config->top_level : nullptr;
    if (top && top->dialog_window == window) top->dialog_window = nullptr;
    OvWindowRec *related = window->related_window;
    if (related && related->related_window == window) related->related_window = nullptr;
}

void keepAsEmptyWindow(OvWindowRec *window)
{
    ovEndWindowProcesses(window, 0);
    ovWaitForPostingWorkers(window);
    ovDestroyWindowWave(window, &window->specgram);
    ovDestroyWindowWave(window, &window->wave);
    ovSetWave(window, nullptr);
    OvTopLevelRec *top = window->config ? window->config->top_level : nullptr;
    if (top) {
        ovLockMainMutex(window);
        top->empty_window = window;
        ovUnlockMainMutex(window);
    }
    axFree(window->name);
    window->name = nullptr;
    window->same_file_index = 1;
    ovSetWindowTitle(window);
    ovDrawBackground(nullptr, window);
    ovRefreshWindowEx(window, 0, 1);
}

} // namespace

int ovDisplaySaveErrorPrompt(OvWindowRec *window, int closing)
{
    const char *key =
        closing == 1 ? "OV_SAVE_ERROR_CLOSE_QUESTION_MESSAGE" : "OV_SAVE_ERROR_CONTINUE_QUESTION_MESSAGE";
    return axCreateMessageBox(window ? window->frame : nullptr, nullptr, axGetString(key), "eDialogType",
                              AX_DIALOG_WARNING, "eMessageBoxButtonType", AX_MESSAGE_BOX_YES_NO, nullptr);
}

int ovDisplaySaveChangesPrompt(OvWindowRec *window, int label_flag, int region_flag)
{
    if (!window) return AX_RESPONSE_CANCEL;
    std::string text;
    if (label_flag == 1) {
        const char *file = labelFileName(window, region_flag);
        if (file)
            text = formatted("OV_SAVE_CHANGES_QUESTION_MESSAGE", file);
        else
            text = axGetString(region_flag ? "OV_SAVE_REGION_LABEL_CHANGES_QUESTION_MESSAGE"
                                           : "OV_SAVE_LABEL_CHANGES_QUESTION_MESSAGE");
    } else {
        const std::string path = ovCopyOrigFileName(window->wave);
        const char *name = window->name    ? window->name
                           : !path.empty() ? axGetBaseName(path.c_str())
                                           : nullptr;
        if (!name) return AX_RESPONSE_CANCEL;
        text = formatted("OV_SAVE_CHANGES_QUESTION_MESSAGE", name);
    }
    return axCreateMessageBox(window->frame, axGetString("OV_SAVE_CHANGES_QUESTION_TITLE"), text.c_str(),
                              "eDialogType", AX_DIALOG_QUESTION, "eMessageBoxButtonType",
                              AX_MESSAGE_BOX_YES_NO_CANCEL, nullptr);
}

int ovDisplayClosePrompt(OvWindowRec *window, int label_flag, int region_flag)
{
    if (!window) return 0;
    if (window->frame) axMapWindow(window->frame);
    const int response = ovDisplaySaveChangesPrompt(window, label_flag, region_flag);
    if (response == AX_RESPONSE_CANCEL) return 0;
    if (response != AX_RESPONSE_YES) return 1;
    if (label_flag == 1) {
        // The label save answers 1 for a cancelled chooser too: the labels are
        // then still unsaved, and closing stops.
        if (!ovHookSaveLabel(window, 0, region_flag))
            return ovDisplaySaveErrorPrompt(window, 1) == AX_RESPONSE_YES ? 1 : 0;
        return labelsChanged(window, region_flag) ? 0 : 1;
    }
    const int saved = saveDocument(window);
    if (saved == -1) return 0;
    if (saved == 1) return 1;
    return ovDisplaySaveErrorPrompt(window, 1) == AX_RESPONSE_YES ? 1 : 0;
}

int ovConfirmDiscardWindowWave(OvWindowRec *window)
{
    if (!window || ovIsClipboardWindow(window) || ovIsWindowWaveNone(window)) return 1;
    if (documentNeedsSaving(window) && !ovDisplayClosePrompt(window, 0, 0)) return 0;
    for (int region_flag = 0; region_flag <= 1; ++region_flag) {
        if (labelsChanged(window, region_flag) && !ovDisplayClosePrompt(window, 1, region_flag)) return 0;
    }
    return 1;
}

// A stopped worker reads the document until it sees the stop, and a
// finished one until its window has its result; the body of the report
// that worker waits for may close the window, though.
int ovIsWindowBusy(OvWindowRec *window)
{
    const bool claimed = ovIsWaveClaimed(window->wave) && !ovIsRunningReport(window);
    return ovIsWindowProcessing(window) || claimed || window->num_blocked > 0 ? 1 : 0;
}

namespace {

void showProcessingWarning(OvWindowRec *window)
{
    axDisplayWarning(window->frame, axGetString("OV_WARNING_TITLE"), "%s",
                     axGetString("OV_PROCESSING_WARNING_MESSAGE"));
}

} // namespace

int ovMayCloseAllWindows(OvWindowRec *window)
{
    if (!window) return 1;
    OvWindowRec *w = window;
    do {
        if (w->visible_flag == 1 && ovIsWindowBusy(w)) {
            showProcessingWarning(window);
            return 0;
        }
        w = ovGetNextWindow(w);
    } while (w && w != window);
    return 1;
}

int ovCloseWindow(OvWindowRec *window, int quit_flag, int keep_last)
{
    if (!window || !window->frame || window->visible_flag != 1) return 1;
    if (ovIsWindowBusy(window)) {
        showProcessingWarning(window);
        return 0;
    }
    if (!ovConfirmDiscardWindowWave(window)) return 0;
    OvTopLevelRec *top = window->config ? window->config->top_level : nullptr;
    const int num_window = ovGetNumWindow();
    const bool other_empty = top && top->empty_window && top->empty_window != window;
    if (keep_last == 1 && num_window <= 1 && !other_empty && !ovIsClipboardWindow(window)) {
        keepAsEmptyWindow(window);
        ovUpdateWindowSenseLevel(window);
        return 1;
    }
    if (quit_flag == 1 && num_window <= 1 && !axQuitPrompt()) return 0;
    clearDialogAndRelated(window);
    window->visible_flag = 0;
    ovAddNumWindow(-1);
    if (ovIsClipboardWindow(window)) {
        axPopdownWindow(window->frame);
    } else {
        // The frame's destroy callback frees the record; it is not touched
        // after this.
        if (top && top->empty_window == window) {
            ovLockMainMutex(window);
            top->empty_window = nullptr;
            ovUnlockMainMutex(window);
        }
        axCloseWindow(window->frame);
        // The window's images are large: without this the editor would
        // stay as large as it was with the most windows open.
        axReleaseFreedMemory();
    }
    if (ovGetNumWindow() <= 0) axQuit(0);
    ovUpdateWindowSenseLevel(nullptr);
    return 1;
}

int ovCloseWindowAlways(OvWindowRec *window, int quit_flag) { return ovCloseWindow(window, quit_flag, 0); }
