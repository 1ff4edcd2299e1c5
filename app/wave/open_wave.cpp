// Opening a document through the I/O plug-ins: the plug-in that claims the
// file, else the raw or text reader in the format the caller gives; and
// reopening a version's file for reading or writing.

#include "app/wave/open_wave.h"

#include <cstring>
#include <vector>

#include "app/wave/edit_progress.h"
#include "app/wave/engine_state.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_rec.h"
#include "audio/io_plugin.h"
#include "audio/raw_reader.h"
#include "audio/wave_info.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/path.h"
#include "base/replace_file.h"

namespace {

// Points read per call while a file of unknown length is counted.
constexpr int kCountBlockPoints = 4096;
// Size of the label file names (with terminator).
constexpr int kLabelNameSize = 256;

// Set once by the label store at start-up, read by getWave.
OvDefaultLabelReader g_label_reader = nullptr;

bool isEmpty(const char *text) { return text == nullptr || text[0] == '\0'; }

// Fills info with the format to ask the plug-in for. Asked for 8 bits, a temporary file gets 16
// while a user's file gets the container of 8. The bits are the request only: makeWave decides
// what the wave record keeps.
void prepareWaveInfo(AxWaveInfo *info, const char *file_type, int samp_bit, int num_channel, double samp_rate,
                     int orig_flag)
{
    axInitWaveInfo(info);
    // A temporary file holds at least 16 bits; 17 to 31 bits travel in the
    // container of their scale.
    info->samp_bit = orig_flag == 1 || samp_bit > 16 ? ovGetContainerBits(samp_bit) : 16;
    info->num_channel = num_channel;
    info->samp_rate = samp_rate;
    // Without a type, the field keeps what axInitWaveInfo put there.
    if (!isEmpty(file_type)) axStrCopy(info->file_type, sizeof info->file_type, file_type);
}

// The plug-in that opens a file no plug-in claims, or NULL when none can.
const char *fallbackPlugin(const char *plugin_name, const char *file_type)
{
    // A plug-in named by the caller wins over the one derived from the file type; with neither,
    // there is no second try and the open fails.
    if (!isEmpty(plugin_name)) return plugin_name;
    if (isEmpty(file_type)) return nullptr;
    return axGetRawReaderName(file_type);
}

// Reads a file that cannot tell its length to the end once: the document
// must hold every point, or edits and saves would drop the rest.
int64_t countPoints(AxPlugin *plugin, const OvWaveRec *wave)
{
    // A point is one value for each channel and order. The count is divided by this product at the
    // end, so zero or less has to leave first.
    const int values_per_point = wave->num_channel * wave->num_order;
    if (values_per_point <= 0) return 0;
    // Stays at 2 bytes if the plug-in does not set a size.
    int bytes = 2;
    axGetPluginDataSampleByte(plugin, &bytes);
    // For two channels, order 1 and 2-byte samples this is 4096 x 2 x 2 = 16384 bytes.
    std::vector<unsigned char> block(static_cast<size_t>(kCountBlockPoints) * values_per_point * bytes);
    int64_t values = 0;
    for (;;) {
        // The length asked for and the result are in single values, not in points or bytes. Zero
        // or a negative result ends the count.
        const int n = axReadPlugin(plugin, block.data(), kCountBlockPoints * values_per_point);
        if (n <= 0) break;
        values += n;
    }
    // An incomplete last point is dropped: 9 values of a two-channel file make 4 points.
    return values / values_per_point;
}

// Reads the file named like path but with suffix in place of its own. Every way out is silent and
// the reader's result is not used, so labels never decide whether the document opens.
void readLabelFile(OvWaveRec *wave, const char *path, const char *suffix, int region_flag)
{
    char name[kLabelNameSize];
    // A path of 256 bytes or more is given up, since a cut name could belong to some other file.
    if (axStrCopy(name, sizeof name, path) == nullptr || strlen(path) >= sizeof name) return;
    // A name that comes out unchanged is the document itself, which must not be read as its own
    // label file.
    if (axReplaceSuffix(name, suffix) != 1 || strcmp(name, path) == 0) return;
    if (axIsFile(name) != 1) return;
    g_label_reader(wave, name, -1, region_flag);
}

// The label files beside a user's file, named by the default suffixes.
void loadDefaultLabels(OvWaveStateRec *state, OvWaveRec *wave, const char *path)
{
    // readLabelFile calls the reader without testing it, so this check has to come first.
    if (g_label_reader == nullptr || state->load_default_label != 1) return;
    const char *suffix = state->default_label_suffix;
    const char *region_suffix = state->default_region_label_suffix;
    if (!isEmpty(suffix)) readLabelFile(wave, path, suffix, 0);
    // When both kinds share one suffix, the file is read once, as normal labels; a second read
    // would add its labels again as regions.
    if (!isEmpty(region_suffix) && (isEmpty(suffix) || strcmp(region_suffix, suffix) != 0))
        readLabelFile(wave, path, region_suffix, 1);
}

// Tries twice: first the plug-in layer picks a plug-in that claims the file, then the fallback
// reader is opened by name. The caller closes the plug-in returned.
AxPlugin *openForReading(const char *path, const char *file_type, int samp_bit, int num_channel,
                         double samp_rate, int orig_flag, const char *plugin_name, AxWaveInfo *info,
                         AxSongInfo *song, OvOpenContextRec *context, int *error)
{
    prepareWaveInfo(info, file_type, samp_bit, num_channel, samp_rate, orig_flag);
    const AxFilePluginCallback callback = context != nullptr ? ovOpenFileCallback : nullptr;
    int code = 0;
    AxPlugin *plugin =
        axOpenFilePlugin(nullptr, path, "r", AX_DEVICE_TYPE_FILE, info, song, callback, context, &code);
    if (plugin != nullptr) return plugin;
    *error = code;
    // Only a file that nobody claimed, or a failure without a code, goes on to the fallback. With
    // any other error a plug-in's own report stands, and the file is not reread as raw data.
    if (code != AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND && code != 0) return nullptr;
    const char *fallback = fallbackPlugin(plugin_name, file_type);
    if (fallback == nullptr) return nullptr;
    // The first try was handed info and song and may have written to them, so both are set afresh
    // for the second.
    prepareWaveInfo(info, file_type, samp_bit, num_channel, samp_rate, orig_flag);
    axInitSongInfoV2(song);
    code = 0;
    // The fallback runs without the callback, so it neither asks questions nor reports errors
    // through it; a failure shows only in code.
    plugin = axOpenFilePlugin(fallback, path, "r", AX_DEVICE_TYPE_FILE, info, song, nullptr, nullptr, &code);
    if (plugin == nullptr) *error = code;
    return plugin;
}

// Builds the record while the plug-in is still open, because the name, type, masks and length are
// all asked from it.
OvWaveRec *makeWave(OvWaveStateRec *state, OvWaveRec *share, const char *path, AxPlugin *plugin,
                    const AxWaveInfo &info, const AxSongInfo &song, int samp_bit, int num_order,
                    int orig_flag, int detail_flag)
{
    char *type = axGetPluginFileType(plugin, 1);
    // A user's file takes the bits the plug-in found. A temporary file keeps the caller's: an
    // 8-bit version stays 8 although its file was asked for as 16.
    const int bits = orig_flag == 1 ? info.samp_bit : samp_bit;
    OvWaveRec *wave = ovInitWave(state, share, path, axGetPluginName(plugin), type, bits, info.num_channel,
                                 num_order, info.samp_rate, orig_flag, detail_flag);
    axFree(type);
    if (wave == nullptr) return nullptr;
    wave->song_info = song;
    if (orig_flag == 1) {
        uint32_t mask = 0;
        axGetPluginSongInfoMask(plugin, &mask);
        wave->song_info_mask = static_cast<int>(mask);
        axGetPluginSongInfoCutMask(plugin, &wave->song_info_cut_mask);
        if (axGetPluginStatedLength(plugin, &wave->stated_length) != 1) wave->stated_length = 0;
    }
    // Counting reads the plug-in to its end, which is harmless here because getWave closes it next
    // and samples are read through a new open.
    if (ovUpdateTotalLength(plugin, wave) <= 0) wave->total_length = countPoints(plugin, wave);
    return wave;
}

} // namespace

