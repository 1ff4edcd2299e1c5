// Extraction of a range of a window's document and the normalisation of
// ranges.

#include "app/window/commands/extraction.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "app/settings/config.h"
#include "app/wave/edit_entry.h"
#include "app/wave/edit_progress.h"
#include "app/wave/label_file.h"
#include "app/wave/label_store.h"
#include "app/wave/safe_save.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/spectrogram_subplot.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/view/cursor.h"
#include "app/window/view/label_edit.h"
#include "app/window/view/redraw.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/view_state.h"
#include "base/file.h"
#include "base/path.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/strings.h"

namespace {
// Numbered pieces are searched up to this number.
constexpr int kMaxPieceNumber = 100000;
} // namespace

int ovGetEdge(OvWindowRec *window, int64_t a, int64_t b, int64_t *start, int64_t *length)
{
    if ((start == nullptr && length == nullptr) || ovIsWindowWaveNone(window)) return 0;
    const int64_t total = ovGetTotalLength(window->wave);
    if ((a < 0 && b < 0) || a == b || (a >= total && b >= total)) return 0;
    const int64_t low = std::min(a, b);
    const int64_t high = std::max(a, b);
    // Both given positions belong to the range, which has one point at
    // least and lies inside the document.
    const int64_t first = std::min(std::max<int64_t>(low, 0), total - 1);
    const int64_t last = std::min(std::max(high, first + 1), total - 1);
    if (start != nullptr) *start = first;
    if (length != nullptr) *length = last - first + 1;
    return 1;
}

