// The wave window's life cycle: opening a file into a window, creating,
// reusing and destroying windows, the view and the vertical scroll bar, the
// title with its same-file index.

#include "app/window/life/window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/settings/config.h"
#include "app/wave/edit_entry.h"
#include "app/wave/engine_state.h"
#include "app/wave/label_file.h"
#include "app/wave/label_read_worker.h"
#include "app/wave/open_wave.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/scales.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/gui_handoff.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/label_edit.h"
#include "app/window/view/menu_hooks.h"
#include "app/window/view/redraw.h"
#include "app/window/view/scroll.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/short_file.h"
#include "app/window/view/song_info_cut.h"
#include "app/window/view/sub_area.h"
#include "app/window/view/window_hooks.h"
#include "audio/io_plugin.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/mutex.h"
#include "base/path.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/win/dpi.h"

namespace {

// Canvas sizes when the settings give none.
constexpr int kDefaultTimeWidth = 800;
constexpr int kDefaultTimeHeight = 240;
constexpr int kDefaultFrequencyWidth = 400;
constexpr int kDefaultFrequencyHeight = 300;
constexpr int kDefaultSpecgramType = 129;
constexpr int kDefaultLabelSupportFlags = 0x1ef;
// The bits code of 32-bit float samples.
constexpr int kFloatBitsCode = 33;

// Zero and negative settings both count as unset: 0 or -5 gives the fallback, 640 stays 640.
int positiveOr(int value, int fallback) { return value > 0 ? value : fallback; }

// Puts a private copy of name into the record; null leaves the window without a name, which
// ovSetWindowTitle later takes as a request to choose one.
void replaceName(OvWindowRec *window, const char *name)
{
    // The copy is made before the old name is freed, so a name that points into window->name
    // itself still works.
    char *copy = name ? xaxStrClone(name) : nullptr;
    axFree(window->name);
    window->name = copy;
}

OvTopLevelRec *topLevelOf(OvWindowRec *window)
{
    return window && window->config ? window->config->top_level : nullptr;
}

// The empty window is shared through the config's top level, so it is written under the main
// mutex. Without a top level nothing is recorded.
void setEmptyWindow(OvWindowRec *window, OvWindowRec *empty)
{
    OvTopLevelRec *top = topLevelOf(window);
    if (!top) return;
    ovLockMainMutex(window);
    top->empty_window = empty;
    ovUnlockMainMutex(window);
}

// Clears the empty window when it is this one: a window that shows a
// document, or that goes, can no longer be the one the next open fills.
void forgetEmptyWindow(OvWindowRec *window)
{
    OvTopLevelRec *top = topLevelOf(window);
    if (!top || top->empty_window != window) return;
    setEmptyWindow(window, nullptr);
}

std::string formatted(const char *key, const char *argument)
{
    // The string found under key serves as the printf format, so it must hold exactly one %s. A
    // result longer than the buffer is cut off at its end.
    char text[AX_DISPLAY_MESSAGE_SIZE];
    snprintf(text, sizeof(text), axGetString(key), argument);
    return text;
}

// When no plug-in knows the file, the raw format to read it with: the
// settings' own format, or the one the user gives in the raw-format
// dialog (not asked for a file that can be read but whose format a
// plug-in knows). False when the open ends here.
bool settleRawFormat(OvConfigRec *config, const char *path, int fallback, int *data_type)
{
    // The result comes back through the raw_* fields of config, which ovOpenDocument reads for its
    // second try, so settings changed here outlast this one open.
    if (fallback == OV_OPEN_NO_FALLBACK) {
        ovDisplayOpenError(path);
        return false;
    }
    if (fallback == OV_OPEN_SETTINGS_FORMAT) {
        // An empty file_format leaves the raw format name from before in place, while the bits,
        // channels and rate are still taken over.
        if (config->file_format[0])
            snprintf(config->raw_file_format, sizeof(config->raw_file_format), "%s", config->file_format);
        config->raw_samp_bit = config->bits_per_sample;
        config->raw_num_channel = config->num_channel;
        config->raw_samp_freq = config->samp_freq;
        *data_type = OV_WINDOW_TIME_DATA;
        return true;
    }
    // Asking for a raw format helps when the format is unknown. Another failure, such as one in a
    // plug-in that knows the format, is reported instead.
    if (!axIsFilePluginFormatUnknown()) {
        ovDisplayOpenError(path);
        return false;
    }
    const OvMenuHooks &hooks = ovGetMenuHooks();
    // Without a dialog hook, or with an answer other than 1, the open ends here with no error
    // message.
    if (!hooks.ask_raw_format || hooks.ask_raw_format(config, path) != 1) return false;
    // With this fallback the format just chosen in the dialog decides between time and frequency
    // data. Otherwise the type the caller requested stands.
    if (fallback == OV_OPEN_ASK_FORMAT_DETECT)
        *data_type = ovIsFrequencyFormat(config) ? OV_WINDOW_FREQUENCY_DATA : OV_WINDOW_TIME_DATA;
    return true;
}

// A file named on the command line or dropped: read as the settings say;
// a raw format they give is tried first, and then the only one.
OvOpenRequest requestOfSettings(const OvConfigRec *config)
{
    // A null format leaves the choice to the plug-ins, and the dialog is the fallback. A format
    // from the settings rules the dialog out, so a failed first try is reported right away.
    const char *format =
        config->use_default == 1 || config->raw_format_given == 1 ? config->raw_file_format : nullptr;
    return OvOpenRequest{.format = format,
                         .detail_flag = config->draw_detail,
                         .data_type = OV_WINDOW_TIME_DATA,
                         .fallback = format ? OV_OPEN_NO_FALLBACK : OV_OPEN_ASK_FORMAT_DETECT};
}

// Fits the visible range into the document. Seconds count for time data and when above zero;
// otherwise the window's present offset and length are kept and merely limited. With 100000
// samples at 44100 Hz, an offset of 1.5 s gives 66150; a length of 2 s gives 88200, cut to the
// 33850 samples that are left.
void clampView(OvWindowRec *window, OvWaveRec *wave, double offset_s, double length_s)
{
    int64_t total = ovGetTotalLength(wave);
    if (window->data_type == OV_WINDOW_TIME_DATA) {
        double rate = ovGetSampRate(wave);
        if (offset_s > 0.0) {
            window->offset = static_cast<int64_t>(rate * offset_s + 0.5);
            // A requested start on or past the last sample shows the document from its beginning,
            // not a one-sample view at the end.
            if (window->offset >= total - 1) window->offset = 0;
        }
        if (length_s > 0.0) window->length = static_cast<int64_t>(rate * length_s + 0.5);
    }
    window->offset = window->offset > 0 ? std::min(window->offset, total - 1) : 0;
    // In an empty document total - 1 is -1, so the limit above can turn a positive offset
    // negative; this brings it back to 0.
    window->offset = std::max<int64_t>(window->offset, 0);
    int64_t rest = total - window->offset;
    // A length of zero or less means everything from the offset on. The lower bound of 1 holds
    // even for an empty document, so a window with a document has no zero length.
    window->length = std::max<int64_t>(window->length > 0 ? std::min(window->length, rest) : rest, 1);
    axDebug(80, "ovSetWaveWithRegion", "window->offset = %ld, window->length = %ld, total_length = %ld\n",
            static_cast<long>(window->offset), static_cast<long>(window->length), static_cast<long>(total));
}

// The partner's link is cleared only if it still points here, since it may have been paired with
// another window in the meantime.
void cutRelatedWindow(OvWindowRec *window)
{
    OvWindowRec *related = window->related_window;
    if (related && related->related_window == window) related->related_window = nullptr;
    window->related_window = nullptr;
}

// A window of the toolkit's list: a frame whose user data is a window
// record that names this frame back.
OvWindowRec *windowOfFrame(AxComponent *frame)
{
    OvWindowRec *window = frame ? static_cast<OvWindowRec *>(axGetUserData(frame)) : nullptr;
    return window && window->frame == frame ? window : nullptr;
}

// The first window of a name shows it plain; the second shows, for example, "a.wav<2>".
std::string displayName(OvWindowRec *window)
{
    std::string name = window->name ? window->name : "";
    if (window->same_file_index >= 2) name += "<" + std::to_string(window->same_file_index) + ">";
    return name;
}

// The loop reads the list head anew after each removal, so it relies on ovRemoveSubArea taking
// that area off the list.
void freeSubAreas(OvWindowRec *window)
{
    while (window->first_sub_area) ovRemoveSubArea(window, window->first_sub_area);
}

} // namespace

