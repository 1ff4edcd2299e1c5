/*
 * Saves the values of an option table to a text file of "key value" lines, reads them back, and
 * checks the application id and the setup file name. The usual path is axSetSetup to choose the
 * file, _axGetOptions to set defaults and read it, axGetOptionsValue to apply the command line,
 * and axWriteSetup or axExit(0) to store the result. The id, the file name and the global options
 * are process-wide state, so tests reset or release what they set. The later tests make writes
 * fail and check that the old file survives, or look at lines that do not fit their row.
 */
#include "base/setup.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/memory.h"
#include "base/replace_file.h"
#include "option_harness.h"

namespace {

// Reads in binary mode so that line ends arrive as stored. A file that cannot be opened gives an
// empty string.
std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts the names in dir, which must be a folder that can be opened. A name with a leading dot
// counts only if it is longer than two characters: this drops . and .. but still finds hidden
// temporary files with longer names.
int countEntries(const std::string &dir)
{
    int count = 0;
    DIR *stream = opendir(dir.c_str());
    while (dirent *entry = readdir(stream)) count += entry->d_name[0] != '.' || strlen(entry->d_name) > 2;
    closedir(stream);
    return count;
}

TEST(ApplicationId, PartsByCountOfSlashes)
{
    // The cases run in order and build on each other, since a part that the id does not mention
    // keeps its former value: "tool/3" sets application and version and leaves "maker" in place.
    // Two slashes set all three parts, empty ones included. The result is 0 when the application
    // name ends up empty.
    struct Case {
        const char *id;
        int result;
        const char *company, *application, *version;
    } cases[] = {
        {"//", 0, "", "", ""},
        {"maker/orvane/2.1", 1, "maker", "orvane", "2.1"},
        {"tool/3", 1, "maker", "tool", "3"},
        {"solo", 1, "maker", "solo", "3"},
        {"a//c", 0, "a", "", "c"},
        {"", 0, "a", "", "c"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(axSetApplicationId(c.id), c.result) << c.id;
        EXPECT_STREQ(axGetCompanyName(), c.company) << c.id;
        EXPECT_STREQ(axGetApplicationName(), c.application) << c.id;
        EXPECT_STREQ(axGetApplicationVersion(), c.version) << c.id;
    }
    EXPECT_EQ(axSetApplicationId(nullptr), 0);
    // An overlong id is cut to 191 characters and still accepted.
    std::string long_id(300, 'x');
    EXPECT_EQ(axSetApplicationId(long_id.c_str()), 1);
    EXPECT_EQ(strlen(axGetApplicationName()), 191u);
    // Empties all three parts again, since they outlive this test.
    axSetApplicationId("//");
    int handle = 0;
    axSetInstanceHandle(&handle);
    EXPECT_EQ(axGetInstanceHandle(), &handle);
    // handle is a local variable, so its address must not stay registered after the test.
    axSetInstanceHandle(nullptr);
}

// Every kind of value the setup file keeps.
struct Settings {
    int flag = 0, two = 0, count = 0;
    int16_t small = 0;
    int32_t big = 0, choice = 0;
    float single = 0;
    double real = 0;
    char letter = 0;
    // Owned by this object and released with axFree, so it must point to memory from the library's
    // allocator or be null, not to a literal.
    char *name = nullptr;
    char fixed[AX_OPTION_TEXT_SIZE] = "";
    // The rows hold the addresses of the members above, so a copy of a Settings would still write
    // into the original. The columns used here are the command-line flag, the label, the key in
    // the file, the type, the variable and the default. "0|@1" yields the default 1, the choice
    // marked with @. The last row has no key and so leaves no line in the file.
    AxOption table[12] = {
        {"-b", nullptr, "flag", "flag", AX_TYPE_BOOLEAN, &flag, "False"},
        {nullptr, nullptr, nullptr, "two", AX_TYPE_BOOLEAN, &two, nullptr},
        {"-c", nullptr, "count", "count|Count", AX_TYPE_INT, &count, "3"},
        {nullptr, nullptr, nullptr, "small", AX_TYPE_SHORT, &small, nullptr},
        {nullptr, nullptr, nullptr, "big", AX_TYPE_LONG, &big, nullptr},
        {nullptr, nullptr, nullptr, "choice", AX_TYPE_SELECT, &choice, "0|@1"},
        {nullptr, nullptr, nullptr, "single", AX_TYPE_FLOAT, &single, nullptr},
        {"-r", nullptr, "real", "real", AX_TYPE_DOUBLE, &real, "44100"},
        {nullptr, nullptr, nullptr, "letter", AX_TYPE_CHAR, &letter, nullptr},
        {"-n", nullptr, "name", "name", AX_TYPE_STRING, &name, "default name"},
        {nullptr, nullptr, nullptr, "fixed", AX_TYPE_STRING_A, fixed, nullptr},
        {"-q", nullptr, "not kept", nullptr, AX_TYPE_INT, &count, nullptr},
    };
    // The global options may still point at this table: release them first.
    ~Settings()
    {
        AxOptions *global = _axGetGlobalOptions();
        // Releases the global options only if they still refer to this very table; another
        // Settings may have been loaded since.
        if (global != nullptr && global->option == table) axFreeOptionsValues(global, 1);
        axFree(name);
    }
    // Replaces the owned name, or clears it for null. The old text is freed first, so text must
    // not point into the current name.
    void setName(const char *text)
    {
        axFree(name);
        name = text != nullptr ? xaxStrClone(text) : nullptr;
    }
};

class SetupTest : public OptionHarness {
protected:
    std::string path() { return home / "settings"; }
    // Registers the table as the global options and fills in defaults, then values from the setup
    // file if a name has been set. Words after the program name act as command-line arguments. The
    // 12 must match the number of rows in Settings::table.
    AxOptions *load(Settings &settings, std::vector<std::string> words = {"demo"})
    {
        char **argv = arguments(std::move(words));
        return _axGetOptions(argumentCount(), argv, 12, settings.table, 0, nullptr);
    }
};

TEST_F(SetupTest, WrittenFormat)
{
    Settings settings;
    AxOptions *options = load(settings);
    // A boolean is written True only for 1, so this 2 must come out as False.
    settings.two = 2;
    // The reader squeezes runs of blanks and cuts at #, so the writer has to escape both. The
    // single blank before #1 needs no escape.
    settings.setName("a  b #1");
    strcpy(settings.fixed, " lead");
    ASSERT_EQ(axWriteSetup(path().c_str(), options), 1);
    // Rows appear in table order under their first key, so "count|Count" is written as count. A
    // zero letter becomes a pair of quotes.
    EXPECT_EQ(readText(path()), "flag False\n"
                                "two False\n"
                                "count 3\n"
                                "small 0\n"
                                "big 0\n"
                                "choice 1\n"
                                "single 0.000000\n"
                                "real 44100.000000\n"
                                "letter \"\"\n"
                                "name a\\ \\ b \\#1\n"
                                "fixed \\ lead\n");
    struct stat info;
    ASSERT_EQ(stat(path().c_str(), &info), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SetupTest, RoundTripKeepsEveryValue)
{
    // Each text would change if written bare: outer blanks would be trimmed, double blanks
    // squeezed, and a newline would end the line. The literal pair of quotes must not be taken for
    // the empty value, nor a backslash followed by n for a newline.
    const char *texts[] = {"",          "  lead", "a  b",        "trail ", "tab\there", "new\nline", "back\\",
                           "q\"uote's", "#hash",  "|pipe@ x|@y", "\"\"",   "x\\ny",     "\\ ",       "plain"};
    for (const char *text : texts) {
        Settings written;
        AxOptions *options = load(written);
        written.flag = 1;
        written.two = 2;
        written.count = -12;
        written.small = -300;
        written.big = INT32_MIN;
        written.choice = 7;
        written.single = 0.1f;
        // The sum is 0.30000000000000004, not the double nearest to 0.3. The six decimals that are
        // enough for 44100.000000 would lose the difference, so the file has to carry more digits
        // here.
        written.real = 0.1 + 0.2;
        // The first character also tests the letter row, with a blank, #, |, a quote and a
        // backslash among them. The empty text has none, so z is used.
        written.letter = text[0] != '\0' ? text[0] : 'z';
        written.setName(text);
        axStrCopy(written.fixed, sizeof(written.fixed), text);
        ASSERT_EQ(axWriteSetup(path().c_str(), options), 1);
        axFreeOptionsValues(options, 0);

        Settings read;
        AxOptions *again = load(read);
        ASSERT_EQ(axReadSetup(path().c_str(), again), 1);
        EXPECT_EQ(read.flag, 1);
        EXPECT_EQ(read.two, 0) << "a 2 is written False";
        EXPECT_EQ(read.count, -12);
        EXPECT_EQ(read.small, -300);
        EXPECT_EQ(read.big, INT32_MIN);
        EXPECT_EQ(read.choice, 7);
        EXPECT_EQ(read.single, 0.1f);
        EXPECT_EQ(read.real, 0.1 + 0.2);
        EXPECT_EQ(read.letter, text[0] != '\0' ? text[0] : 'z');
        // A null name counts as the empty text. On failure the message shows the file as written.
        EXPECT_STREQ(read.name != nullptr ? read.name : "", text) << readText(path());
        EXPECT_STREQ(read.fixed, text);
        axFreeOptionsValues(again, 0);
    }
}

TEST_F(SetupTest, ReaderAcceptsEveryLineEndAndIgnoresWhatItDoesNotKnow)
{
    for (const char *end : {"\n", "\r\n", "\r"}) {
        // Puts the awkward lines in one file: an unknown key, blank runs, an empty line, a key
        // with no value, a key followed only by blanks, a trailing comment, and a last line
        // without a line end.
        std::string text = std::string("# settings") + end + "count 5" + end + "unknown 9" + end + "Count 6" +
                           end + "name   two  words  " + end + end + "real" + end + "real   " + end +
                           "choice 4 # note" + end + "count 7";
        // Binary mode keeps \r\n as given. The temporary stream is destroyed at the end of the
        // statement, so the file is complete before it is read.
        std::ofstream(path(), std::ios::binary) << text;
        Settings settings;
        AxOptions *options = load(settings);
        ASSERT_EQ(axReadSetup(path().c_str(), options), 1);
        EXPECT_EQ(settings.count, 7) << "a later line wins";
        EXPECT_STREQ(settings.name, "two words");
        EXPECT_EQ(settings.real, 44100.0) << "an empty value keeps the default";
        EXPECT_EQ(settings.choice, 4);
        axFreeOptionsValues(options, 1);
    }
    Settings settings;
    AxOptions *options = load(settings);
    EXPECT_EQ(axReadSetup((home / "missing").c_str(), options), 0);
    EXPECT_EQ(axReadSetup("", options), 0);
    EXPECT_EQ(axReadSetup(path().c_str(), nullptr), 0);
}

TEST_F(SetupTest, OverLongLineIsIgnoredNotCut)
{
    // Had the line been cut, name would hold thousands of v's; it must keep its default instead,
    // and the next line must still be read.
    std::string value(20000, 'v');
    std::ofstream(path()) << "name " << value << "\ncount 9\n";
    Settings settings;
    AxOptions *options = load(settings);
    ASSERT_EQ(axReadSetup(path().c_str(), options), 1);
    EXPECT_STREQ(settings.name, "default name");
    EXPECT_EQ(settings.count, 9);
    EXPECT_NE(errors().find("line too long"), std::string::npos);
}

TEST_F(SetupTest, CommandLineWinsOverTheSetupFile)
{
    std::ofstream(path()) << "count 5\nreal 8000\nname from setup\n";
    axSetSetup(path().c_str());
    EXPECT_EQ(std::string(axGetSetupFileName()), path()) << "an absolute name is kept";
    Settings settings;
    char **argv = arguments({"demo", "-c", "11"});
    // argv is needed already here: rows that it sets are skipped while the file is read, so count
    // stays at its default until the command line is applied. The order of strength is default,
    // file, command line.
    AxOptions *options = _axGetOptions(argumentCount(), argv, 12, settings.table, 0, nullptr);
    EXPECT_EQ(settings.count, 3) << "the line for a row given on the command line is skipped";
    EXPECT_EQ(settings.real, 8000.0);
    EXPECT_STREQ(settings.name, "from setup");
    // Only this call stores the 11; the call above just noted that the row was given.
    axGetOptionsValue(argumentCount(), argv, options);
    EXPECT_EQ(settings.count, 11);
}

TEST_F(SetupTest, NamesAndTheirBaseNames)
{
    // A bare name and one under ~/ both end up in the application's configuration folder. An
    // absolute name, or one that ends in a slash, stays as it is.
    struct Case {
        const char *name;
        std::string full;
    } cases[] = {
        {"~/.orvane", home / ".config/orvane/.orvane"},
        {".orvane", home / ".config/orvane/.orvane"},
        {"/etc/x/.orvane", "/etc/x/.orvane"},
        {"dir/", "dir/"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(axSetSetup(c.name), 1);
        EXPECT_EQ(std::string(axGetSetupFileName()), c.full);
    }
    axSetSetup("~/.orvane");
    EXPECT_EQ(axIsSetupFileName("/elsewhere/.orvane"), 1);
    EXPECT_EQ(axIsSetupFileName("/elsewhere/.other"), 0);

    Settings settings;
    AxOptions *options = load(settings);
    settings.count = 42;
    ASSERT_EQ(axWriteSetup("/nowhere/.orvane", options), 1) << "the same base name means our file";
    EXPECT_NE(readText(home / ".config/orvane/.orvane").find("count 42\n"), std::string::npos);
    // Null forgets the name, after which no base name matches.
    EXPECT_EQ(axSetSetup(nullptr), 0);
    EXPECT_EQ(axGetSetupFileName(), nullptr);
    EXPECT_EQ(axIsSetupFileName("/elsewhere/.orvane"), 0);
}

// The demo program: values persist between runs through axExit(0).
TEST_F(SetupTest, ValuesPersistAcrossRuns)
{
    {
        Settings first;
        axSetSetup("~/.orvane");
        char **argv = arguments({"demo", "-c", "17", "-n", "take one.wav"});
        AxOptions *options = _axGetOptions(argumentCount(), argv, 12, first.table, 0, nullptr);
        // Stores 17 and the name in the variables, which axExit then writes to the file.
        axGetOptionsValue(argumentCount(), argv, options);
        // The test relies on axExit returning here, and continues with what it left behind.
        axExit(0);
        EXPECT_EQ(axGetSetupFileName(), nullptr) << "the exit routine forgets the name";
        EXPECT_EQ(_axGetGlobalOptions(), nullptr) << "and releases the options";
        // Keeps ~Settings from handing the old pointer to axFree once axExit has released the
        // options.
        first.name = nullptr;
    }
    EXPECT_NE(readText(home / ".config/orvane/.orvane").find("name take one.wav\n"), std::string::npos);
    Settings second;
    // Must be set again, because axExit forgot the name; otherwise load() would yield only the
    // defaults.
    axSetSetup("~/.orvane");
    load(second);
    EXPECT_EQ(second.count, 17);
    EXPECT_STREQ(second.name, "take one.wav");
    // A nonzero status forgets the name as well, and the file still holds count 17 afterwards.
    axExit(3);
    EXPECT_EQ(axGetSetupFileName(), nullptr);
    second.name = nullptr;
    EXPECT_NE(readText(home / ".config/orvane/.orvane").find("count 17\n"), std::string::npos);
}

TEST_F(SetupTest, FailedWriteLeavesTheOldFile)
{
    // A folder of its own, so that countEntries sees the target and any leftover temporary file
    // but nothing else.
    std::string dir = home / "locked";
    mkdir(dir.c_str(), 0700);
    std::string target = dir + "/settings";
    std::ofstream(target) << "count 5\n";
    Settings settings;
    AxOptions *options = load(settings);
    // 64 KiB of text carries the output far beyond the 4 KiB limit set below.
    settings.setName(std::string(64 * 1024, 'x').c_str());

    // A full disk: writes beyond 4 KiB fail with EFBIG in a child process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of SIGXFSZ would kill the child. With the signal ignored, the write
        // call fails with EFBIG and axWriteSetup gets to handle it.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        // The limit cannot be raised again without privilege, so it is set in the child and leaves
        // the test process alone.
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit skips the exit handlers and stream buffers inherited from the parent. Exit status
        // 0 means that the write reported its failure.
        _exit(axWriteSetup(target.c_str(), options) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write must report failure";
    EXPECT_EQ(readText(target), "count 5\n");
    EXPECT_EQ(countEntries(dir), 1) << "no temporary file is left";

    // Root is not bound by permission bits, so the write would succeed and the check would mean
    // nothing.
    if (geteuid() != 0) {
        // The new content goes to another file in the same folder first, so taking away write
        // access to the folder is enough to stop it, though the target itself stays writable.
        chmod(dir.c_str(), 0500);
        EXPECT_EQ(axWriteSetup(target.c_str(), options), 0);
        // Gives access back for the steps below and for removing the folder.
        chmod(dir.c_str(), 0700);
        EXPECT_EQ(readText(target), "count 5\n");
        EXPECT_NE(errors().find("Can't open setup file: " + target), std::string::npos);
    }
    // The last steps of the write fail: each is reported with its cause.
    for (AxReplaceStep step : {AX_REPLACE_SYNC, AX_REPLACE_CLOSE, AX_REPLACE_RENAME}) {
        SCOPED_TRACE(step);
        // Makes the chosen step fail with EIO until the error is set back to 0.
        axSetReplaceFileStepFailure(step, EIO);
        EXPECT_EQ(axWriteSetup(target.c_str(), options), 0);
        axSetReplaceFileStepFailure(step, 0);
        EXPECT_EQ(readText(target), "count 5\n");
        EXPECT_EQ(countEntries(dir), 1);
        EXPECT_NE(errors().find("Can't open setup file: " + target + " (" + strerror(EIO) + ")\n"),
                  std::string::npos)
            << errors();
    }
    // The writer does not create a missing parent folder; it reports the failure.
    std::string nowhere = dir + "/missing/settings";
    EXPECT_EQ(axWriteSetup(nowhere.c_str(), options), 0);
    EXPECT_NE(errors().find("Can't open setup file: " + nowhere + " (No such file or directory)\n"),
              std::string::npos)
        << errors();
    settings.setName("short");
    // After all the failures an ordinary write still works and leaves just the one file.
    EXPECT_EQ(axWriteSetup(target.c_str(), options), 1);
    EXPECT_EQ(countEntries(dir), 1);
}

} // namespace

namespace {

// A hand-written value too long for its array is cut to what the row can
// hold; writing the file again must not replace the user's line with the
// cut value.
TEST_F(SetupTest, CutLineIsWrittenBackUnchanged)
{
    // The escaped blank tells the raw line from the decoded text: only a copy of the original line
    // still has the backslash.
    std::string cut_line = "fixed " + std::string(300, 'x') + "\\ y";
    std::ofstream(path()) << cut_line << "\ncount 9\n";
    {
        Settings settings;
        AxOptions *options = load(settings);
        ASSERT_EQ(axReadSetup(path().c_str(), options), 1);
        EXPECT_EQ(std::string(settings.fixed), std::string(191, 'x'));
        EXPECT_EQ(settings.count, 9);
        settings.count = 10;
        // fixed still holds the cut value, so its original line goes back into the file, while the
        // changed count is written as usual.
        ASSERT_EQ(axWriteSetup(path().c_str(), options), 1);
        std::string text = readText(path());
        EXPECT_NE(text.find("\n" + cut_line + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\ncount 10\n"), std::string::npos) << text;

        // A value that differs from the cut one means the program changed it, so the long line is
        // given up.
        strcpy(settings.fixed, "changed");
        ASSERT_EQ(axWriteSetup(path().c_str(), options), 1);
        text = readText(path());
        EXPECT_NE(text.find("\nfixed changed\n"), std::string::npos) << "the program's own change wins";
        EXPECT_EQ(text.find(std::string(300, 'x')), std::string::npos);
        axFreeOptionsValues(options, 1);
    }
    // The second line for the same key replaces the value and also drops the long line kept from
    // the first.
    std::ofstream(path()) << cut_line << "\nfixed short\n";
    Settings settings;
    AxOptions *options = load(settings);
    ASSERT_EQ(axReadSetup(path().c_str(), options), 1);
    EXPECT_STREQ(settings.fixed, "short");
    ASSERT_EQ(axWriteSetup(path().c_str(), options), 1);
    EXPECT_NE(readText(path()).find("\nfixed short\n"), std::string::npos) << "a later line wins";
    axFreeOptionsValues(options, 1);
}

// Values the program wrote come back as written, though the same text on
// the command line would name a choice; the numbers follow the choice rule.
TEST_F(SetupTest, ReadValuesOfEveryType)
{
    // Text and letter rows keep | and @ as plain characters. For numbers "5|6" takes the first
    // choice, 5, and "1|@7" the marked one, 7. For booleans True and On count as true, while 2 and
    // yes give False.
    struct Case {
        const char *line;
        const char *key;
        const char *value;
    } cases[] = {
        {"name a|@b", "name", "a|@b"}, {"name @home", "name", "@home"}, {"fixed x|y", "fixed", "x|y"},
        {"letter |", "letter", "|"},   {"count 5|6", "count", "5"},     {"count 1|@7", "count", "7"},
        {"choice @3", "choice", "3"},  {"flag True", "flag", "True"},   {"flag 2", "flag", "False"},
        {"flag On", "flag", "True"},   {"flag yes", "flag", "False"},
    };
    for (const Case &c : cases) {
        // The default of flag is False, so setting it to True first proves that "flag yes" and
        // "flag 2" really switch it off rather than being ignored.
        std::ofstream(path()) << "flag True\n" << c.line << "\n";
        Settings settings;
        AxOptions *options = load(settings);
        ASSERT_EQ(axReadSetup(path().c_str(), options), 1);
        for (int i = 0; i < 12; i++) {
            // Finds the row by its first key. The key is a separate string that has to be freed on
            // each pass, hence before the continue; it is null for the row without a key.
            char *key = xaxGetOptionLabel(&settings.table[i], 0);
            bool match = key != nullptr && strcmp(key, c.key) == 0;
            axFree(key);
            if (!match) continue;
            char text[AX_OPTION_TEXT_SIZE];
            ASSERT_EQ(axGetOptionValueString(&settings.table[i], text, sizeof(text)), 1);
            EXPECT_STREQ(text, c.value) << c.line;
        }
        axFreeOptionsValues(options, 1);
    }
}

} // namespace
