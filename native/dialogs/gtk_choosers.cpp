// The display's choosers: GTK's file chooser (open, save, select folder)
// with the caller's filters matched without case, the colour chooser and
// the font chooser, each run as a modal GTK dialog over the owner.
#include <gtk/gtk.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "native/backend/backend.h"
#include "native/dialogs/dialog_internal.h"
#include "native/message/message_internal.h"
#include "native/window/window_internal.h"

namespace {

// The catalogue of GTK's own translations.
const char kGtkDomain[] = "gtk30";

GtkWindow *parentOf(HWND owner)
{
    HWND root = nativeDialogOwner(owner);
    void *widget = root ? nativeGtkTopLevelWidget(root) : nullptr;
    return widget ? GTK_WINDOW(widget) : nullptr;
}

const char *gtkText(const char *text) { return g_dgettext(kGtkDomain, text); }

gboolean matchPatterns(const GtkFileFilterInfo *info, gpointer patterns)
{
    const char *name = info->display_name ? info->display_name : info->filename;
    if (!name) return FALSE;
    const char *slash = strrchr(name, '/');
    return nativeMatchFilter(static_cast<const char *>(patterns), slash ? slash + 1 : name) ? TRUE : FALSE;
}

std::vector<GtkFileFilter *> addFilters(GtkFileChooser *chooser, const NativeDialogRequest *r)
{
    std::vector<GtkFileFilter *> filters;
    for (size_t i = 0; i < r->filter_names.size(); i++) {
        GtkFileFilter *filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, r->filter_names[i].c_str());
        gtk_file_filter_add_custom(
            filter, GtkFileFilterFlags(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_FILENAME),
            matchPatterns, g_strdup(r->filter_patterns[i].c_str()), g_free);
        gtk_file_chooser_add_filter(chooser, filter);
        filters.push_back(filter);
    }
    if (r->filter_index >= 0 && size_t(r->filter_index) < filters.size())
        gtk_file_chooser_set_filter(chooser, filters[size_t(r->filter_index)]);
    return filters;
}

std::string toFileName(const std::string &utf8)
{
    gchar *name = g_filename_from_utf8(utf8.c_str(), -1, nullptr, nullptr, nullptr);
    std::string out = name ? name : utf8;
    g_free(name);
    return out;
}

std::string toUtf8(const char *file_name)
{
    gchar *text = g_filename_to_utf8(file_name, -1, nullptr, nullptr, nullptr);
    std::string out = text ? text : file_name;
    g_free(text);
    return out;
}

void startAt(GtkFileChooser *chooser, const NativeDialogRequest *r, bool save)
{
    if (!r->initial_folder.empty())
        gtk_file_chooser_set_current_folder(chooser, toFileName(r->initial_folder).c_str());
    if (r->initial_name.empty() || r->kind == NATIVE_TEST_DIALOG_FOLDER) return;
    if (save) {
        gtk_file_chooser_set_current_name(chooser, r->initial_name.c_str());
    } else if (!r->initial_folder.empty()) {
        std::string path = toFileName(r->initial_folder + "/" + r->initial_name);
        if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
            gtk_file_chooser_set_filename(chooser, path.c_str());
    }
}

int runFileChooser(NativeDialogRequest *r)
{
    bool save = r->kind == NATIVE_TEST_DIALOG_SAVE_FILE;
    bool folder = r->kind == NATIVE_TEST_DIALOG_FOLDER;
    GtkFileChooserAction action = folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                  : save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                         : GTK_FILE_CHOOSER_ACTION_OPEN;
    // The buttons are ours to label: in GTK's own words, so that they speak
    // the language of the rest of the chooser.
    const char *accept = folder ? "_Select" : save ? "_Save" : "_Open";
    GtkWidget *dialog =
        gtk_file_chooser_dialog_new(r->title.c_str(), parentOf(r->owner), action, gtkText("_Cancel"),
                                    GTK_RESPONSE_CANCEL, gtkText(accept), GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_default_size(GTK_WINDOW(dialog), nativeScaleToDpi(640), nativeScaleToDpi(420));
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    std::vector<GtkFileFilter *> filters = folder ? std::vector<GtkFileFilter *>() : addFilters(chooser, r);
    startAt(chooser, r, save);
    int confirmed = 0;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar *name = gtk_file_chooser_get_filename(chooser)) {
            r->path = toUtf8(name);
            g_free(name);
            confirmed = 1;
        }
        GtkFileFilter *chosen = gtk_file_chooser_get_filter(chooser);
        for (size_t i = 0; i < filters.size(); i++)
            if (filters[i] == chosen) r->filter_index = int(i);
    }
    gtk_widget_destroy(dialog);
    return confirmed;
}