// Opens in up to two tries: first with the requested format, then, if no plug-in suited the file,
// with the raw format that settleRawFormat put into config. A null result means the open has ended
// and the caller need not show another message. data_type starts as the requested type and may
// change when the user picks a raw format.
OvWaveRec *ovOpenDocument(OvConfigRec *config, const char *path, const OvOpenRequest *request, int *data_type)
{
    OvWaveStateRec *state = config->wave_state;
    int error = 0;
    *data_type = request->data_type;
    OvWaveRec *wave =
        ovGetOrigWave(state, path, request->format, config->raw_samp_bit, config->raw_num_channel,
                      config->raw_num_order, config->raw_samp_freq, request->detail_flag, 1, &error);
    if (wave) return wave;
    axDebug(10, "ovOpenDocument", "first ovGetWave: err = %d\n", error);
    // A plug-in that claimed the file has told the user why it failed.
    if (error != AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND && error != 0) return nullptr;
    // A null wave with error 0 also gets here, and is treated like a file that no plug-in knows.
    if (!settleRawFormat(config, path, request->fallback, data_type)) return nullptr;
    // The raw fields are read from config again, because the fallback may have just replaced them.
    wave = ovGetOrigWave(state, path, config->raw_file_format, config->raw_samp_bit, config->raw_num_channel,
                         config->raw_num_order, config->raw_samp_freq, request->detail_flag, 0, &error);
    if (!wave) ovDisplayOpenError(path);
    return wave;
}

