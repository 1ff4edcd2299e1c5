/*
 * Checks how command-line words and default texts become typed values, and what the option code
 * prints when it ends a run. The fixture tests send an argument list through parse(), which
 * creates an options object over Demo's table and then walks the words; the tests read the result
 * from Demo's fields, the captured streams and the recorded exit statuses. The plain tests skip
 * the argument list and hand single table rows to the conversion, label and list functions. Exit
 * statuses and the code set outlive a single call, so tests clear or restore them between steps.
 */
#include "base/options.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

#include "base/kanji/multibyte.h"
#include "base/memory.h"
#include "option_harness.h"

namespace {

// Takes ownership of a library string: the text is copied before axFree, so the returned value
// stays valid. A null becomes "(null)", which lets a missing result be compared as ordinary text.
std::string taken(char *text)
{
    std::string result = text != nullptr ? text : "(null)";
    axFree(text);
    return result;
}

// Builds one expected usage row: four spaces, the label padded to a column, a colon and the
// description. The 48 has to match the label width that the harness sets in SetUp.
std::string usageLine(const std::string &text, const std::string &description)
{
    std::string padded = text;
    // The size test matters because resize would also shorten: a label of 48 or more characters is
    // left whole.
    if (padded.size() < 48) padded.resize(48, ' ');
    return "    " + padded + ": " + description + "\n";
}

// The demo program's table: five rows, one of each kind of use.
struct Demo {
    int help = 0;
    double freq = 0;
    char *output = nullptr;
    // A select row writes a 32-bit integer here. Its default "0|1|@2" stores 2, because '@' marks
    // the chosen item.
    int32_t mode = 0;
    int verbose = 0;
    // The rows hold addresses of this object's own fields, so a Demo must stay where it was built;
    // the rows of a copy would still write into the original.
    AxOption table[5] = {
        {"-f", "-freq", "sampling frequency [Hz]", "freq", AX_TYPE_DOUBLE, &freq, "44100"},
        {"-o", "-output", "output file", "output", AX_TYPE_STRING, &output, nullptr},
        {"-m", nullptr, "mode", "mode|Mode", AX_TYPE_SELECT, &mode, "0|1|@2"},
        {"-v", "-verbose", "verbose", "verbose", AX_TYPE_BOOLEAN, &verbose, "False"},
        {"-h", "-help", "display this message", nullptr, AX_TYPE_BOOLEAN, &help, "False"},
    };
};

// The brackets are part of the text and appear unchanged in the usage line.
const char *file_labels[] = {"[filename...]"};

class OptionsTest : public OptionHarness {
protected:
    // The test framework builds a new fixture for each test, so the fields start from their
    // initialisers there. Within one test, they keep what the previous parse left.
    Demo demo;
    // Runs the two steps a program would: create the options object for the five rows and one file
    // label, then walk the words. The words live in the harness, so a second call to arguments()
    // replaces the storage behind the earlier argv. When the library ends the program, the hook
    // only records the status, and control can come back here.
    AxOptions *parse(std::vector<std::string> words)
    {
        char **argv = arguments(std::move(words));
        AxOptions *options = _axGetOptions(argumentCount(), argv, 5, demo.table, 1, file_labels);
        axGetOptionsValue(argumentCount(), argv, options);
        return options;
    }
};

TEST_F(OptionsTest, HelpPrintsTheExactUsageText)
{
    // Has to come before parse(), since the help text is printed while the arguments are walked.
    // The message is a format string: the 1 fills %d and gives "demo program 1".
    axSetHelpMessage(&demo.help, "demo program %d", 1);
    parse({"/usr/bin/demo", "-h"});
    // The brackets show values as the library formats them, not the default texts: "44100" appears
    // as 44100.0 and "0|1|@2" as 2. The output row has no value and so no brackets, and the help
    // row has no label. The program name is the last part of /usr/bin/demo.
    std::string expected = "demo (1)                - demo program 1\n"
                           "usage: demo [options...] [filename...]\n"
                           "options:\n" +
                           usageLine("-f -freq freq[44100.0]", "sampling frequency [Hz]") +
                           usageLine("-o -output output", "output file") + usageLine("-m mode[2]", "mode") +
                           usageLine("-v -verbose  (verbose[False])", "verbose") +
                           usageLine("-h -help", "display this message") + "\n";
    EXPECT_EQ(printed(), expected);
    EXPECT_EQ(exitStatuses(), std::vector<int>{1});
}

TEST_F(OptionsTest, DefaultsCommandLineAndFiles)
{
    TempHome &h = home;
    // The working directory belongs to the whole process, so it is saved here and put back at the
    // end. With a null buffer getcwd allocates the text, which is why it is released with free and
    // not axFree.
    char *saved = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(h.path().c_str()), 0);
    // Files and options are interleaved on purpose: a.wav, "-" and /abs/b.wav must come out in
    // order although options stand between them. A lone "-" counts as a file name, not as an
    // option.
    AxOptions *options =
        parse({"demo", "-f", "48000.5", "a.wav", "-", "-output", "x|@y.wav", "/abs/b.wav", "-m", "1"});
    EXPECT_EQ(demo.freq, 48000.5);
    EXPECT_STREQ(demo.output, "y.wav") << "a value names its choice like a default list";
    EXPECT_EQ(demo.mode, 1);
    EXPECT_EQ(demo.verbose, 0);
    // A relative name comes back joined to the working directory. The clone gives taken() a string
    // of its own to release, leaving the library's result alone.
    EXPECT_EQ(taken(xaxStrClone(axGetFile(options))), h / "a.wav");
    EXPECT_STREQ(axGetFile(options), "-");
    EXPECT_STREQ(axGetFile(options), "/abs/b.wav");
    // Each call moves on by one file, so the fourth call finds none left and returns null.
    EXPECT_EQ(axGetFile(options), nullptr);
    EXPECT_EQ(axGetFile(nullptr), nullptr);
    EXPECT_TRUE(exitStatuses().empty());
    // The given array is indexed by table row: row 0 is -f, which was on the command line, and row
    // 3 is -v, which was not.
    EXPECT_EQ(options->given[0], 1);
    EXPECT_EQ(options->given[3], 0);
    ASSERT_EQ(chdir(saved), 0);
    free(saved);
}

