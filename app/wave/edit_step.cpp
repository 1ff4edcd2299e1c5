// Edit steps: the choice of output, the writing of the new file (through
// a temporary file beside the target when the file is the user's), the
// opening of the new version and its place in the undo chain.

#include "app/wave/edit_step.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "app/wave/edit_output.h"
#include "app/wave/edit_progress.h"
#include "app/wave/engine_state.h"
#include "app/wave/generate.h"
#include "app/wave/open_wave.h"
#include "app/wave/rate_convert.h"
#include "app/wave/region_ops.h"
#include "app/wave/safe_save.h"
#include "app/wave/sample_access.h"
#include "app/wave/temp_file.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "audio/io_plugin.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/mutex.h"
#include "base/numeric.h"
#include "base/path.h"
#include "vector/vector.h"

namespace {

// Installed once by the label store at start-up, then only read.
OvLabelsCopyFunc labels_copy_func = nullptr;
OvLabelsSettleFunc labels_settle_func = nullptr;

// Room kept free beyond the samples: headers, tags, the file system's own.
constexpr int64_t kFreeSpaceMargin = 1 << 20;

bool isEmpty(const char *text) { return text == nullptr || text[0] == '\0'; }

void *windowOf(OvWaveRec *wave)
{
    return wave != nullptr && wave->core != nullptr ? wave->core->owner_window : nullptr;
}

// 0 up to 16 bits, 1 for 17 to 24 bits, 2 for 25 to 32 bits, 3 for doubles.
int scaleClass(int bits) { return bits <= 16 ? 0 : bits <= 24 ? 1 : bits <= 32 ? 2 : 3; }

void replaceText(char **slot, const char *text)
{
    char *copy = xaxStrClone(text);
    axFree(*slot);
    *slot = copy;
}

int reportError(OvWaveRec *wave, int code, int error_number, int edit_type, int callback_flag, int in_thread)
{
    ovFailProcess(wave, code);
    ovLockMutex(wave);
    wave->core->process_errno = error_number;
    ovUnlockMutex(wave);
    OvWaveStateRec *state = wave->wave_state;
    axDebug(10, "ovWriteWaveRegion", "error %d (%s)\n", code,
            error_number != 0 ? strerror(error_number) : "");
    if (callback_flag != 1 || state == nullptr || state->error_func == nullptr) return 0;
    state->error_func(wave, in_thread, code, edit_type, windowOf(wave));
    return 0;
}

// The input block of a filtering is bounded by this many values together
// with the filter's length.
constexpr int kFilteringBufferLength = 2048;

// The conversion of the whole document to rate: the ratio within the
// tolerance, the low-pass for it, then the stream through it.
int64_t convertRate(AxPlugin *input, AxPlugin *output, OvWaveRec *wave, AxWaveInfo *info, double rate,
                    double *rate_reached, int *overflow, int callback_flag, int in_thread)
{
    int up = 0;
    int down = 0;
    double reached = 0.0;
    const bool found = ovGetSampFreqConvRatio(wave, rate, &up, &down, &reached) == 1;
    if (rate_reached != nullptr) *rate_reached = reached;
    if (!found) {
        reportError(wave, OV_ERROR_SAMP_FREQ_CONV, 0, OV_EDIT_SAMP_FREQ_CONV, callback_flag, in_thread);
        return 0;
    }
    const OvWaveStateRec *state = wave->wave_state;
    DVector *filter = xovSampFreqConvFilter(state, up, down);
    if (filter == nullptr) {
        reportError(wave, OV_ERROR_SAMP_FREQ_CONV_FILTER, 0, OV_EDIT_SAMP_FREQ_CONV, callback_flag,
                    in_thread);
        return 0;
    }
    int64_t result = convSampFreq(input, output, wave, info, OV_EDIT_SAMP_FREQ_CONV, up, down,
                                  state->sfc_buffer_length, state->sfc_gain, filter, overflow, in_thread);
    xdvfree(filter);
    return result;
}

int64_t convertedLength(OvWaveRec *wave, double rate)
{
    int up = 0;
    int down = 0;
    ovGetSampFreqConvRatio(wave, rate, &up, &down, nullptr);
    return ovGetConvertedLength(wave->total_length, up, down);
}

// A name the engine made in its temporary folders: written in place, as
// nobody else knows it.
bool isEngineTempName(OvWaveRec *wave, const char *name)
{
    const OvWaveStateRec *state = wave->wave_state;
    if (state == nullptr || state->temp_dir[0] == '\0') return false;
    size_t n = strlen(state->temp_dir);
    return strncmp(name, state->temp_dir, n) == 0 && strncmp(name + n, "orvane", 6) == 0;
}

int outputChannels(OvWaveRec *wave, int edit_type)
{
    if (edit_type == OV_EDIT_MONAURALIZE) return 1;
    bool crop = edit_type == OV_EDIT_CROP || edit_type == OV_EDIT_EXTRACT;
    if (crop && wave->sel_channel >= 0 && wave->sel_channel < wave->num_channel) return 1;
    return wave->num_channel;
}

int64_t expectedLength(OvWaveRec *wave, int edit_type, int64_t offset, int64_t length, double rate,
                       void *second);

// The bytes an edit or save writes, with a margin: the points of the new
// file (a save or copy of a region its length), every channel written.
int64_t estimatedBytes(OvWaveRec *wave, int edit_type, int bits, int64_t offset, int64_t length, double rate,
                       void *second)
{
    const bool copy = edit_type == OV_EDIT_WRITE || edit_type == OV_EDIT_COPY_ALL;
    int64_t points =
        copy && length > 0 ? length : expectedLength(wave, edit_type, offset, length, rate, second);
    int bytes = bits <= 0 ? ovGetSampleBytes(wave) : bits > 32 ? 8 : (bits + 7) / 8;
    return points * outputChannels(wave, edit_type) * wave->num_order * bytes + kFreeSpaceMargin;
}

void waitFileMutex(OvWaveRec *wave)
{
    axLockMutex(wave->core->file_mutex);
    axUnlockMutex(wave->core->file_mutex);
}

// The wave takes the written file's format and name; type is the writer's
// file type. A save on a worker (in_thread 1) leaves the format for the
// window to take with the finished save.
void applyWaveInfo(OvWaveRec *wave, const AxWaveInfo *info, const char *type, const char *filename,
                   const char *input_plugin_name, int orig_flag, int in_thread)
{
    if (!isEmpty(input_plugin_name) && (orig_flag == 1 || isEmpty(wave->plugin_name))) {
        ovLockMutex(wave);
        if (type != nullptr) replaceText(&wave->file_type, type);
        replaceText(&wave->plugin_name, input_plugin_name);
        if (wave->filename == nullptr || strcmp(wave->filename, filename) != 0) {
            if (wave->orig_flag == 0 && orig_flag == 1 && !isEmpty(wave->filename))
                axRemoveFile(wave->filename);
            replaceText(&wave->filename, filename);
        }
        if (orig_flag == 1) {
            replaceText(&wave->core->orig_plugin_name, input_plugin_name);
            wave->orig_flag = 1;
        }
        ovUnlockMutex(wave);
    }
    if (orig_flag != 1) return;
    ovLockMutex(wave);
    if (wave->core->orig_filename == nullptr || strcmp(wave->core->orig_filename, filename) != 0) {
        replaceText(&wave->core->orig_filename, filename);
    }
    if (type != nullptr) replaceText(&wave->core->orig_file_type, type);
    wave->modified = 0;
    const OvSampleFormat format{info->samp_bit, info->num_channel, info->samp_rate};
    if (in_thread == 1) {
        wave->saved_format = format;
        wave->saved_format_pending = 1;
        wave->saved_length = 0;
    } else {
        ovSetSampleFormat(wave, &format);
    }
    for (OvWaveRec *w = wave->next; w != nullptr; w = w->next) w->modified = 1;
    for (OvWaveRec *w = wave->prev; w != nullptr; w = w->prev) w->modified = 1;
    ovUnlockMutex(wave);
    // The file the save wrote is the user's file from now on.
    ovKeepFileIdentity(wave);
}

// Whether version reads path and its samples are there. A version whose
// user's file another program changed since it read it has lost them: kept
// aside, it would read the other samples as its own, so it stays on the
// path, where edits of it are refused.
bool keepsSamplesIn(OvWaveRec *version, const char *path)
{
    return version->filename != nullptr && ovIsSameFile(version->filename, path) && ovIsFileAsRead(version);
}

// The other versions reading path (and wave itself with self) move to
// target (a link to the same file, or a raw copy of it).
void moveVersions(OvWaveRec *wave, const char *path, const char *target, bool raw, bool self)
{
    auto move = [&](OvWaveRec *w) {
        if ((w == wave && !self) || !keepsSamplesIn(w, path)) return;
        ovLockMutex(w);
        replaceText(&w->filename, target);
        if (raw) {
            replaceText(&w->plugin_name, "input_raw");
            replaceText(&w->file_type, "raw");
        }
        w->orig_flag = 0;
        w->modified = 1;
        ovUnlockMutex(w);
    };
    if (self) move(wave);
    for (OvWaveRec *w = wave->next; w != nullptr; w = w->next) move(w);
    for (OvWaveRec *w = wave->prev; w != nullptr; w = w->prev) move(w);
}

OvWaveRec *otherReader(OvWaveRec *wave, const char *path, bool self)
{
    if (self && keepsSamplesIn(wave, path)) return wave;
    for (OvWaveRec *w = wave->next; w != nullptr; w = w->next) {
        if (keepsSamplesIn(w, path)) return w;
    }
    for (OvWaveRec *w = wave->prev; w != nullptr; w = w->prev) {
        if (keepsSamplesIn(w, path)) return w;
    }
    return nullptr;
}

// The versions that read filename (wave itself with self) move to a
// private copy of it, so that replacing the file leaves them their samples.
int keepReaders(OvWaveRec *wave, const char *filename, bool self, int in_thread)
{
    if (ovIsWaveNone(wave) || isEmpty(filename)) return 0;
    OvWaveRec *reader = otherReader(wave, filename, self);
    if (reader == nullptr) return 1;
    char temp[OV_TEMP_NAME_SIZE];
    if (!ovGetTempFile(wave->wave_state, OV_TEMP_FILE_EXTENSION, temp)) return 0;
    // A second name for the same file keeps its content for the versions
    // that read it, whatever replaces the name; across file systems a copy
    // is made instead.
    axRemoveFile(temp);
    if (link(filename, temp) == 0) {
        moveVersions(wave, filename, temp, false, self);
        return 1;
    }
    int overflow = 0;
    if (ovWriteWaveRegion(temp, "output_raw", "raw", nullptr, 0, reader, OV_EDIT_COPY_ALL, 0, 0.0, 0, nullptr,
                          nullptr, &overflow, 0, 0, in_thread, nullptr, nullptr) != 1) {
        axRemoveFile(temp);
        return 0;
    }
    moveVersions(wave, filename, temp, true, self);
    return 1;
}

bool sameFormat(OvWaveRec *wave, const char *plugin_name, const char *file_type)
{
    if (!isEmpty(file_type) &&
        (wave->file_type == nullptr || axStrCaseCmp(file_type, wave->file_type) != 0)) {
        return false;
    }
    if (isEmpty(plugin_name)) return true;
    char *writer = xaxFindRelatedPluginFile(wave->plugin_name);
    bool same = writer != nullptr && strcmp(writer, plugin_name) == 0;
    axFree(writer);
    return same;
}

bool isScratchFormat(const char *writer, const char *file_type)
{
    return writer != nullptr && strcmp(writer, "output_raw") == 0 && file_type != nullptr &&
           strcmp(file_type, "raw") == 0;
}

// The sample code a scratch file of these bits is written in: at least 16.
int containerBits(int bits) { return bits < 16 ? 16 : ovGetContainerBits(bits); }

// The points the new file of an edit will hold.
int64_t expectedLength(OvWaveRec *wave, int edit_type, int64_t offset, int64_t length, double rate,
                       void *second)
{
    const int64_t total = wave->total_length;
    offset = std::max<int64_t>(0, std::min(offset, total));
    const int64_t rest = total - offset;
    // Only the paste family's second object is a version (a filtering's
    // is its filter).
    const bool has_source = second != nullptr && ovIsPasteFamily(edit_type);
    const int64_t source = has_source ? static_cast<OvWaveRec *>(second)->total_length : 0;
    switch (edit_type) {
    case OV_EDIT_DELETE: return total - (length <= 0 ? total - offset : std::min(length, rest));
    case OV_EDIT_CROP:
    case OV_EDIT_EXTRACT: return length <= 0 || length > rest ? rest : length;
    case OV_EDIT_INSERT: return total + source;
    case OV_EDIT_INSERT_PAUSE: return total + std::max<int64_t>(0, length);
    case OV_EDIT_REPLACE: return total - std::max<int64_t>(0, std::min(length, rest)) + source;
    case OV_EDIT_SAMP_FREQ_CONV: return convertedLength(wave, rate);
    default: return total;
    }
}

// Writes the engine's own scratch file straight, collecting the new
// version's peaks on the way. The points written, 0 or less on failure
// (error_number set when the file failed).
int64_t writeScratch(AxPlugin *input, OvWaveRec *wave, const char *name, int bits, int edit_type,
                     int64_t offset, int64_t length, double *rate_reached, double rate, void *second,
                     int *overflow, int callback_flag, int in_thread, int *error_number)
{
    const int version_bits = bits > 0 ? bits : wave->samp_bit;
    const int fd = ovOpenEmptiedFile(name, 1);
    FILE *raw = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (raw == nullptr) {
        *error_number = errno;
        if (fd >= 0) close(fd);
        return 0;
    }
    // The loops hand over pieces of a megabyte, which go past this buffer.
    setvbuf(raw, nullptr, _IOFBF, 1 << 16);
    OvEditOutputRec output{raw, containerBits(version_bits), nullptr, nullptr, 0, 0, nullptr, nullptr, 0};
    if (edit_type != OV_EDIT_COPY_ALL && edit_type != OV_EDIT_WRITE) {
        ovBeginEditPeaks(&output, wave, version_bits, outputChannels(wave, edit_type),
                         expectedLength(wave, edit_type, offset, length, rate, second));
    }
    AxWaveInfo info;
    axInitWaveInfo(&info);
    ovSetEditOutput(&output);
    ovStartEditWriter(&output);
    int64_t written = writeWaveRegion(input, nullptr, wave, &info, edit_type, offset, length, rate_reached,
                                      rate, second, overflow, callback_flag, in_thread);
    ovStopEditWriter(&output);
    ovSetEditOutput(nullptr);
    bool ok = written > 0 && output.failed == 0;
    if (output.failed != 0) *error_number = output.error != 0 ? output.error : EIO;
    // A loop that failed on its input (a file that ends early) is reported
    // as the plug-in path reports it; a stop (0) is no failure.
    if (written < 0 && *error_number == 0) *error_number = EIO;
    if (fflush(raw) != 0 && ok) {
        *error_number = errno;
        ok = false;
    }
    if (fclose(raw) != 0 && ok) {
        *error_number = errno;
        ok = false;
    }
    ovEndEditPeaks(&output, ok ? 1 : 0);
    return ok ? written : 0;
}

// A read of the operation found a file that changed on disk: whatever the
// loop made of it is not the edit asked for, and the error says why.
bool readChangedFile(OvWaveRec *wave, int64_t *written, int *error_code, int *error_number)
{
    if (!ovHasFileChange(wave)) return false;
    *written = 0;
    *error_code = OV_ERROR_FILE_CHANGED;
    *error_number = 0;
    return true;
}

// A version leaves the chain: freed, or only unlinked while a window
// still shows it (that window's document is then the version alone). The
// caller holds the wave mutex.
void dropVersion(OvWaveRec *version)
{
    if (version->shown <= 0) {
        ovFreeWave(version, 0);
        return;
    }
    if (version->next != nullptr) version->next->prev = version->prev;
    if (version->prev != nullptr) version->prev->next = version->next;
    version->next = nullptr;
    version->prev = nullptr;
}

} // namespace

