// The shipped plug-ins through the host: opening by claim and by name, the
// refusals, the pairing of readers and writers, and the tools.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/io_plugin.h"
#include "base/memory.h"
#include "tests/plugins/plugin_harness.h"

// Checks run at two levels. The FilePlugins tests call the host inside the test process: they fill
// an AxWaveInfo, open a plug-in, move samples through it and compare what comes back. The
// SoundTools tests start the built programs through runTool and judge them by exit status,
// captured streams and the files they leave, partly by reading those files back through the host.
// Spawned tools receive environ, so a setenv in a test reaches them; the plug-in loading test
// depends on this to move the cache folder and to trace the loader.
extern char **environ;

namespace {

// Reduces a plug-in path to its bare name: "/a/b/input_raw.so" becomes "input_raw". A null name
// gives an empty string, so a search that found nothing shows as a failed comparison and not as a
// crash.
std::string baseName(const char *name)
{
    std::string text = name != nullptr ? name : "";
    const size_t slash = text.rfind('/');
    if (slash != std::string::npos) text.erase(0, slash + 1);
    // The length test comes first because size() - 3 would wrap around for shorter names; a name
    // that is just ".so" stays whole.
    if (text.size() > 3 && text.compare(text.size() - 3, 3, ".so") == 0) text.resize(text.size() - 3);
    return text;
}

// Takes ownership of the string that a search returned. The text is copied out before axFree, so
// the result does not point into released memory.
std::string takeName(char *name)
{
    std::string text = baseName(name);
    axFree(name);
    return text;
}

// Builds the format for an opening: the defaults of axInitWaveInfo first, then the four fields
// that the tests vary. The order matters, since initialising afterwards would undo them. A type
// name too long for file_type is cut to fit.
AxWaveInfo waveInfo(const char *type, int code, int channels, double rate)
{
    AxWaveInfo wave;
    axInitWaveInfo(&wave);
    snprintf(wave.file_type, sizeof wave.file_type, "%s", type);
    wave.samp_bit = code;
    wave.num_channel = channels;
    wave.samp_rate = rate;
    return wave;
}

TEST(FilePlugins, UnclaimedFileGivesMinusSixAndOpensWithTheRawReaderByName)
{
    const std::string file = fixturePath("base/g711_codes.u8");
    AxWaveInfo wave = waveInfo("", 16, 1, 8000.0);
    // 1 is also the value after a successful opening, so a test that starts from 1 sees a change
    // only when the host reports a failure.
    int error = 1;
    EXPECT_EQ(axOpenFilePlugin(nullptr, file.c_str(), "r", 0, &wave, nullptr, nullptr, nullptr, &error),
              nullptr);
    EXPECT_EQ(error, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);

    // The structure is both request and answer, so it is built afresh after the failed attempt.
    // The type is asked for by its description and with 8 bits; the opening replies with the short
    // name "alaw" and 16-bit samples. One byte is one code, hence 256 samples.
    wave = waveInfo("A-law", 8, 1, 8000.0);
    AxPlugin *plugin =
        axOpenFilePlugin("input_raw", file.c_str(), "r", 0, &wave, nullptr, nullptr, nullptr, &error);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(error, 1);
    EXPECT_STREQ(wave.file_type, "alaw");
    EXPECT_STREQ(wave.file_desc, "A-law");
    EXPECT_EQ(wave.samp_bit, 16);
    EXPECT_EQ(wave.length, 256);
    EXPECT_EQ(axCloseFilePlugin(plugin), 1);
}

// What the application does with its temporary files: doubles written
// through "output_raw" come back through "input_raw" as the same values.
TEST(FilePlugins, RawWriterAndReaderKeepDoublesThroughTheHost)
{
    TempFolder folder;
    const std::string file = folder.file("work.ad");
    std::vector<double> values(1000);
    // A peak of 0.75 stays inside the range -1 to 1, so the integer codes have no reason to clip
    // and the only difference left is rounding.
    for (size_t i = 0; i < values.size(); i++) values[i] = std::sin(static_cast<double>(i) * 0.01) * 0.75;
    for (int code : {16, 24, 32, 33, 64}) {
        for (const char *type : {"raw", "big"}) {
            SCOPED_TRACE(testing::Message() << "code " << code << " type " << type);
            AxWaveInfo wave = waveInfo(type, code, 2, 16000.0);
            int error = 1;
            AxPlugin *out = axOpenFilePlugin("output_raw", file.c_str(), "w", 0, &wave, nullptr, nullptr,
                                             nullptr, &error);
            ASSERT_NE(out, nullptr) << error;
            // The write call takes a pointer to non-const data, so it gets a copy; values stays
            // untouched as the reference for the comparison below.
            std::vector<double> data = values;
            EXPECT_EQ(axWritePluginDouble(out, data.data(), static_cast<int>(data.size())),
                      static_cast<int>(data.size()));
            // The writer has to be closed before the file is opened again, as only a finished file
            // can be expected to hold all samples.
            ASSERT_EQ(axCloseFilePlugin(out), 1);

            wave = waveInfo(type, code, 2, 16000.0);
            AxPlugin *in =
                axOpenFilePlugin("input_raw", file.c_str(), "r", 0, &wave, nullptr, nullptr, nullptr, &error);
            ASSERT_NE(in, nullptr) << error;
            // Length counts the values of all channels together: 1000 here, which is 500 stereo
            // frames.
            EXPECT_EQ(wave.length, static_cast<int64_t>(values.size()));
            // Seeking counts frames, not values. Frame 100 of a stereo file starts at value 200,
            // which is why 800 values remain to be read and back[0] is compared with values[200].
            EXPECT_EQ(axSeekPlugin(in, 100), 1);
            std::vector<double> back(values.size() - 200);
            ASSERT_EQ(axReadPluginDouble(in, back.data(), static_cast<int>(back.size())),
                      static_cast<int>(back.size()));
            // The tolerance is one quantisation step: 1/32768 for code 16 and 1/8388608 for codes
            // 24 and 32. Code 33 may differ by 1e-7, while code 64 has a tolerance of zero and
            // must return exactly the same doubles.
            const double step = code == 33   ? 1e-7
                                : code == 64 ? 0.0
                                             : 1.0 / (code == 16 ? 32768.0 : 8388608.0);
            for (size_t i = 0; i < back.size(); i++) ASSERT_NEAR(back[i], values[i + 200], step) << i;
            EXPECT_EQ(axCloseFilePlugin(in), 1);
        }
    }
}

// The application names the text types by their descriptions too.
TEST(FilePlugins, TextWriterAndReaderKeepPointsWithTheirLeadingColumn)
{
    TempFolder folder;
    const std::string file = folder.file("spectrum.dat");
    for (const char *type : {"Text", "Text with Time", "Text with Frequency"}) {
        SCOPED_TRACE(type);
        // Sample code 64 makes the plain write and read calls below work on doubles, so no
        // conversion by the host is involved.
        AxWaveInfo wave = waveInfo(type, 64, 2, 2000.0);
        int error = 1;
        AxPlugin *out =
            axOpenFilePlugin("output_text", file.c_str(), "w", 0, &wave, nullptr, nullptr, nullptr, &error);
        ASSERT_NE(out, nullptr) << error;
        EXPECT_STREQ(wave.file_desc, type);
        // Six values make three rows of two channels. One third and -1e-9 survive the comparison
        // for equality only if the writer prints enough digits to restore the same double.
        std::vector<double> values = {0.5, -0.25, 1.0 / 3.0, 2.0, -1e-9, 0.0};
        std::vector<double> data = values;
        EXPECT_EQ(axWritePlugin(out, data.data(), 6), 6);
        ASSERT_EQ(axCloseFilePlugin(out), 1);

        // The reader is given the same type as the writer, so that it drops the leading column;
        // counted as data, that column would make the length 9 instead of 6.
        wave = waveInfo(type, 64, 2, 2000.0);
        AxPlugin *in =
            axOpenFilePlugin("input_text", file.c_str(), "r", 0, &wave, nullptr, nullptr, nullptr, &error);
        ASSERT_NE(in, nullptr) << error;
        EXPECT_EQ(wave.length, 6);
        std::vector<double> back(6);
        EXPECT_EQ(axReadPlugin(in, back.data(), 6), 6);
        EXPECT_EQ(back, values);
        EXPECT_EQ(axCloseFilePlugin(in), 1);
    }
    // Each pass writes over the same file, so what is left is the output of the last type, "Text
    // with Frequency". Three rows at 2000 Hz have the leading values 0, 500 and 1000, ending at
    // half the sampling rate. The 16 characters compared reach just past the tab after 500.
    const std::vector<unsigned char> bytes = fileBytes(file);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.substr(0, 16), "0\t0.5\t-0.25\n500\t");
    EXPECT_NE(text.find("\n1000\t"), std::string::npos);
}