// The plug-in's own cause, if it gave one, goes on a second line. The text is passed through "%s",
// so a percent sign in a path is not read as a format.
void ovDisplayOpenError(const char *path)
{
    std::string text = formatted("OV_OPEN_ERROR_MESSAGE", path);
    const char *cause = axGetFilePluginErrorText();
    if (cause[0] != '\0') text += std::string("\n") + cause;
    axDisplayError(nullptr, axGetString("OV_ERROR_TITLE"), "%s", text.c_str());
}

// Case is ignored, so "FREQ" counts as well. Without a config the answer is 0.
int ovIsFrequencyFormat(OvConfigRec *config)
{
    if (!config) return 0;
    const char *format = config->raw_file_format;
    return axStrCaseCmp(format, "freq") == 0 || axStrCaseCmp(format, "Text with Frequency") == 0 ? 1 : 0;
}

// Makes a record with no document and no components. It is cleared as a whole first, so fields not
// set below, among them frame, wave and name, start at zero or null. The caller gets the record,
// and ovDestroyWindow releases it together with its mutex.
OvWindowRec *xovNewWindowRec(OvConfigRec *config, int data_type)
{
    auto *window = static_cast<OvWindowRec *>(xaxMalloc(static_cast<int>(sizeof(OvWindowRec))));
    if (!window) return nullptr;
    const bool frequency = data_type == OV_WINDOW_FREQUENCY_DATA;
    *window = OvWindowRec{};
    window->data_type = data_type;
    window->same_file_index = 1;
    window->scroll_coef = 1;
    window->width = frequency ? positiveOr(config->freq_width, kDefaultFrequencyWidth)
                              : positiveOr(config->window_width, kDefaultTimeWidth);
    window->height = frequency ? positiveOr(config->freq_height, kDefaultFrequencyHeight)
                               : positiveOr(config->window_height, kDefaultTimeHeight);
    // Position 0 is a real sample, so -1 stands for "none" in the play point, the selection and
    // the cursor fields below.
    window->play_point = -1;
    window->amp_min = 0.0;
    window->amp_max = -1.0;
    window->sel_st = -1;
    window->sel_ed = -1;
    window->sel_st_d = -1;
    window->sel_ed_d = -1;
    window->point = -1;
    window->point_d = -1;
    window->point_f = -1.0;
    window->prev_point_f = -1.0;
    window->active_label = -1;
    window->cb_return = 1;
    window->specgram_type = kDefaultSpecgramType;
    window->loop_play = config->use_loop_play;
    window->sync_play = config->use_sync_play;
    window->pause_play = config->pause_cursor;
    window->draw_label = 1;
    window->detail_flag = config->draw_detail;
    window->log_axis = config->log_frequency_axis;
    window->info_area_flag = frequency ? config->display_freq_info_area : config->display_info_area;
    window->label_support_flags = kDefaultLabelSupportFlags;
    window->y_sign = 1;
    window->config = config;
    window->window_mutex = axCreateMutex(nullptr);
    ovUpdateMeterWidth(window);
    return window;
}