// A '-' form flips the flag and a '+' form leaves it as it is. From 0, "-v -verbose" goes 1 and
// back to 0, while "-v +verbose" goes to 1 and stays.
TEST_F(OptionsTest, BooleanFlagSwitchesAndPlusKeeps)
{
    struct Case {
        std::vector<std::string> words;
        int verbose;
    } cases[] = {
        {{"demo", "-v"}, 1},
        {{"demo", "-v", "-verbose"}, 0},
        {{"demo", "+v"}, 0},
        {{"demo", "-v", "+verbose"}, 1},
    };
    for (Case &c : cases) {
        // The same Demo serves the four cases, so the flag must be back at its default each time.
        // Case one leaves 1; if case two started from that, its two flips would end at 1 and not
        // at the expected 0.
        AxOptions *options = parse(c.words);
        EXPECT_EQ(demo.verbose, c.verbose) << c.words.size();
        axFreeOptionsValues(options, 1);
    }
}

TEST_F(OptionsTest, MissingValueAndUnknownOptionEndWithUsage)
{
    // The option that needs a value is the last word, so there is nothing to take for it.
    parse({"demo", "-f"});
    EXPECT_EQ(exitStatuses(), std::vector<int>{1});
    EXPECT_NE(printed().find("usage: demo"), std::string::npos);

    // Statuses accumulate in one list, so it is emptied before each step; otherwise the comparison
    // with a single 1 would also see the earlier ending.
    exitStatuses().clear();
    parse({"demo", "-z", "file"});
    EXPECT_EQ(exitStatuses(), std::vector<int>{1});
    EXPECT_NE(errors().find("demo: Unknown option -z\n"), std::string::npos);

    exitStatuses().clear();
    // The two steps of parse() are written out because the ignore flag needs the options object
    // and must be set before the words are walked.
    char **argv = arguments({"demo", "-z", "file"});
    AxOptions *options = _axGetOptions(argumentCount(), argv, 5, demo.table, 1, file_labels);
    axSetIgnoreUnknownOption(options, 1);
    axGetOptionsValue(argumentCount(), argv, options);
    EXPECT_TRUE(exitStatuses().empty());
    EXPECT_EQ(options->num_collected, 1);
}