TEST(FilePlugins, RefusedFormatsGiveTheirErrorCodes)
{
    TempFolder folder;
    // One request to write that must fail, with the error code expected for it. Each row has a
    // single field out of range, so the code shows which check refused it: 12 bits, 5000 channels,
    // a rate of 2e7, or 64 bits for a FLAC file.
    struct Refusal {
        const char *plugin;
        const char *file;
        int code;
        int channels;
        double rate;
        int error;
    };
    const Refusal refusals[] = {
        {"output_raw", "a.raw", 12, 1, 8000.0, AX_PLUGIN_ERROR_SAMP_BIT},
        {"output_raw", "a.raw", 16, 5000, 8000.0, AX_PLUGIN_ERROR_NUM_CHANNEL},
        {"output_sndfile", "a.flac", 16, 1, 2e7, AX_PLUGIN_ERROR_SAMP_RATE},
        {"output_sndfile", "a.flac", 64, 1, 8000.0, AX_PLUGIN_ERROR_SAMP_BIT},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(testing::Message() << r.plugin << " " << r.error);
        AxWaveInfo wave = waveInfo("", r.code, r.channels, r.rate);
        int error = 1;
        const std::string file = folder.file(r.file);
        EXPECT_EQ(axOpenFilePlugin(r.plugin, file.c_str(), "w", 0, &wave, nullptr, nullptr, nullptr, &error),
                  nullptr);
        EXPECT_EQ(error, r.error);
        // A refused format must not leave an empty or partial file behind under the requested
        // name.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST(FilePlugins, ReadersAndWritersArePairedAndChosenByClaim)
{
    // The pairing is checked in both directions, from reader to writer and back. The returned
    // strings belong to the caller, so each goes through takeName.
    EXPECT_EQ(takeName(xaxFindRelatedPluginFile("input_raw")), "output_raw");
    EXPECT_EQ(takeName(xaxFindRelatedPluginFile("output_raw")), "input_raw");
    EXPECT_EQ(takeName(xaxFindRelatedPluginFile("input_text")), "output_text");
    EXPECT_EQ(takeName(xaxFindRelatedPluginFile("output_sndfile")), "input_sndfile");
    // For writing there is no content to look at, and the suffix alone decides; the test creates
    // none of these take files. For reading, real files are given.
    EXPECT_EQ(takeName(xaxFindSuitablePluginFile(0, "take.flac", "w")), "output_sndfile");
    EXPECT_EQ(takeName(xaxFindSuitablePluginFile(0, "take.raw", "w")), "output_raw");
    EXPECT_EQ(takeName(xaxFindSuitablePluginFile(0, "take.txt", "w")), "output_text");
    EXPECT_EQ(takeName(xaxFindSuitablePluginFile(0, fixturePath("plugins/stereo24.flac").c_str(), "r")),
              "input_sndfile");
    EXPECT_EQ(takeName(xaxFindSuitablePluginFile(0, fixturePath("plugins/stereo24.aiff").c_str(), "r")),
              "input_sndfile");
}

// Waits for the child until the deadline, then kills it: its status, or
// false when it had to be killed.
bool waitInTime(pid_t pid, int *status, struct rusage *usage)
{
    // The steady clock keeps the limit at 60 seconds even if the system time is set while a tool
    // runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // wait4 is used because it also delivers the resource usage of this one child. With
        // WNOHANG it returns 0 while the child still runs, and the loop then sleeps 10 ms before
        // asking again.
        const pid_t done = wait4(pid, status, WNOHANG, usage);
        if (done == pid) return true;
        if (done < 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The second wait blocks, which is fine after SIGKILL, and collects the child so that no
    // zombie process stays behind.
    kill(pid, SIGKILL);
    wait4(pid, status, 0, usage);
    return false;
}

// Runs a tool of the build tree; its exit status, or -1 (also when it did
// not end within a minute). peak_kib, when given, takes the most memory
// that the tool held.
int runTool(const char *tool, std::vector<std::string> args, const std::string &output_file = "",
            long *peak_kib = nullptr, const std::string &error_file = "")
{
    const std::string program = std::string(AX_BUILD_DIR) + "/bin/" + tool;
    // The program path becomes argv[0]. It must be inserted before the pointers are collected,
    // because the insertion moves the strings, and args must not change again until the tool has
    // been started.
    args.insert(args.begin(), program);
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty name leaves the stream shared with the test process. O_TRUNC makes a file that is
    // reused for several runs hold only the output of the latest one, which the tests rely on when
    // they expect empty error output.
    if (!output_file.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    }
    if (!error_file.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t pid;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    struct rusage usage = {};
    // An exit status exists only after a normal exit. A tool that crashed or was killed gives -1,
    // which no test accepts as a result.
    if (!waitInTime(pid, &status, &usage) || !WIFEXITED(status)) return -1;
    if (peak_kib != nullptr) *peak_kib = usage.ru_maxrss;
    return WEXITSTATUS(status);
}

// Reads a whole 24-bit file, choosing the plug-in by claim, with one int32_t for each sample. An
// empty result means that the opening failed, the samples are not 24-bit, or fewer came than the
// length promised. A caller must check that its reference is not empty, or two failures would
// compare as equal.
std::vector<int32_t> readInt32Samples(const std::string &file, AxWaveInfo *wave)
{
    std::vector<int32_t> values;
    int error = 1;
    axInitWaveInfo(wave);
    AxPlugin *plugin =
        axOpenFilePlugin(nullptr, file.c_str(), "r", 0, wave, nullptr, nullptr, nullptr, &error);
    if (plugin == nullptr) return values;
    values.resize(static_cast<size_t>(wave->length));
    // The sample code is checked before the read, because the buffer has 32-bit elements and the
    // read call fills it in the format of the file.
    if (wave->samp_bit != 24 || axReadPlugin(plugin, values.data(), static_cast<int>(values.size())) !=
                                    static_cast<int>(values.size())) {
        values.clear();
    }
    axCloseFilePlugin(plugin);
    return values;
}

TEST(SoundTools, ConvertTurnsStereo24BitWavIntoFlacAndBackWithIdenticalSamples)
{
    TempFolder folder;
    const std::string source = fixturePath("plugins/stereo24.wav");
    const std::string flac = folder.file("take.flac");
    const std::string back = folder.file("back.wav");
    ASSERT_EQ(runTool("orvane-convert", {source, flac}), 0);
    ASSERT_EQ(runTool("orvane-convert", {flac, back}), 0);

    AxWaveInfo wave;
    const std::vector<int32_t> original = readInt32Samples(source, &wave);
    // 2205 frames of two channels. This also rules out an empty reference, on which the
    // comparisons below would prove nothing.
    ASSERT_EQ(original.size(), 2205u * 2);
    // Each call fills wave again, so the checks on wave that follow a call describe the file read
    // last.
    EXPECT_EQ(readInt32Samples(flac, &wave), original);
    EXPECT_STREQ(wave.file_type, "flac");
    EXPECT_EQ(readInt32Samples(back, &wave), original);
    EXPECT_STREQ(wave.file_type, "wav");
    EXPECT_EQ(wave.num_channel, 2);
    EXPECT_EQ(wave.samp_rate, 44100.0);

    // A raw input needs its format; text output by suffix.
    const std::string text = folder.file("codes.txt");
    EXPECT_NE(runTool("orvane-convert", {fixturePath("base/g711_codes.u8"), text}), 0);
    ASSERT_EQ(
        runTool("orvane-convert", {"-t", "ulaw", "-r", "8000", fixturePath("base/g711_codes.u8"), text}), 0);
    const std::vector<unsigned char> lines = fileBytes(text);
    // One line per frame: 256 codes read as one channel give 256 lines.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 256);
}

TEST(SoundTools, InfoPrintsWaveInformationAndTags)
{
    TempFolder folder;
    const std::string report = folder.file("info.txt");
    ASSERT_EQ(runTool("orvane-info", {fixturePath("plugins/tagged.flac")}, report), 0);
    const std::vector<unsigned char> bytes = fileBytes(report);
    const std::string text(bytes.begin(), bytes.end());
    // The length entry has no line break because it checks only the start of its line; the others
    // must match to the end, so that "Channels: 1" cannot pass for "Channels: 12".
    for (const char *line : {"Plug-in: input_sndfile\n", "Type: flac (FLAC)\n", "Sample code: 16\n",
                             "Channels: 1\n", "Sampling rate: 8000\n", "Length: 80 points",
                             "Title: Morning Light\n", "Artist: The Testers\n", "Track: 7\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
    // The two failures have different exit statuses: 1 for a file that cannot be read, 2 for a
    // wrong command line.
    EXPECT_EQ(runTool("orvane-info", {folder.file("missing.wav")}, report), 1);
    EXPECT_EQ(runTool("orvane-info", {}, report), 2);
}

// A WAV header of the given channel count over one frame of 8-bit data.
std::string wideWav(uint32_t channels)
{
    std::string header = "RIFF";
    auto put32 = [&header](uint32_t v) {
        for (int i = 0; i < 4; i++) header += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&header](uint16_t v) {
        header += static_cast<char>(v & 0xFF);
        header += static_cast<char>(v >> 8);
    };
    // Chunks are padded to an even length. The pad byte counts in the RIFF size but not in the
    // data size: 3 channels give a RIFF size of 40, a data size of 3 and one extra zero byte.
    put32(36 + channels + channels % 2);
    header += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(8000);
    put32(8000 * channels);
    put16(static_cast<uint16_t>(channels));
    put16(8);
    header += "data";
    put32(channels);
    // 0x80 is the middle of the unsigned 8-bit range, so the frame is silence.
    return header + std::string(channels, '\x80') + std::string(channels % 2, '\0');
}

std::string textOf(const std::string &path)
{
    const std::vector<unsigned char> bytes = fileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The channel count comes from the file: the most channels a file may have
// convert in chunks of bounded size; more are refused with the reason.
TEST(SoundTools, ConvertBoundsItsBufferAndRefusesMoreChannelsThanAFileMayHave)
{
    TempFolder folder;
    const std::string wide = wideWav(AX_WAVE_MAX_NUM_CHANNEL);
    const std::string source = folder.file("wide.wav");
    FILE *fp = fopen(source.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fwrite(wide.data(), 1, wide.size(), fp);
    fclose(fp);

    // The peak of an ordinary stereo conversion is the baseline. Subtracting it leaves what the
    // 1024 channels cost, without the memory that the tool and its libraries need anyway.
    long small_peak = 0;
    ASSERT_EQ(runTool("orvane-convert", {fixturePath("plugins/stereo24.wav"), folder.file("small.wav")}, "",
                      &small_peak),
              0);
    long wide_peak = 0;
    ASSERT_EQ(runTool("orvane-convert", {source, folder.file("out.wav")}, "", &wide_peak), 0);
    // Peaks are in KiB, so the limit is 64 MiB more than the stereo run.
    EXPECT_LT(wide_peak - small_peak, 64 * 1024);
    // Equal sizes show that the channel count and the 8-bit samples were kept: a 44-byte header
    // and one frame.
    EXPECT_EQ(fileBytes(folder.file("out.wav")).size(), wide.size());

    // The first 44 bytes are the complete header and nothing else. The file states 65535 channels
    // but holds no frame, so the refusal has to come from the header field.
    const std::string widest = wideWav(0xFFFF).substr(0, 44);
    fp = fopen(source.c_str(), "wb");
    fwrite(widest.data(), 1, widest.size(), fp);
    fclose(fp);
    const std::string errors = folder.file("errors.txt");
    EXPECT_EQ(runTool("orvane-convert", {source, folder.file("refused.wav")}, "", nullptr, errors), 1);
    EXPECT_NE(textOf(errors).find("65535 channels"), std::string::npos) << textOf(errors);
    EXPECT_FALSE(std::filesystem::exists(folder.file("refused.wav")));
}

TEST(SoundTools, EveryToolTakesHelpAndRefusesRawFormatsThatMakeNoSense)
{
    TempFolder folder;
    const std::string out = folder.file("out.txt");
    const std::string errors = folder.file("errors.txt");
    for (const char *tool : {"orvane-info", "orvane-convert", "orvane-view"}) {
        SCOPED_TRACE(tool);
        for (const char *help : {"--help", "-h"}) {
            EXPECT_EQ(runTool(tool, {help}, out), 0);
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(textOf(out).rfind("usage: ", 0), 0u);
        }
        const std::string input = fixturePath("base/g711_codes.u8");
        // The first element spells out its type so that the second pair of braces is taken as a
        // vector of strings as well.
        for (std::vector<std::string> bad : {std::vector<std::string>{"-b", "12"}, {"-t", "foo"}}) {
            bad.push_back(input);
            bad.push_back(folder.file("x.wav"));
            // Only the converter takes an output name; for the other tools it would be a second
            // input and could cause a different error.
            if (std::string(tool) != "orvane-convert") bad.pop_back();
            EXPECT_EQ(runTool(tool, bad, out, nullptr, errors), 2) << bad[0] << " " << bad[1];
            EXPECT_NE(textOf(errors).find("bad value for " + bad[0]), std::string::npos) << textOf(errors);
        }
    }
    // A raw format given in part: the tool says which defaults it took.
    EXPECT_EQ(runTool("orvane-info", {"-t", "ulaw", fixturePath("base/g711_codes.u8")}, out, nullptr, errors),
              0);
    EXPECT_NE(textOf(errors).find("defaults -b 16 -c 1 -r 8000"), std::string::npos) << textOf(errors);
}

// A headerless type given with -T was refused for an output whose suffix
// no writer claims ("no plug-in writes files with the suffix .dat"): the
// type alone chooses the raw writer, and the help says so for each type.
// The bytes are judged against sox's own writing of the same samples.
TEST(SoundTools, ConvertWritesAHeaderlessTypeWhateverTheSuffix)
{
    TempFolder folder;
    const std::string errors = folder.file("errors.txt");
    const std::string stereo = fixturePath("plugins/stereo24.wav");
    const std::string linear = fixturePath("base/g711_linear.s16");
    const std::vector<std::string> linear_format = {"-t", "little", "-b", "16", "-c", "1", "-r", "8000"};
    // One conversion with a headerless output type. The input is either the path of a WAV file
    // alone or the format options of the raw input, whose path is added in the loop. The suffixes
    // include none at all, one nobody claims, and .wav and .txt, which belong to other writers, so
    // the type has to win over the suffix.
    struct Case {
        const char *type;
        const char *output;
        std::vector<std::string> input;
        const char *expected;
    } cases[] = {
        {"swap", "out.dat", {stereo}, "plugins/stereo24.b24"},
        {"big", "big.wav", {stereo}, "plugins/stereo24.b24"},
        {"little", "out", {stereo}, "plugins/stereo24.s24"},
        {"ulaw", "codes.bin", linear_format, "base/g711_linear.ul"},
        {"alaw", "codes.txt", linear_format, "base/g711_linear.al"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<std::string> run = c.input;
        // More than one element means format options. The row for "ulaw" thus becomes: -T ulaw -t
        // little -b 16 -c 1 -r 8000, then the raw input, then codes.bin.
        if (run.size() > 1) run.push_back(linear);
        run.insert(run.begin(), {"-T", c.type});
        run.push_back(folder.file(c.output));
        ASSERT_EQ(runTool("orvane-convert", run, "", nullptr, errors), 0) << textOf(errors);
        EXPECT_EQ(fileBytes(folder.file(c.output)), fileBytes(fixturePath(c.expected)));
        std::filesystem::remove(folder.file(c.output));
    }
    // A type that no headerless writer knows still goes by the suffix.
    EXPECT_EQ(runTool("orvane-convert", {"-T", "flac", stereo, folder.file("x.dat")}, "", nullptr, errors),
              1);
    EXPECT_NE(textOf(errors).find("suffix \".dat\""), std::string::npos) << textOf(errors);

    const std::string help = folder.file("help.txt");
    ASSERT_EQ(runTool("orvane-convert", {"--help"}, help), 0);
    const std::string text = textOf(help);
    EXPECT_NE(text.find("headerless types choose the raw writer, and take any suffix"), std::string::npos);
    EXPECT_NE(text.find("Without -T only the suffix .raw chooses it"), std::string::npos);
    DirectPlugin writer("output_raw");
    ASSERT_TRUE(writer.ok());
    // The list ends with a null pointer. Walking the writer's own list makes this fail when a type
    // is added to the plug-in but not to the help. The line break and indent before the name and
    // the space after it keep a name from matching inside a longer one.
    for (int i = 0; writer.rec()->file_type_list[i] != nullptr; i++) {
        const std::string line = std::string("\n               ") + writer.rec()->file_type_list[i] + " ";
        EXPECT_NE(text.find(line), std::string::npos) << writer.rec()->file_type_list[i] << " in\n" << text;
    }
}

// Random binary files that -t text refuses were taken by -t time and -t
// freq as a sound of a point or two (a line of other bytes with a number in
// its second column); and a text read whole was said to be "read as raw
// samples with the defaults". Now every text type refuses them alike, and
// the note stays for raw samples read by defaults.
TEST(SoundTools, TextTypesRefuseRandomBinariesAlikeAndOnlyRawReadsTellTheirDefaults)
{
    TempFolder folder;
    const std::string errors = folder.file("errors.txt");
    const std::string converted = folder.file("converted.wav");
    for (int i = 0; i < 5; i++) {
        const std::string binary = fixturePath(("plugins/binary_" + std::to_string(i) + ".bin").c_str());
        for (const char *type : {"text", "time", "freq"}) {
            SCOPED_TRACE(binary + " -t " + type);
            EXPECT_EQ(runTool("orvane-convert", {"-t", type, binary, converted}, "", nullptr, errors), 1);
            EXPECT_NE(textOf(errors).find(binary + ": the text holds no sample value"), std::string::npos)
                << textOf(errors);
            EXPECT_FALSE(std::filesystem::exists(converted));
        }
    }

    const std::string text = folder.file("values.txt");
    FILE *fp = fopen(text.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    // A comment line and two rows of three columns. The loop below checks that every text type
    // accepts it and prints nothing on the error stream; it does not look at the samples.
    fputs("# time left right\n0 100 -100\n0.5 200 -200\n", fp);
    fclose(fp);
    for (const char *type : {"text", "time", "freq"}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(runTool("orvane-convert", {"-t", type, "-c", "2", text, converted}, "", nullptr, errors),
                  0);
        EXPECT_EQ(textOf(errors), "");
        std::filesystem::remove(converted);
    }
    const std::string raw = fixturePath("base/g711_codes.u8");
    EXPECT_EQ(runTool("orvane-convert", {"-t", "little", raw, converted}, "", nullptr, errors), 0);
    EXPECT_NE(textOf(errors).find(raw + ": read as raw samples with the defaults -b 16 -c 1 -r 8000"),
              std::string::npos)
        << textOf(errors);
}

// A WAV or AIFF file whose header states 508000 points but holds 8000 was
// read without a word. Like sox, which the fixture's record of its reading
// is, the tools read the points there are and warn, naming the file and
// both lengths.
TEST(SoundTools, AFileShorterThanItsHeaderSaysIsReadAsFarAsItGoesWithAWarning)
{
    TempFolder folder;
    const std::string errors = folder.file("errors.txt");
    const std::string report = folder.file("report.txt");
    const std::string converted = folder.file("converted.wav");
    const std::vector<unsigned char> oracle = fileBytes(fixturePath("plugins/short_header.sox.txt"));
    std::istringstream lines(std::string(oracle.begin(), oracle.end()));
    std::string name;
    long long stated = 0;
    long long read = 0;
    std::string sox_warning;
    int files = 0;
    // Each record line holds a name, the stated length, the length read, and then free text.
    // getline takes that rest of the line so that the next name is read from the right place; the
    // text itself is not compared.
    while (lines >> name >> stated >> read && std::getline(lines, sox_warning)) {
        SCOPED_TRACE(name);
        files++;
        // Guards the fixture: a file that is not shorter than stated could not show the warning.
        ASSERT_GT(stated, read);
        const std::string path = fixturePath(("plugins/" + name).c_str());
        const std::string warning =
            path + ": warning: the file is shorter than its header says: the header states " +
            std::to_string(stated) + " points, the file holds " + std::to_string(read);
        ASSERT_EQ(runTool("orvane-info", {path}, report, nullptr, errors), 0);
        EXPECT_NE(textOf(errors).find("orvane-info: " + warning), std::string::npos) << textOf(errors);
        EXPECT_NE(textOf(report).find("Length: " + std::to_string(read) + " points"), std::string::npos)
            << textOf(report);
        ASSERT_EQ(runTool("orvane-convert", {path, converted}, "", nullptr, errors), 0);
        EXPECT_NE(textOf(errors).find("orvane-convert: " + warning), std::string::npos) << textOf(errors);
        // The converted file must carry the true length in its header, so reading it gives the
        // same count and, as the empty error output below shows, no warning any more.
        ASSERT_EQ(runTool("orvane-info", {converted}, report, nullptr, errors), 0);
        EXPECT_NE(textOf(report).find("Length: " + std::to_string(read) + " points"), std::string::npos)
            << textOf(report);
        EXPECT_EQ(textOf(errors), "");
    }
    // Without this count, a record that is empty or cannot be parsed would let the test pass
    // without checking a single file.
    EXPECT_EQ(files, 2);
    // A whole file gives no warning.
    ASSERT_EQ(runTool("orvane-info", {fixturePath("plugins/stereo24.aiff")}, report, nullptr, errors), 0);
    EXPECT_EQ(textOf(errors), "");
}

// A damaged input is a failure, and the output it was meant for keeps what
// it held; a full disk or a folder that is not there are named as such.
TEST(SoundTools, ConvertSaysWhyAndNeverReplacesTheOutputAfterAFailedRead)
{
    TempFolder folder;
    const std::vector<unsigned char> flac = fileBytes(fixturePath("plugins/stereo24.flac"));
    const std::string half = folder.file("half.flac");
    FILE *fp = fopen(half.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fwrite(flac.data(), 1, flac.size() / 2, fp);
    fclose(fp);
    const std::string existing = folder.file("existing.wav");
    // The output starts as a complete sound file, so that any change made by the failed conversion
    // shows in the byte comparison.
    std::filesystem::copy_file(fixturePath("plugins/stereo24.wav"), existing);
    const std::string errors = folder.file("errors.txt");

    EXPECT_EQ(runTool("orvane-convert", {half, existing}, "", nullptr, errors), 1);
    EXPECT_NE(textOf(errors).find("half.flac: damaged data"), std::string::npos) << textOf(errors);
    EXPECT_EQ(fileBytes(existing), fileBytes(fixturePath("plugins/stereo24.wav")));

    // The input is sound, so the failure must come from the output. Folders cannot be created
    // under /proc, which makes this path fail for every user.
    EXPECT_EQ(runTool("orvane-convert", {fixturePath("plugins/stereo24.wav"), "/proc/nonexistent/x.wav"}, "",
                      nullptr, errors),
              1);
    EXPECT_NE(textOf(errors).find("x.wav: No such file or directory"), std::string::npos) << textOf(errors);
    EXPECT_EQ(runTool("orvane-info", {folder.file("missing.wav")}, "", nullptr, errors), 1);
    EXPECT_NE(textOf(errors).find("missing.wav: No such file or directory"), std::string::npos)
        << textOf(errors);
}

// Files that once read as another sound with exit status 0 (an AIFF rate
// of 0 as 1 Hz, data past the end as no samples, a binary file as text of
// no samples) make every reading tool fail with the cause, and convert
// writes nothing.
TEST(SoundTools, FilesThatReadAsAnotherSoundFailWithTheirCause)
{
    TempFolder folder;
    const std::vector<unsigned char> aiff = fileBytes(fixturePath("plugins/short.aiff"));
    const std::string text(aiff.begin(), aiff.end());
    auto written = [&](const char *name, const std::string &data) {
        const std::string path = folder.file(name);
        FILE *fp = fopen(path.c_str(), "wb");
        if (fp != nullptr) {
            fwrite(data.data(), 1, data.size(), fp);
            fclose(fp);
        }
        return path;
    };
    // The rate 8 bytes into COMM's data, the data offset 8 bytes into SSND's.
    const std::string rate0 =
        written("rate0.aiff", std::string(text).replace(text.find("COMM") + 16, 10, std::string(10, '\0')));
    // The four bytes are 1000 in big-endian order. SSND starts at byte 38 and its samples would
    // normally follow at 38 + 16 = 54, so the stated start becomes 1054 in a file of 86 bytes. The
    // length 4 is passed because the bytes begin with NUL.
    const std::string past_end =
        written("past_end.aiff", std::string(text).replace(text.find("SSND") + 8, 4, "\0\0\x03\xe8", 4));
    const std::string binary = written("binary.txt", std::string("\x7f"
                                                                 "ELF\x02\x01\x01\0\0\n12\n-3\n",
                                                                 16));
    struct Case {
        std::string path;
        std::vector<std::string> options;
        const char *cause;
    };
    const Case cases[] = {
        {rate0, {}, "sampling rate 0 Hz: a file may have 1 to 2147483647 Hz"},
        {past_end, {}, "the sound data begin at byte 1054, past the end of the file (86 bytes)"},
        {binary, {"-t", "text"}, "the file holds NUL bytes: it is binary data or UTF-16, not text"},
    };
    const std::string errors = folder.file("errors.txt");
    const std::string converted = folder.file("converted.wav");
    for (const Case &c : cases) {
        for (std::vector<std::string> run : {std::vector<std::string>{"orvane-info", c.path},
                                             std::vector<std::string>{"orvane-convert", c.path, converted}}) {
            const std::string tool = run[0];
            // The tool's name is taken off first, so that the options go before the paths: -t
            // text, the input, and for the converter the output.
            run.erase(run.begin());
            run.insert(run.begin(), c.options.begin(), c.options.end());
            SCOPED_TRACE(tool + " " + c.path);
            EXPECT_EQ(runTool(tool.c_str(), run, "", nullptr, errors), 1);
            EXPECT_NE(textOf(errors).find(c.path + ": " + c.cause), std::string::npos) << textOf(errors);
        }
    }
    struct stat info;
    // Nothing in the loops removes the output, so this one check covers all conversions. lstat
    // also notices a link whose target is missing.
    EXPECT_NE(lstat(converted.c_str(), &info), 0);
}

// Every tool refuses a file that is no regular file at once and says what
// it is: a named pipe (also behind a link) never makes a tool wait for a
// writer, and convert writes nothing for it. An empty file is refused as
// such, unless a raw format is given: then every tool reads it as a sound
// of no samples, as the editor does.
TEST(SoundTools, EveryToolRefusesANamedPipeADeviceOrAFolderAtOnce)
{
    TempFolder folder;
    const std::string fifo = folder.file("pipe.wav");
    // The pipe never gets a writer. A tool that opened it in the ordinary blocking way would hang
    // until runTool kills it, and the -1 would fail the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(fifo.c_str(), folder.file("link.wav").c_str()), 0);
    ASSERT_EQ(mkdir(folder.file("folder.wav").c_str(), 0700), 0);
    FILE *fp = fopen(folder.file("empty.wav").c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    struct Case {
        std::string path;
        const char *cause;
        bool read_raw; // read as an empty sound when a raw format is given
    };
    const Case cases[] = {
        {fifo, "it is a named pipe, not a sound file", false},
        {folder.file("link.wav"), "it is a named pipe, not a sound file", false},
        {"/dev/null", "it is a character device, not a sound file", false},
        {folder.file("folder.wav"), "it is a folder, not a file", false},
        {folder.file("empty.wav"), "the file is empty", true},
    };
    const std::string errors = folder.file("errors.txt");
    const std::string converted = folder.file("converted.wav");
    for (const Case &c : cases) {
        for (const bool raw : {false, true}) {
            std::vector<std::vector<std::string>> runs = {{"orvane-info", c.path},
                                                          {"orvane-convert", c.path, converted},
                                                          {"orvane-play", "-d", "virtual", c.path},
                                                          {"orvane-view", c.path}};
            for (std::vector<std::string> &run : runs) {
                const std::string tool = run[0];
                run.erase(run.begin());
                if (raw) run.insert(run.begin(), {"-t", "little", "-r", "8000"});
                SCOPED_TRACE(tool + (raw ? " -t little " : " ") + c.path);
                // Only the empty file combined with a raw format counts as readable; a raw format
                // must not get a pipe, a device or a folder past the refusal.
                const bool read = raw && c.read_raw;
                EXPECT_EQ(runTool(tool.c_str(), run, "", nullptr, errors), read ? 0 : 1) << textOf(errors);
                if (!read) {
                    EXPECT_NE(textOf(errors).find(c.path + ": " + c.cause), std::string::npos)
                        << textOf(errors);
                } else if (tool == "orvane-convert") {
                    // Removing the file proves that it was written, and it also clears the way for
                    // the last check, which can then blame any output it finds on a refused input.
                    EXPECT_EQ(unlink(converted.c_str()), 0) << "converted the empty file to nothing";
                }
            }
        }
    }
    struct stat info;
    EXPECT_NE(lstat(converted.c_str(), &info), 0);
}

// Opening a file loads only the plug-ins that could be chosen for it: after
// a first run has described every plug-in file, a WAV file never loads the
// general sound-file plug-in and its codec libraries, and the choice stays
// the same (a FLAC file still goes to that plug-in).
TEST(SoundTools, OpeningLoadsOnlyThePluginsThatCouldBeChosen)
{
    TempFolder folder;
    const char *old_cache = getenv("XDG_CACHE_HOME");
    // The value is copied because the setenv below may invalidate the pointer from getenv. Later
    // old_cache is only compared with null, to tell a variable that was unset from one that was
    // empty.
    const std::string saved = old_cache != nullptr ? old_cache : "";
    setenv("XDG_CACHE_HOME", folder.file("cache").c_str(), 1);
    const std::string out = folder.file("out.txt");
    const std::string loads = folder.file("loads.txt");
    const std::string wav = fixturePath("plugins/stereo24.wav");

    // The new cache folder is empty, so this run has to describe the plug-ins and write the
    // records, which are kept in a folder named after the tool.
    EXPECT_EQ(runTool("orvane-info", {wav}, out), 0);
    const std::string records = textOf(folder.file("cache/orvane-info/plugin-records"));
    EXPECT_NE(records.find("input_sndfile.so"), std::string::npos) << records;
    EXPECT_NE(records.find("output_wav.so"), std::string::npos) << records;

    // With this setting the dynamic loader of glibc reports on the error stream which files it
    // loads. It is unset right after the run so that later runs are not traced.
    setenv("LD_DEBUG", "files", 1);
    EXPECT_EQ(runTool("orvane-info", {wav}, out, nullptr, loads), 0);
    unsetenv("LD_DEBUG");
    EXPECT_NE(textOf(out).find("Plug-in: input_wav\n"), std::string::npos) << textOf(out);
    // This check gives the next two their meaning: an empty trace would also contain no trace of
    // the sound-file plug-in.
    EXPECT_NE(textOf(loads).find("input_wav.so"), std::string::npos);
    EXPECT_EQ(textOf(loads).find("input_sndfile.so"), std::string::npos);
    EXPECT_EQ(textOf(loads).find("libsndfile"), std::string::npos);

    EXPECT_EQ(runTool("orvane-info", {fixturePath("plugins/stereo24.flac")}, out), 0);
    EXPECT_NE(textOf(out).find("Plug-in: input_sndfile\n"), std::string::npos) << textOf(out);
    // A damaged cache is read past, never trusted.
    FILE *fp = fopen(folder.file("cache/orvane-info/plugin-records").c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    // The first line looks like a proper heading and the rest does not hold usable records, so the
    // tool must get past the contents and still choose the right plug-in.
    fputs("plugin-records 1\n1 2 3\tx\n9 9 9 9 0 0 1\twav\n", fp);
    fclose(fp);
    EXPECT_EQ(runTool("orvane-info", {wav}, out), 0);
    EXPECT_NE(textOf(out).find("Plug-in: input_wav\n"), std::string::npos) << textOf(out);

    // The environment belongs to the whole test process, so the old state is put back for the
    // tests that run afterwards, including the case that the variable was not set.
    if (old_cache != nullptr)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}

} // namespace