void ovSetDefaultLabelReader(OvDefaultLabelReader reader) { g_label_reader = reader; }

// Opens the file, builds the record and closes the plug-in, in that order; the remaining steps are
// for a user's file alone and need the finished record.
OvWaveRec *getWave(OvWaveStateRec *state, OvWaveRec *share, const char *path, const char *plugin_name,
                   const char *file_type, int samp_bit, int num_channel, int num_order, double samp_rate,
                   int orig_flag, int detail_flag, int callback_flag, int *error, int value)
{
    if (isEmpty(path)) return nullptr;
    if (num_order <= 0) num_order = 1;
    int code = 0;
    // The context lives on the stack, which suffices because the plug-in is closed before this
    // function returns. Its wave stays NULL throughout, as no record exists yet.
    OvOpenContextRec context = {state, nullptr, value, -1};
    AxWaveInfo info;
    AxSongInfo song;
    axInitSongInfoV2(&song);
    AxPlugin *plugin =
        openForReading(path, file_type, samp_bit, num_channel, samp_rate, orig_flag, plugin_name, &info,
                       &song, callback_flag == 1 ? &context : nullptr, &code);
    if (error != nullptr) *error = code;
    if (plugin == nullptr) return nullptr;
    OvWaveRec *wave =
        makeWave(state, share, path, plugin, info, song, samp_bit, num_order, orig_flag, detail_flag);
    // Closed before the test of wave, so that a failed record does not leak the plug-in.
    axCloseFilePlugin(plugin);
    if (wave == nullptr) return nullptr;
    // What the user's file is now: a read that later finds another file
    // there tells the user.
    if (orig_flag == 1) ovKeepFileIdentity(wave);
    // Loading the default label files: a seam that the label store fills.
    if (orig_flag == 1) loadDefaultLabels(state, wave, path);
    // A save of this file that was killed left its full-size new file.
    if (orig_flag == 1) axRemoveDeadReplaceFiles(path);
    axDebug(10, "getWave", "total_length = %lld\n", static_cast<long long>(wave->total_length));
    return wave;
}