// Takes the address of the field so that it can be cleared, which makes a second call harmless.
// The sub-areas let go of the wave before its history is freed; otherwise they would keep pointers
// into freed memory.
void ovDestroyWindowWave(OvWindowRec *window, OvWaveRec **wave_field)
{
    if (!wave_field || !*wave_field) return;
    if (window) ovUnsetWaveToSubArea(window, *wave_field);
    ovFreeWaveHistory(*wave_field);
    *wave_field = nullptr;
}

// Makes wave the window's document and fits the view to it. Passing the document already shown
// keeps it and refreshes the view and sub-areas, though the selection is still cleared. A
// different wave first ends the old document's processes, waits for workers that may be reading it
// and then frees it with its spectrogram. From then on the window owns the new wave, and
// ovDestroyWindow frees it.
void ovSetWaveWithRegion(OvWindowRec *window, OvWaveRec *wave, double offset_s, double length_s)
{
    if (!window) return;
    window->sel_st = window->sel_ed = -1;
    window->sel_st_d = window->sel_ed_d = -1;
    if (wave != window->wave) {
        // The end report of a process on the document that goes will be
        // dropped.
        if (window->wave) {
            // The order matters: processes end, posting workers finish, and only then may the
            // document be freed, since a posting worker reads it.
            ovEndWindowProcesses(window, 0);
            ovWaitForPostingWorkers(window);
        }
        ovDestroyWindowWave(window, &window->specgram);
        ovDestroyWindowWave(window, &window->wave);
        cutRelatedWindow(window);
    }
    // This return comes before forgetEmptyWindow, so a window without a document can stay the one
    // that the next open fills.
    if (!wave) {
        window->offset = window->length = 0;
        window->wave = nullptr;
        return;
    }
    clampView(window, wave, offset_s, length_s);
    // The version is counted only when the document changes. A refresh with the same wave, as
    // ovRefreshWindowWave does, must not count it twice.
    if (window->wave != wave) ovCountVersionShown(wave, 1);
    window->wave = wave;
    if (window->specgram_flag == 1 && window->specgram)
        ovSetWaveToFirstSubArea(window, window->specgram, 1);
    else
        ovSetWaveToFirstSubArea(window, wave, 0);
    ovUpdateWaveSubAreaSize(window);
    ovSetWaveWindow(wave, window);
    if (window->specgram) ovSetWaveWindow(window->specgram, window);
    forgetEmptyWindow(window);
}

// Negative seconds keep the window's offset and length, limited to the size of wave.
void ovSetWave(OvWindowRec *window, OvWaveRec *wave) { ovSetWaveWithRegion(window, wave, -1.0, -1.0); }

// Takes one more than the largest index among other windows of the same name. With 1 and 3 in use
// the result is 4: gaps are not filled, so titles already shown keep their numbers. A window
// without a name or frame gets 1.
void ovUpdateSameFileIndex(OvWindowRec *window)
{
    if (!window) return;
    int largest = 0;
    if (window->name && window->frame) {
        // The walk starts after this window's own frame and stops when it comes round to it again,
        // so the window's old index does not count.
        for (AxComponent *frame = axGetNextWindow(window->frame, 0); frame && frame != window->frame;
             frame = axGetNextWindow(frame, 0)) {
            OvWindowRec *other = windowOfFrame(frame);
            if (other && other->name && strcmp(other->name, window->name) == 0)
                largest = std::max(largest, other->same_file_index);
        }
    }
    window->same_file_index = largest + 1;
}