void ovSetLabelsCopyFunc(OvLabelsCopyFunc func) { labels_copy_func = func; }
void ovSetLabelsSettleFunc(OvLabelsSettleFunc func) { labels_settle_func = func; }

void ovSettleLabels(OvWaveRec *wave)
{
    if (labels_settle_func != nullptr && wave != nullptr) labels_settle_func(wave);
}

double ovGetBitConvFactor(OvWaveRec *wave, int bits)
{
    if (wave == nullptr) return 1.0;
    const int from = scaleClass(wave->samp_bit);
    const int to = scaleClass(bits);
    if (from == 3 || to == 3) {
        const OvWaveStateRec *state = wave->wave_state;
        if (state == nullptr || state->float_normalized != 1 || from == to) return 1.0;
        if (to == 3) return 1.0 / ovGetMaxSampleValue(wave->samp_bit);
        return ovGetMaxSampleValue(bits);
    }
    static const double kStep[] = {1.0, 256.0, 65536.0};
    return to >= from ? kStep[to - from] : 1.0 / kStep[from - to];
}

int ovSetOriginalName(OvWaveRec *wave, const char *filename, const char *plugin_name)
{
    if (wave == nullptr || wave->core == nullptr) return 0;
    OvWaveCoreRec *core = wave->core;
    // A window copies the names under this mutex; the old texts are freed
    // while it cannot read them.
    ovLockMutex(wave);
    if (!isEmpty(filename) &&
        (core->orig_filename == nullptr || strcmp(core->orig_filename, filename) != 0)) {
        replaceText(&core->orig_filename, filename);
    }
    if (!isEmpty(plugin_name) &&
        (core->orig_plugin_name == nullptr || strcmp(core->orig_plugin_name, plugin_name) != 0)) {
        replaceText(&core->orig_plugin_name, plugin_name);
    }
    ovUnlockMutex(wave);
    return 1;
}

