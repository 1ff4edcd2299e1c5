// Opening and closing sound files through I/O plug-ins, and the choice of
// the plug-in that claims a file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "audio/io_access.h"
#include "audio/io_plugin.h"
#include "audio/plugin_descriptions.h"
#include "audio/wav.h"
#include "base/debug.h"
#include "base/memory.h"
#include "base/options.h"
#include "base/path.h"

using namespace ax_io;

namespace {

const char *const kOpenTrace = "openFilePlugin";

// The cause of this thread's last failed opening or closing, and whether
// it was a readable file of a format no plug-in knows.
thread_local std::string last_failure;
// Belongs to last_failure and changes together with it, so both describe the same failure.
thread_local bool last_failure_unknown_format = false;

// The default argument clears the flag, so a failure of another sort cannot inherit an earlier
// "unknown format".
void keepFailure(const std::string &text, bool unknown_format = false)
{
    last_failure = text;
    last_failure_unknown_format = unknown_format;
}

// The plug-in's own cause, else the meaning of the code.
std::string causeOf(AxPlugin *plugin, int code, const char *otherwise = "the file could not be opened")
{
    // axGetPluginErrorText gives "" rather than null, so the first character can be tested
    // directly. The text is copied into the result, which therefore outlives the instance.
    const char *text = plugin != nullptr ? axGetPluginErrorText(plugin) : "";
    if (text[0] != '\0') return text;
    switch (code) {
    case AX_PLUGIN_ERROR_NOT_IO_PLUGIN: return "not a sound-file plug-in";
    case AX_PLUGIN_ERROR_LOAD_FAILED: return "the plug-in could not be loaded";
    case AX_PLUGIN_ERROR_NOT_INSTANTIATABLE: return "the plug-in is busy";
    case AX_PLUGIN_ERROR_INSTANTIATE_FAILED: return "the plug-in could not start";
    case AX_PLUGIN_ERROR_FILE_TYPE: return "the file type is not supported";
    case AX_PLUGIN_ERROR_SAMP_RATE: return "the sampling rate is not supported";
    case AX_PLUGIN_ERROR_SAMP_BIT: return "the sample format is not supported";
    case AX_PLUGIN_ERROR_NUM_CHANNEL: return "the number of channels is not supported";
    default: return otherwise;
    }
}

// Why no plug-in took the file: a file that cannot be read at all says so
// before its format is blamed. *readable is set when the file can be read
// and no plug-in knows it (an empty file too: it reads as no samples).
std::string unclaimedCause(const char *file_name, char mode, bool *readable)
{
    *readable = false;
    // A writer is chosen by the name it is to create, so the suffix is what gets blamed and the
    // file itself is not looked at.
    if (mode == 'w') {
        const char *suffix = file_name != nullptr ? axGetSuffix(file_name) : nullptr;
        if (suffix == nullptr || suffix[0] == '\0') return "no plug-in writes a file without a suffix";
        return std::string("no plug-in writes files with the suffix \"") + suffix + "\"";
    }
    struct stat info;
    if (file_name == nullptr || stat(file_name, &info) != 0)
        return strerror(file_name == nullptr ? ENOENT : errno);
    // O_NONBLOCK keeps the opening of a named pipe from waiting for a writer.
    int fd = open(file_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return strerror(errno);
    char start[12] = {};
    // A WAV file has "RIFF" in bytes 0 to 3 and "WAVE" in bytes 8 to 11; the size field between
    // them is not compared. A file shorter than 12 bytes does not count as one.
    bool riff_wave = read(fd, start, sizeof start) == static_cast<ssize_t>(sizeof start) &&
                     memcmp(start, "RIFF", 4) == 0 && memcmp(start + 8, "WAVE", 4) == 0;
    close(fd);
    // The library's own format: the header reader says what is wrong.
    if (riff_wave && axIsWavFile(file_name) == 0 && axGetWavErrorText()[0] != '\0')
        return std::string("damaged WAV header: ") + axGetWavErrorText();
    *readable = true;
    // Comes after *readable is set, so an empty file also reports its format as unknown.
    if (S_ISREG(info.st_mode) && info.st_size == 0) return "the file is empty";
    return "no plug-in knows the format of the file";
}

// What a reader found must be something the library can hand on.
int checkReadFormat(AxPlugin *plugin, const AxWaveInfo &info, std::string *cause)
{
    char text[160];
    if (info.num_channel < 1 || info.num_channel > AX_WAVE_MAX_NUM_CHANNEL) {
        snprintf(text, sizeof text, "%d channels: a file may have 1 to %d",
                 static_cast<int>(info.num_channel), AX_WAVE_MAX_NUM_CHANNEL);
        *cause = text;
        return AX_PLUGIN_ERROR_NUM_CHANNEL;
    }
    // Written as a negated range so that a NaN rate is refused too: both comparisons are false for
    // it, and a test for "below 1 or above the maximum" would let it pass.
    if (!(info.samp_rate >= 1.0 && info.samp_rate <= AX_WAVE_MAX_SAMP_RATE)) {
        snprintf(text, sizeof text, "sampling rate %.10g Hz: a file may have 1 to %.0f Hz", info.samp_rate,
                 AX_WAVE_MAX_SAMP_RATE);
        *cause = text;
        return AX_PLUGIN_ERROR_SAMP_RATE;
    }
    (void)plugin;
    return 1;
}

// The arguments of one opening, borrowed from the caller for the length of the call. wave_info
// carries wishes in and the opened format out. The entry points fill either the callback or the
// option arguments, never both.
struct OpenRequest {
    const char *plugin_name;
    const char *file_name;
    const char *mode;
    int device_type;
    AxWaveInfo *wave_info;
    AxSongInfo *song_info;
    AxFilePluginCallback callback;
    void *callback_data;
    int num_option;
    char **options;
};

// Tells the callback with kind 0 and ignores its result, since the opening has already failed. The
// handle may be null when loading failed.
void reportError(const OpenRequest &req, AxPlugin *plugin, int code)
{
    if (req.callback != nullptr) req.callback(plugin, 0, code, req.callback_data);
}

bool isEmpty(const char *text) { return text == nullptr || text[0] == '\0'; }

// The word "help" in either the type or the description asks for a list of file types instead of
// an opening.
bool isHelpRequest(const AxWaveInfo &info)
{
    return strcmp(info.file_type, "help") == 0 || strcmp(info.file_desc, "help") == 0;
}

// The plug-in to use: the one named, or the one that claims the file.
char *choosePluginName(const OpenRequest &req)
{
    // Both branches give a text that openFilePlugin frees, which is why a given name is cloned
    // rather than passed on.
    if (!isEmpty(req.plugin_name)) return xaxStrClone(req.plugin_name);
    return xaxFindSuitablePlugin(req.device_type, req.file_name, req.mode, nullptr);
}

// Loads the plug-in and makes its instance; 1, or the failure code.
int loadWithInstance(const char *name, AxPlugin **out)
{
    *out = axLoadPlugin(name);
    if (*out == nullptr) {
        axDebug(10, kOpenTrace, "can't load plugin: %s\n", name);
        return AX_PLUGIN_ERROR_LOAD_FAILED;
    }
    // From here on *out is set even when a failure code is returned, so the caller has to release
    // the handle on failure as well.
    if (axIsPluginInstantiatable(*out) != 1) {
        axDebug(10, kOpenTrace, "not instantiatable\n");
        return AX_PLUGIN_ERROR_NOT_INSTANTIATABLE;
    }
    if (axInitPluginInstance(*out) != 1) {
        axDebug(10, kOpenTrace, "instantiate error\n");
        return AX_PLUGIN_ERROR_INSTANTIATE_FAILED;
    }
    return 1;
}

void printFileTypes(AxPlugin *plugin)
{
    FILE *out = axGetStdOut();
    fputs("Supported file types:\n", out);
    AxIoPluginRec *rec = ioRecOf(plugin);
    if (rec == nullptr) return;
    for (int i = 0; listEntry(rec->file_type_list, i) != nullptr; i++) {
        const char *desc = listEntry(rec->file_desc_list, i);
        // The description list may be shorter than the type list or end early; such types are
        // printed alone.
        if (desc != nullptr)
            fprintf(out, "  %s (%s)\n", rec->file_type_list[i], desc);
        else
            fprintf(out, "  %s\n", rec->file_type_list[i]);
    }
    fflush(out);
}

// Up to four attempts: description, type, and both again where an empty
// name (the first type) also counts. Only the first two are a match; a
// device never fails here.
int selectFileType(AxPlugin *plugin, const AxWaveInfo &info, int device_type)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    // 4 means that no attempt was accepted, including the case of a plug-in without a type list or
    // setter.
    int ended_at = 4;
    for (int i = 0; i < 4; i++) {
        const char *name = i % 2 == 0 ? info.file_desc : info.file_type;
        if (rec == nullptr || rec->set_file_type == nullptr || rec->file_type_list == nullptr ||
            !ensureInstance(plugin))
            continue;
        int index = axFindPluginRecFileTypeIndex(rec, name);
        // With an empty description and the type "wav", attempt 0 cannot count because its name is
        // empty, and attempt 1 ends the loop if the plug-in accepts. With both names refused,
        // attempt 2 or 3 may still select a type, but the result for a file is
        // AX_PLUGIN_ERROR_FILE_TYPE.
        if (rec->set_file_type(plugin->instance, index) == 1 && (name[0] != '\0' || i >= 2)) {
            ended_at = i;
            break;
        }
    }
    return ended_at >= 2 && device_type == AX_DEVICE_TYPE_FILE ? AX_PLUGIN_ERROR_FILE_TYPE : 1;
}

// Hands the wave information to the plug-in; the last refusal is the code.
int applyWaveInfo(AxPlugin *plugin, const OpenRequest &req)
{
    // Fields that are zero or empty mean "not given" and are not passed on. A refusal does not
    // stop the later settings: if channels and rate are both refused, the result is
    // AX_PLUGIN_ERROR_SAMP_RATE.
    AxWaveInfo &info = *req.wave_info;
    int code = 1;
    if (isHelpRequest(info)) {
        printFileTypes(plugin);
        return AX_PLUGIN_ERROR_FILE_TYPE;
    }
    if (info.file_type[0] != '\0' || info.file_desc[0] != '\0')
        code = selectFileType(plugin, info, req.device_type);
    if (info.num_channel > 0 && axSetPluginNumChannel(plugin, info.num_channel) == 0)
        code = AX_PLUGIN_ERROR_NUM_CHANNEL;
    if (info.samp_bit > 0 && axSetPluginSampleBit(plugin, info.samp_bit) == 0)
        code = AX_PLUGIN_ERROR_SAMP_BIT;
    if (info.samp_rate > 0.0 && axSetPluginSampleRate(plugin, info.samp_rate) == 0)
        code = AX_PLUGIN_ERROR_SAMP_RATE;
    // The buffer size and the length are hints: a refusal of either does not change the code.
    if (info.buffer_size > 0) axSetPluginBufferSize(plugin, info.buffer_size);
    if (info.length > 0 && axIsOutputPlugin(plugin)) axSetPluginTotalLength(plugin, info.length);
    if (req.song_info != nullptr) {
        // For a reader the song fields are cleared here and filled by readBackWaveInfo after the
        // open. A writer's fields are passed on only if its mask marks some as set.
        if (req.mode[0] != 'w' || req.song_info->info_mask == 0)
            axInitSongInfo(req.song_info);
        else
            axSetPluginSongInfo(plugin, req.song_info);
    }
    return code;
}

// 1 to go on, 0 when the caller's callback cancelled.
int passOptions(AxPlugin *plugin, const OpenRequest &req)
{
    // A plug-in without options skips the callback altogether, so such an opening cannot be
    // cancelled there.
    AxOptions *options = axGetPluginOptions(plugin);
    if (options == nullptr) return 1;
    // The arguments are applied before the callback runs, so the callback sees their effect and
    // has the last word.
    if (req.num_option > 0 && req.options != nullptr)
        axSetOptionsFromArgs(req.num_option, req.options, options);
    int go_on = 1;
    // The options object travels as an integer in the value argument; the callback has to cast it
    // back to a pointer.
    if (req.callback != nullptr)
        go_on = req.callback(plugin, 1, static_cast<int64_t>(reinterpret_cast<intptr_t>(options)),
                             req.callback_data);
    axSetPluginOptions(plugin, options);
    return go_on;
}

// Replaces the requested type by the one the plug-in settled on. An index outside the list leaves
// the names as they were; a missing description falls back to the type, and a filter list that
// ends early to "*".
void readBackFileType(AxPlugin *plugin, AxWaveInfo &info)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    int index = axGetPluginFileTypeIndex(plugin);
    const char *type = listEntry(rec->file_type_list, index);
    if (type == nullptr) return;
    const char *desc = listEntry(rec->file_desc_list, index);
    axStrCopy(info.file_type, sizeof(info.file_type), type);
    axStrCopy(info.file_desc, sizeof(info.file_desc), desc != nullptr ? desc : type);
    if (rec->file_filter_list != nullptr) {
        const char *filter = listEntry(rec->file_filter_list, index);
        axStrCopy(info.file_filter, sizeof(info.file_filter), filter != nullptr ? filter : "*");
    }
}