// Chooses the window's name if needed and builds the title and icon text from it. The name is
// stored even when there is no frame yet; just the display step is left out then.
void ovSetWindowTitle(OvWindowRec *window)
{
    if (!window) return;
    std::string title, icon_name;
    if (window->wave) {
        // A view command may retitle the window while a save on a worker
        // replaces the names: they are copied under the document's lock.
        ovLockMutex(window->wave);
        const char *orig = ovGetOrigFileName(window->wave);
        const std::string path_text = orig ? orig : "";
        const std::string file_type = ovGetFileType(window->wave);
        ovUnlockMutex(window->wave);
        // After the unlock orig is merely tested for null. The text comes from the copy, as the
        // original may have been replaced by now.
        const char *path = orig ? path_text.c_str() : nullptr;
        const char *base = path ? axGetBaseName(path) : nullptr;
        // The present name stays if it is not the empty window's and matches the file, or if the
        // document has no file name. A document "a.wav" saved as "b.wav" thus gets the new name
        // and a new index, while a plain retitle keeps its number.
        const bool keep = window->name && strcmp(window->name, OV_EMPTY_WINDOW_NAME) != 0 &&
                          (!base || strcmp(window->name, base) == 0);
        if (!keep) {
            replaceName(window, ovIsClipboardWindow(window) ? OV_CLIPBOARD_WINDOW_NAME
                                : base                      ? base
                                                            : OV_UNTITLED_WINDOW_NAME);
            ovUpdateSameFileIndex(window);
        }
        icon_name = displayName(window);
        // The mark for unsaved changes goes on after the index, as in "a.wav<2> *", and is not
        // part of window->name, which must stay comparable with the file name.
        if (ovIsWaveModified(window->wave)) icon_name += " *";
        const int bits = ovGetSampBit(window->wave);
        const std::string bits_text = bits == kFloatBitsCode ? "32 (float)" : std::to_string(bits);
        char text[1024];
        snprintf(text, sizeof(text), "%s  (Sampling Frequency: %.1f Hz  Data Format: %s  %s Bits/Sample)",
                 icon_name.c_str(), ovGetSampRate(window->wave), file_type.c_str(), bits_text.c_str());
        title = text;
    } else {
        // With no document, a name that is already there is kept.
        if (!window->name)
            replaceName(window,
                        ovIsClipboardWindow(window) ? OV_CLIPBOARD_WINDOW_NAME : OV_EMPTY_WINDOW_NAME);
        title = icon_name = window->name;
    }
    if (window->frame)
        axSetParams(window->frame, "STitle", title.c_str(), "SIconName", icon_name.c_str(), nullptr);
}

// Brings the whole window in line with its document: view, scroll bar, title, menu state, wave
// data and overview. ovSetWave gets the wave already shown, so nothing is freed, but the selection
// is lost and the range is limited again in case the document became shorter.
void ovResetWindow(OvWindowRec *window, int in_thread)
{
    if (!window) return;
    ovSetWave(window, window->wave);
    ovUpdateVscroll(window);
    ovSetWindowTitle(window);
    ovUpdateWindowSenseLevel(window);
    OvWaveRec *target = ovGetTargetWave(window);
    // When the target wave is not the document itself, the document is reloaded first and the
    // target after it; when they are the same, it is reloaded once.
    if (target && target != window->wave && window->wave) ovReloadWave(window, window->wave, 0, in_thread);
    if (target) ovReloadWave(window, target, 1, in_thread);
    ovDrawOverview(window, 1);
}

// The lighter form of ovResetWindow: it redraws without reloading the wave and leaves the vertical
// scroll bar as it is.
void ovRefreshWindowWave(OvWindowRec *window)
{
    if (!window) return;
    ovSetWave(window, window->wave);
    ovSetWindowTitle(window);
    ovUpdateWindowSenseLevel(window);
    ovRedrawWave(window);
}

// Shows wave in the waiting empty window if there is one, else in a new window. A null wave makes
// the empty window. On a null result wave still belongs to the caller, who must free it.
OvWindowRec *ovCreateWaveWindowAt(OvWaveRec *wave, OvConfigRec *config, int data_type, int x, int y,
                                  double offset_s, double length_s)
{
    if (!config) return nullptr;
    // An empty window is made only when no other window is counted.
    if (!wave && ovGetNumWindow() > 0) return nullptr;
    OvTopLevelRec *top = config->top_level;
    OvWindowRec *empty = top ? top->empty_window : nullptr;
    // On this path the position, offset and length arguments are not used.
    if (wave && empty && !empty->wave) {
        // The empty window is counted already; it shows the whole document.
        empty->data_type = data_type;
        // The wave is stored before ovResetWindow, so ovSetWaveWithRegion sees no change of
        // document and does not count the version. That is why it is counted here. The same call
        // also clears the top level's empty-window pointer.
        empty->wave = wave;
        ovCountVersionShown(wave, 1);
        ovSetWaveToFirstSubArea(empty, wave, 0);
        ovUpdateWaveSubAreaSize(empty);
        ovResetWindow(empty, 0);
        return empty;
    }
    OvWindowRec *window = xovNewWindowRec(config, data_type);
    if (!window) return nullptr;
    // The document goes in before the components are created, so they are built for a record whose
    // range and sub-areas are already set.
    ovSetWaveWithRegion(window, wave, offset_s, length_s);
    ovHookCreateComponents(window);
    ovSetWindowTitle(window);
    ovAddNumWindow(1);
    window->visible_flag = 1;
    ovPopupWindow(window, x, y);
    // Registered last, once the window is complete, so that a later open with a document can fill
    // it.
    if (!wave) setEmptyWindow(window, window);
    ovUpdateWindowSenseLevel(window);
    return window;
}