int ovSetOriginalParams(OvWaveRec *new_wave, OvWaveRec *wave, int edit_type, int label_flag)
{
    if (new_wave == nullptr || wave == nullptr) return 0;
    if (label_flag == 1 && wave->labels != nullptr && labels_copy_func != nullptr &&
        new_wave->labels == nullptr) {
        new_wave->labels = labels_copy_func(wave->labels);
    }
    // The tags belong to the new version: it is what the next save writes.
    axCopySongInfoV2(&new_wave->song_info, &wave->song_info);
    new_wave->song_info_cut_mask = wave->song_info_cut_mask;
    if (edit_type != OV_EDIT_WRITE) new_wave->song_info_mask = wave->song_info_mask;
    return 1;
}

int ovSetPrevWave(OvWaveRec *wave, OvWaveRec *new_wave)
{
    if (wave == nullptr || new_wave == nullptr) return 0;
    while (wave->prev != nullptr) dropVersion(wave->prev);
    const OvWaveStateRec *state = wave->wave_state;
    const int limit = state != nullptr && state->undo_limit > 0 ? state->undo_limit : 32768;
    // The current version is step 0; from step limit on versions go.
    OvWaveRec *oldest_kept = wave;
    for (int step = 1; step < limit && oldest_kept->next != nullptr; step++) oldest_kept = oldest_kept->next;
    while (oldest_kept->next != nullptr) dropVersion(oldest_kept->next);
    wave->prev = new_wave;
    new_wave->next = wave;
    new_wave->prev = nullptr;
    new_wave->modified = 1;
    return 1;
}