TEST_F(OptionsTest, FileCountIsChecked)
{
    // Parsing without a file is not an error in itself; the separate check compares the files with
    // the one file label and ends with status 1.
    AxOptions *options = parse({"demo"});
    axCheckNumFile(options);
    EXPECT_EQ(exitStatuses(), std::vector<int>{1});
    EXPECT_NE(errors().find("demo: Not enough files.\n"), std::string::npos);
}

TEST_F(OptionsTest, OneStepAtATime)
{
    char **argv = arguments({"demo", "-f", "8", "take.wav"});
    AxOptions *options = _axGetOptions(argumentCount(), argv, 5, demo.table, 1, file_labels);
    // One call handles one option together with its value, so "-f" and "8" are used up here and
    // the next call returns the file name. Null marks the end of the words.
    EXPECT_STREQ(axGetOptionValue(argumentCount(), argv, options), "-f");
    EXPECT_EQ(demo.freq, 8.0);
    EXPECT_STREQ(axGetOptionValue(argumentCount(), argv, options), "take.wav");
    EXPECT_EQ(axGetOptionValue(argumentCount(), argv, options), nullptr);
    EXPECT_EQ(axGetNumOption(options), 5);
    EXPECT_EQ(axGetOptionTable(options), demo.table);
    // With null options the count is -1, which cannot be mistaken for an empty table.
    EXPECT_EQ(axGetNumOption(nullptr), -1);
    EXPECT_EQ(axGetOptionTable(nullptr), nullptr);
}

TEST_F(OptionsTest, OptionsFromAnArgumentArray)
{
    // Defaults are written to the bound fields at this point, before any argument is seen.
    AxOptions *options = initOptions(5, demo.table);
    EXPECT_EQ(demo.freq, 44100.0);
    std::string words[] = {"-f", "22050", "junk", "-v"};
    char *args[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data()};
    // The stray word "junk" makes the result 0 but does not stop the walk: -v after it still sets
    // the flag. The first two words alone give 1.
    EXPECT_EQ(axSetOptionsFromArgs(4, args, options), 0);
    EXPECT_EQ(demo.freq, 22050.0);
    EXPECT_EQ(demo.verbose, 1);
    EXPECT_EQ(axSetOptionsFromArgs(2, args, options), 1);
    axFreeOptionsValues(options, 1);
}

TEST_F(OptionsTest, ManualPage)
{
    // The message supplies the NAME line of the page, so it is set before printing.
    axSetHelpMessage(&demo.help, "demo program");
    // The suffix is dropped from the program name, giving "demo" in the text and "DEMO" in the
    // title.
    AxOptions *options = parse({"demo.EXE"});
    axPrintManPage(options, "Edits sounds.", "The team");
    std::string text = printed();
    // The parts are searched for one by one, so a mismatch names the section that differs. Dashes
    // are expected as "\-", and values use the same formatting as the usage text.
    const char *expected[] = {
        ".TH DEMO 1\n.SH NAME\ndemo \\- demo program\n",
        ".SH SYNOPSIS\n.B demo\n[\\fIoptions\\fR...] [\\fIfilename...\\fR]\n",
        ".SH DESCRIPTION\nEdits sounds.\n.SH OPTIONS\n",
        ".TP\n\\fB\\-f\\fR, \\fB\\-freq\\fR \\fIfreq\\fR[44100.0]\nsampling frequency [Hz]\n",
        ".TP\n\\fB\\-o\\fR, \\fB\\-output\\fR \\fIoutput\\fR\noutput file\n",
        ".TP\n\\fB\\-v\\fR, \\fB\\-verbose\\fR (\\fIverbose\\fR[False])\nverbose\n",
        ".TP\n\\fB\\-h\\fR, \\fB\\-help\\fR\ndisplay this message\n.SH AUTHOR\nThe team\n",
    };
    for (const char *part : expected) EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(exitStatuses(), std::vector<int>{0});
}