OvWindowRec *ovCreateWaveWindow(OvWaveRec *wave, OvConfigRec *config, int data_type, double offset_s,
                                double length_s)
{
    return ovCreateWaveWindowAt(wave, config, data_type, -1, -1, offset_s, length_s);
}

namespace {

// A label file of a million labels takes a few hundred milliseconds to
// read, as long as the whole open of an hour of sound without labels; read
// before the window it would hold up the first waveform. Files from this
// size on are read on a worker once the window is there, and their labels
// are drawn when they arrive. Smaller files (up to some twenty thousand
// labels, a few milliseconds) are read at once, so that their labels are
// there with the first draw.
constexpr long long kLabelReadOnWorkerBytes = 1 << 20;

void finishLabelRead(OvWaveRec *wave, OvLabelReadRec *read)
{
    OvLabelFileStatus status;
    // The inner call runs first and fills status, which the warning then reads.
    ovWarnLabelReadFailure(ovFinishLabelRead(wave, read, 0, &status), &status);
}

// Reads a small label file into wave now; a big one is only opened, and
// the read is given back.
OvLabelReadRec *readLabelFile(OvWaveRec *wave, const char *label_file, int region_flag)
{
    // A null result means the labels are already dealt with. The limit is 1048576 bytes: a file of
    // that size is handed back unread, one a byte smaller is read here.
    OvLabelReadRec *read = ovBeginLabelRead(wave, label_file, -1, region_flag);
    if (ovGetLabelReadSize(read) >= kLabelReadOnWorkerBytes) return read;
    ovRunLabelRead(read);
    finishLabelRead(wave, read);
    return nullptr;
}

// On the reading worker: the window takes the labels in its own loop.
void postLabelsArrived(void *window)
{
    // The window's labels are not touched on this thread; the event just tells the window that
    // they can be collected.
    ovPostUserEvent(static_cast<OvWindowRec *>(window), OV_EVENT_LABELS, 0, -1, nullptr);
}

void readLabelFileBeside(OvWindowRec *window, OvWaveRec *wave, OvLabelReadRec *read)
{
    if (read == nullptr) return;
    // If no background read could be started, the file is read here after all: the GUI waits, but
    // the labels are not lost.
    if (ovRunLabelReadInBackground(wave, read, postLabelsArrived, window)) return;
    ovRunLabelRead(read);
    finishLabelRead(wave, read);
}

} // namespace

// Moves labels finished by the worker into the document and redraws them. Returns 1 if there was a
// result to take, even a failed one, which the user is warned about.
int ovTakeArrivedLabels(OvWindowRec *window)
{
    if (!window || !window->wave) return 0;
    OvLabelFileStatus status;
    const int result = ovSettleLabelRead(window->wave, &status);
    // A negative result means there is nothing to take, so neither a warning nor a redraw follows.
    if (result < 0) return 0;
    ovWarnLabelReadFailure(result, &status);
    ovUpdateWindowSenseLevel(window);
    ovUpdateLabels(window);
    return 1;
}