namespace {

// Whether a file of this name written by the writer keeps the type of the
// document's file. It does under that file's own suffix (content under a
// wrong suffix stays as it was), under a name the writer does not take by
// its suffix, and under a suffix the type itself stands for (a raw byte
// order, a WAV variant); a suffix the writer gives another of its types
// chooses that type, as a save "By Extension" promises.
bool keepsSourceType(const char *writer, const char *type, const char *filename, const char *own_filename)
{
    if (own_filename != nullptr && axEqSuffix(filename, own_filename) == 1) return true;
    AxPlugin *plugin = axLoadPlugin(writer);
    if (plugin == nullptr) return true;
    bool keeps = true;
    if (axIsSupportedByPlugin(plugin, filename) == 1) {
        const int index = axFindPluginFileTypeIndex(plugin, type);
        const char *filter = index >= 0 ? axGetPluginFileFilterString(plugin, index) : nullptr;
        keeps = filter != nullptr && (strcmp(filter, "*") == 0 || axEqSuffix(filter, filename) == 1);
    }
    axFreePlugin(plugin);
    return keeps;
}

// Ogg Opus is read but not written: the encoder of the sound-file library
// ends some files with a burst of noise. The type is the one chosen (by
// its name or description), else the one the name's suffix chooses.
const char *const kUnwrittenFilter = "*.opus";

bool isUnwrittenType(const char *writer, const char *file_type, const char *filename)
{
    if (isEmpty(file_type)) return axEqSuffix(kUnwrittenFilter, filename) == 1;
    AxPlugin *plugin = axLoadPlugin(writer);
    if (plugin == nullptr) return false;
    const int index = axFindPluginFileTypeIndex(plugin, file_type);
    const char *filter = index >= 0 ? axGetPluginFileFilterString(plugin, index) : nullptr;
    const bool unwritten = filter != nullptr && axEqSuffix(kUnwrittenFilter, filter) == 1;
    axFreePlugin(plugin);
    return unwritten;
}

// The fields of the song information, without the ID3v2 version bits.
constexpr uint32_t kSongFieldBits = 0x1FFFFFu;

// The names of the tags of the document's file (source) beyond the song
// fields that the file being written will not hold, a line each: the
// writer's answer when it carries such tags, else all of them as the
// source's reader finds them.
std::string unstoredTagsOf(AxPlugin *output, const std::string &source, const char *reader_name)
{
    auto *path = const_cast<char *>(source.c_str());
    const char *names = nullptr;
    if (axSetPluginOtherInfo(output, "tag_source", path) == 1) {
        axGetPluginOtherInfo(output, "unstored_tags", &names);
        return names != nullptr ? names : "";
    }
    AxPlugin *reader = isEmpty(reader_name) ? nullptr : axLoadPlugin(reader_name);
    if (reader == nullptr) return "";
    std::string out;
    if (axSetPluginOtherInfo(reader, "tag_source", path) == 1 &&
        axGetPluginOtherInfo(reader, "unstored_tags", &names) == 1 && names != nullptr)
        out = names;
    axFreePlugin(reader);
    return out;
}

// A save into a file of the user's: the writer carries the other tags of
// the document's file (read now, before a save over it replaces it), and
// the version notes what the saved type leaves out for the window to tell.
void carryFileTags(OvWaveRec *wave, AxPlugin *output)
{
    uint32_t stored = 0;
    axGetPluginSongInfoMask(output, &stored);
    const std::string source = ovCopyOrigFileName(wave);
    const std::string unstored =
        source.empty() ? "" : unstoredTagsOf(output, source, wave->core->orig_plugin_name);
    ovLockMutex(wave);
    wave->unsaved_song_mask = wave->song_info.info_mask & kSongFieldBits & ~stored;
    replaceText(&wave->unsaved_tags, unstored.empty() ? nullptr : unstored.c_str());
    ovUnlockMutex(wave);
}

} // namespace

