#pragma once
// What the sound-file tools share: the raw-format options of a file that no
// plug-in claims, their check, opening through the I/O plug-ins, the
// messages that say why something failed, and the help option.

#include <getopt.h>

#include <string>

#include "audio/io_plugin.h"

struct SoundFileRequest {
    const char *plugin = nullptr; // NULL: the plug-in that claims the file
    const char *file_type = nullptr;
    int samp_bit = 0;
    int num_channel = 0;
    double samp_rate = 0;
};

// Opens for reading; a file that no plug-in claims is retried with
// "input_raw" (or "input_text" for text types) when a format was given.
// *note receives which parts of such a format were defaults, or a warning
// that a file is shorter than its header says ("" if none).
AxPlugin *openSoundForReading(const char *file_name, const SoundFileRequest &request, AxWaveInfo *wave,
                              AxSongInfo *song, int *error, std::string *note);
// Why the last opening failed, as the host tells it; for a reader that no
// plug-in claimed, with the hint to give a raw format.
std::string openFailureText(int error, bool reading);
// Why a plug-in failed while open (reading, writing or closing).
std::string pluginFailureText(AxPlugin *plugin, const char *otherwise);
// Parses a positive number option; 0 when the text is none.
int parseCountOption(const char *text, int *value);
int parseRateOption(const char *text, double *value);
// The raw options' own checks: a sample code a raw file can hold, a type
// that the raw or text reader knows. 0 when the value is refused.
int checkSampleCodeOption(int code);
int checkRawTypeOption(const char *type);
// The writer of a headerless type (raw, swap, little, big, ulaw, alaw):
// "output_raw"; NULL for any other type.
const char *headerlessWriterOf(const char *type);
// Takes the raw-format options -t, -b, -c and -r into the request: 1 when
// taken, 0 for a refused value (after saying why on the error stream, under
// the tool's name), -1 for another option.
int takeRawFormatOption(const char *tool, int option, const char *value, SoundFileRequest *request);

// "--help" beside the short options, as every tool takes it.
extern const struct option kToolLongOptions[];
