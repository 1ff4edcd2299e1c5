/*
 * Ties the table of known sound formats to what the installed libsndfile can do. The two build
 * functions filter the table into parallel lists, asking the library which formats it has for
 * reading and probing a concrete format for writing. The lists keep pointers to the table rows,
 * and the lookups work on those rows, by format code or by file suffix, and return an index that
 * is good for all the lists. writeFormatFor turns a row and a sample code into the format the
 * library is opened with.
 */
#include "plugins/sndfile/sndfile_formats.h"

#include <cstring>

#include "plugins/common/file_suffix.h"

namespace {

const char *const kAiffSuffixes[] = {"aiff", "aif", "aifc", nullptr};
const char *const kAuSuffixes[] = {"au", "snd", nullptr};
const char *const kFlacSuffixes[] = {"flac", nullptr};
const char *const kOggSuffixes[] = {"ogg", "oga", nullptr};
const char *const kOpusSuffixes[] = {"opus", nullptr};
const char *const kCafSuffixes[] = {"caf", nullptr};
const char *const kW64Suffixes[] = {"w64", nullptr};
const char *const kRf64Suffixes[] = {"rf64", nullptr};
const char *const kMp3Suffixes[] = {"mp3", nullptr};
const char *const kWavSuffixes[] = {"wav", nullptr};
const char *const kNoSuffixes[] = {nullptr};

// Row order is list order, and both lookups return the first match. Ogg has two rows with the same
// major format, told apart by the lossy subtype.
const SndfileType kKnownTypes[] = {
    {"aiff", "AIFF", "*.aiff", SF_FORMAT_AIFF, 0, kAiffSuffixes},
    {"au", "Sun/NeXT AU", "*.au", SF_FORMAT_AU, 0, kAuSuffixes},
    {"flac", "FLAC", "*.flac", SF_FORMAT_FLAC, 0, kFlacSuffixes},
    {"ogg", "Ogg Vorbis", "*.ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS, kOggSuffixes},
    {"opus", "Ogg Opus", "*.opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, kOpusSuffixes},
    {"caf", "Core Audio Format", "*.caf", SF_FORMAT_CAF, 0, kCafSuffixes},
    {"w64", "Sonic Foundry Wave64", "*.w64", SF_FORMAT_W64, 0, kW64Suffixes},
    {"rf64", "RF64", "*.rf64", SF_FORMAT_RF64, 0, kRf64Suffixes},
    {"mp3", "MPEG Layer III", "*.mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, kMp3Suffixes},
    {"wav", "WAV (libsndfile)", "*.wav", SF_FORMAT_WAV, 0, kWavSuffixes},
};

// Major 0 matches no real format and makes writeFormatFor return 0, so this row can serve reading
// only.
const SndfileType kOtherType = {"sndfile", "Other (libsndfile)", "*", 0, 0, kNoSuffixes};

bool libraryHasMajor(int major)
{
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; i++) {
        // The format field goes in as an index and comes back as the format code, so the struct is
        // filled anew on each round.
        SF_FORMAT_INFO info = {};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0 && info.format == major)
            return true;
    }
    return false;
}

bool libraryHasSubtype(int subtype)
{
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &count, sizeof count);
    for (int i = 0; i < count; i++) {
        SF_FORMAT_INFO info = {};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE, &info, sizeof info) == 0 && info.format == subtype) {
            return true;
        }
    }
    return false;
}

// Moves the terminators along with each entry. With 16 slots an array holds at most 15 entries;
// the ten table rows and the generic one use 11, the terminator in slot 11.
void appendType(SndfileTypeLists *lists, const SndfileType *row)
{
    const int i = lists->count++;
    lists->types[i] = row->type;
    lists->descriptions[i] = row->description;
    lists->filters[i] = row->filter;
    lists->rows[i] = row;
    lists->types[i + 1] = nullptr;
    lists->descriptions[i + 1] = nullptr;
    lists->filters[i + 1] = nullptr;
}

