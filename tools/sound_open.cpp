/*
 * Opens sound files for reading in up to two attempts and checks the command-line values that
 * describe a headerless file. takeRawFormatOption fills a request, and openSoundForReading lays
 * that request over a freshly initialised wave description, first for the normal choice of plug-in
 * and then, if the format stays unknown, for the raw or text reader. Null or zero fields in the
 * request mean "not given", which decides both whether the second attempt is made and which
 * defaults are reported. openFailureText reads error state held by the plug-in host, so it belongs
 * right after the opening that failed.
 */
#include "tools/sound_open.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "audio/raw_reader.h"

namespace {

const char *const kHeaderlessWriter = "output_raw";
const char *const kRawHint = " (give a raw format with -t, -b, -c and -r)";

void applyRequest(const SoundFileRequest &request, AxWaveInfo *wave)
{
    // Initialising first gives the fields that the request leaves open their defaults, and clears
    // what an earlier attempt may have written.
    axInitWaveInfo(wave);
    if (request.file_type != nullptr)
        snprintf(wave->file_type, sizeof wave->file_type, "%s", request.file_type);
    if (request.samp_bit > 0) wave->samp_bit = request.samp_bit;
    if (request.num_channel > 0) wave->num_channel = request.num_channel;
    if (request.samp_rate > 0) wave->samp_rate = request.samp_rate;
}

// The plug-in name does not count: -p alone describes no sample format, so it does not bring on
// the raw attempt.
bool formatGiven(const SoundFileRequest &request)
{
    return request.file_type != nullptr || request.samp_bit > 0 || request.num_channel > 0 ||
           request.samp_rate > 0;
}

// The parts of the format that the reader chose, as options would give them.
std::string defaultsUsed(const SoundFileRequest &request, const AxWaveInfo &wave)
{
    // With -t and -c given and the reader settling on 16 and 44100, the result is "read as raw
    // samples with the defaults -b 16 -r 44100". Each part brings its own leading space, so the
    // parts join without a separator.
    std::string used;
    char part[64];
    if (request.file_type == nullptr) {
        snprintf(part, sizeof part, " -t %s", wave.file_type);
        used += part;
    }
    if (request.samp_bit <= 0) {
        snprintf(part, sizeof part, " -b %d", static_cast<int>(wave.samp_bit));
        used += part;
    }
    if (request.num_channel <= 0) {
        snprintf(part, sizeof part, " -c %d", static_cast<int>(wave.num_channel));
        used += part;
    }
    if (request.samp_rate <= 0) {
        snprintf(part, sizeof part, " -r %.10g", wave.samp_rate);
        used += part;
    }
    return used.empty() ? used : "read as raw samples with the defaults" + used;
}

// A file shorter than its header says is read as far as it goes, as other
// players do, and the user is told both lengths.
std::string shortFileNote(AxPlugin *plugin, const AxWaveInfo &wave)
{
    int64_t stated = 0;
    // Only a result of exactly 1 leads to the warning; with any other, the stated length is not
    // used.
    if (axGetPluginStatedLength(plugin, &stated) != 1) return "";
    // Both lengths count samples over all channels. With 2 channels, 2000 stated and 1500 found
    // are reported as 1000 and 750 points. The fallback to 1 keeps the division defined.
    const int64_t channels = wave.num_channel > 0 ? wave.num_channel : 1;
    char text[256];
    snprintf(text, sizeof text,
             "warning: the file is shorter than its header says: the header states %lld points, the file "
             "holds %lld; those are read",
             static_cast<long long>(stated / channels), static_cast<long long>(wave.length / channels));
    return text;
}

// Loads the plug-in just for this lookup, so the answer is taken before the plug-in is freed. One
// that cannot be loaded counts as not knowing the type.
bool knowsType(const char *plugin_name, const char *type)
{
    AxPlugin *plugin = axLoadPlugin(plugin_name);
    if (plugin == nullptr) return false;
    const bool known = axFindPluginFileTypeIndex(plugin, type) >= 0;
    axFreePlugin(plugin);
    return known;
}

} // namespace

// --help returns 'h', so the tools handle it in the same case as -h. The all-zero entry ends the
// table for getopt_long.
const struct option kToolLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

