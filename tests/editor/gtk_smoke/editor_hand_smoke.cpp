// A user's hands on the GTK back end, run under Xvfb by the editor's
// tests: `orvane file.wav` shows its window; xdotool drags a selection
// across the canvas with the left button, presses Delete, then Ctrl+Z.
// The window is pictured after each step (editor-hand-*.png). The
// selection must be what the drag covered, Delete must take exactly its
// samples out and Ctrl+Z must bring the file's samples back.
// Argument: the folder for the pictures, which also serves as the home.
// Exit status 0 on success.
#include <fstream>

#include "app/settings/config.h"
#include "app/wave/open_wave.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/view/clipboard_window.h"
#include "audio/io_plugin.h"
#include "tests/editor/gtk_smoke/editor_smoke_common.h"

namespace {

using namespace editor_smoke;

std::string g_folder;

// Every sample of a 16-bit mono version, read from its file.
std::vector<int16_t> samplesOf(OvWaveRec *wave)
{
    std::vector<int16_t> values(static_cast<size_t>(wave->total_length * wave->num_channel));
    AxPlugin *plugin = ovOpenWave(wave, "r");
    if (!plugin) return {};
    const int n = axReadPlugin(plugin, values.data(), static_cast<int>(values.size()));
    axCloseFilePlugin(plugin);
    values.resize(static_cast<size_t>(std::max(n, 0)));
    return values;
}

[[noreturn]] void fail(int code, const char *what)
{
    fprintf(stderr, "%s\n", what);
    saveScreen(g_folder, "editor-hand-failed.png");
    axQuit(code);
}

// Runs xdotool with these arguments while the editor keeps answering;
// true when it ended with status 0.
bool runXdotool(AxTopLevel *top, const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = spawn(argv);
    if (pid < 0) return false;
    int status = -1;
    pumpUntil(
        top, [&] { return waitpid(pid, &status, WNOHANG) == pid; }, 15000);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void picture(AxTopLevel *top, HWND frame, const char *name)
{
    pumpUntil(
        top, [] { return false; }, 400);
    long ink = 0;
    if (!savePicture(frame, g_folder, name, &ink)) fail(4, "the window could not be saved");
}

} // namespace

int main(int argc, char **argv)
{
    g_folder = argc > 1 ? argv[1] : ".";
    useHomeIn(g_folder);
    const std::string document = g_folder + "/file.wav";
    {
        std::ifstream in(std::string(AX_FIXTURE_DIR) + "/editor/hand_session.wav", std::ios::binary);
        std::ofstream out(document, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
    }
    AxTopLevel *top = startEditor({"-width", "800", "-height", "300", document});

    HWND frame = nullptr;
    OvWindowRec *window = nullptr;
    if (!pumpUntil(
            top, [&] { return findDocumentFrame(&frame, &window) && window->canvas; }, 5000))
        fail(3, "no window of the file was shown");
    picture(top, frame, "editor-hand-opened.png");
    OvWaveRec *opened = window->wave;
    const std::vector<int16_t> original = samplesOf(opened);
    if (original.empty()) fail(5, "the file's samples could not be read");

    // The drag: from 60 % to 30 % of the waveform's width, mid-height, in
    // screen coordinates of the canvas's client area.
    HWND canvas = axGetWindowHandleWin(window->canvas);
    RECT client;
    GetClientRect(canvas, &client);
    const int width = static_cast<int>(ovGetWaveformWidth(window, 1));
    const int x_from = width * 6 / 10, x_to = width * 3 / 10;
    const bool keys_left = window->draw_vertical_keys == 1 && window->config->vertical_piano_keys_right != 1;
    const int keys = keys_left ? static_cast<int>(window->keys_width + 0.5) : 0;
    POINT origin = {keys, (client.bottom - client.top) / 2};
    ClientToScreen(canvas, &origin);
    const long y = origin.y;
    auto screenX = [&](int x) { return std::to_string(origin.x + x); };
    if (!runXdotool(top, {"mousemove",
                          screenX(x_from),
                          std::to_string(y),
                          "sleep",
                          "0.3",
                          "mousedown",
                          "1",
                          "sleep",
                          "0.3",
                          "mousemove",
                          screenX((x_from + x_to) / 2),
                          std::to_string(y),
                          "sleep",
                          "0.3",
                          "mousemove",
                          screenX(x_to),
                          std::to_string(y),
                          "sleep",
                          "0.3",
                          "mouseup",
                          "1"}))
        fail(6, "xdotool could not drag");
    pumpUntil(
        top, [&] { return window->sel_st >= 0 && window->selecting == 0; }, 3000);
    picture(top, frame, "editor-hand-selected.png");
    const int64_t st = window->sel_st, ed = window->sel_ed;
    printf("selected %lld .. %lld (pixels %d .. %d)\n", static_cast<long long>(st),
           static_cast<long long>(ed), x_to, x_from);
    // The pixels the pointer crossed, within a pixel's worth of samples.
    const int64_t slack = window->length / width + 1;
    if (st < 0 || std::llabs(st - ovDrawPosToSamp(window, x_to)) > slack ||
        std::llabs(ed - ovDrawPosToSamp(window, x_from)) > slack)
        fail(7, "the drag did not select what it covered");

    // Delete: a new version without the selected samples.
    if (!runXdotool(top, {"key", "Delete"})) fail(6, "xdotool could not press Delete");
    if (!pumpUntil(
            top, [&] { return window->wave != opened && !ovIsWindowProcessing(window); }, 10000))
        fail(8, "Delete made no new version");
    picture(top, frame, "editor-hand-deleted.png");
    std::vector<int16_t> expected(original.begin(), original.begin() + st);
    expected.insert(expected.end(), original.begin() + ed + 1, original.end());
    if (samplesOf(window->wave) != expected) fail(9, "Delete did not take exactly the selection out");

    // Ctrl+Z: the file's samples again.
    OvWaveRec *deleted = window->wave;
    if (!runXdotool(top, {"key", "ctrl+z"})) fail(6, "xdotool could not press Ctrl+Z");
    if (!pumpUntil(
            top, [&] { return window->wave != deleted && !ovIsWindowProcessing(window); }, 10000))
        fail(10, "Ctrl+Z did not go back");
    picture(top, frame, "editor-hand-undone.png");
    if (samplesOf(window->wave) != original) fail(11, "Ctrl+Z did not bring the file's samples back");
    printf("deleted %lld samples and undid it\n", static_cast<long long>(ed - st + 1));
    axQuit(0);
}