AxPlugin *openWaveToWrite(OvWaveRec *wave, AxWaveInfo *info, const char *filename, const char *plugin_name,
                          const char *file_type, const char *file_desc, int bits, double rate, int64_t length,
                          int edit_type, int orig_flag, int callback_flag, int in_thread)
{
    if (wave == nullptr || info == nullptr || isEmpty(filename)) return nullptr;
    axInitWaveInfo(info);
    if (!isEmpty(file_type)) {
        axStrCopy(info->file_type, sizeof info->file_type, file_type);
    } else if (!isEmpty(file_desc)) {
        axStrCopy(info->file_desc, sizeof info->file_desc, file_desc);
    } else {
        char *reader = isEmpty(plugin_name) ? nullptr : xaxFindRelatedPluginFile(plugin_name);
        const char *orig_plugin = wave->core->orig_plugin_name;
        if (reader != nullptr && orig_plugin != nullptr && strcmp(reader, orig_plugin) == 0) {
            // The version's own type only when that reader reads its file:
            // an edited version's type is the scratch file's ("raw"), which
            // the writer of the original format does not know.
            const bool own = wave->plugin_name != nullptr && strcmp(wave->plugin_name, reader) == 0;
            const bool orig_known =
                !isEmpty(wave->core->orig_file_type) && strcmp(wave->core->orig_file_type, "None") != 0;
            const char *type = orig_known && (orig_flag == 1 || !own) ? wave->core->orig_file_type
                               : own                                  ? wave->file_type
                                                                      : nullptr;
            if (!isEmpty(type) && keepsSourceType(plugin_name, type, filename, wave->core->orig_filename))
                axStrCopy(info->file_type, sizeof info->file_type, type);
        }
        axFree(reader);
    }
    info->samp_bit = bits > 0 ? bits : wave->samp_bit;
    if (orig_flag != 1 && info->samp_bit < 16) info->samp_bit = 16;
    info->samp_bit = ovGetContainerBits(info->samp_bit);
    info->num_channel = outputChannels(wave, edit_type);
    info->samp_rate = rate > 0.0 ? rate : wave->samp_rate;
    int64_t points = length > 0 ? length : wave->total_length;
    info->length = points * info->num_channel * wave->num_order;
    AxSongInfo song;
    axCopySongInfoV2(&song, &wave->song_info);
    OvOpenContextRec context = {wave->wave_state, wave, in_thread, edit_type};
    bool callbacks = orig_flag == 1 && callback_flag == 1;
    int error = 0;
    return axOpenFilePlugin(plugin_name, filename, "w", AX_DEVICE_TYPE_FILE, info, &song,
                            callbacks ? ovOpenFileCallback : nullptr, callbacks ? &context : nullptr, &error);
}

int64_t writeWaveRegion(AxPlugin *input, AxPlugin *output, OvWaveRec *wave, AxWaveInfo *info, int edit_type,
                        int64_t offset, int64_t length, double *rate_reached, double rate, void *second,
                        int *overflow, int callback_flag, int in_thread)
{
    switch (edit_type) {
    case OV_EDIT_CROP:
    case OV_EDIT_EXTRACT:
    case OV_EDIT_COPY_ALL:
    case OV_EDIT_BIT_CONV:
    case OV_EDIT_MONAURALIZE:
    case OV_EDIT_WRITE:
        return cropWaveRegion(input, output, wave, info, edit_type, offset, length, overflow, callback_flag,
                              in_thread);
    case OV_EDIT_SAMP_FREQ_CONV:
        return convertRate(input, output, wave, info, rate, rate_reached, overflow, callback_flag, in_thread);
    case OV_EDIT_FILTERING: {
        DVector *filter = static_cast<DVector *>(second);
        if (filter == nullptr || filter->length < 1) {
            reportError(wave, OV_ERROR_SAMP_FREQ_CONV_FILTER, 0, edit_type, callback_flag, in_thread);
            return 0;
        }
        return convSampFreq(input, output, wave, info, edit_type, 1, 1, kFilteringBufferLength, rate, filter,
                            overflow, in_thread);
    }
    case OV_EDIT_PASTE:
    case OV_EDIT_INSERT:
    case OV_EDIT_MIX:
    case OV_EDIT_REPLACE:
    case OV_EDIT_INSERT_PAUSE:
    case OV_EDIT_RECORD:
        return pasteWave(input, output, static_cast<OvWaveRec *>(second), wave, info, edit_type, offset,
                         length, overflow, in_thread);
    default:
        return processWaveRegion(input, output, wave, info, edit_type, offset, length, overflow, rate,
                                 in_thread);
    }
}