void readBackWaveInfo(AxPlugin *plugin, const OpenRequest &req)
{
    AxWaveInfo &info = *req.wave_info;
    readBackFileType(plugin, info);
    int32_t buffer_size;
    // A getter that returns 0 leaves the caller's value standing, here and for the sample format,
    // channels and rate below.
    if (axGetPluginBufferSize(plugin, &buffer_size) != 0) info.buffer_size = buffer_size;
    int value;
    if (axGetPluginSampleBit(plugin, &value) != 0) info.samp_bit = value;
    if (axGetPluginNumChannel(plugin, &value) != 0) info.num_channel = value;
    double rate;
    if (axGetPluginSampleRate(plugin, &rate) != 0) info.samp_rate = rate;
    if (req.song_info != nullptr) axGetPluginSongInfo(plugin, req.song_info);
    int64_t length = axGetPluginTotalLength(plugin);
    // Negative results, such as the -1 for a handle that cannot tell its length, become 0.
    info.length = length > 0 ? length : 0;
}

AxPlugin *releaseAndFail(AxPlugin *plugin, int code, int *error)
{
    // The cause has to be taken before the handle is freed, because its text belongs to the
    // instance.
    keepFailure(causeOf(plugin, code));
    if (plugin != nullptr) axFreePlugin(plugin);
    *error = code;
    return nullptr;
}

