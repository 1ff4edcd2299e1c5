// The GTK file chooser in a Japanese program, run under Xvfb by the test
// program: the program chooses its language before the layer starts, as
// the toolkit does, and the chooser's buttons then speak it in GTK's own
// words. The chooser is looked at from inside GTK's loop and cancelled.
// Argument: the folder for the screenshot. Exit status 0 on success, 5 when
// the Japanese locale is not installed.
#include <gtk/gtk.h>

#include <X11/Xlib.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "native/windows.h"
#include "tests/support/gtk_screen.h"

namespace {

const char kTitle[] = "chooser language smoke";

struct Seen {
    std::string folder;
    std::string cancel, accept;
    int rounds = 0;
};

std::string labelOf(GtkDialog *dialog, int response)
{
    GtkWidget *button = gtk_dialog_get_widget_for_response(dialog, response);
    const char *label = button && GTK_IS_BUTTON(button) ? gtk_button_get_label(GTK_BUTTON(button)) : nullptr;
    return label ? label : "";
}

gboolean lookAtChooser(gpointer data)
{
    Seen *seen = static_cast<Seen *>(data);
    if (++seen->rounds > 200) return G_SOURCE_REMOVE;
    GList *windows = gtk_window_list_toplevels();
    GtkDialog *chooser = nullptr;
    for (GList *w = windows; w; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            chooser = GTK_DIALOG(w->data);
    g_list_free(windows);
    if (!chooser) return G_SOURCE_CONTINUE;
    seen->cancel = labelOf(chooser, GTK_RESPONSE_CANCEL);
    seen->accept = labelOf(chooser, GTK_RESPONSE_ACCEPT);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (Display *display = XOpenDisplay(nullptr)) {
        gtk_screen::screenshot(display, seen->folder + "/gtk-chooser-language.png");
        XCloseDisplay(display);
    }
    gtk_dialog_response(chooser, GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char **argv)
{
    if (!setlocale(LC_ALL, "ja_JP.UTF-8")) {
        fprintf(stderr, "the ja_JP.UTF-8 locale is not installed\n");
        return 5;
    }
    WNDCLASSA frame_class = {};
    frame_class.lpfnWndProc = DefWindowProcA;
    frame_class.lpszClassName = "ChooserLanguageFrame";
    if (!nativeInitialize() || !RegisterClassA(&frame_class)) {
        fprintf(stderr, "gtk back end did not start\n");
        return 2;
    }
    HWND frame = CreateWindowExA(0, "ChooserLanguageFrame", kTitle, WS_OVERLAPPEDWINDOW, 50, 50, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    ShowWindow(frame, SW_SHOW);

    Seen seen;
    seen.folder = argc > 1 ? argv[1] : ".";
    g_timeout_add(100, lookAtChooser, &seen);
    char file[MAX_PATH] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = frame;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof(file);
    ofn.lpstrTitle = "開く";
    BOOL opened = GetOpenFileNameA(&ofn);
    DestroyWindow(frame);
    printf("cancel \"%s\", accept \"%s\"\n", seen.cancel.c_str(), seen.accept.c_str());
    if (opened || seen.cancel.empty()) {
        fprintf(stderr, "the chooser was not seen and cancelled\n");
        return 3;
    }
    // GTK's Japanese catalogue, with the mnemonics it gives.
    if (seen.cancel != "キャンセル(_C)" || seen.accept != "開く(_O)") {
        fprintf(stderr, "the chooser's buttons are not in Japanese\n");
        return 4;
    }
    return 0;
}
