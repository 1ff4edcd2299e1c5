// The headless back end's choosers: a modal loop that waits for the test's
// answer, and the test API that reads and answers the innermost dialog.
#include "native/dialogs/dialog_internal.h"

namespace {

// The texts of the filters as the test API hands them out, kept for the
// innermost dialog (GUI thread).
struct TestView {
    const NativeDialogRequest *request;
    // Borrowed pointers into the request's own strings, refilled by each successful
    // nativeTestGetDialog, so arrays from an earlier call do not survive the next one.
    std::vector<const char *> names;
    std::vector<const char *> patterns;
};
TestView *g_view; // never freed

// Wakes the loop of the dialog that has just been answered.
void wake() { PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0); }

NativeDialogRequest *innermostChooser()
{
    // Only the innermost dialog counts: a message box over a chooser hides it, and a chooser
    // already answered gives null, so a second answer is refused.
    NativeDialogRequest *request = nativeDialogInnermost();
    return request && request->kind != NATIVE_TEST_DIALOG_MESSAGE_BOX && !request->done ? request : nullptr;
}

int answer(NativeDialogRequest *request, int confirmed)
{
    // The caller has stored the chosen value by now; done goes last, since it ends the loop in
    // nativeHeadlessRunChooser.
    request->confirmed = confirmed;
    request->done = 1;
    wake();
    return 1;
}

} // namespace

int nativeHeadlessRunChooser(NativeDialogRequest *request)
{
    request->done = 0;
    request->confirmed = 0;
    nativeRunModalLoop(request->owner, &request->done);
    return request->confirmed;
}

int nativeTestGetDialog(NativeTestDialog *dialog)
{
    if (!dialog) return 0;
    *dialog = NativeTestDialog{};
    const NativeDialogRequest *r = nativeDialogInnermost();
    // With no dialog up the caller gets 0 and a cleared structure; a dialog already answered but
    // not yet popped is still reported.
    if (!r) return 0;
    if (!g_view) g_view = new TestView{};
    g_view->request = r;
    g_view->names.clear();
    g_view->patterns.clear();
    for (const std::string &name : r->filter_names) g_view->names.push_back(name.c_str());
    for (const std::string &pattern : r->filter_patterns) g_view->patterns.push_back(pattern.c_str());
    dialog->kind = r->kind;
    dialog->window = r->window;
    dialog->owner = r->owner;
    dialog->title = r->title.c_str();
    dialog->text = r->text.c_str();
    dialog->flags = r->flags;
    dialog->filter_count = int(r->filter_names.size());
    dialog->filter_names = g_view->names.data();
    dialog->filter_patterns = g_view->patterns.data();
    dialog->filter_index = r->filter_index;
    dialog->initial_folder = r->initial_folder.c_str();
    dialog->initial_name = r->initial_name.c_str();
    dialog->color = r->color;
    dialog->font = r->font;
    return 1;
}

int nativeTestAnswerFile(const char *path, int filter_index)
{
    NativeDialogRequest *r = innermostChooser();
    bool file_kind = r && (r->kind == NATIVE_TEST_DIALOG_OPEN_FILE ||
                           r->kind == NATIVE_TEST_DIALOG_SAVE_FILE || r->kind == NATIVE_TEST_DIALOG_FOLDER);
    if (!file_kind || !path) return 0;
    r->path = path;
    // An index outside the list leaves the filter as it was: with two filters, 0 and 1 are taken,
    // -1 and 2 are ignored, and the path still counts.
    if (filter_index >= 0 && filter_index < int(r->filter_names.size())) r->filter_index = filter_index;
    return answer(r, 1);
}

int nativeTestAnswerColor(COLORREF color)
{
    NativeDialogRequest *r = innermostChooser();
    if (!r || r->kind != NATIVE_TEST_DIALOG_COLOR) return 0;
    // Drops the top byte, so 0xFF123456 is stored as 0x123456.
    r->color = color & 0xFFFFFFu;
    return answer(r, 1);
}

int nativeTestAnswerFont(const LOGFONTA *font)
{
    NativeDialogRequest *r = innermostChooser();
    if (!r || r->kind != NATIVE_TEST_DIALOG_FONT || !font) return 0;
    r->font = *font;
    return answer(r, 1);
}

int nativeTestCancelDialog(void)
{
    NativeDialogRequest *r = innermostChooser();
    return r ? answer(r, 0) : 0;
}

int nativeTestAnswerMessageBox(int id)
{
    // The request is not marked done here: the click sends WM_COMMAND to the box, whose finish
    // does that, as for a user's click. window is null until runBox has made the box.
    NativeDialogRequest *r = nativeDialogInnermost();
    if (!r || r->kind != NATIVE_TEST_DIALOG_MESSAGE_BOX || !r->window) return 0;
    HWND button = GetDlgItem(r->window, id);
    if (!button) return 0;
    SendMessageA(button, BM_CLICK, 0, 0);
    wake();
    return 1;
}