// Runs one opening in a fixed order: load, hand over the format, pass the options, open, read the
// format back, check it. Settings have to reach the instance before axOpenPlugin, and each failure
// path frees the handle before returning null.
AxPlugin *openWithName(const OpenRequest &req, const char *name, int *error)
{
    AxPlugin *plugin = nullptr;
    int code = loadWithInstance(name, &plugin);
    if (code != 1) {
        // The callback gets a null handle here even if loading succeeded, because no usable
        // instance exists.
        reportError(req, nullptr, code);
        return releaseAndFail(plugin, code, error);
    }
    if (req.wave_info != nullptr) {
        code = applyWaveInfo(plugin, req);
        // A help request is answered, never opened; refusals fail writers only.
        if (code != 1 && (req.mode[0] == 'w' || isHelpRequest(*req.wave_info))) {
            axDebug(10, kOpenTrace, "wrong file information: err = %d\n", code);
            reportError(req, plugin, code);
            return releaseAndFail(plugin, code, error);
        }
    }
    // A cancel is a failure: "not opened", never the success code.
    if (passOptions(plugin, req) == 0) {
        AxPlugin *none = releaseAndFail(plugin, 0, error);
        // Set after releaseAndFail, which records a general cause for code 0 that this text has to
        // replace.
        keepFailure("cancelled");
        return none;
    }
    int rc = axOpenPlugin(plugin, req.file_name, req.mode);
    axDebug(30, kOpenTrace, "open done: err = %d\n", rc);
    if (rc != 1) {
        reportError(req, plugin, rc);
        return releaseAndFail(plugin, rc, error);
    }
    if (req.wave_info != nullptr) readBackWaveInfo(plugin, req);
    if (req.wave_info != nullptr && req.mode[0] == 'r' && req.device_type == AX_DEVICE_TYPE_FILE) {
        std::string cause;
        // Done only for readers of files whose caller asked for the wave information, as the check
        // works on what was read back.
        code = checkReadFormat(plugin, *req.wave_info, &cause);
        if (code != 1) {
            // The file is open at this point, unlike in the earlier failures, so it is closed
            // before the handle is freed.
            axClosePlugin(plugin);
            reportError(req, plugin, code);
            AxPlugin *none = releaseAndFail(plugin, code, error);
            // Replaces the general text from releaseAndFail by the one with the actual numbers,
            // such as "0 channels: a file may have 1 to 1024".
            keepFailure(cause);
            return none;
        }
    }
    *error = 1;
    return plugin;
}