int ovWriteWaveRegion(const char *filename, const char *plugin_name, const char *file_type,
                      const char *file_desc, int bits, OvWaveRec *wave, int edit_type, int64_t offset,
                      double rate, int64_t length, double *rate_reached, void *second, int *overflow,
                      int orig_flag, int callback_flag, int in_thread, char **input_plugin_name,
                      char **output_plugin_name)
{
    if (ovIsWaveNone(wave) || isEmpty(filename)) return 0;
    OvWaveStateRec *state = wave->wave_state;
    char *writer = !isEmpty(plugin_name) ? xaxStrClone(plugin_name)
                                         : xaxFindSuitablePluginFile(AX_DEVICE_TYPE_FILE, filename, "w");
    if (writer == nullptr) {
        // Nothing was written whatever the answer: a new name chosen by the
        // user comes back through the restart flag and a new step.
        ovFailProcess(wave, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);
        if (callback_flag == 1 && state != nullptr && state->error_func != nullptr) {
            state->error_func(wave, in_thread, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND, edit_type, windowOf(wave));
        }
        return 0;
    }
    if (isUnwrittenType(writer, file_type, filename)) {
        axFree(writer);
        reportError(wave, OV_ERROR_TYPE_NOT_WRITTEN, 0, edit_type, callback_flag, in_thread);
        return 0;
    }
    char *reader = xaxFindRelatedPluginFile(writer);
    const bool safe = orig_flag == 1 || !isEngineTempName(wave, filename);
    char write_name[OV_SAVE_NAME_SIZE] = "";
    AxPlugin *input = nullptr;
    AxPlugin *output = nullptr;
    AxWaveInfo info;
    char *type = nullptr;
    int result = 0;
    int error_number = 0;
    int error_code = 0;
    int64_t written = 0;

    if (safe) {
        if (!ovCreateSaveTemp(filename, write_name, sizeof write_name, &error_number)) {
            error_code = OV_ERROR_WRITE_FILE;
            goto done;
        }
    } else {
        axStrCopy(write_name, sizeof write_name, filename);
    }
    if (!ovHasFreeSpace(write_name, estimatedBytes(wave, edit_type, bits, offset, length, rate, second))) {
        error_code = OV_ERROR_NO_DISK_SPACE;
        error_number = ENOSPC;
        goto done;
    }
    // Versions that read the file keep their samples; the saved version
    // itself takes the new file, any other output leaves it alone.
    if (safe && !keepReaders(wave, filename, orig_flag != 1, in_thread)) {
        error_code = OV_ERROR_WRITE_FILE;
        error_number = errno;
        goto done;
    }
    input = ovOpenWave(wave, "r");
    if (input == nullptr) {
        if (ovNoteFileGone(wave, wave)) error_code = OV_ERROR_FILE_CHANGED;
        goto done;
    }
    if (!safe && orig_flag != 1 && isScratchFormat(writer, file_type) && edit_type != OV_EDIT_RECORD) {
        written = writeScratch(input, wave, write_name, bits, edit_type, offset, length, rate_reached, rate,
                               second, overflow, callback_flag, in_thread, &error_number);
        axCloseFilePlugin(input);
        input = nullptr;
        if (readChangedFile(wave, &written, &error_code, &error_number)) goto done;
        if (written > 0) {
            result = 1;
        } else if (error_number != 0) {
            error_code = OV_ERROR_WRITE_FILE;
        }
        goto done;
    }
    // A converted file is labelled with the rate asked for; the rate the
    // ratio reaches, within the tolerance, goes back to the caller.
    output = openWaveToWrite(wave, &info, write_name, writer, file_type, file_desc, bits,
                             edit_type == OV_EDIT_SAMP_FREQ_CONV ? rate : 0.0,
                             edit_type == OV_EDIT_SAMP_FREQ_CONV ? convertedLength(wave, rate) : length,
                             edit_type, orig_flag, callback_flag, in_thread);
    if (output == nullptr) {
        error_code = OV_ERROR_WRITE_FILE;
        error_number = errno;
        // With the open's callbacks the plug-in layer has told the user why
        // (or the user cancelled the writer's options): told once only.
        if (orig_flag == 1 && callback_flag == 1) callback_flag = 0;
        goto done;
    }
    if (orig_flag == 1) carryFileTags(wave, output);
    written = writeWaveRegion(input, output, wave, &info, edit_type, offset, length, rate_reached, rate,
                              second, overflow, callback_flag, in_thread);
    axCloseFilePlugin(input);
    input = nullptr;
    readChangedFile(wave, &written, &error_code, &error_number);
    waitFileMutex(wave);
    if (written > 0) {
        type = axGetPluginFileType(output, 0);
        int fault = ovCallSaveFaultHook(1);
        if (axCloseFilePlugin(output) != 1 || fault != 0) {
            error_code = OV_ERROR_WRITE_FILE;
            error_number = fault != 0 ? fault : errno;
            written = 0;
        }
        output = nullptr;
    }
    if (written > 0 && safe) {
        error_number = ovCommitSaveTemp(write_name, filename);
        if (error_number != 0) {
            error_code = OV_ERROR_WRITE_FILE;
            written = 0;
        }
        write_name[0] = '\0';
    }
    if (written > 0) {
        applyWaveInfo(wave, &info, type, filename, reader, orig_flag, in_thread);
        result = 1;
    } else if (written < 0 && error_code == 0) {
        error_code = OV_ERROR_WRITE_FILE;
        error_number = errno;
    }

done:
    if (input != nullptr) axCloseFilePlugin(input);
    if (output != nullptr) {
        // A writer freed unclosed gives its file up.
        axFreePlugin(output);
    }
    if (result != 1 && write_name[0] != '\0') {
        if (safe) {
            ovDiscardSaveTemp(write_name);
        } else {
            axRemoveFile(write_name);
        }
    }
    if (result != 1 && error_code != 0)
        reportError(wave, error_code, error_number, edit_type, callback_flag, in_thread);
    axFree(type);
    if (output_plugin_name != nullptr) {
        *output_plugin_name = writer;
    } else {
        axFree(writer);
    }
    if (input_plugin_name != nullptr) {
        *input_plugin_name = reader;
    } else {
        axFree(reader);
    }
    return result;
}

namespace {

// The format a reader hands a file over in: a lossy type is decoded to
// floating point whatever it was written from. What the reader does not
// tell stays as written.
OvSampleFormat readFormatOf(AxPlugin *reader, OvSampleFormat format)
{
    int code = 0;
    int channels = 0;
    double rate = 0.0;
    if (axGetPluginSampleBit(reader, &code) == 1 && code > 0) format.samp_bit = code;
    if (axGetPluginNumChannel(reader, &channels) == 1 && channels > 0) format.num_channel = channels;
    if (axGetPluginSampleRate(reader, &rate) == 1 && rate > 0.0) format.samp_rate = rate;
    return format;
}

} // namespace

int createBackupFile(OvWaveRec *wave, const char *filename, int in_thread)
{
    return keepReaders(wave, filename, false, in_thread);
}

void updateWaveInfo(AxPlugin *output, OvWaveRec *wave, AxWaveInfo *info, const char *filename,
                    const char *input_plugin_name, int orig_flag)
{
    if (wave == nullptr || info == nullptr || isEmpty(filename)) return;
    char *type = output != nullptr ? axGetPluginFileType(output, 0) : nullptr;
    applyWaveInfo(wave, info, type, filename, input_plugin_name, orig_flag, 0);
    axFree(type);
}

