// orvane-convert: converts a sound file into another format through the
// I/O plug-ins: any file a reader takes to any format a writer makes,
// chosen by the output's suffix, by name, or for a headerless output by its
// type.

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/io_plugin.h"
#include "audio/wave_info.h"
#include "tools/sound_open.h"

namespace {

const int kChunkPoints = 4096;
// The most samples of one chunk: the channel count comes from the file.
const int kChunkSamplesMax = 32768;

struct ConvertRequest {
    SoundFileRequest input;
    const char *output_plugin = nullptr;
    const char *output_type = nullptr;
    int output_code = 0;
};

void printUsage(FILE *stream)
{
    fprintf(stream,
            "usage: orvane-convert [options] input output\n"
            "  -P NAME    write with this plug-in (default: the one that claims the output's suffix)\n"
            "  -T TYPE    file type of the output (default: the writer's choice for the suffix)\n"
            "             The headerless types choose the raw writer, and take any suffix:\n"
            "               raw     samples in this machine's byte order\n"
            "               swap    samples in the other byte order\n"
            "               little  little-endian samples\n"
            "               big     big-endian samples\n"
            "               ulaw    8-bit mu-law samples\n"
            "               alaw    8-bit A-law samples\n"
            "             Without -T only the suffix .raw chooses it, as type raw.\n"
            "  -B CODE    sample code of the output: 8, 16, 24, 32, 33 (float), 64 (double)\n"
            "  -p NAME    read with this plug-in (default: the one that claims the input)\n"
            "  -t TYPE    file type for inputs no plug-in claims: raw, swap, little, big, ulaw,\n"
            "             alaw, text, time, freq\n"
            "  -b CODE    sample code of such an input\n"
            "  -c COUNT   number of channels of such an input\n"
            "  -r RATE    sampling rate of such an input in Hz\n"
            "  -h, --help this help\n");
}

// Bytes of one sample as the plug-in exchanges it.
int exchangedBytes(AxPlugin *plugin, int code)
{
    if (code <= 16) return 2;
    if (code <= 32) return 4;
    if (code == 33 && axTestPluginFlags(plugin, AX_IO_PLUGIN_FLAG_FLOAT_DATA)) return 4;
    return 8;
}

bool sameExchange(AxPlugin *in, int in_code, AxPlugin *out, int out_code)
{
    if (in_code != out_code) return false;
    return exchangedBytes(in, in_code) == exchangedBytes(out, out_code);
}

// Whole points, at most kChunkPoints of them and no more than
// kChunkSamplesMax samples unless one point is larger.
int chunkSamples(int channels)
{
    channels = std::max(channels, 1);
    const int points = std::clamp(kChunkSamplesMax / channels, 1, kChunkPoints);
    return points * channels;
}

// Which side stopped the samples.
enum class Moved { All, ReadFailed, WriteFailed };

Moved copySamples(AxPlugin *in, AxPlugin *out, int code, int channels)
{
    const int length = chunkSamples(channels);
    std::vector<unsigned char> buffer(static_cast<size_t>(length) *
                                      static_cast<size_t>(exchangedBytes(in, code)));
    int n;
    while ((n = axReadPlugin(in, buffer.data(), length)) > 0) {
        if (axWritePlugin(out, buffer.data(), n) != n) return Moved::WriteFailed;
    }
    return n == 0 ? Moved::All : Moved::ReadFailed;
}

Moved convertSamples(AxPlugin *in, AxPlugin *out, int channels)
{
    const int length = chunkSamples(channels);
    std::vector<double> buffer(static_cast<size_t>(length));
    int n;
    while ((n = axReadPluginDouble(in, buffer.data(), length)) > 0) {
        if (axWritePluginDouble(out, buffer.data(), n) != n) return Moved::WriteFailed;
    }
    return n == 0 ? Moved::All : Moved::ReadFailed;
}

// The song fields, as the editor's File Metadata dialog names them, in its
// order; a number and its total are named once.
const struct {
    uint32_t mask;
    const char *name;
} kSongFieldNames[] = {
    {AX_SONG_TITLE_MASK, "Title"},
    {AX_SONG_ARTIST_MASK, "Artist"},
    {AX_SONG_ALBUM_MASK, "Album"},
    {AX_SONG_ALBUM_ARTIST_MASK, "Album Artist"},
    {AX_SONG_GENRE_MASK, "Genre"},
    {AX_SONG_COMPOSER_MASK, "Composer"},
    {AX_SONG_LYRICIST_MASK, "Lyricist"},
    {AX_SONG_PRODUCER_MASK, "Producer"},
    {AX_SONG_ENGINEER_MASK, "Engineer"},
    {AX_SONG_RELEASE_MASK, "Release"},
    {AX_SONG_TEMPO_MASK, "Tempo"},
    {AX_SONG_TRACK_MASK | AX_SONG_TRACK_TOTAL_MASK, "Track"},
    {AX_SONG_DISC_MASK | AX_SONG_DISC_TOTAL_MASK, "Disc"},
    {AX_SONG_COPYRIGHT_MASK, "Copyright"},
    {AX_SONG_SOURCE_MASK, "Source"},
    {AX_SONG_ISRC_MASK, "ISRC"},
    {AX_SONG_SOFTWARE_MASK, "Software"},
    {AX_SONG_SUBJECT_MASK, "Subject"},
    {AX_SONG_COMMENT_MASK, "Comment"},
};

void appendName(std::string *names, const std::string &name)
{
    if (!names->empty()) *names += ", ";
    *names += name;
}

// The names of the input's tags that the output will not hold: the song
// fields its type has no place for, then the other tags of the input that
// the writer cannot store (all of them, as the reader names them, when the
// writer carries none). The writer is given the input to carry them.
std::string unstoredTags(AxPlugin *in, AxPlugin *out, const char *input, const AxSongInfo &song)
{
    uint32_t stored = 0;
    axGetPluginSongInfoMask(out, &stored);
    std::string names;
    for (const auto &field : kSongFieldNames) {
        if ((song.info_mask & field.mask & ~stored) != 0) appendName(&names, field.name);
    }
    auto *source = const_cast<char *>(input);
    const char *others = nullptr;
    AxPlugin *teller = axSetPluginOtherInfo(out, "tag_source", source) == 1  ? out
                       : axSetPluginOtherInfo(in, "tag_source", source) == 1 ? in
                                                                             : nullptr;
    if (teller != nullptr) axGetPluginOtherInfo(teller, "unstored_tags", &others);
    const std::string lines = others != nullptr ? others : "";
    for (size_t from = 0; from < lines.size();) {
        size_t end = lines.find('\n', from);
        if (end == std::string::npos) end = lines.size();
        appendName(&names, lines.substr(from, end - from));
        from = end + 1;
    }
    return names;
}

// A headerless file has no header to be known by, and no suffix of its
// own: its type alone chooses its writer, whatever the output's suffix.
const char *writerOf(const ConvertRequest &request)
{
    if (request.output_plugin != nullptr) return request.output_plugin;
    return headerlessWriterOf(request.output_type);
}

int convert(const char *input, const char *output, const ConvertRequest &request)
{
    AxWaveInfo in_wave;
    AxSongInfo song;
    axInitSongInfoV2(&song);
    int error = 1;
    std::string note;
    AxPlugin *in = openSoundForReading(input, request.input, &in_wave, &song, &error, &note);
    if (in == nullptr) {
        fprintf(stderr, "orvane-convert: %s: %s\n", input, openFailureText(error, true).c_str());
        return 1;
    }
    if (!note.empty()) fprintf(stderr, "orvane-convert: %s: %s\n", input, note.c_str());
    AxWaveInfo out_wave;
    axInitWaveInfo(&out_wave);
    if (request.output_type != nullptr) {
        snprintf(out_wave.file_type, sizeof out_wave.file_type, "%s", request.output_type);
    }
    out_wave.samp_bit = request.output_code > 0 ? request.output_code : in_wave.samp_bit;
    out_wave.num_channel = in_wave.num_channel;
    out_wave.samp_rate = in_wave.samp_rate;
    out_wave.length = in_wave.length;
    // The open hands back what the writer keeps of the song information.
    const AxSongInfo read_song = song;
    AxPlugin *out = axOpenFilePlugin(writerOf(request), output, "w", AX_DEVICE_TYPE_FILE, &out_wave, &song,
                                     nullptr, nullptr, &error);
    if (out == nullptr) {
        fprintf(stderr, "orvane-convert: %s: %s\n", output, openFailureText(error, false).c_str());
        axCloseFilePlugin(in);
        return 1;
    }
    const std::string unstored = unstoredTags(in, out, input, read_song);
    const Moved moved = sameExchange(in, in_wave.samp_bit, out, out_wave.samp_bit)
                            ? copySamples(in, out, in_wave.samp_bit, in_wave.num_channel)
                            : convertSamples(in, out, in_wave.num_channel);
    if (moved != Moved::All) {
        if (moved == Moved::ReadFailed) {
            fprintf(stderr, "orvane-convert: %s: %s\n", input,
                    pluginFailureText(in, "the samples could not be read").c_str());
        } else {
            fprintf(stderr, "orvane-convert: %s: %s\n", output,
                    pluginFailureText(out, "the samples could not be written").c_str());
        }
        // Freeing the writer without its close leaves the output untouched.
        axCloseFilePlugin(in);
        axFreePlugin(out);
        return 1;
    }
    axCloseFilePlugin(in);
    if (axCloseFilePlugin(out) != 1) {
        fprintf(stderr, "orvane-convert: %s: %s\n", output, openFailureText(0, false).c_str());
        return 1;
    }
    if (!unstored.empty()) {
        fprintf(stderr,
                "orvane-convert: %s: written without these tags, which its file type cannot store: %s\n",
                output, unstored.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    ConvertRequest request;
    int option;
    while ((option = getopt_long(argc, argv, "P:T:B:p:t:b:c:r:h", kToolLongOptions, nullptr)) != -1) {
        const int taken = takeRawFormatOption("orvane-convert", option, optarg, &request.input);
        if (taken == 0) return 2;
        if (taken == 1) continue;
        bool ok = true;
        switch (option) {
        case 'P': request.output_plugin = optarg; break;
        case 'T': request.output_type = optarg; break;
        case 'B':
            ok = parseCountOption(optarg, &request.output_code) && checkSampleCodeOption(request.output_code);
            break;
        case 'p': request.input.plugin = optarg; break;
        case 'h': printUsage(stdout); return 0;
        default: printUsage(stderr); return 2;
        }
        if (!ok) {
            fprintf(stderr, "orvane-convert: bad value for -%c: %s\n", option, optarg);
            return 2;
        }
    }
    if (argc - optind != 2) {
        printUsage(stderr);
        return 2;
    }
    const int status = convert(argv[optind], argv[optind + 1], request);
    axCleanupPlugins();
    return status;
}