// Opens path with its labels in a window, or makes an empty window when no path is given. The
// document is opened first, so a failed open leaves no window behind. Small label files are read
// before the window exists, while big ones wait for it because the worker needs a window to report
// to.
void ovCreateWindow(const char *path, const char *label_file, int region_flag, OvConfigRec *config,
                    double offset_s, double length_s)
{
    if (!config) return;
    OvWaveRec *wave = nullptr;
    OvLabelReadRec *label_read = nullptr;
    int data_type = OV_WINDOW_TIME_DATA;
    if (path && path[0] != '\0') {
        // A folder or a pipe is there: the open says what it is instead.
        if (!axExist(path)) {
            axDisplayError(nullptr, axGetString("OV_ERROR_TITLE"), "%s",
                           formatted("OV_FILE_NOT_EXIST_ERROR_MESSAGE", path).c_str());
            return;
        }
        const OvOpenRequest request = requestOfSettings(config);
        wave = ovOpenDocument(config, path, &request, &data_type);
        if (!wave) return;
        // A non-null label_read is a big file opened but not yet read; from here on it must be
        // either run or freed.
        if (label_file && label_file[0] != '\0') label_read = readLabelFile(wave, label_file, region_flag);
    }
    // This can return the reused empty window, so the window is not necessarily new.
    OvWindowRec *window = ovCreateWaveWindow(wave, config, data_type, offset_s, length_s);
    if (wave && window)
        readLabelFileBeside(window, wave, label_read);
    else
        ovFreeLabelRead(label_read);
    // Nothing shows a document that found no window.
    if (wave && !window) ovFreeWaveHistory(wave);
    // The warnings come after the window is up, as they are told for a window and its document.
    if (wave && window) ovTellReadWarnings(window);
}

void ovTellReadWarnings(OvWindowRec *window)
{
    ovTellFileShorterThanHeader(window);
    ovTellSongInfoCut(window);
}

// Takes the record apart in a fixed order: first the shared pointers, so that nobody finds the
// window through them, then processes and events, so that no worker still reads it, then the
// document, and the record last. The pointer is invalid afterwards. The frame and the window count
// are not handled here.
void ovDestroyWindow(OvWindowRec *window)
{
    if (!window) return;
    OvTopLevelRec *top = topLevelOf(window);
    if (top) {
        ovLockMainMutex(window);
        // The three roles are tested separately, because one window may hold more than one of
        // them.
        if (top->clipboard_window == window) top->clipboard_window = nullptr;
        if (top->empty_window == window) top->empty_window = nullptr;
        if (top->dialog_window == window) top->dialog_window = nullptr;
        ovUnlockMainMutex(window);
    }
    ovEndWindowProcesses(window, 1);
    // Must come before the document is freed: it waits for workers that are posting and may be
    // reading the document.
    ovDetachUserEvents(window);
    cutRelatedWindow(window);
    axFree(window->name);
    window->name = nullptr;
    // The waves go before the sub-areas, since ovDestroyWindowWave still has to detach them from
    // those areas.
    ovDestroyWindowWave(window, &window->specgram);
    ovDestroyWindowWave(window, &window->wave);
    freeSubAreas(window);
    ovHookDestroyInfoArea(window->info_area);
    window->info_area = nullptr;
    axDestroyMutex(window->window_mutex);
    axFree(window);
}

// Collects the wave windows by walking the toolkit's own list, so there is no second list to keep
// up to date. The pointers are borrowed and hold until the window concerned is destroyed.
std::vector<OvWindowRec *> ovLiveWindows(void)
{
    std::vector<OvWindowRec *> found;
    AxComponentList *list = axGetComponentList();
    for (AxComponent *frame = list ? list->first_window : nullptr; frame;
         frame = frame->component.next_sibling) {
        const char *name = axGetName(frame);
        // The name is checked before the user data is cast, since other top-level frames may keep
        // something else there. The test below then drops a record that does not name this frame
        // as its own.
        if (name == nullptr || strcmp(name, "mainWindow") != 0) continue;
        OvWindowRec *window = static_cast<OvWindowRec *>(axGetUserData(frame));
        if (window != nullptr && window->frame == frame) found.push_back(window);
    }
    return found;
}

// Makes the clipboard window without showing it: it is neither popped up nor added to the window
// count, and it is not registered as the empty window, so an open does not fill it.
OvWindowRec *ovCreateClipboardWindow(OvConfigRec *config)
{
    if (!config || !config->top_level) return nullptr;
    OvWindowRec *window = xovNewWindowRec(config, OV_WINDOW_TIME_DATA);
    if (!window) return nullptr;
    // Registered before ovSetWindowTitle runs, which asks ovIsClipboardWindow to choose the name.
    config->top_level->clipboard_window = window;
    ovSetWave(window, nullptr);
    ovHookCreateComponents(window);
    ovSetWindowTitle(window);
    return window;
}