int writeWave(const char *filename, const char *plugin_name, const char *file_type, const char *file_desc,
              OvWaveRec *wave, int edit_type, int64_t offset, int64_t length, int callback_flag,
              int in_thread)
{
    (void)edit_type;
    if (ovIsWaveNone(wave)) return 0;
    std::string name = !isEmpty(filename)
                           ? filename
                           : (wave->core->orig_filename != nullptr ? wave->core->orig_filename : "");
    if (name.empty()) return 0;
    // Only the very same file in the very same format needs no writing.
    if (offset <= 0 && length <= 0 && wave->filename != nullptr &&
        ovIsSameFile(wave->filename, name.c_str()) && sameFormat(wave, plugin_name, file_type) &&
        isEmpty(file_desc)) {
        return 1;
    }
    int overflow = 0;
    int result = ovWriteWaveRegion(name.c_str(), plugin_name, file_type, file_desc, 0, wave, OV_EDIT_WRITE,
                                   offset, 0.0, length, nullptr, nullptr, &overflow, 1, callback_flag,
                                   in_thread, nullptr, nullptr);
    if (result != 1) return result;
    const OvSampleFormat format = ovGetFileFormat(wave);
    AxPlugin *plugin = ovOpenWaveAs(wave, "r", &format);
    if (plugin != nullptr) {
        uint32_t mask = 0;
        uint32_t cut = 0;
        AxSongInfo song;
        axInitSongInfoV2(&song);
        axGetPluginSongInfoMask(plugin, &mask);
        bool have_song = axGetPluginSongInfo(plugin, &song) == 1;
        axGetPluginSongInfoCutMask(plugin, &cut);
        // The document reads the saved file from now on: in the format its
        // reader gives, which need not be the one it was written in.
        ovLockMutex(wave);
        ovHoldSavedFormat(wave);
        wave->saved_format = readFormatOf(plugin, wave->saved_format);
        ovUpdateTotalLength(plugin, wave);
        wave->song_info_mask = static_cast<int>(mask);
        if (have_song) {
            wave->song_info = song;
            wave->song_info_cut_mask = cut;
        }
        ovUnlockMutex(wave);
        axCloseFilePlugin(plugin);
        // A save on a worker leaves the format for the window to take with
        // the finished save.
        if (in_thread != 1) ovTakeSavedFormat(wave);
    }
    return 1;
}

OvWaveRec *ovGetCroppedWave(const char *filename, const char *plugin_name, const char *file_type,
                            int edit_type, OvWaveRec *wave, int64_t offset, int64_t length, int orig_flag,
                            int in_thread)
{
    if (ovIsWaveNone(wave) || isEmpty(filename)) return nullptr;
    char *reader = nullptr;
    char *writer = nullptr;
    int overflow = 0;
    OvWaveRec *result = nullptr;
    if (ovWriteWaveRegion(filename, plugin_name, file_type, nullptr, 0, wave, edit_type, offset, 0.0, length,
                          nullptr, nullptr, &overflow, 0, 1, in_thread, &reader, &writer) == 1) {
        int channels = outputChannels(wave, edit_type);
        result = getWave(wave->wave_state, edit_type == OV_EDIT_CROP ? wave : nullptr, filename, reader,
                         file_type, wave->samp_bit, channels, wave->num_order, wave->samp_rate, orig_flag,
                         wave->detail_flag, 0, nullptr, in_thread);
        if (result != nullptr) result->overflow = overflow;
    }
    if (result != nullptr) {
        ovAdoptEditPeaks(result);
    } else {
        ovDropEditPeaks();
    }
    axFree(reader);
    axFree(writer);
    return result;
}

int ovClaimProcess(OvWaveRec *wave)
{
    if (wave == nullptr || wave->core == nullptr) return 0;
    // A new version takes the labels of this one: all of them.
    ovSettleLabels(wave);
    ovLockMutex(wave);
    bool busy = wave->core->process_flag == 1 || wave->core->claim_flag == 1;
    if (!busy) {
        // Running from here on: an operation that ends before its sample
        // work begins still reports its end (or its own error).
        wave->core->process_flag = 1;
        wave->core->claim_flag = 1;
        wave->core->process_finished = 0;
        wave->core->restart_flag = 0;
        wave->core->process_result = 1;
        wave->core->process_errno = 0;
        ovResetOperationNotes(wave);
    }
    ovUnlockMutex(wave);
    return busy ? 0 : 1;
}

OvWaveRec *ovEditWaveStep(OvWaveRec *wave, int edit_type, const char *text, int value, int64_t offset,
                          int64_t length, void *second, int in_thread, double value1, double value2,
                          double value3)
{
    if (!ovIsKnownEditType(edit_type) || !ovClaimProcess(wave)) return nullptr;
    return ovEditWaveStepClaimed(wave, edit_type, text, value, offset, length, second, in_thread, value1,
                                 value2, value3);
}

namespace {

int64_t editLengthOf(OvWaveRec *wave, int edit_type, int64_t offset, int64_t length, void *second)
{
    bool from_source = edit_type == OV_EDIT_PASTE || edit_type == OV_EDIT_INSERT || edit_type == OV_EDIT_MIX;
    if (from_source && second != nullptr) {
        return std::min(static_cast<OvWaveRec *>(second)->total_length, wave->total_length - offset);
    }
    return length;
}

} // namespace