AxPlugin *openFilePlugin(const OpenRequest &req, int *error_out)
{
    int unused;
    // A local stands in for a missing error pointer, so the steps below can store a code without
    // testing for null.
    int *error = error_out != nullptr ? error_out : &unused;
    // Without a mode nothing is opened, and the code must not say it was.
    *error = 0;
    if (isEmpty(req.mode)) return nullptr;
    *error = 1;
    // Asking the plug-ins would open the file already: an odd one is refused
    // first, as a file that no plug-in takes (a reader gets no callback).
    const char *odd =
        req.mode[0] != 'w' && req.device_type == AX_DEVICE_TYPE_FILE ? oddFileCause(req.file_name) : nullptr;
    if (odd != nullptr) {
        axDebug(10, kOpenTrace, "not a regular file: %s\n", req.file_name);
        *error = AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND;
        keepFailure(odd);
        return nullptr;
    }
    char *name = choosePluginName(req);
    if (name == nullptr) {
        axDebug(10, kOpenTrace, "can't find suitable plugin.\n");
        // Only a writer's callback hears that no plug-in was found; a reader's caller learns it
        // from the code and the kept text.
        if (req.mode[0] == 'w') reportError(req, nullptr, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);
        *error = AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND;
        bool readable = false;
        const std::string cause = unclaimedCause(req.file_name, req.mode[0], &readable);
        keepFailure(cause, readable);
        return nullptr;
    }
    // openWithName sets the code on each of its ways out, replacing the 1 stored above.
    AxPlugin *plugin = openWithName(req, name, error);
    axFree(name);
    return plugin;
}

