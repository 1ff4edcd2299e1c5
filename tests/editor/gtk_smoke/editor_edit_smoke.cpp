// An edit dialog on the GTK back end, run under Xvfb by the editor's
// tests: the editor opens a stereo document, a region is selected (through
// the window's own setter), Edit > Amplify is chosen and its dialog is
// pictured; xdotool then types 50 into the dialog's percent field and
// clicks OK as a user does, and the window is pictured again. The new
// version must hold the region at half its level.
// Argument: the folder for the pictures, which also serves as the home.
// Exit status 0 on success.
#include <cmath>
#include <fstream>

#include "app/wave/open_wave.h"
#include "app/wave/wave_rec.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/selection.h"
#include "audio/io_plugin.h"
#include "tests/editor/gtk_smoke/editor_smoke_common.h"
#include "toolkit/core/frame.h"
#include "toolkit/widgets/param_field.h"

namespace {

using namespace editor_smoke;

std::string g_folder;
// 0 waiting for the dialog, 1 typed into it, 2 gone, 3 closed by force
int g_dialog_state = 0;
pid_t g_typist = -1;
const int64_t kStart = 400, kEnd = 1399;

AxComponent *findNamed(AxComponent *root, const char *name)
{
    if (!root) return nullptr;
    if (root->object.name && strcmp(root->object.name, name) == 0) return root;
    for (AxComponent *c = root->component.first_child; c; c = c->component.next_sibling)
        if (AxComponent *found = findNamed(c, name)) return found;
    return nullptr;
}

bool centreOf(AxComponent *component, long *x, long *y)
{
    RECT r;
    if (!component || !GetWindowRect(axGetWindowHandleWin(component), &r)) return false;
    *x = (r.left + r.right) / 2;
    *y = (r.top + r.bottom) / 2;
    return true;
}

// Runs inside the dialog's modal loop: once it has been up for a moment,
// a picture of it, then the user's typing and the click on OK.
void watchDialog(HWND, UINT, UINT_PTR, DWORD)
{
    AxComponent *dialog = axGetModalFrame();
    if (g_dialog_state == 1 && !dialog) g_dialog_state = 2;
    // A dialog that OK did not close would hold its loop for ever: it is
    // pictured and closed, and the run fails.
    static int ticks_typed = 0;
    if (g_dialog_state == 1 && dialog && ++ticks_typed > 60) {
        saveScreen(g_folder, "editor-edit-dialog-stuck.png");
        g_dialog_state = 3;
        axPopdownWindow(dialog);
        return;
    }
    if (g_dialog_state != 0 || !dialog) return;
    static int ticks_shown = 0;
    if (++ticks_shown < 5) return;
    long ink = 0;
    savePicture(axGetWindowHandleWin(dialog), g_folder, "editor-edit-amplify-dialog.png", &ink);
    AxComponent *row = findNamed(dialog, "rateChangeRateCombo");
    AxComponent *field = row ? AX_PARAM_FIELD(row)->field : nullptr;
    long fx = 0, fy = 0, ox = 0, oy = 0;
    if (!centreOf(field, &fx, &fy) || !centreOf(findNamed(dialog, "_OkButton"), &ox, &oy)) {
        fprintf(stderr, "the amplify dialog has no percent field or OK button\n");
        axQuit(12);
    }
    g_dialog_state = 1;
    // Three runs of xdotool: its "type" takes every argument after it as
    // text.
    const std::string script = "xdotool mousemove " + std::to_string(fx) + " " + std::to_string(fy) +
                               " click 1 key ctrl+a && xdotool type 50 && sleep 0.3 && xdotool mousemove " +
                               std::to_string(ox) + " " + std::to_string(oy) + " click 1";
    g_typist = spawn({"sh", "-c", script});
    if (g_typist < 0) {
        fprintf(stderr, "xdotool cannot be started\n");
        axQuit(6);
    }
}

// The largest magnitude of a 16-bit version between two points, read from
// its file.
double peakOf(OvWaveRec *wave, int64_t start, int64_t end)
{
    std::vector<int16_t> values(static_cast<size_t>(wave->total_length * wave->num_channel));
    AxPlugin *plugin = ovOpenWave(wave, "r");
    if (!plugin) return -1.0;
    const int n = axReadPlugin(plugin, values.data(), static_cast<int>(values.size()));
    axCloseFilePlugin(plugin);
    double peak = 0.0;
    for (int64_t i = start * wave->num_channel; i < (end + 1) * wave->num_channel && i < n; i++)
        peak = std::max(peak, std::fabs(static_cast<double>(values[static_cast<size_t>(i)])));
    return peak;
}

} // namespace

int main(int argc, char **argv)
{
    g_folder = argc > 1 ? argv[1] : ".";
    useHomeIn(g_folder);
    const std::string document = g_folder + "/stereo.wav";
    {
        std::ifstream in(std::string(AX_FIXTURE_DIR) + "/editor/edit_stereo.wav", std::ios::binary);
        std::ofstream out(document, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
    }
    AxTopLevel *top = startEditor({"-width", "800", "-height", "300", document});

    HWND frame = nullptr;
    OvWindowRec *window = nullptr;
    if (!pumpUntil(
            top, [&] { return findDocumentFrame(&frame, &window); }, 5000)) {
        fprintf(stderr, "no window of the file was shown\n");
        axQuit(3);
    }
    ovSelectRegion(window, -1, kStart, kEnd);
    pumpUntil(
        top, [] { return false; }, 500);
    long ink = 0;
    if (!savePicture(frame, g_folder, "editor-edit-window.png", &ink)) {
        fprintf(stderr, "the window could not be saved\n");
        axQuit(4);
    }
    OvWaveRec *before = window->wave;
    const double peak_before = peakOf(before, kStart, kEnd);

    // Edit > Amplify..., as the menu sends it; the dialog's loop runs the
    // watcher.
    AxComponent *item = nullptr;
    for (AxComponent *c = axGetChild(window->frame); c && !item; c = axGetNextSibling(c))
        item = findNamed(c, "amplifyWave");
    if (!item) {
        fprintf(stderr, "the window has no amplify item\n");
        axQuit(5);
    }
    SetTimer(nullptr, 0, 100, watchDialog);
    PostMessageA(frame, WM_COMMAND, static_cast<WPARAM>(axGetComponentId(item) & 0xffff), 0);
    bool done = pumpUntil(
        top, [&] { return g_dialog_state >= 2 && window->wave != before && !ovIsWindowProcessing(window); },
        15000);
    if (g_typist > 0) {
        int status = 0;
        waitpid(g_typist, &status, 0);
    }
    if (!done) {
        fprintf(stderr, "the amplify dialog did not end in a new version (state %d)\n", g_dialog_state);
        axQuit(9);
    }
    pumpUntil(
        top, [] { return false; }, 500);
    if (!savePicture(frame, g_folder, "editor-edit-amplified.png", &ink)) {
        fprintf(stderr, "the window could not be saved\n");
        axQuit(4);
    }
    const double peak_after = peakOf(window->wave, kStart, kEnd);
    printf("region peak %.0f before, %.0f after\n", peak_before, peak_after);
    if (std::fabs(peak_after - 0.5 * peak_before) > 1.0) {
        fprintf(stderr, "the region was not amplified by 50 %%\n");
        axQuit(10);
    }
    axQuit(0);
}