OvWaveRec *ovEditWaveStepClaimed(OvWaveRec *wave, int edit_type, const char *text, int value, int64_t offset,
                                 int64_t length, void *second, int in_thread, double value1, double value2,
                                 double value3)
{
    (void)value2;
    (void)value3;
    if (wave == nullptr || wave->core == nullptr) return nullptr;
    ovLockMutex(wave);
    wave->core->restart_flag = 0;
    wave->core->process_result = 1;
    std::string new_name = wave->new_filename != nullptr ? wave->new_filename : "";
    std::string new_plugin = wave->new_plugin_name != nullptr ? wave->new_plugin_name : "";
    std::string new_type = wave->new_file_type != nullptr ? wave->new_file_type : "";
    ovUnlockMutex(wave);
    const char *plugin_or_null = new_plugin.empty() ? nullptr : new_plugin.c_str();
    const char *type_or_null = new_type.empty() ? nullptr : new_type.c_str();
    // The window shows the samples the document read: once its user's file
    // holds others, nothing is made of them (no version, no copy, no saved
    // file) until the file is opened again.
    if (!ovIsGenerateEdit(edit_type) && ovNoteFileNotAsRead(wave, wave)) {
        reportError(wave, OV_ERROR_FILE_CHANGED, 0, edit_type, 1, in_thread);
        return nullptr;
    }

    if (edit_type == OV_EDIT_WRITE) {
        int callback_flag = axRound(value1) != 0.0 ? 1 : 0;
        int done = writeWave(new_name.c_str(), plugin_or_null, type_or_null, text, wave, OV_EDIT_WRITE,
                             offset, length, callback_flag, in_thread);
        return done == 1 ? wave : nullptr;
    }
    if (ovIsGenerateEdit(edit_type)) {
        // Without a name of the user's the document is a temporary raw file.
        char temp_name[OV_TEMP_NAME_SIZE];
        const bool named = !new_name.empty();
        if (!named && !ovGetTempFile(wave->wave_state, OV_TEMP_FILE_EXTENSION, temp_name)) {
            ovFailProcess(wave, OV_ERROR_WRITE_FILE);
            return nullptr;
        }
        int overflow = 0;
        if (ovGenerateWaveformMain(named ? new_name.c_str() : temp_name,
                                   named ? plugin_or_null : "output_raw", named ? type_or_null : "raw", text,
                                   wave, edit_type, offset, length, value1, value2, value3, &overflow,
                                   named ? 1 : 0, in_thread) != 1)
            return nullptr;
        ovLockMutex(wave);
        wave->overflow = overflow;
        ovUnlockMutex(wave);
        return wave;
    }

    char out_name[OV_TEMP_NAME_SIZE];
    const bool named = !new_name.empty();
    if (named) {
        axStrCopy(out_name, sizeof out_name, new_name.c_str());
    } else if (!ovGetTempFile(wave->wave_state, OV_TEMP_FILE_EXTENSION, out_name)) {
        reportError(wave, OV_ERROR_WRITE_FILE, errno, edit_type, 1, in_thread);
        return nullptr;
    }
    const bool pending = named || !new_plugin.empty();
    const char *writer = pending ? plugin_or_null : "output_raw";
    const char *file_type = pending ? type_or_null : "raw";
    std::string orig_name;
    std::string orig_plugin;
    if (edit_type == OV_EDIT_EXTRACT) {
        orig_name = new_name;
        orig_plugin = !new_plugin.empty()
                          ? new_plugin
                          : (wave->core->orig_plugin_name != nullptr ? wave->core->orig_plugin_name : "");
    }
    const int label_flag = edit_type == OV_EDIT_EXTRACT ? 0 : 1;
    const int orig_flag = named ? 1 : 0;

    OvWaveRec *new_wave = nullptr;
    if (edit_type == OV_EDIT_CROP || edit_type == OV_EDIT_EXTRACT) {
        new_wave = ovGetCroppedWave(out_name, writer, file_type, edit_type, wave, offset, length, orig_flag,
                                    in_thread);
    } else {
        int bits = edit_type == OV_EDIT_BIT_CONV ? value : wave->samp_bit;
        int overflow = 0;
        double rate_reached = 0.0;
        char *reader = nullptr;
        char *used_writer = nullptr;
        if (ovWriteWaveRegion(out_name, writer, file_type, nullptr, bits, wave, edit_type, offset, value1,
                              length, &rate_reached, second, &overflow, 0, 1, in_thread, &reader,
                              &used_writer) == 1 &&
            reader != nullptr) {
            int channels = edit_type == OV_EDIT_MONAURALIZE ? 1 : wave->num_channel;
            double rate = edit_type == OV_EDIT_SAMP_FREQ_CONV ? value1 : wave->samp_rate;
            new_wave = getWave(wave->wave_state, wave, out_name, reader, file_type, bits, channels,
                               wave->num_order, rate, orig_flag, wave->detail_flag, 0, nullptr, in_thread);
            if (new_wave != nullptr) {
                ovAdoptEditPeaks(new_wave);
                new_wave->overflow = overflow;
                if (edit_type == OV_EDIT_SAMP_FREQ_CONV) new_wave->samp_rate2 = rate_reached;
            }
        }
        if (new_wave == nullptr && !named) axRemoveFile(out_name);
        ovDropEditPeaks();
        axFree(reader);
        axFree(used_writer);
    }
    if (new_wave == nullptr) {
        if (!named) axRemoveFile(out_name);
        return nullptr;
    }
    ovLockMutex(wave);
    ovSetOriginalName(new_wave, orig_name.empty() ? nullptr : orig_name.c_str(),
                      orig_plugin.empty() ? nullptr : orig_plugin.c_str());
    ovSetOriginalParams(new_wave, wave, edit_type, label_flag);
    if (edit_type == OV_EDIT_EXTRACT) {
        // An unnamed extract keeps the source's writer for its first save:
        // its type too, not the scratch file's "raw", which that writer
        // does not know.
        if (!named && new_plugin.empty() && wave->core->orig_file_type != nullptr)
            replaceText(&new_wave->core->orig_file_type, wave->core->orig_file_type);
        if (!named) new_wave->modified = 1;
    } else {
        new_wave->modified = 1;
        ovSetPrevWave(wave, new_wave);
        wave->edit_offset = offset;
        wave->edit_length = editLengthOf(wave, edit_type, offset, length, second);
    }
    ovUnlockMutex(wave);
    return new_wave;
}
