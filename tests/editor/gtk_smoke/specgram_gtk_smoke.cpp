// The editor on the GTK back end with a spectrogram, run under Xvfb by the
// spectrogram sub-plot tests: `orvane sweep.wav` shows its window, xdotool
// opens the View menu with a click and chooses Spectrogram > Wide Band
// Spectrogram by the items' mnemonics; once the spectrogram is shown the
// window is saved as editor-gtk-spectrogram.png.
// Argument: the folder for the picture, which also serves as the home.
// Exit status 0 on success.
#include <cmath>

#include "native/menu/menu.h"
#include "tests/editor/gtk_smoke/editor_smoke_common.h"

using namespace editor_smoke;

namespace {

// A one-second 8000 Hz linear sweep from 200 Hz to 3800 Hz as a 16-bit
// mono WAV file.
std::string writeSweep(const std::string &path)
{
    const int rate = 8000;
    std::vector<int16_t> samples(8000);
    for (size_t i = 0; i < samples.size(); i++) {
        double t = double(i) / rate;
        double phase = 2 * M_PI * (200.0 * t + 1800.0 * t * t);
        samples[i] = static_cast<int16_t>(std::lround(16000.0 * sin(phase)));
    }
    return writeWavSamples(path, rate, samples);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    useHomeIn(folder);
    AxTopLevel *top = startEditor({writeSweep(folder + "/sweep.wav")});

    HWND frame = nullptr;
    OvWindowRec *window = nullptr;
    if (!pumpUntil(
            top, [&] { return findDocumentFrame(&frame, &window); }, 5000)) {
        fprintf(stderr, "no window of the file was shown\n");
        axQuit(3);
    }
    pumpUntil(
        top, [] { return false; }, 500);
    HMENU bar = GetMenu(frame);
    int view = -1;
    for (int i = 0; bar && i < GetMenuItemCount(bar); i++) {
        char title[64] = "";
        GetMenuStringA(bar, UINT(i), title, sizeof(title), MF_BYPOSITION);
        if (strstr(title, "View")) view = i;
    }
    RECT item;
    if (!window || view < 0 || !GetMenuItemRect(frame, bar, UINT(view), &item)) {
        fprintf(stderr, "the window has no View menu\n");
        axQuit(5);
    }
    pid_t chooser = spawn({"xdotool", "mousemove", std::to_string((item.left + item.right) / 2),
                           std::to_string((item.top + item.bottom) / 2), "click", "1", "sleep", "0.5", "key",
                           "g", "sleep", "0.5", "key", "w"});
    if (chooser < 0) {
        fprintf(stderr, "xdotool cannot be started\n");
        axQuit(6);
    }
    bool shown_specgram = pumpUntil(
        top, [window] { return window->specgram_flag == 1 && window->specgram != nullptr; }, 15000);
    int status = 0;
    waitpid(chooser, &status, 0);
    if (!shown_specgram) {
        fprintf(stderr, "the spectrogram was not shown\n");
        axQuit(7);
    }
    pumpUntil(
        top, [] { return false; }, 1000);
    if (!savePicture(frame, folder, "editor-gtk-spectrogram.png", nullptr)) {
        fprintf(stderr, "the window could not be saved\n");
        axQuit(4);
    }
    axQuit(0);
}
