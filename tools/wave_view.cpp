// orvane-view: opens a sound file into a document as the editor does, reads
// it whole for display (which makes its peak file and finds its amplitude
// range) and prints the wave information, the amplitude range and the
// minimum and maximum of each channel in each column of a view of the
// given width: the first waveform view, without a window. The labels that
// come with the file (its default label files, or the "-label" file) are
// listed after the view.

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings/config.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/engine_state.h"
#include "app/wave/label_file.h"
#include "app/wave/label_store.h"
#include "app/wave/open_wave.h"
#include "app/wave/sample_access.h"
#include "app/wave/temp_file.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "audio/io_plugin.h"
#include "base/exit.h"
#include "base/memory.h"
#include "tools/sound_open.h"

namespace {

// Used when -w is absent, and filled into the usage text so that the help shows the real default.
constexpr int kDefaultWidth = 80;
// Bounds the width accepted by -w. It also keeps the product of column and point count in
// printColumns within 64 bits for any length below about 9.2e13 thinned points.
constexpr int kMaxWidth = 100000;

void printUsage(FILE *stream)
{
    fprintf(stream,
            "usage: orvane-view [options] file\n"
            "  -w WIDTH   columns of the view (default %d)\n"
            "  -t TYPE    file type for files no plug-in claims: raw, swap, little, big, ulaw,\n"
            "             alaw, text, time, freq\n"
            "  -b CODE    sample code of such a file: 8, 16, 24, 32, 33 (float), 64 (double)\n"
            "  -c COUNT   number of channels of such a file\n"
            "  -r RATE    sampling rate of such a file in Hz\n"
            "  -label FILE  label file to read instead of the default label files\n"
            "  -reg       the \"-label\" file holds region labels\n"
            "  -lf INDEX  default label format (0-12)\n"
            "  -rf INDEX  default region label format (0-11)\n"
            "  -h, --help this help\n",
            kDefaultWidth);
}

// Reduces a path to the bare file name without its ".so" ending: "/a/b/wav.so" gives "wav". A null
// name gives an empty text, and a name that is just ".so" stays as it is.
std::string pluginShortName(const char *name)
{
    std::string text = name != nullptr ? name : "";
    const size_t slash = text.rfind('/');
    if (slash != std::string::npos) text.erase(0, slash + 1);
    if (text.size() > 3 && text.compare(text.size() - 3, 3, ".so") == 0) text.resize(text.size() - 3);
    return text;
}

// A label format index: a whole number from 0 (the label code checks its
// range).
bool parseIndexOption(const char *text, int *value)
{
    char *end = nullptr;
    const long number = strtol(text, &end, 10);
    // No digits at all, trailing characters, a negative number or one above 1000 are refused, and
    // *value then keeps what it held. The upper bound makes the later cast to int lossless.
    if (end == text || *end != '\0' || number < 0 || number > 1000) return false;
    *value = static_cast<int>(number);
    return true;
}

void printWaveInfo(const char *path, const OvWaveRec *wave)
{
    printf("File: %s\n", path);
    printf("Plug-in: %s\n", pluginShortName(wave->plugin_name).c_str());
    printf("Type: %s\n", wave->file_type != nullptr ? wave->file_type : "None");
    printf("Sample bits: %d\n", wave->samp_bit);
    printf("Channels: %d\n", wave->num_channel);
    printf("Sampling rate: %.10g\n", wave->samp_rate);
    // The length counts points per channel at full resolution, not the thinned points that
    // printColumns works on. A sampling rate of zero or less gives 0 seconds instead of a division
    // by zero.
    printf("Length: %lld points (%.6g s)\n", static_cast<long long>(wave->total_length),
           wave->samp_rate > 0 ? static_cast<double>(wave->total_length) / wave->samp_rate : 0.0);
}

// A value as "%.10g" prints it; whole numbers of fewer than eleven digits
// (every sample of an integer format) without going through printf.
char *appendValue(char *at, char *end, double value)
{
    // Not-a-number and the infinities fail these comparisons and go to snprintf. Negative zero is
    // sent there too, since the digit loop would lose its sign.
    if (value > -1e10 && value < 1e10 && value == std::trunc(value) &&
        !(value == 0.0 && std::signbit(value))) {
        long long whole = static_cast<long long>(value);
        char digits[24];
        int n = 0;
        const bool negative = whole < 0;
        // The magnitude is formed in unsigned arithmetic and its digits come out last one first.
        // For -120 the loop stores 0, 2, 1, and the copy below writes them backwards after the
        // minus sign.
        unsigned long long magnitude =
            negative ? 0ull - static_cast<unsigned long long>(whole) : static_cast<unsigned long long>(whole);
        // The test stands at the end so that a value of 0 still yields one digit.
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative) *at++ = '-';
        while (n > 0) *at++ = digits[--n];
        return at;
    }
    const int n = snprintf(at, static_cast<size_t>(end - at), "%.10g", value);
    // snprintf returns the length the text would have had, or a negative number on an error.
    // Clamping it keeps the returned position inside the buffer in both cases.
    return at + std::max(0, std::min(n, static_cast<int>(end - at) - 1));
}