// The claiming plug-in first, then the named one when none claimed the file.
AxPlugin *openDefault(OpenRequest req, int *error_out)
{
    int unused;
    int *error = error_out != nullptr ? error_out : &unused;
    const char *name = req.plugin_name;
    req.plugin_name = nullptr;
    AxPlugin *plugin = openFilePlugin(req, error);
    if (plugin != nullptr || isEmpty(name)) return plugin;
    // A plug-in that claimed the file and failed with a code of its own, for example
    // AX_PLUGIN_ERROR_SAMP_RATE, ends the search: the named plug-in is not tried.
    if (*error != AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND && *error != 0) return nullptr;
    req.plugin_name = name;
    return openFilePlugin(req, error);
}

// Whether the plug-in could claim a file at this priority: only those are
// loaded to be asked, the rest are known by their descriptions.
bool isCandidate(const PluginDescription &d, int priority, int device_type, char mode)
{
    // The priority has to match exactly, since xaxFindSuitablePlugin asks for one level after the
    // other. A read-write plug-in counts as a writer here and is not a candidate for mode 'r'.
    if (d.priority != priority || d.device_type != device_type) return false;
    return mode == 'r' ? d.kind == IoKind::Input
                       : mode == 'w' && (d.kind == IoKind::Output || d.kind == IoKind::Rw);
}