TEST_F(OptionsTest, UsageLineOfARowWithoutLabelOrDefault)
{
    int value = 0;
    AxOption row = {"-f", "-freq", "frequency", nullptr, AX_TYPE_INT, &value, nullptr};
    axPrintOptionUsage(&row);
    EXPECT_EQ(printed(), usageLine("-f -freq ???", "frequency"));
    // A row without a description prints nothing at all, which keeps it out of the usage text.
    AxOption hidden = {"-x", nullptr, nullptr, "x", AX_TYPE_INT, &value, "1"};
    axPrintOptionUsage(&hidden);
    EXPECT_EQ(printed(), "");
}

TEST(OptionValues, ConversionByType)
{
    int boolean = 0, integer = 0;
    int16_t shortint = 0;
    int32_t longint = 0;
    float single = 0;
    double real = 0;
    char character = 0;
    char *string = nullptr;
    // The row passes only an address and no size for a fixed array, so the array must have the
    // full AX_OPTION_TEXT_SIZE bytes.
    char array[AX_OPTION_TEXT_SIZE] = "";
    // Each case converts a text, then reads the variable back as text. The result is 1 for a
    // value, 0 for a boolean and -1 for an empty string text. Numbers stop at the first character
    // that does not fit ("12abc" gives 12) and are held to the range of their type: 40000 as a
    // short becomes 32767. In a list the item marked '@' is taken, or the first if none is marked.
    struct Case {
        int type;
        void *value;
        const char *text;
        int result;
        const char *as_text;
    } cases[] = {
        {AX_TYPE_INT, &integer, "12abc", 1, "12"},
        {AX_TYPE_INT, &integer, "  -7", 1, "-7"},
        {AX_TYPE_INT, &integer, "abc", 1, "0"},
        {AX_TYPE_INT, &integer, "99999999999", 1, "2147483647"},
        {AX_TYPE_INT, &integer, "5|6", 1, "5"},
        {AX_TYPE_INT, &integer, "@9", 1, "9"},
        {AX_TYPE_INT, &integer, "1|@3|4", 1, "3"},
        {AX_TYPE_INT, &integer, "-99999999999", 1, "-2147483648"},
        {AX_TYPE_SHORT, &shortint, "40000", 1, "32767"},
        {AX_TYPE_SHORT, &shortint, "32768", 1, "32767"},
        {AX_TYPE_SHORT, &shortint, "-32768", 1, "-32768"},
        {AX_TYPE_SHORT, &shortint, "-32769", 1, "-32768"},
        {AX_TYPE_SHORT, &shortint, "-40000", 1, "-32768"},
        {AX_TYPE_LONG, &longint, "-5", 1, "-5"},
        {AX_TYPE_LONG, &longint, "-99999999999", 1, "-2147483648"},
        {AX_TYPE_LONG, &longint, "99999999999", 1, "2147483647"},
        {AX_TYPE_SELECT, &longint, "3", 1, "3"},
        {AX_TYPE_FLOAT, &single, "2.5", 1, "2.5"},
        {AX_TYPE_DOUBLE, &real, "8000", 1, "8000.0"},
        {AX_TYPE_DOUBLE, &real, "0.125", 1, "0.125"},
        {AX_TYPE_CHAR, &character, "xyz", 1, "x"},
        {AX_TYPE_CHAR, &character, "@x", 1, "x"},
        {AX_TYPE_CHAR, &character, "|", 1, ""},
        {AX_TYPE_STRING, &string, "a b|c", 1, "a b"},
        {AX_TYPE_STRING, &string, "@name", 1, "name"},
        {AX_TYPE_STRING, &string, "x|@y.wav|z", 1, "y.wav"},
        {AX_TYPE_STRING, &string, "", -1, ""},
        {AX_TYPE_STRING_A, array, "text|more", 1, "text"},
        {AX_TYPE_STRING_A, array, "@text", 1, "text"},
        {AX_TYPE_BOOLEAN, &boolean, "True", 0, "True"},
        {AX_TYPE_BOOLEAN, &boolean, "On", 0, "True"},
        {AX_TYPE_BOOLEAN, &boolean, "yes", 0, "False"},
        {AX_TYPE_BOOLEAN, &boolean, "1", 0, "True"},
        {AX_TYPE_BOOLEAN, &boolean, "0", 0, "False"},
        {AX_TYPE_BOOLEAN, &boolean, "2", 0, "False"},
        {AX_TYPE_BOOLEAN, &boolean, "Off|@On", 0, "True"},
    };
    for (const Case &c : cases) {
        AxOption row = {"-x", nullptr, nullptr, "x", c.type, c.value, nullptr};
        EXPECT_EQ(axConvertOptionValue(&row, c.text), c.result) << c.text;
        char text[AX_OPTION_TEXT_SIZE];
        EXPECT_EQ(axGetOptionValueString(&row, text, sizeof(text)), 1);
        EXPECT_STREQ(text, c.as_text) << c.type << " " << c.text;
    }
    // Holds because the last string case in the table is the empty text; a string case added after
    // it would change this.
    EXPECT_EQ(string, nullptr) << "an empty text clears a string";
    // Starting from 5 shows that "2" really stores 0 and does not just leave the variable alone.
    boolean = 5;
    AxOption two = {"-x", nullptr, nullptr, "x", AX_TYPE_BOOLEAN, &boolean, nullptr};
    EXPECT_EQ(axConvertOptionValue(&two, "2"), 0);
    EXPECT_EQ(boolean, 0) << "only a 'T', \"1\", \"ON\" or \"On\" is true";
    // Without a variable the conversion still reports 1 but has nowhere to store, and reading the
    // value back reports 0. A null row gives -1.
    AxOption none = {"-x", nullptr, nullptr, "x", AX_TYPE_INT, nullptr, nullptr};
    EXPECT_EQ(axConvertOptionValue(&none, "5"), 1);
    char text[8];
    EXPECT_EQ(axGetOptionValueString(&none, text, sizeof(text)), 0);
    EXPECT_EQ(axConvertOptionValue(nullptr, "5"), -1);
}