namespace {

void showError(OvWindowRec *window, const std::string &text)
{
    axDisplayError(window ? window->frame : nullptr, axGetString("OV_ERROR_TITLE"), "%s", text.c_str());
}

void showErrorKey(OvWindowRec *window, const char *key) { showError(window, axGetString(key)); }

// A message key whose text takes the name (and cause) as "%s".
std::string formatted(const char *key, const char *name, const char *cause = "")
{
    char text[AX_DISPLAY_MESSAGE_SIZE];
    snprintf(text, sizeof(text), axGetString(key), name, cause);
    return text;
}

bool copyText(char *buffer, const std::string &text)
{
    if (text.size() + 1 > OV_AUTOSAVE_NAME_SIZE) {
        buffer[0] = '\0';
        return false;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// Names of ID type 4 pieces written in this run: a second autosave of the
// same selection must not replace the first piece, even when the user
// moved it away meanwhile.
std::set<std::string> &writtenRangeNames()
{
    static std::set<std::string> names;
    return names;
}

// A name that is in use: anything on disk (a folder of that name could not
// be written either), the document's own file, or a range piece of this
// run.
bool nameTaken(OvWindowRec *window, const std::string &name, bool range_id)
{
    if (axExist(name.c_str())) return true;
    const std::string own = ovCopyOrigFileName(window->wave);
    if (!own.empty() && (name == own || ovIsSameFile(name.c_str(), own.c_str()))) return true;
    return range_id && writtenRangeNames().count(name) > 0;
}

// The new window takes over the spectrogram the source window shows.
void takeOverSpectrogram(OvWindowRec *window, OvWindowRec *source)
{
    if (source->specgram_flag != 1) return;
    window->specgram_config_flag = source->specgram_config_flag;
    window->specgram_type = source->specgram_type;
    window->specgram_flag = 1;
    ovUpdateSpectrogramMenu(window);
    ovRecomputeSpectrogramInRange(window, source->amp_min, source->amp_max);
}

// The autosave folder the settings name must exist: the user may create
// it; nothing is ever written elsewhere. 1 when the pieces may be written.
int ensureAutosaveDir(OvWindowRec *window)
{
    const char *dir = window->config ? window->config->autosave_dir : nullptr;
    if (!dir || dir[0] == '\0' || axIsDir(dir)) return 1;
    int cause = ENOTDIR;
    if (!axExist(dir)) {
        const std::string question = formatted("OV_AUTOSAVE_DIR_CREATE_QUESTION_MESSAGE", dir);
        const int answer =
            axCreateMessageBox(window->frame, nullptr, question.c_str(), "eDialogType", AX_DIALOG_QUESTION,
                               "eMessageBoxButtonType", AX_MESSAGE_BOX_YES_NO, nullptr);
        if (answer != AX_RESPONSE_YES) return 0;
        errno = 0;
        if (axCreateDirRecursive(dir, 0777) && axIsDir(dir)) return 1;
        cause = errno != 0 ? errno : EIO;
    }
    showError(window, formatted("OV_AUTOSAVE_DIR_CREATE_ERROR_MESSAGE", dir, strerror(cause)));
    return 0;
}

// The first line of a label file that holds no region label (0 when every
// line is one, a comment or blank), read aside so that the window's labels
// stay as they are.
int firstLineThatIsNoLabel(OvWaveRec *wave, const std::string &label_file)
{
    OvWaveRec scratch{};
    scratch.wave_state = wave->wave_state;
    scratch.num_channel = wave->num_channel;
    scratch.samp_rate = wave->samp_rate;
    OvLabelFileStatus status{};
    ovReadLabelEx(&scratch, label_file.c_str(), OV_LABEL_FORMAT_SEC, 1, &status);
    ovFreeLabels(scratch.labels);
    return status.line;
}

// The region labels of the autosave label file, as the source window
// keeps them. 0 when the file could not be read, or holds lines that are
// no labels and so is not ours to replace (the user was told).
int readAutosaveLabels(OvWindowRec *window, const std::string &label_file)
{
    OvWaveRec *wave = window->wave;
    OvLabelsRec *labels = ovGetLabels(wave);
    if (!axIsFile(label_file.c_str())) {
        ovClearLabel(labels, OV_LABEL_KIND_REGION);
        return 1;
    }
    const char *current = ovGetRegionLabelFileName(labels);
    if (window->autosave_label_flag == 1 && current && label_file == current) return 1;
    if (firstLineThatIsNoLabel(wave, label_file) > 0) {
        showError(window, formatted("OV_OPEN_ERROR_MESSAGE", label_file.c_str()));
        return 0;
    }
    OvLabelFileStatus status{};
    if (ovReadLabelEx(wave, label_file.c_str(), OV_LABEL_FORMAT_SEC, 1, &status)) return 1;
    if (status.no_label == 1 && status.line == 0) {
        // A file without labels: the store holds none of its kind now.
        ovSetRegionLabelFileName(labels, label_file.c_str());
        return 1;
    }
    std::string text = formatted("OV_OPEN_ERROR_MESSAGE", label_file.c_str());
    if (status.message[0] != '\0') text += std::string("\n") + status.message;
    showError(window, text);
    return 0;
}

} // namespace

OvWindowRec *ovExtractWindowAt(OvWindowRec *window, const char *filename, int64_t a, int64_t b, int autosave,
                               int x, int y)
{
    if (ovIsWindowWaveNone(window)) return nullptr;
    int64_t start = 0, length = 0;
    if (!ovGetEdge(window, a, b, &start, &length)) {
        showErrorKey(window, "OV_REGION_ERROR_MESSAGE");
        return nullptr;
    }
    OvWaveRec *wave = window->wave;
    if (autosave == 1 && ovGetNumRegionLabel(wave) > 0 && window->autosave_label_flag == 0) {
        const int answer = axCreateMessageBox(
            window->frame, nullptr, axGetString("OV_AUTOSAVE_CLEAR_LABEL_QUESTION_MESSAGE"), "eDialogType",
            AX_DIALOG_QUESTION, "eMessageBoxButtonType", AX_MESSAGE_BOX_YES_NO, nullptr);
        if (answer != AX_RESPONSE_YES) return nullptr;
    }
    OvWaveRec *piece = filename ? ovExtractWaveFile(wave, start, length, filename, nullptr, nullptr, nullptr)
                                : ovExtractWave(wave, start, length);
    if (!piece) {
        // A file changed on disk was told, with its cause, by the refusal.
        if (ovHasFileChange(wave)) return nullptr;
        std::string text = axGetString("OV_EDIT_ERROR_MESSAGE");
        if (filename) text += std::string("\n") + filename;
        showError(window, text);
        return nullptr;
    }
    OvWindowRec *created = ovCreateWaveWindowAt(piece, window->config, window->data_type, x, y, -1.0, -1.0);
    if (!created) {
        ovFreeWaveHistory(piece);
        showErrorKey(window, "OV_EDIT_ERROR_MESSAGE");
        return nullptr;
    }
    if (autosave == 0) {
        ovExtractLabel(created, window, start, length);
        ovUpdateLabels(created);
    }
    ovSetWindowTitle(created);
    ovDrawOverview(created, 1);
    takeOverSpectrogram(created, window);
    return created;
}

OvWindowRec *ovExtractRegionWindow(OvWindowRec *window, int64_t a, int64_t b, int x, int y)
{
    return ovExtractWindowAt(window, nullptr, a, b, 0, x, y);
}

int ovGetAutosaveIdString(OvWindowRec *window, int n, char *buffer)
{
    if (!buffer) return 0;
    buffer[0] = '\0';
    if (!window || !window->config) return 0;
    int written = 0;
    switch (window->config->autosave_id_type) {
    case 0: written = snprintf(buffer, OV_AUTOSAVE_ID_SIZE, "%.2d", n); break;
    case 1: written = snprintf(buffer, OV_AUTOSAVE_ID_SIZE, "%.3d", n); break;
    case 2: written = snprintf(buffer, OV_AUTOSAVE_ID_SIZE, "%.4d", n); break;
    case 4:
        written =
            snprintf(buffer, OV_AUTOSAVE_ID_SIZE, "%" PRId64 "-%" PRId64, window->sel_st, window->sel_ed);
        break;
    default: written = snprintf(buffer, OV_AUTOSAVE_ID_SIZE, "%d", n); break;
    }
    return written > 0 && written < OV_AUTOSAVE_ID_SIZE ? 1 : 0;
}

int ovGetAutosaveBaseName(OvWindowRec *window, const char *folder, int name_only, char *buffer,
                          char *extension)
{
    if (buffer) buffer[0] = '\0';
    if (extension) extension[0] = '\0';
    if (!buffer || ovIsWindowWaveNone(window)) return 0;
    const std::string own = ovCopyOrigFileName(window->wave);
    if (own.empty()) return 0;
    const char *path = own.c_str();
    const char *suffix = axGetSuffix(path);
    const std::string stem(path, suffix ? static_cast<size_t>(suffix - path) : own.size());
    const std::string ext = suffix ? suffix : "";
    std::string base;
    if (name_only == 1) {
        base = axGetBaseName(stem.c_str());
    } else if (folder && folder[0] != '\0' && axIsDir(folder)) {
        base = folder;
        // Only '/' separates folders here: a trailing backslash is part of
        // the folder's own name.
        if (base.back() != AX_DIR_SEPARATOR) base += AX_DIR_SEPARATOR;
        base += axGetBaseName(stem.c_str());
    } else {
        base = stem;
    }
    if (extension && ext.size() + 1 > OV_AUTOSAVE_NAME_SIZE) return 0;
    if (!copyText(buffer, base)) return 0;
    if (extension) memcpy(extension, ext.c_str(), ext.size() + 1);
    return 1;
}

int ovGetAutosaveFileName(OvWindowRec *window, char *filename, char *base)
{
    if (filename) filename[0] = '\0';
    if (base) base[0] = '\0';
    if (!filename || !window || !window->config) return 0;
    char stem[OV_AUTOSAVE_NAME_SIZE];
    char ext[OV_AUTOSAVE_NAME_SIZE];
    if (!ovGetAutosaveBaseName(window, window->config->autosave_dir, 0, stem, ext)) return 0;
    const std::string head = std::string(stem) + window->config->autosave_id_prefix;
    const bool range_id = window->config->autosave_id_type == 4;
    char id[OV_AUTOSAVE_ID_SIZE];
    std::string name;
    bool found = false;
    for (int n = 1; n < kMaxPieceNumber && !found; n++) {
        if (range_id) {
            // The range names the piece; a clash moves on to "_2", "_3" ...
            // so that no earlier piece is ever replaced.
            if (!ovGetAutosaveIdString(window, n, id)) return 0;
            name = head + id + (n > 1 ? "_" + std::to_string(n) : std::string()) + ext;
        } else {
            if (!ovGetAutosaveIdString(window, n, id)) return 0;
            name = head + id + ext;
        }
        found = !nameTaken(window, name, range_id);
    }
    if (!found || !copyText(filename, name)) return 0;
    if (base) copyText(base, stem);
    return 1;
}

OvWindowRec *ovExtractAutosaveWindowAt(OvWindowRec *window, int x, int y)
{
    if (ovIsWindowWaveNone(window)) return nullptr;
    if (ovCopyOrigFileName(window->wave).empty()) {
        showErrorKey(window, "OV_SAVE_FIRST_ERROR_MESSAGE");
        return nullptr;
    }
    int64_t length = 0;
    // Without a range nothing is asked about the folder.
    if (!ovGetEdge(window, window->sel_st, window->sel_ed, nullptr, &length)) {
        showErrorKey(window, "OV_REGION_ERROR_MESSAGE");
        return nullptr;
    }
    if (!ensureAutosaveDir(window)) return nullptr;
    char filename[OV_AUTOSAVE_NAME_SIZE];
    char base[OV_AUTOSAVE_NAME_SIZE];
    if (!ovGetAutosaveFileName(window, filename, base)) {
        showErrorKey(window, "OV_EDIT_ERROR_MESSAGE");
        return nullptr;
    }
    OvWindowRec *created = ovExtractWindowAt(window, filename, window->sel_st, window->sel_ed, 1, x, y);
    if (!created) return nullptr;
    if (window->config->autosave_id_type == 4) writtenRangeNames().insert(filename);
    ovSetWindowCursor(created, 2);
    ovSetWindowTitle(created);

    const std::string label_file = std::string(base) + window->config->autosave_label_suffix;
    OvWaveRec *wave = window->wave;
    if (readAutosaveLabels(window, label_file)) {
        window->autosave_label_flag = 1;
        const char *data = window->config->autosave_label_fullpath == 1 ? filename : axGetBaseName(filename);
        const double begin = ovSampToDim(window, std::min(window->sel_st, window->sel_ed));
        const double end = ovSampToDim(window, std::max(window->sel_st, window->sel_ed));
        ovAddLabel(wave, data, begin, end);
        OvLabelFileStatus status{};
        if (!ovWriteLabelEx(wave, window->name, label_file.c_str(), OV_LABEL_FORMAT_SEC, 1, &status)) {
            std::string text = std::string(axGetString("OV_SAVE_ERROR_MESSAGE")) + "\n" + label_file;
            if (status.message[0] != '\0') text += std::string("\n") + status.message;
            showError(window, text);
        }
    }
    ovUpdateWindowSenseLevel(window);
    ovUpdateLabels(window);
    ovRedrawWave(window);
    ovUnsetWindowCursor(created);
    return created;
}

void ovExtractWaveCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (window) ovExtractRegionWindow(window, window->sel_st, window->sel_ed, -1, -1);
}

void ovExtractAutosaveWaveCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (window) ovExtractAutosaveWindowAt(window, -1, -1);
}
