// orvane-view, the first waveform view without a window: what it prints
// for a WAV file against the samples sox wrote beside it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/wave_harness.h"

// Runs the built orvane-view as a child process and compares its exit status and its captured
// output with values worked out here. The tests go through runView, which sends standard output to
// a file that they then read back as text. Expected columns are recomputed from raw samples, while
// label listings and error messages are compared with literal text. An exit status of 0 stands for
// a printed view, 1 for a sound or label file that could not be used, and 2 for bad arguments.
extern char **environ;

namespace {

// Returns the exit status of the program, or -1 if it could not be started or was ended by a
// signal. Both files are truncated on opening, so a test can pass the same paths again and see
// only the latest run.
int runView(std::vector<std::string> args, const std::string &output_file, const std::string &error_file = "")
{
    const std::string program = std::string(AX_BUILD_DIR) + "/bin/orvane-view";
    args.insert(args.begin(), program);
    // argv points into the strings of args, so args must not change from here until the spawn; the
    // program's name therefore goes in first. posix_spawn needs the closing null pointer to find
    // the end.
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (error_file.empty())
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    // A run that has not ended after a minute hangs: -2.
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs. 1200 waits of 50 ms make the
    // minute; after the kill a blocking waitpid collects the child so that no zombie is left.
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited++) {
        if (waited == 1200) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -2;
        }
        usleep(50 * 1000);
    }
    if (!WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

using WaveViewToolTest = WaveHarness;

TEST_F(WaveViewToolTest, PrintsTheWaveInformationRangeAndColumns)
{
    const std::string report = input("view.txt");
    ASSERT_EQ(runView({"-w", "4", appFixture("open_stereo.wav")}, report), 0);
    const std::vector<unsigned char> bytes = fileBytes(report);
    const std::string text(bytes.begin(), bytes.end());

    const std::vector<unsigned char> raw = fileBytes(appFixture("open_stereo.raw"));
    std::vector<int16_t> samples(raw.size() / 2);
    // The bytes are taken as they lie, so the raw fixture has to hold 16-bit samples in the
    // machine's own byte order, left and right interleaved.
    memcpy(samples.data(), raw.data(), raw.size());
    const int64_t points = static_cast<int64_t>(samples.size()) / 2;
    // Also guards the dereference of low and high below, which needs at least one sample.
    ASSERT_EQ(points, 1103);
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    std::ostringstream expected;
    expected
        << "Plug-in: input_wav\nType: Microsoft PCM\nSample bits: 16\nChannels: 2\nSampling rate: 22050\n"
        << "Length: 1103 points (0.0500227 s)\nAmplitude: " << *low << " .. " << *high << "\n"
        << "Thinning: 1 (1103 thinned points)\n";
    EXPECT_NE(text.find(expected.str()), std::string::npos) << text;
    // Each column holds the extremes of each channel over its quarter.
    for (int x = 0; x < 4; x++) {
        std::ostringstream line;
        line << "\n" << x;
        for (int channel = 0; channel < 2; channel++) {
            int16_t column_low = 32767, column_high = -32768;
            // Integer division sets the borders: 1103 points in 4 columns split at 275, 551 and
            // 827, so the first column has 275 points and the others 276. Each end is the next
            // start, so no point is skipped or counted twice.
            for (int64_t p = x * points / 4; p < (x + 1) * points / 4; p++) {
                column_low = std::min(column_low, samples[static_cast<size_t>(p * 2 + channel)]);
                column_high = std::max(column_high, samples[static_cast<size_t>(p * 2 + channel)]);
            }
            line << "\t" << column_low << "\t" << column_high;
        }
        // The newlines at both ends make the search match a whole line, not the tail of a longer
        // number or a line with further fields.
        line << "\n";
        EXPECT_NE(text.find(line.str()), std::string::npos) << line.str() << " in\n" << text;
    }
}

TEST_F(WaveViewToolTest, ReportsFilesItCannotOpenAndBadArguments)
{
    const std::string report = input("view.txt");
    EXPECT_EQ(runView({input("missing.wav")}, report), 1);
    // The same raw file fails without options and opens in the next call once its type and channel
    // count are given.
    EXPECT_EQ(runView({appFixture("open_big.raw")}, report), 1);
    EXPECT_EQ(runView({"-t", "big", "-c", "2", appFixture("open_big.raw")}, report), 0);
    // This file would also fail to open without its type, so status 2 rather than 1 shows that the
    // bad width takes precedence.
    EXPECT_EQ(runView({"-w", "0", appFixture("open_big.raw")}, report), 2);
    EXPECT_EQ(runView({}, report), 2);
}

} // namespace