TEST(OptionValues, DefaultsChooseFromLists)
{
    char *string = nullptr;
    AxOption rows[] = {
        {"-a", nullptr, nullptr, "a", AX_TYPE_STRING, &string, "a|b|@c"},
    };
    // Creating the options is enough to apply the default: the marked item "c" wins over the first
    // item "a".
    AxOptions *options = initOptions(1, rows);
    EXPECT_STREQ(string, "c");
    axFreeOptionsValues(options, 0);
    axFree(string);
}

// A fixed array takes the first 191 bytes, never half a character; an
// allocated string has room for the whole text.
TEST(OptionValues, OverLongTextsAreCutAtAWholeCharacter)
{
    char array[AX_OPTION_TEXT_SIZE] = "old";
    AxOption fixed = {"-a", nullptr, nullptr, "a", AX_TYPE_STRING_A, array, nullptr};
    const std::string kana = "\xe3\x81\x82"; // three bytes in UTF-8
    // Where a three-byte character would end past byte 191 it is dropped whole: 190 + 3 and 189 +
    // 3 are too long, 188 + 3 is exactly 191 and stays. Text after a dropped character is not
    // moved up. The list choice comes before the cut, so 200 letters followed by "|@q" give "q".
    struct Case {
        std::string text, kept;
    } cases[] = {
        {std::string(191, 'f'), std::string(191, 'f')},
        {std::string(300, 'x'), std::string(191, 'x')},
        {std::string(190, 'a') + kana, std::string(190, 'a')},
        {std::string(189, 'b') + kana + "c", std::string(189, 'b')},
        {std::string(188, 'c') + kana + "dd", std::string(188, 'c') + kana},
        {std::string(200, 'p') + "|@q", "q"},
        {std::string(150, 'r') + "|" + std::string(100, 's'), std::string(150, 'r')},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(axConvertOptionValue(&fixed, c.text.c_str()), 1) << c.text.size();
        EXPECT_EQ(std::string(array), c.kept) << c.text.size();
    }
    char *string = nullptr;
    AxOption grown = {"-s", nullptr, nullptr, "s", AX_TYPE_STRING, &string, nullptr};
    std::string path(300, 'p');
    EXPECT_EQ(axConvertOptionValue(&grown, path.c_str()), 1);
    EXPECT_EQ(std::string(string), path);
    axFree(string);
}