AxPlugin *openSoundForReading(const char *file_name, const SoundFileRequest &request, AxWaveInfo *wave,
                              AxSongInfo *song, int *error, std::string *note)
{
    note->clear();
    applyRequest(request, wave);
    AxPlugin *plugin = axOpenFilePlugin(request.plugin, file_name, "r", AX_DEVICE_TYPE_FILE, wave, song,
                                        nullptr, nullptr, error);
    if (plugin != nullptr) {
        *note = shortFileNote(plugin, *wave);
        return plugin;
    }
    // The plug-in is null here. Without a format from the user there is nothing to base a raw
    // attempt on, so the first error stands.
    if (*error != AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND || !formatGiven(request)) return plugin;
    // Only a readable file whose format no plug-in knows (an empty one too,
    // as the editor takes it) is read raw: a missing or unreadable one keeps
    // its own cause.
    if (axIsFilePluginFormatUnknown() != 1) return nullptr;
    // The first attempt was handed this structure too, so it is filled afresh before the second
    // one.
    applyRequest(request, wave);
    // The reader is picked by file type and takes the place of the request's plug-in. This attempt
    // also gets the error variable, so a failure here is the one the caller sees.
    plugin = axOpenFilePlugin(axGetRawReaderName(request.file_type), file_name, "r", AX_DEVICE_TYPE_FILE,
                              wave, song, nullptr, nullptr, error);
    // Only raw samples are "read as raw samples with the defaults": a text
    // type is read as text.
    if (plugin != nullptr && axIsTextFileType(request.file_type) != 1) *note = defaultsUsed(request, *wave);
    return plugin;
}

std::string openFailureText(int error, bool reading)
{
    std::string text = axGetFilePluginErrorText();
    if (text.empty()) text = "the file could not be opened";
    // The hint is added only where a raw format could help: when reading a file whose format is
    // unknown, not when it is missing or when writing fails.
    if (reading && error == AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND && axIsFilePluginFormatUnknown() == 1)
        text += kRawHint;
    return text;
}

std::string pluginFailureText(AxPlugin *plugin, const char *otherwise)
{
    const char *text = axGetPluginErrorText(plugin);
    return text[0] != '\0' ? text : otherwise;
}

int parseCountOption(const char *text, int *value)
{
    char *end = nullptr;
    errno = 0;
    const long parsed = strtol(text, &end, 10);
    // "48k" stops at the k, an empty text stops at its start, and a number too large for long sets
    // errno, which is why errno is cleared beforehand. The upper limit also keeps the cast to int
    // exact. A refused text leaves the value as it was.
    if (end == text || *end != '\0' || errno != 0 || parsed <= 0 || parsed > 1000000) return 0;
    *value = static_cast<int>(parsed);
    return 1;
}

int parseRateOption(const char *text, double *value)
{
    char *end = nullptr;
    const double parsed = strtod(text, &end);
    // The range is tested in negated form so that "nan" is refused as well: both comparisons are
    // false for it, while a plain "parsed < 1.0" would let it pass.
    if (end == text || *end != '\0' || !(parsed >= 1.0 && parsed <= AX_WAVE_MAX_SAMP_RATE)) return 0;
    *value = parsed;
    return 1;
}

int checkSampleCodeOption(int code)
{
    return code == 8 || code == 16 || code == 24 || code == 32 || code == 33 || code == 64 ? 1 : 0;
}

int checkRawTypeOption(const char *type)
{
    if (type == nullptr || type[0] == '\0') return 0;
    // The type is looked up in the very reader that openSoundForReading would use for it, so the
    // check and the later opening agree.
    return knowsType(axGetRawReaderName(type), type) ? 1 : 0;
}

const char *headerlessWriterOf(const char *type)
{
    if (type == nullptr || type[0] == '\0') return nullptr;
    return knowsType(kHeaderlessWriter, type) ? kHeaderlessWriter : nullptr;
}

// Values are stored even when they are refused, so after a 0 the request must not be used; the
// callers here end at once.
int takeRawFormatOption(const char *tool, int option, const char *value, SoundFileRequest *request)
{
    bool ok = true;
    switch (option) {
    case 't':
        ok = checkRawTypeOption(value) == 1;
        // Only the pointer is kept, so the text must live as long as the request. The callers pass
        // optarg, which points into argv.
        request->file_type = value;
        break;
    case 'b':
        // Parsing writes the field that the second check then reads, so the order matters. "12" is
        // a valid count but no sample code and is refused there.
        ok = parseCountOption(value, &request->samp_bit) == 1 && checkSampleCodeOption(request->samp_bit);
        break;
    case 'c':
        ok = parseCountOption(value, &request->num_channel) == 1 &&
             request->num_channel <= AX_WAVE_MAX_NUM_CHANNEL;
        break;
    case 'r': ok = parseRateOption(value, &request->samp_rate) == 1; break;
    default: return -1;
    }
    if (ok) return 1;
    // Reached only for a refused value of one of the four options, so the last branch can stand
    // for 'r'.
    const char *why = option == 't' ? "the raw types are raw, swap, little, big, ulaw, alaw, text, time, freq"
                      : option == 'b' ? "the sample codes are 8, 16, 24, 32, 33 (float) and 64 (double)"
                      : option == 'c' ? "a file has 1 to 1024 channels"
                                      : "a sampling rate is a number of Hz from 1 up";
    fprintf(stderr, "%s: bad value for -%c: %s (%s)\n", tool, option, value, why);
    return 0;
}