// Loads the plug-in just for the question and frees it again; openWithName loads the chosen one
// anew by its name.
bool claimsFile(const char *name, const char *file_name)
{
    AxPlugin *plugin = axLoadPlugin(name);
    if (plugin == nullptr) return false;
    bool match = axIsSupportedByPlugin(plugin, file_name) == 1;
    axFreePlugin(plugin);
    return match;
}

// The first plug-in file of the search order that claims the file at this
// priority, as a new text.
char *findAtPriority(int priority, int device_type, const char *file_name, char mode)
{
    for (int i = 0;; i++) {
        char *name = xaxSearchPluginFile(i);
        if (name == nullptr) return nullptr;
        PluginDescription description;
        // The conditions run from cheap to costly: the description is compared first, and only a
        // candidate is loaded to look at the file.
        if (describePlugin(name, &description) && isCandidate(description, priority, device_type, mode) &&
            claimsFile(name, file_name)) {
            // The caller now owns the name; each name that did not match is freed before the next
            // is fetched.
            return name;
        }
        axFree(name);
    }
}

// Related means the same non-empty id and device type but the opposite direction, so that a reader
// is paired with its writer.
bool isRelated(const PluginDescription &candidate, AxPlugin *plugin, bool want_reader)
{
    const char *id = axGetPluginId(plugin);
    if (id == nullptr || candidate.id.empty() || candidate.id != id) return false;
    if (candidate.device_type != axGetPluginDeviceType(plugin)) return false;
    return want_reader ? candidate.kind == IoKind::Input
                       : candidate.kind == IoKind::Output || candidate.kind == IoKind::Rw;
}

} // namespace

namespace ax_io {

// Opening a named pipe to read waits for a writer, and a device, a socket
// or a folder holds no sound file. A path that is not there is left to the
// reader, which says why.
const char *oddFileCause(const char *file_name)
{
    struct stat info;
    // stat follows symbolic links, so a link to a regular file counts as regular and a link to a
    // folder as a folder.
    if (file_name == nullptr || stat(file_name, &info) != 0 || S_ISREG(info.st_mode)) return nullptr;
    if (S_ISDIR(info.st_mode)) return "it is a folder, not a file";
    if (S_ISFIFO(info.st_mode)) return "it is a named pipe, not a sound file";
    if (S_ISCHR(info.st_mode)) return "it is a character device, not a sound file";
    if (S_ISBLK(info.st_mode)) return "it is a block device, not a sound file";
    if (S_ISSOCK(info.st_mode)) return "it is a socket, not a sound file";
    return "it is not a regular file";
}

} // namespace ax_io

// Opens with the named plug-in, or with the one that claims the file when the name is null or
// empty. The handle returned is released with axCloseFilePlugin.
AxPlugin *axOpenFilePlugin(const char *plugin_name, const char *file_name, const char *mode, int device_type,
                           AxWaveInfo *wave_info, AxSongInfo *song_info, AxFilePluginCallback callback,
                           void *callback_data, int *error)
{
    OpenRequest req{plugin_name, file_name, mode,          device_type, wave_info,
                    song_info,   callback,  callback_data, 0,           nullptr};
    return openFilePlugin(req, error);
}

AxPlugin *axOpenFilePluginArg(const char *plugin_name, const char *file_name, const char *mode,
                              int device_type, AxWaveInfo *wave_info, AxSongInfo *song_info, int num_option,
                              char **options, int *error)
{
    // No callback in this variant, so an opening cannot be cancelled and failures show only in the
    // error code and the kept text.
    OpenRequest req{plugin_name, file_name, mode,    device_type, wave_info,
                    song_info,   nullptr,   nullptr, num_option,  options};
    return openFilePlugin(req, error);
}