namespace {

TEST_F(WaveViewToolTest, ListsTheDefaultLabelFileOrTheLabelOption)
{
    const std::string sound = input("song.wav");
    // The sound is copied under a new name so that song.txt, which shares its base name, is found
    // without any option.
    writeValues(sound, fileBytes(appFixture("open_stereo.wav")));
    writeText(input("song.txt"), "1:0.010000 first \"\"\n0.020000 second d\n");
    writeText(input("other.lab"), "0.000000 0.025000 whole take\n");
    const std::string report = input("view.txt");

    ASSERT_EQ(runView({"-w", "2", sound}, report), 0);
    std::vector<unsigned char> bytes = fileBytes(report);
    std::string text(bytes.begin(), bytes.end());
    // The fields after the word Label are the start, the end or a dash, the number before the
    // colon or 0, and two texts. The quoted empty text prints as nothing after its tab.
    EXPECT_NE(text.find("Labels: 2 normal, 0 region\nLabel\t0.010000\t-\t1\tfirst\t\n"
                        "Label\t0.020000\t-\t0\tsecond\td\n"),
              std::string::npos)
        << text;

    ASSERT_EQ(runView({"-w", "2", "-label", input("other.lab"), "-reg", sound}, report), 0);
    bytes = fileBytes(report);
    text.assign(bytes.begin(), bytes.end());
    // The two labels of song.txt still count as normal ones; the file named by the option adds the
    // region, whose second time fills the field that held a dash.
    EXPECT_NE(text.find("Labels: 2 normal, 1 region\nLabel\t0.000000\t0.025000\t0\twhole\ttake\n"),
              std::string::npos)
        << text;

    EXPECT_EQ(runView({"-label", input("missing.lab"), sound}, report), 1);
    // A label file without labels says why.
    const std::string errors = input("errors.txt");
    for (const auto &[text, reason] : {std::pair<const char *, const char *>{"", "the file is empty"},
                                       {"# file: x\n# y\n", "the file holds only comments, no labels"}}) {
        writeText(input("empty.lab"), text);
        EXPECT_EQ(runView({"-label", input("empty.lab"), sound}, report, errors), 1);
        bytes = fileBytes(errors);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
                  "orvane-view: " + input("empty.lab") + ": " + reason + "\n");
    }
    // A named pipe waited for a writer, /dev/zero was read for ever: each
    // is refused at once with its cause.
    const std::string pipe = input("pipe.lab");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const auto &[path, cause] : {std::pair<std::string, const char *>{pipe, "it is a named pipe"},
                                      {"/dev/zero", "it is a character device"}}) {
        // A run that blocked on the pipe or kept reading the device would come back from runView
        // as -2 after a minute, not as 1.
        EXPECT_EQ(runView({"-label", path, sound}, report, errors), 1) << path;
        bytes = fileBytes(errors);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
                  "orvane-view: " + path + ": " + cause + ", not a label file\n");
    }
    // A bad value for -lf counts as an argument error, 2, unlike an unusable label file, which
    // gives 1.
    EXPECT_EQ(runView({"-lf", "x", sound}, report), 2);
}

// A "-label" file that began with a byte-order mark lost its first label,
// and one in UTF-16 was refused: both give their two labels.
TEST_F(WaveViewToolTest, ReadsALabelFileAfterAByteOrderMarkAndInUtfSixteen)
{
    const std::string sound = input("song.wav");
    writeValues(sound, fileBytes(appFixture("open_stereo.wav")));
    const std::string report = input("view.txt");
    // The length is given because the text holds zero bytes: 2 for the mark and 2 for each of 12
    // characters make 26. The literal is split before digits since "\xfe" or "\0" followed
    // directly by a digit would be read as one longer escape.
    const std::string utf16("\xff\xfe"
                            "0\0.\0"
                            "5\0\t\0a\0\n\0"
                            "1\0.\0"
                            "0\0\t\0b\0\n\0",
                            26);
    for (const std::string &text : {std::string("\xef\xbb\xbf"
                                                "0.5\ta\n1.0\tb\n"),
                                    utf16}) {
        writeValues(input("x.txt"), std::vector<char>(text.begin(), text.end()));
        ASSERT_EQ(runView({"-w", "2", "-label", input("x.txt"), sound}, report), 0);
        const std::vector<unsigned char> bytes = fileBytes(report);
        const std::string printed(bytes.begin(), bytes.end());
        // Both encodings have to print the same two lines, so the mark must not end up in the
        // first time or text.
        EXPECT_NE(printed.find("Labels: 2 normal, 0 region\nLabel\t0.500000\t-\t0\ta\t\n"
                               "Label\t1.000000\t-\t0\tb\t\n"),
                  std::string::npos)
            << printed;
    }
}

} // namespace