int runColorChooser(NativeDialogRequest *r)
{
    GtkWidget *dialog = gtk_color_chooser_dialog_new(r->title.c_str(), parentOf(r->owner));
    GtkColorChooser *chooser = GTK_COLOR_CHOOSER(dialog);
    gtk_color_chooser_set_use_alpha(chooser, FALSE);
    GdkRGBA start = {GetRValue(r->color) / 255.0, GetGValue(r->color) / 255.0, GetBValue(r->color) / 255.0,
                     1.0};
    gtk_color_chooser_set_rgba(chooser, &start);
    int confirmed = 0;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        GdkRGBA chosen;
        gtk_color_chooser_get_rgba(chooser, &chosen);
        auto byte = [](double v) { return BYTE(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0)); };
        r->color = RGB(byte(chosen.red), byte(chosen.green), byte(chosen.blue));
        confirmed = 1;
    }
    gtk_widget_destroy(dialog);
    return confirmed;
}

PangoFontDescription *describe(const LOGFONTA &font, int dpi)
{
    PangoFontDescription *desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.lfFaceName[0] ? font.lfFaceName : "Sans");
    double height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
    double points = height > 0 ? height * 72.0 / dpi : 10.0;
    pango_font_description_set_size(desc, int(points * PANGO_SCALE + 0.5));
    pango_font_description_set_weight(desc, PangoWeight(font.lfWeight > 0 ? font.lfWeight : 400));
    pango_font_description_set_style(desc, font.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return desc;
}

void fillLogFont(const PangoFontDescription *desc, int dpi, LOGFONTA *font)
{
    const char *family = pango_font_description_get_family(desc);
    // A family that does not fit the face name keeps the old face rather
    // than a cut name that would pick another font.
    if (family && strlen(family) < sizeof font->lfFaceName) strcpy(font->lfFaceName, family);
    double points = double(pango_font_description_get_size(desc)) / PANGO_SCALE;
    if (points > 0) font->lfHeight = -LONG(std::lround(points * dpi / 72.0));
    font->lfWidth = 0;
    font->lfWeight = LONG(pango_font_description_get_weight(desc));
    font->lfItalic = pango_font_description_get_style(desc) != PANGO_STYLE_NORMAL ? 1 : 0;
}

int runFontChooser(NativeDialogRequest *r)
{
    int dpi = nativeBackend()->dpi();
    GtkWidget *dialog = gtk_font_chooser_dialog_new(r->title.c_str(), parentOf(r->owner));
    PangoFontDescription *start = describe(r->font, dpi);
    gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(dialog), start);
    pango_font_description_free(start);
    int confirmed = 0;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        if (PangoFontDescription *chosen = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(dialog))) {
            fillLogFont(chosen, dpi, &r->font);
            pango_font_description_free(chosen);
            confirmed = 1;
        }
    }
    gtk_widget_destroy(dialog);
    return confirmed;
}

// The layer's own messages while GTK runs the chooser's loop: a worker's
// report posted meanwhile is answered, a timer fires, a window repaints,
// as in any modal loop of the layer. PostMessageA wakes GTK's loop, which
// then asks this source whether anything waits.
gboolean queuePrepare(GSource *, gint *timeout)
{
    int64_t next = nativeTimerMillisecondsToNext();
    *timeout = next < 0 ? -1 : next > INT_MAX ? INT_MAX : gint(next);
    return nativeQueueHasMessage() ? TRUE : FALSE;
}

gboolean queueCheck(GSource *) { return nativeQueueHasMessage() ? TRUE : FALSE; }

gboolean queueDispatch(GSource *, GSourceFunc, gpointer)
{
    // A bounded turn: the chooser's own events come between turns.
    nativeServeQueue(64);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs g_queue_funcs = {queuePrepare, queueCheck, queueDispatch, nullptr, nullptr, nullptr};

// GTK itself runs at scale 1 when the scale is forced through GDK_SCALE:
// the layer scales its own windows (gtkOpen). A chooser is GTK's, so for
// as long as it is up GTK's text takes the layer's resolution, and the
// chooser reads as large as the windows beside it. 1 when it was changed.
int takeLayerResolution(void)
{
    if (!getenv("GDK_SCALE")) return 0; // GTK follows the desktop's resolution itself
    GtkSettings *settings = gtk_settings_get_default();
    int xft_dpi = 0;
    g_object_get(settings, "gtk-xft-dpi", &xft_dpi, nullptr);
    const int wanted = nativeBackend()->dpi() * 1024;
    if (xft_dpi == wanted) return 0;
    g_object_set(settings, "gtk-xft-dpi", wanted, nullptr);
    return 1;
}

void restoreGtkResolution(int changed)
{
    if (changed) gtk_settings_reset_property(gtk_settings_get_default(), "gtk-xft-dpi");
}

} // namespace

int nativeGtkRunChooser(NativeDialogRequest *request)
{
    nativeDialogPush(request);
    const int resolution_changed = takeLayerResolution();
    GSource *queue = g_source_new(&g_queue_funcs, sizeof(GSource));
    g_source_attach(queue, nullptr);
    int confirmed = 0;
    switch (request->kind) {
    case NATIVE_TEST_DIALOG_COLOR: confirmed = runColorChooser(request); break;
    case NATIVE_TEST_DIALOG_FONT: confirmed = runFontChooser(request); break;
    default: confirmed = runFileChooser(request); break;
    }
    g_source_destroy(queue);
    g_source_unref(queue);
    restoreGtkResolution(resolution_changed);
    nativeDialogPop(request);
    // Let the windows below repaint where the chooser was.
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    return confirmed;
}