// The extremes of one channel over the thinned points [first, last), read
// as the engine's value access reads them (index (k * channels + channel)
// * orders, then the value as a double), in the data's own type.
template <typename T>
void channelExtremes(const OvWaveRec *wave, int channel, int64_t first, int64_t last, double *low,
                     double *high)
{
    const T *data = static_cast<const T *>(wave->data);
    const int64_t step = static_cast<int64_t>(wave->num_channel) * wave->num_order;
    // With two channels and one order, channel 1 of point 3 is element (3 * 2 + 1) * 1 = 7, and
    // each step of 2 then reaches the same channel of the next point.
    const T *at = data + (first * wave->num_channel + channel) * wave->num_order;
    double lo = 0.0, hi = 0.0;
    for (int64_t k = first; k < last; k++, at += step) {
        const double value = static_cast<double>(*at);
        // The first point sets both extremes, so a channel that lies wholly above or below zero
        // does not get 0 mixed in. An empty range leaves both at 0.
        if (k == first || value < lo) lo = value;
        if (k == first || value > hi) hi = value;
    }
    *low = lo;
    *high = hi;
}

// One column covers the thinned points [first, last) of the data; a
// version without data shows 0.
void printColumn(OvWaveRec *wave, int column, int64_t first, int64_t last)
{
    const bool has_data = wave->data != nullptr && ovIsWaveNone(wave) == 0;
    const int bytes = has_data ? ovGetSampleBytes(wave) : 0;
    // Holds the output of one column so that stdout gets it in large pieces. The loop keeps at
    // least 64 bytes free before each channel, which covers two tabs, two values of at most 17
    // characters and the final newline.
    char line[64 + 2 * 40 * 64];
    char *const end = line + sizeof line;
    char *at = line + snprintf(line, sizeof line, "%d", column);
    for (int channel = 0; channel < wave->num_channel; channel++) {
        double low = 0.0, high = 0.0;
        // The sample size picks the type the data is read as: 8 bytes as double, 4 as a 32-bit
        // integer, any other size as a 16-bit integer. Without data no branch is taken and both
        // extremes stay 0.
        if (bytes == 8)
            channelExtremes<double>(wave, channel, first, last, &low, &high);
        else if (bytes == 4)
            channelExtremes<int32_t>(wave, channel, first, last, &low, &high);
        else if (has_data)
            channelExtremes<int16_t>(wave, channel, first, last, &low, &high);
        // A wave with many channels can outgrow the buffer. What is there is written without a
        // newline, so the column still appears as one line of output.
        if (end - at < 64) {
            fwrite(line, 1, static_cast<size_t>(at - line), stdout);
            at = line;
        }
        *at++ = '\t';
        at = appendValue(at, end, low);
        *at++ = '\t';
        at = appendValue(at, end, high);
    }
    *at++ = '\n';
    fwrite(line, 1, static_cast<size_t>(at - line), stdout);
}

void printColumns(OvWaveRec *wave, int width)
{
    // This is the number of thinned points, the unit of every range passed to printColumn.
    const int64_t points = wave->length;
    printf("Thinning: %lld (%lld thinned points)\n", static_cast<long long>(wave->thin_length),
           static_cast<long long>(points));
    printf("Columns: %d (column, then minimum and maximum of each channel)\n", width);
    if (points <= 0) return;
    for (int x = 0; x < width; x++) {
        // Neighbouring columns share their border, so no point is skipped: 10 points in 4 columns
        // give 0-2, 2-5, 5-7 and 7-10, each end excluded. The product is 64-bit because points is.
        const int64_t first = std::min(points - 1, x * points / width);
        // With more columns than points a range could come out empty, so it is widened to one
        // point and columns repeat: 3 points in 6 columns show each point twice.
        const int64_t last = std::max(first + 1, (x + 1) * points / width);
        printColumn(wave, x, first, last);
    }
}

void printLabels(OvWaveRec *wave)
{
    printf("Labels: %d normal, %d region\n", ovGetNumNormalLabel(wave), ovGetNumRegionLabel(wave));
    if (wave->labels == nullptr) return;
    // The label store itself is sorted, so the indexes used in the loop follow the sorted order.
    ovSortLabel(wave->labels, nullptr);
    for (int i = 0; i < ovGetNumLabel(wave); i++) {
        const OvLabelRec &label = wave->labels->label[i];
        // The end time starts as "-" and is replaced just for labels whose end time is zero or
        // more.
        char time[OV_LABEL_TIME_STRING_SIZE], end[OV_LABEL_TIME_STRING_SIZE] = "-";
        ovLabelTimeToString(OV_LABEL_FORMAT_SEC, time, label.time);
        if (label.end_time >= 0.0) ovLabelTimeToString(OV_LABEL_FORMAT_SEC, end, label.end_time);
        // Channels are counted from 0 in the record and from 1 in the listing.
        printf("Label\t%s\t%s\t%d\t%s\t%s\n", time, end, label.channel + 1, label.string, label.data);
    }
}