// 33 is the code for 32-bit float, as 32 is taken by integers. 0 means that the code has no
// subtype.
int pcmSubtypeOf(int code)
{
    switch (code) {
    case 8: return SF_FORMAT_PCM_S8;
    case 16: return SF_FORMAT_PCM_16;
    case 24: return SF_FORMAT_PCM_24;
    case 32: return SF_FORMAT_PCM_32;
    case 33: return SF_FORMAT_FLOAT;
    case 64: return SF_FORMAT_DOUBLE;
    default: return 0;
    }
}

bool formatChecks(int format, int channels, int rate)
{
    SF_INFO info = {};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    return sf_format_check(&info) != 0;
}

} // namespace

void buildReadableTypes(SndfileTypeLists *lists)
{
    lists->count = 0;
    for (const SndfileType &row : kKnownTypes) {
        if (!libraryHasMajor(row.major)) continue;
        // A build of the library may know the container and still lack the codec, so lossy rows
        // need both.
        if (row.lossy_subtype != 0 && !libraryHasSubtype(row.lossy_subtype)) continue;
        appendType(lists, &row);
    }
    // Must stay last: readableTypeIndex falls back on the final entry.
    appendType(lists, &kOtherType);
}

void buildWritableTypes(SndfileTypeLists *lists)
{
    lists->count = 0;
    // Keeps the type list terminated even if no row passes the probe.
    lists->types[0] = nullptr;
    for (const SndfileType &row : kKnownTypes) {
        // Probes with 16-bit stereo at 44100 Hz. A listed type can still refuse another sample
        // code, channel count or rate, so writeFormatFor is asked again at the open.
        if (writeFormatFor(row, 16, 2, 44100) != 0) appendType(lists, &row);
    }
}

int readableTypeIndex(const SndfileTypeLists &lists, int format)
{
    int major = format & SF_FORMAT_TYPEMASK;
    // The extensible WAV header has a major format of its own but no row.
    if (major == SF_FORMAT_WAVEX) major = SF_FORMAT_WAV;
    const int subtype = format & SF_FORMAT_SUBMASK;
    for (int i = 0; i < lists.count; i++) {
        const SndfileType *row = lists.rows[i];
        if (row->major != major) continue;
        // An Ogg file with neither Vorbis nor Opus inside matches no row and ends at the generic
        // entry.
        if (row->major == SF_FORMAT_OGG && row->lossy_subtype != subtype) continue;
        return i;
    }
    return lists.count - 1;
}

int typeIndexBySuffix(const SndfileTypeLists &lists, const char *file_name)
{
    for (int i = 0; i < lists.count; i++) {
        if (hasFileSuffix(file_name, lists.rows[i]->suffixes)) return i;
    }
    return -1;
}

int sampleCodeOfFormat(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32: return 32;
    case SF_FORMAT_FLOAT: return 33;
    case SF_FORMAT_DOUBLE: return 64;
    // Lossy decoders produce fractional values, so their data is exchanged as float.
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III: return 33;
    default: return 16;
    }
}

int writeFormatFor(const SndfileType &row, int code, int channels, int rate)
{
    if (row.major == 0) return 0;
    // Lossy rows fix their subtype, and the sample code plays no part.
    if (row.lossy_subtype != 0) {
        const int format = row.major | row.lossy_subtype;
        return formatChecks(format, channels, rate) ? format : 0;
    }
    const int subtype = pcmSubtypeOf(code);
    if (subtype == 0) return 0;
    // For WAV at code 8 the signed format fails this check and the unsigned one below is taken.
    if (formatChecks(row.major | subtype, channels, rate)) return row.major | subtype;
    // WAV-like containers keep 8-bit samples unsigned.
    if (code == 8 && formatChecks(row.major | SF_FORMAT_PCM_U8, channels, rate))
        return row.major | SF_FORMAT_PCM_U8;
    return 0;
}