TEST(OptionValues, LabelsItemsAndTypes)
{
    AxOption row = {"-f", nullptr, nullptr, "freq|Frequency|10|20|Hz", AX_TYPE_INT, nullptr, nullptr};
    // Index 5 is one past the last part and must give null.
    const char *parts[] = {"freq", "Frequency", "10", "20", "Hz", nullptr};
    for (int n = 0; n < 6; n++) {
        EXPECT_EQ(taken(xaxGetOptionLabel(&row, n)), parts[n] ? parts[n] : "(null)") << n;
    }
    AxOption plain = {"-f", nullptr, nullptr, "freq", AX_TYPE_INT, nullptr, nullptr};
    EXPECT_EQ(taken(xaxGetOptionLabel(&plain, 0)), "freq");
    // A label without separators answers for index 1 as well as 0; from index 2 on, and for -1,
    // there is no part.
    EXPECT_EQ(taken(xaxGetOptionLabel(&plain, 1)), "freq");
    EXPECT_EQ(xaxGetOptionLabel(&plain, 2), nullptr);
    EXPECT_EQ(xaxGetOptionLabel(&plain, -1), nullptr);

    // Index -1 asks for the default item: the marked one, or the first when none is marked. Other
    // indexes count from 0 and return the item without its '@'. An index past the end, or an empty
    // text, gives null.
    struct Item {
        const char *text;
        int n;
        const char *item;
    } items[] = {
        {"a|@b|c", -1, "b"}, {"a|@b|c", 0, "a"}, {"a|@b|c", 1, "b"},  {"a|@b|c", 3, nullptr},
        {"a|b", -1, "a"},    {"", 0, nullptr},   {"solo", 0, "solo"},
    };
    for (const Item &c : items) {
        EXPECT_EQ(taken(xaxGetOptionValueItem(c.text, c.n)), c.item ? c.item : "(null)")
            << c.text << " " << c.n;
    }

    // A select type is compared as a long, so it matches LONG but not SELECT itself. The list flag
    // does not disturb the comparison of the basic type, and it can also be asked for on its own.
    EXPECT_EQ(axEqOptionType(AX_TYPE_SELECT, AX_TYPE_LONG), 1);
    EXPECT_EQ(axEqOptionType(AX_TYPE_SELECT, AX_TYPE_SELECT), 0);
    EXPECT_EQ(axEqOptionType(AX_TYPE_LONG | AX_TYPE_LIST, AX_TYPE_LONG), 1);
    EXPECT_EQ(axEqOptionType(AX_TYPE_INT | AX_TYPE_LIST, AX_TYPE_LIST), 1);
    EXPECT_EQ(axEqOptionType(AX_TYPE_INT | AX_TYPE_COMBO, AX_TYPE_LIST), 0);
}

// 'ポ' (83 7C) and 'ァ' (83 40) end in the bytes of '|' and '@' in Shift_JIS.
TEST(OptionValues, ChoiceListsAreMultibyteAware)
{
    // The code set applies beyond this test, so it is reset below. Without it the trail bytes
    // would be read as separators.
    ASSERT_EQ(axSetCodeSet("CP932"), 1);
    // Bytes 83 7C form the first character, so the separator is the third byte, not the second.
    // The '@' after it is the mark, and the item 83 40 keeps its own trailing 40.
    EXPECT_EQ(taken(xaxGetOptionValueItem("\x83\x7c|@\x83\x40", -1)), "\x83\x40");
    EXPECT_EQ(taken(xaxGetOptionValueItem("\x83\x7c|b", 0)), "\x83\x7c");
    axSetCodeSet(nullptr);
}

} // namespace