// The "-label" file replaces what the default label files gave.
bool readOptionLabel(OvWaveRec *wave)
{
    // An empty name means that -label was not given, which is no error: the labels loaded with the
    // wave stay.
    if (ovLabelFile[0] == '\0') return true;
    OvLabelFileStatus status;
    if (ovReadLabelEx(wave, ovLabelFile, -1, ovRegionLabelFlag, &status) == 1) return true;
    fprintf(stderr, "orvane-view: %s\n", status.message);
    return false;
}

// Returns the exit status: 0, or 1 on a failure. Once the wave is open, a failure sets the status
// but does not stop the rest of the listing, and the wave is freed on the way out.
int viewFile(const char *path, const SoundFileRequest &request, int width)
{
    OvWaveStateRec *state = &ovWaveState;
    // The temporary folder is set before the wave is opened, and nothing is opened if that fails.
    if (ovSetTempDir(state, "") != 1) {
        fprintf(stderr, "orvane-view: no temporary folder\n");
        return 1;
    }
    int error = 0;
    OvWaveRec *wave = ovGetOrigWave(state, path, request.file_type, request.samp_bit, request.num_channel, 1,
                                    request.samp_rate, 0, 0, &error);
    if (wave == nullptr) {
        fprintf(stderr, "orvane-view: %s: %s\n", path, openFailureText(error, true).c_str());
        return 1;
    }
    printWaveInfo(path, wave);
    int status = readOptionLabel(wave) ? 0 : 1;
    // This has to come before the amplitude and the columns, which depend on the data it reads. On
    // failure both are left out, but the labels are still printed.
    if (ovReadWholeThinWave(wave) < 0) {
        fprintf(stderr, "orvane-view: %s: the samples could not be read\n", path);
        status = 1;
    } else {
        if (ovIsAmplitudeRangeValid(wave) == 1)
            printf("Amplitude: %.10g .. %.10g\n", ovGetMinAmplitude(wave), ovGetMaxAmplitude(wave));
        else
            printf("Amplitude: unknown\n");
        printColumns(wave, width);
    }
    printLabels(wave);
    ovFreeWave(wave, 1);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    SoundFileRequest request;
    int width = kDefaultWidth;
    // The -lf and -rf options write straight into this state, so it is initialised before the
    // options are read.
    ovInitWaveStateRec(&ovWaveState);
    // The label options take the editor's own spellings.
    const struct option long_options[] = {
        {"label", required_argument, nullptr, 'L'}, {"reg", no_argument, nullptr, 'R'},
        {"lf", required_argument, nullptr, 'F'},    {"rf", required_argument, nullptr, 'G'},
        {"help", no_argument, nullptr, 'h'},        {nullptr, 0, nullptr, 0}};
    int option;
    // getopt_long_only accepts long names after a single dash, which is what makes "-label" and
    // "-lf" work. A plain "-r" is still the short option for the rate, while "-reg" matches the
    // long one.
    while ((option = getopt_long_only(argc, argv, "w:t:b:c:r:h", long_options, nullptr)) != -1) {
        // The raw format options are offered to the shared helper first: 0 ends the program with
        // status 2, 1 means the option is dealt with, and anything else leaves it to the switch.
        const int taken = takeRawFormatOption("orvane-view", option, optarg, &request);
        if (taken == 0) return 2;
        if (taken == 1) continue;
        bool ok = true;
        switch (option) {
        case 'w': ok = parseCountOption(optarg, &width) && width <= kMaxWidth; break;
        case 'L':
            // The comparison is strict to leave room for the terminating zero. A name that is too
            // long is refused rather than cut short.
            ok = strlen(optarg) < sizeof ovLabelFile;
            if (ok) axStrCopy(ovLabelFile, sizeof ovLabelFile, optarg);
            break;
        case 'R': ovRegionLabelFlag = 1; break;
        case 'F': ok = parseIndexOption(optarg, &ovWaveState.label_format); break;
        case 'G': ok = parseIndexOption(optarg, &ovWaveState.region_label_format); break;
        case 'h': printUsage(stdout); return 0;
        default: printUsage(stderr); return 2;
        }
        if (!ok) {
            // The codes L, F and G are internal, so the message uses the spelling the user typed.
            // The short option is its own code.
            const char *name = option == 'L'   ? "label"
                               : option == 'F' ? "lf"
                               : option == 'G' ? "rf"
                                               : nullptr;
            if (name != nullptr)
                fprintf(stderr, "orvane-view: bad value for -%s: %s\n", name, optarg);
            else
                fprintf(stderr, "orvane-view: bad value for -%c: %s\n", option, optarg);
            return 2;
        }
    }
    // Exactly one argument must be left after the options, the sound file.
    if (optind + 1 != argc) {
        printUsage(stderr);
        return 2;
    }
    // The status is kept while the plug-ins and exit callbacks are dealt with, which happens after
    // viewFile has freed its wave. The returns with status 2 above leave before any file is
    // opened.
    const int status = viewFile(argv[optind], request, width);
    axCleanupPlugins();
    axCallExitCallbacks();
    return status;
}
