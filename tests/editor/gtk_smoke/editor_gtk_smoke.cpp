// The editor on the GTK back end, run under Xvfb by the editor's tests:
// started as main starts it with one sound file, its window is shown and
// saved as a picture; xdotool then clicks the menu bar's first entry and
// the File menu must open (it is saved as a second picture and closed).
// The window picture must show the waveform (black ink below the menus).
// Argument: the folder for the pictures, which also serves as the home.
// Exit status 0 on success.
#include "native/menu/menu.h"
#include "tests/editor/gtk_smoke/editor_smoke_common.h"

namespace {

std::string g_folder;
bool g_menu_seen = false;
long g_wave_ink = 0;

BOOL findMenuPopup(HWND hwnd, LPARAM found)
{
    char name[32] = "";
    GetClassNameA(hwnd, name, sizeof(name));
    if (strcmp(name, "#32768") == 0 && IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND *>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Runs inside the menu's own loop: once the pull-down has been up for a
// moment, a picture of the screen around it, then the menu closes.
void watchMenu(HWND, UINT, UINT_PTR, DWORD)
{
    HWND popup = nullptr;
    EnumWindows(findMenuPopup, reinterpret_cast<LPARAM>(&popup));
    if (!popup || g_menu_seen) return;
    // A few ticks for the pull-down to be painted on the screen.
    static int ticks_shown = 0;
    if (++ticks_shown < 4) return;
    g_menu_seen = true;
    Display *display = XOpenDisplay(nullptr);
    if (display) {
        RECT rect{0, 0, DisplayWidth(display, 0), DisplayHeight(display, 0)};
        std::vector<uint32_t> pixels = gtk_screen::grab(display, rect);
        XCloseDisplay(display);
        gtk_screen::writePng(pixels, rect.right, rect.bottom, g_folder + "/editor-gtk-file-menu.png");
    }
    EndMenu();
}

} // namespace

int main(int argc, char **argv)
{
    using namespace editor_smoke;
    g_folder = argc > 1 ? argv[1] : ".";
    useHomeIn(g_folder);
    AxTopLevel *top = startEditor({writeWav(g_folder + "/tone.wav")});

    // The window of the file: the frame that carries a record with a document.
    HWND frame = nullptr;
    if (!pumpUntil(
            top, [&] { return findDocumentFrame(&frame, nullptr); }, 5000)) {
        fprintf(stderr, "no window of the file was shown\n");
        axQuit(3);
    }
    pumpUntil(
        top, [] { return false; }, 500);
    if (!savePicture(frame, g_folder, "editor-gtk-window.png", &g_wave_ink)) {
        fprintf(stderr, "the window could not be saved\n");
        axQuit(4);
    }
    printf("waveform ink: %ld pixels\n", g_wave_ink);
    if (g_wave_ink < 2000) {
        fprintf(stderr, "the window does not show the waveform\n");
        axQuit(8);
    }
    RECT item;
    HMENU bar = GetMenu(frame);
    if (!bar || !GetMenuItemRect(frame, bar, 0, &item)) {
        fprintf(stderr, "the window has no menu bar\n");
        axQuit(5);
    }
    char title[64] = "";
    GetMenuStringA(bar, 0, title, sizeof(title), MF_BYPOSITION);
    printf("first menu \"%s\" at %ld,%ld\n", title, long(item.left), long(item.top));
    SetTimer(nullptr, 0, 100, watchMenu);
    pid_t clicker = spawn({"xdotool", "mousemove", std::to_string((item.left + item.right) / 2),
                           std::to_string((item.top + item.bottom) / 2), "click", "1"});
    if (clicker < 0) {
        fprintf(stderr, "xdotool cannot be started\n");
        axQuit(6);
    }
    bool opened = pumpUntil(
        top, [] { return g_menu_seen; }, 8000);
    int status = 0;
    waitpid(clicker, &status, 0);
    if (!opened) {
        fprintf(stderr, "the File menu did not open\n");
        axQuit(7);
    }
    axQuit(0);
}
