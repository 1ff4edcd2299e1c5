// The play-command template: its expansion with every value shell-quoted,
// and the command that the shell runs with it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "audio/play_sound.h"
#include "base/memory.h"

namespace {

// passes_channels is what the expander reports through its last argument: 1 for the template with
// %C, 0 for the others.
struct ExpandCase {
    const char *name;
    const char *command_template;
    const char *file_name;
    int num_channel;
    double samp_rate;
    const char *expected;
    int passes_channels;
};

// The quoting follows the place of the directive in the template. Outside quotes the value is put
// in single quotes, with each single quote inside it written as '\''. Between double quotes, a
// backslash goes before $, backquote, double quote and backslash. Between single quotes, only a
// single quote needs the '\'' form. Using one form everywhere would close the template's own
// quotes and let the shell read the value as syntax.
TEST(PlayCommand, TemplatesExpandWithQuotedValues)
{
    const std::vector<ExpandCase> cases = {
        {"file and rate", "play %F -r %H", "/tmp/a.wav", 1, 22050, "play '/tmp/a.wav' -r '22050'", 0},
        {"rate in kHz", "x %K", "f", 1, 44100, "x '44.10'", 0},
        {"rate rounded", "%H", "f", 1, 22050.5, "'22050'", 0},
        {"percent sign", "%% %F", "f.wav", 1, 8000, "% 'f.wav'", 0},
        {"percent before a directive", "%%%F", "f", 1, 8000, "%'f'", 0},
        {"channels", "p -c %C %s", "f", 2, 8000, "p -c '2' 'f'", 1},
        {"every file directive", "%W|%s|%F", "x", 1, 8000, "'x'|'x'|'x'", 0},
        {"unknown directive and trailing percent", "a%xb%", "f", 1, 8000, "axb", 0},
        {"backslash keeps a percent literal", "a\\%F", "f", 1, 8000, "a\\%F", 0},
        {"blanks and quotes", "p %F", "it's a \"b\".wav", 1, 8000, "p 'it'\\''s a \"b\".wav'", 0},
        {"shell syntax stays text", "p %F", "$(touch x);`y`|z", 1, 8000, "p '$(touch x);`y`|z'", 0},
        {"inside the template's double quotes", "p \"%F\"", "$(x)`y`\"z\\", 1, 8000,
         "p \"\\$(x)\\`y\\`\\\"z\\\\\"", 0},
        {"inside the template's single quotes", "p '%F'", "it's", 1, 8000, "p 'it'\\''s'", 0},
        {"after a closed quote", "p \"a\" %F", "b c", 1, 8000, "p \"a\" 'b c'", 0},
    };
    for (const ExpandCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at -1 so that a result left unwritten cannot pass for 0.
        int passes = -1;
        char *command =
            xaxExpandPlayCommand(c.command_template, c.file_name, c.num_channel, c.samp_rate, &passes);
        ASSERT_NE(command, nullptr);
        EXPECT_STREQ(command, c.expected);
        EXPECT_EQ(passes, c.passes_channels);
        // The expanded string belongs to the caller and is released with axFree.
        axFree(command);
    }
}

// The limit is 1023 characters plus the terminator. "play " with 1020 letters and two quotes makes
// 5 + 1020 + 2 = 1027 and is refused; "p " with 1019 letters makes 2 + 1019 + 2 = 1023 and just
// fits. Cutting instead could drop the closing quote and change what the shell runs.
TEST(PlayCommand, OverlongCommandsAreRefusedNotCut)
{
    std::string name(1020, 'n');
    EXPECT_EQ(xaxExpandPlayCommand("play %F", name.c_str(), 1, 8000, nullptr), nullptr);
    char *fits = xaxExpandPlayCommand("p %F", std::string(1019, 'n').c_str(), 1, 8000, nullptr);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(strlen(fits), 1023u);
    axFree(fits);
    EXPECT_EQ(axSetPlayCommand(std::string(1024, 'x').c_str()), 0);
}

// Runs real commands through a small script that writes its arguments, each in brackets on its own
// line, to an output file. The play command outlives a test and is not restored, so each test sets
// its own first.
class PlayCommandRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *tmp = getenv("TMPDIR");
        dir_ = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/play_cmd_XXXXXX";
        // mkdtemp writes the final name over the X characters in place, so the other paths can be
        // built only after it.
        ASSERT_NE(mkdtemp(dir_.data()), nullptr);
        // The blank in the script's name is intended: the template itself must then be quoted
        // correctly too.
        script_ = dir_ + "/print args.sh";
        // The temporary stream closes at the end of the statement, so the script is complete
        // before a shell runs it.
        std::ofstream(script_) << "#!/bin/sh\nout=$1\nshift\n"
                                  "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$out\"\n";
        chmod(script_.c_str(), 0700);
        out_ = dir_ + "/out.txt";
    }
    void TearDown() override
    {
        // rmdir removes only an empty directory, so the files go first. A file that a test never
        // made just makes unlink fail, which does not matter here.
        for (const char *name : {"/print args.sh", "/out.txt", "/touched"}) unlink((dir_ + name).c_str());
        rmdir(dir_.c_str());
    }
    // The template that runs the script with the output file first.
    std::string templateWith(const std::string &rest) const
    {
        return "'" + script_ + "' '" + out_ + "' " + rest;
    }
    // Gives an empty string while the output file does not exist, which the tests use to tell that
    // no command has run yet.
    std::string printed() const
    {
        std::ifstream in(out_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dir_, script_, out_;
};

TEST_F(PlayCommandRun, TheShellGetsEachValueAsOneArgument)
{
    ASSERT_EQ(axSetPlayCommand(templateWith("%F -r %H %K -c %C").c_str()), 1);
    const std::string file = "my 'odd' \"file\" $(touch " + dir_ + "/touched).wav";
    EXPECT_EQ(axPlaySoundFile(file.c_str(), 2, 44100), 1);
    EXPECT_EQ(printed(), "[" + file + "]\n[-r]\n[44100]\n[44.10]\n[-c]\n[2]\n");
    // The file would exist if the shell had run the $(touch ...) part of the file name.
    EXPECT_NE(access((dir_ + "/touched").c_str(), F_OK), 0);
}

// The same hostile name must survive quotes already in the template, including text around the
// directive within one argument.
TEST_F(PlayCommandRun, QuotedPlaceholdersStillGiveOneLiteralArgument)
{
    const std::string file = "my 'odd' \"file\" $(touch " + dir_ + "/touched) `x` \\.wav";
    for (const char *rest : {"\"%F\"", "'%F'", "\"pre %F post\""}) {
        SCOPED_TRACE(rest);
        ASSERT_EQ(axSetPlayCommand(templateWith(rest).c_str()), 1);
        EXPECT_EQ(axPlaySoundFile(file.c_str(), 1, 8000), 1);
        std::string expected = std::string(rest).find("pre") != std::string::npos
                                   ? "[pre " + file + " post]\n"
                                   : "[" + file + "]\n";
        EXPECT_EQ(printed(), expected);
        EXPECT_NE(access((dir_ + "/touched").c_str(), F_OK), 0);
    }
}

// Without %C the player could not learn that the file has two channels, so the play is refused
// before a command starts, and the empty output proves it. The same template still serves one
// channel.
TEST_F(PlayCommandRun, StereoNeedsATemplateThatPassesChannels)
{
    ASSERT_EQ(axSetPlayCommand(templateWith("%F -r %H").c_str()), 1);
    EXPECT_EQ(axPlaySoundFile("a.wav", 2, 22050), 0);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(axPlaySoundFile("a.wav", 1, 22050), 1);
    EXPECT_EQ(printed(), "[a.wav]\n[-r]\n[22050]\n");
    EXPECT_EQ(axPlaySoundFile("", 1, 22050), 0);
}

// A refused template leaves the earlier one in force, shown by playing with it afterwards.
TEST_F(PlayCommandRun, AnEmptyTemplateKeepsThePlayer)
{
    ASSERT_EQ(axSetPlayCommand(templateWith("%F").c_str()), 1);
    EXPECT_EQ(axSetPlayCommand(""), 0);
    EXPECT_EQ(axSetPlayCommand(nullptr), 0);
    EXPECT_EQ(axPlaySoundFile("kept.wav", 1, 8000), 1);
    EXPECT_EQ(printed(), "[kept.wav]\n");
}

// The command does start here; its non-zero exit status alone turns the answer into 0.
TEST_F(PlayCommandRun, AFailingCommandReportsFailure)
{
    ASSERT_EQ(axSetPlayCommand("exit 3 %F"), 1);
    EXPECT_EQ(axPlaySoundFile("a.wav", 1, 8000), 0);
}

TEST_F(PlayCommandRun, AnAsynchronousPlayRunsTheSameCommand)
{
    ASSERT_EQ(axSetPlayCommand(templateWith("%F").c_str()), 1);
    EXPECT_EQ(axPlaySoundFileAsync("a b.wav", 1, 8000), 1);
    // The asynchronous call returns before the command is done, so the output is polled for up to
    // 500 times 10 ms, about 5 seconds. Waiting also keeps TearDown from removing the script too
    // early.
    for (int i = 0; i < 500 && printed().empty(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(printed(), "[a b.wav]\n");
}

} // namespace