// Here plugin_name is a fallback, not a choice: openDefault first lets the plug-ins claim the
// file.
AxPlugin *axOpenFilePluginDefault(const char *plugin_name, const char *file_name, const char *mode,
                                  int device_type, AxWaveInfo *wave_info, AxSongInfo *song_info,
                                  AxFilePluginCallback callback, void *callback_data, int *error)
{
    OpenRequest req{plugin_name, file_name, mode,          device_type, wave_info,
                    song_info,   callback,  callback_data, 0,           nullptr};
    return openDefault(req, error);
}

AxPlugin *axOpenFilePluginDefaultArg(const char *plugin_name, const char *file_name, const char *mode,
                                     int device_type, AxWaveInfo *wave_info, AxSongInfo *song_info,
                                     int num_option, char **options, int *error)
{
    OpenRequest req{plugin_name, file_name, mode,    device_type, wave_info,
                    song_info,   nullptr,   nullptr, num_option,  options};
    return openDefault(req, error);
}

// Frees the handle even when closing failed, so it must not be used again whatever the result. The
// cause is kept between the two calls, while the instance can still give it.
int axCloseFilePlugin(AxPlugin *plugin)
{
    if (plugin == nullptr) return 0;
    int closed = axClosePlugin(plugin);
    if (closed != 1) keepFailure(causeOf(plugin, 0, "the file could not be written"));
    int freed = axFreePlugin(plugin);
    return closed == 1 && freed == 1 ? 1 : 0;
}

// Walks the levels from 0, or from *priority if that is positive, and stores where it stopped.
// After a match at level 3 the caller finds 3 there and can pass 4 to look further; without a
// match it holds AX_PLUGIN_LOWEST_PRIORITY + 1. The returned name belongs to the caller.
char *xaxFindSuitablePlugin(int device_type, const char *file_name, const char *mode, int *priority)
{
    if (isEmpty(mode)) return nullptr;
    int p = priority != nullptr && *priority > 0 ? *priority : 0;
    char *found = nullptr;
    for (; p <= AX_PLUGIN_LOWEST_PRIORITY; p++) {
        found = findAtPriority(p, device_type, file_name, mode[0]);
        if (found != nullptr) break;
    }
    saveDescriptions();
    if (priority != nullptr) *priority = p;
    return found;
}

char *xaxFindSuitablePluginFile(int device_type, const char *file_name, const char *mode)
{
    return xaxFindSuitablePlugin(device_type, file_name, mode, nullptr);
}

// Finds the writer that goes with a reader, or the reader that goes with a writer, and returns its
// name for the caller to free. The first match in search order wins; null means none, or a plug-in
// of another type.
char *xaxFindRelatedPluginFile(const char *plugin_name)
{
    if (isEmpty(plugin_name)) return nullptr;
    AxPlugin *plugin = axLoadPlugin(plugin_name);
    if (plugin == nullptr) return nullptr;
    IoKind kind = kindOf(plugin);
    char *found = nullptr;
    if (kind != IoKind::None) {
        // A read-write plug-in is treated as a writer, so a reader is looked for.
        bool want_reader = kind != IoKind::Input;
        for (int i = 0; found == nullptr; i++) {
            char *name = xaxSearchPluginFile(i);
            if (name == nullptr) break;
            PluginDescription candidate;
            if (describePlugin(name, &candidate) && isRelated(candidate, plugin, want_reader))
                found = name;
            else
                axFree(name);
        }
        saveDescriptions();
    }
    // Freed only after the loop, because isRelated asks this handle for its id and device type at
    // each candidate.
    axFreePlugin(plugin);
    return found;
}

// Turns a missing answer into "", so callers such as causeOf need no null test. The pointer is the
// plug-in's own and has to be copied before the next call to the instance.
const char *axGetPluginErrorText(AxPlugin *plugin)
{
    const char *text = nullptr;
    if (axGetPluginOtherInfo(plugin, AX_PLUGIN_INFO_ERROR_TEXT, &text) != 1 || text == nullptr) return "";
    return text;
}

// Points into this thread's string, so the next failed opening or closing on the thread may
// invalidate it.
const char *axGetFilePluginErrorText(void) { return last_failure.c_str(); }

int axIsFilePluginFormatUnknown(void) { return last_failure_unknown_format ? 1 : 0; }