OvWaveRec *ovGetOrigWave(OvWaveStateRec *state, const char *path, const char *file_type, int samp_bit,
                         int num_channel, int num_order, double samp_rate, int detail_flag, int callback_flag,
                         int *error)
{
    return getWave(state, nullptr, path, nullptr, file_type, samp_bit, num_channel, num_order, samp_rate, 1,
                   detail_flag, callback_flag, error, 0);
}

AxPlugin *ovOpenWave(OvWaveRec *wave, const char *mode)
{
    if (wave == nullptr) return nullptr;
    const OvSampleFormat format{wave->samp_bit, wave->num_channel, wave->samp_rate};
    return ovOpenWaveAs(wave, mode, &format);
}

// format must not be NULL. It replaces the version's bits, channels and rate in the request, while
// name, file type and orig_flag still come from the version.
AxPlugin *ovOpenWaveAs(OvWaveRec *wave, const char *mode, const OvSampleFormat *format)
{
    if (wave == nullptr || isEmpty(wave->plugin_name) || mode == nullptr) return nullptr;
    if (isEmpty(wave->filename)) {
        axDebug(10, "ovOpenWave", "error: no filename\n");
        return nullptr;
    }
    char *writer = nullptr;
    if (mode[0] == 'w') {
        // The version stores the name of its reader, so writing needs the matching writer. The
        // returned name is owned here and freed after the open; a reader without a writer makes
        // the open fail.
        writer = xaxFindRelatedPluginFile(wave->plugin_name);
        if (writer == nullptr) return nullptr;
    }
    AxWaveInfo info;
    prepareWaveInfo(&info, wave->file_type, format->samp_bit, format->num_channel, format->samp_rate,
                    wave->orig_flag);
    AxPlugin *plugin = axOpenFilePlugin(writer != nullptr ? writer : wave->plugin_name, wave->filename, mode,
                                        AX_DEVICE_TYPE_FILE, &info, nullptr, nullptr, nullptr, nullptr);
    axFree(writer);
    if (plugin == nullptr) axDebug(10, "ovOpenWave", "axOpenFilePlugin error\n");
    return plugin;
}

// Without a context or state the answer is 1. Handler results are reduced to 0 or 1.
int ovOpenFileCallback(AxPlugin *plugin, int call_type, int64_t code, void *context)
{
    OvOpenContextRec *open = static_cast<OvOpenContextRec *>(context);
    if (open == nullptr || open->state == nullptr) return 1;
    OvWaveStateRec *state = open->state;
    void *window = open->wave != nullptr ? open->wave->core->owner_window : nullptr;
    if (call_type == 1) {
        // A question that arrives before there is a wave, as during getWave, is answered 1 without
        // calling option_func.
        if (open->wave == nullptr || state->option_func == nullptr) return 1;
        // For a question, code carries the address of the options rather than a number.
        AxOptions *options = reinterpret_cast<AxOptions *>(static_cast<intptr_t>(code));
        return state->option_func(open->wave, open->value, options, window) == 0 ? 0 : 1;
    }
    if (call_type == 0) {
        // The code is kept on the core before the handler runs, so it is recorded even when no
        // error_func is set.
        if (open->wave != nullptr) open->wave->core->process_result = static_cast<int>(code);
        if (state->error_func == nullptr) return 0;
        // The wave and window may both be NULL here, so the handler has to accept that.
        return state->error_func(open->wave, open->value, static_cast<int>(code), open->edit_type, window) !=
                       0
                   ? 1
                   : 0;
    }
    return 1;
}
