// The file-format dialog met through File > Open with "Auto Detect" on
// headerless files (OK opens with the chosen format, Cancel opens nothing,
// unusable values keep the dialog up with a message), and the property
// dialog against what orvane-info prints for the same file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "app/dialogs/format_dialog.h"
#include "app/settings/config.h"
#include "app/wave/wave_access.h"
#include "app/window/drawing/window_rec.h"
#include "editor_harness.h"
#include "file_test_support.h"
#include "menu_test_support.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"

namespace {

using namespace editor_harness;
using file_test::choose;
using file_test::copyFixture;
using file_test::decode16;
using file_test::documentSamples;
using file_test::readBytes;
using menu_test::openWindows;

// Goes beside the path in a responder's file answer; the frequency data test puts 2 in the same
// place and gets a frequency window from the same menu command.
const int kAutoDetect = 0;

// What the user sets in the format dialog; NULL leaves a field as shown.
struct FormatChoice {
    // Format and bits name entries to select in lists, while rate and channels are typed as text,
    // so those two can hold unusable input such as "fast" or "1.5".
    const char *format;
    const char *bits;
    const char *rate;
    const char *channels;
};

AxComponent *fieldOf(AxComponent *frame, const char *name) { return findNamed(frame, name); }

// Sets only the fields whose text is given and presses no button: the caller clicks OK or Cancel
// afterwards, which decides whether the values count.
void fill(AxComponent *frame, const FormatChoice &choice)
{
    if (choice.format) axSelectListItem(fieldOf(frame, "formatField"), choice.format);
    if (choice.bits) axSelectListItem(fieldOf(frame, "bitField"), choice.bits);
    // The name belongs to the whole parameter field; the typing has to go to the inner field that
    // holds the text.
    if (choice.rate) typeInto(AX_PARAM_FIELD(fieldOf(frame, "sampRateField"))->field, choice.rate);
    if (choice.channels) typeInto(AX_PARAM_FIELD(fieldOf(frame, "channelField"))->field, choice.channels);
}

// Returns a copy, so the text outlives the dialog it was read from. A field without text gives an
// empty string, because a std::string must not be built from a null pointer.
std::string shown(AxComponent *frame, const char *name)
{
    const char *text = axGetTextString(fieldOf(frame, name));
    return text ? text : "";
}

class FormatDialogTest : public ::testing::Test {
protected:
    // Runs after a fatal assertion too, so a test that stops halfway still leaves no editor behind
    // for the next one.
    void TearDown() override { stopEditor(); }
    // With no files the editor still shows one window, which has no document; most tests here
    // begin that way. NULL means that no window came up, so callers assert on the result before
    // using it.
    OvWindowRec *start(const std::vector<std::string> &files)
    {
        startEditor(files);
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = openWindows();
        return open.empty() ? nullptr : open.front();
    }
    // Opens path through File > Open with "Auto Detect", the dialog
    // answered by steps.
    void openAutoDetect(OvWindowRec *window, const std::string &path,
                        std::vector<std::function<void(AxComponent *)>> steps)
    {
        // The responder takes file answers and steps in order, by index. Both indices go back to 0
        // with the new lists, so a test can call this repeatedly, as the unusable values test does
        // for each of its cases.
        responder().file_answers = {{path, kAutoDetect}};
        responder().next_file = 0;
        responder().steps = std::move(steps);
        responder().next_step = 0;
        // The steps run before this returns, so they may capture the caller's locals by reference
        // and the caller can check the outcome at once. If the menu item is missing, the assertion
        // leaves only choose, and the test goes on to its own checks.
        choose(window, "open");
    }
};

TEST_F(FormatDialogTest, OkOpensTheHeaderlessFileWithTheChosenFormat)
{
    OvWindowRec *window = start({});
    ASSERT_NE(window, nullptr);
    // The byte order matters to the sample check below: the bytes 01 00 are 256 read big-endian
    // but 1 read little-endian, so a document opened in the wrong order would not match.
    const std::string path = copyFixture("app/open_big.raw", "big.raw");
    std::string title;
    // The title is taken inside the step, while the dialog exists. It stays empty if no dialog
    // comes up, and the comparison after the call then fails.
    openAutoDetect(window, path, {[&](AxComponent *frame) {
                       title = file_test::titleOf(frame);
                       fill(frame, {"Big Endian", "16", "8000", "2"});
                       clickNamed(frame, "_OkButton");
                   }});
    EXPECT_EQ(title, "Select Format: " + path);
    EXPECT_EQ(responder().frames_closed, 0);
    EXPECT_TRUE(responder().boxes.empty());
    ASSERT_NE(window->wave, nullptr);
    EXPECT_EQ(ovGetNumChannel(window->wave), 2);
    EXPECT_EQ(ovGetSampBit(window->wave), 16);
    EXPECT_EQ(ovGetSampRate(window->wave), 8000.0);
    // sox wrote the same samples little-endian.
    EXPECT_EQ(documentSamples(window), decode16(readBytes(file_test::fixture("app/open_little.raw")), false));
    // OK also stores the choice in the window's configuration, where the second dialog of this
    // test finds its starting values.
    OvConfigRec *config = window->config;
    EXPECT_STREQ(config->raw_file_format, "Big Endian");
    EXPECT_EQ(config->raw_samp_bit, 16);
    EXPECT_EQ(config->raw_samp_freq, 8000.0);
    EXPECT_EQ(config->raw_num_channel, 2);

    // The next headerless file starts from the format chosen last.
    std::map<std::string, std::string> preset;
    // Set by hand because openAutoDetect chooses "open", and this part goes through "openNew". The
    // indices are reset for the same reason as there.
    responder().file_answers = {{path, kAutoDetect}};
    responder().next_file = 0;
    responder().steps = {[&](AxComponent *frame) {
        for (const char *name : {"formatField", "bitField", "sampRateField", "channelField"})
            preset[name] = shown(frame, name);
        clickNamed(frame, "_CancelButton");
    }};
    responder().next_step = 0;
    choose(window, "openNew");
    // Compared as text, so the form counts as well: the rate is "8000" here, whereas the property
    // dialog writes its rate with a decimal, as in "22050.0".
    EXPECT_EQ(preset, (std::map<std::string, std::string>{{"formatField", "Big Endian"},
                                                          {"bitField", "16"},
                                                          {"sampRateField", "8000"},
                                                          {"channelField", "2"}}));
}

TEST_F(FormatDialogTest, FloatChoiceGivesBitsCode33AndTheFloatSamples)
{
    OvWindowRec *window = start({});
    ASSERT_NE(window, nullptr);
    const std::string path = copyFixture("editor/file_float.raw", "float.raw");
    openAutoDetect(window, path, {[&](AxComponent *frame) {
                       fill(frame, {"Little Endian", "32 (float)", "8000", "1"});
                       clickNamed(frame, "_OkButton");
                   }});
    // 33 is the bits code that stands for the "32 (float)" entry, in the configuration and in the
    // document alike.
    EXPECT_EQ(window->config->raw_samp_bit, 33);
    ASSERT_NE(window->wave, nullptr);
    EXPECT_EQ(ovGetSampBit(window->wave), 33);
    const std::string bytes = readBytes(path);
    // One channel of four-byte values, so each four bytes of the file make one expected sample.
    std::vector<double> expected(bytes.size() / 4);
    for (size_t i = 0; i < expected.size(); i++) {
        float value;
        // Copied bytewise since the string's data need not be aligned for a float. The value is
        // taken in the machine's own byte order, which has to be little-endian to agree with the
        // format chosen above.
        memcpy(&value, bytes.data() + 4 * i, 4);
        expected[i] = value;
    }
    const std::vector<double> samples = documentSamples(window);
    // Fatal, because the loop below indexes both vectors by the same position. It also catches a
    // document that was not read whole, for which documentSamples returns nothing.
    ASSERT_EQ(samples.size(), expected.size());
    for (size_t i = 0; i < samples.size(); i++) EXPECT_NEAR(samples[i], expected[i], 1e-7) << i;
}

TEST_F(FormatDialogTest, FrequencyDataOpensAFrequencyWindowAfterTheDialog)
{
    OvWindowRec *window = start({});
    ASSERT_NE(window, nullptr);
    const std::string path = copyFixture("app/open_big.raw", "spectrum.raw");
    int dialogs = 0;
    responder().file_answers = {{path, 2}};
    responder().steps = {[&](AxComponent *frame) {
        // Counts inside the step, so 0 afterwards would mean that the file was opened without
        // asking for a format.
        dialogs++;
        fill(frame, {"Big Endian", "16", "8000", "1"});
        clickNamed(frame, "_OkButton");
    }};
    choose(window, "open");
    EXPECT_EQ(dialogs, 1);
    ASSERT_NE(window->wave, nullptr);
    EXPECT_EQ(window->data_type, OV_WINDOW_FREQUENCY_DATA);
    EXPECT_EQ(ovGetTotalLength(window->wave), 160);
}

TEST_F(FormatDialogTest, CancelOpensNothingAndKeepsTheSettings)
{
    OvWindowRec *window = start({});
    ASSERT_NE(window, nullptr);
    OvConfigRec *config = window->config;
    // Copied into a string, so that the later check compares the text with what it was before the
    // dialog, even if the configuration's own text is overwritten.
    const std::string before_format = config->raw_file_format;
    const int bits = config->raw_samp_bit, channels = config->raw_num_channel;
    const double rate = config->raw_samp_freq;
    const std::string path = copyFixture("app/open_big.raw", "big.raw");
    openAutoDetect(window, path, {[&](AxComponent *frame) {
                       // The fields are changed before Cancel, so a dialog that stored values as
                       // they were entered would be noticed.
                       fill(frame, {"U-law", "8", "11025", "3"});
                       clickNamed(frame, "_CancelButton");
                   }});
    EXPECT_EQ(window->wave, nullptr);
    EXPECT_EQ(openWindows().size(), 1u);
    EXPECT_TRUE(responder().boxes.empty());
    EXPECT_EQ(config->raw_file_format, before_format);
    EXPECT_EQ(config->raw_samp_bit, bits);
    EXPECT_EQ(config->raw_num_channel, channels);
    EXPECT_EQ(config->raw_samp_freq, rate);
}

// Files that are no sound files: a FIFO is refused with the open message
// and what it is, without a format to choose (nothing waits for a writer),
// and an empty file read raw becomes an empty document in the window.
TEST_F(FormatDialogTest, AFifoGivesTheOpenMessageAndAnEmptyFileAnEmptyDocument)
{
    OvWindowRec *window = start({});
    ASSERT_NE(window, nullptr);
    const std::string fifo = scratchFolder() + "/pipe.wav";
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here: an
    // editor that tried it would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Serves both halves. For the FIFO it must stay unused, which the index still at 0 shows; for
    // the empty file it supplies the format.
    const auto little_mono = [](AxComponent *frame) {
        fill(frame, {"Little Endian", "16", "8000", "1"});
        clickNamed(frame, "_OkButton");
    };
    openAutoDetect(window, fifo, {little_mono});
    EXPECT_EQ(window->wave, nullptr);
    EXPECT_EQ(responder().next_step, 0u) << "no format dialog";
    EXPECT_EQ(responder().boxes, (std::vector<std::string>{"Error: Can't open file: " + fifo +
                                                           "\nit is a named pipe, not a sound file"}));

    const std::string empty = scratchFolder() + "/empty.raw";
    FILE *fp = fopen(empty.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(fclose(fp), 0);
    // The FIFO's message is still recorded, and the last check expects no message from the empty
    // file.
    responder().boxes.clear();
    openAutoDetect(window, empty, {little_mono});
    pump();
    // A document of length 0 is distinct from no document: the refused FIFO left the window's wave
    // NULL.
    ASSERT_NE(window->wave, nullptr);
    EXPECT_EQ(ovGetTotalLength(window->wave), 0);
    EXPECT_TRUE(responder().boxes.empty());
}

TEST_F(FormatDialogTest, UnusableValuesKeepTheDialogUpWithAMessage)
{
    struct Case {
        FormatChoice choice;
        const char *label;
    };
    // Each case spoils one value and keeps the other usable, so the message can name only the
    // spoiled field.
    const Case cases[] = {
        {{"Raw", "16", "0", "2"}, "Sampling Frequency"},
        {{"Raw", "16", "-8000", "2"}, "Sampling Frequency"},
        {{"Raw", "16", "fast", "2"}, "Sampling Frequency"},
        {{"Raw", "16", "nan", "2"}, "Sampling Frequency"},
        // Rates no reader takes: below one point a second, above the
        // largest rate a wave may have.
        {{"Raw", "16", "0.5", "2"}, "Sampling Frequency"},
        {{"Raw", "16", "3e9", "2"}, "Sampling Frequency"},
        {{"Raw", "16", "8000", "0"}, "Number of Channel"},
        {{"Raw", "16", "8000", "5000"}, "Number of Channel"},
        {{"Raw", "16", "8000", "1.5"}, "Number of Channel"},
    };
    OvWindowRec *window = start({});
    ASSERT_NE(window, nullptr);
    const std::string path = copyFixture("app/open_big.raw", "big.raw");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.choice.rate) + " Hz, " + c.choice.channels + " channels");
        // Cleared for each case, so that the count of one below covers this case's message alone.
        responder().boxes.clear();
        responder().next_answer = 0;
        OvConfigRec *config = window->config;
        const double rate = config->raw_samp_freq;
        const int channels = config->raw_num_channel;
        // Becomes true only in the second step, which runs only if the dialog is still waiting
        // after the message. That step also cancels, since the modal dialog has to end before the
        // next case.
        bool still_up = false;
        openAutoDetect(window, path,
                       {[&](AxComponent *frame) {
                            fill(frame, c.choice);
                            clickNamed(frame, "_OkButton");
                        },
                        [&](AxComponent *frame) {
                            still_up = fieldOf(frame, "formatField") != nullptr;
                            clickNamed(frame, "_CancelButton");
                        }});
        // Guards the access to the first message; being fatal, it ends the whole test and the
        // remaining cases are not run.
        ASSERT_EQ(responder().boxes.size(), 1u);
        EXPECT_EQ(responder().boxes[0], std::string("Error: The value of `") + c.label + "' is invalid.");
        EXPECT_TRUE(still_up);
        EXPECT_EQ(window->wave, nullptr);
        EXPECT_EQ(config->raw_samp_freq, rate);
        EXPECT_EQ(config->raw_num_channel, channels);
    }
}

// "Key: value" lines of orvane-info's report.
std::map<std::string, std::string> infoFields(const std::string &report)
{
    std::map<std::string, std::string> fields;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first ": ", so a value may contain another one. Lines without it are
        // skipped, and a repeated key keeps its last value.
        size_t colon = line.find(": ");
        if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return fields;
}

std::string amplitudeText(double value)
{
    char text[128];
    const double full_scale = 32768.0;
    // The share keeps the sign and the level uses the magnitude, as a logarithm needs: 16384 gives
    // "16384  (50.000 %,  -6.021 dB)" and -32768 gives "-32768  (-100.000 %,  0.000 dB)".
    snprintf(text, sizeof(text), "%.0f  (%.3f %%,  %.3f dB)", value, value * 100.0 / full_scale,
             20.0 * std::log10(std::fabs(value) / full_scale));
    return text;
}

TEST_F(FormatDialogTest, PropertyDialogShowsWhatOrvaneInfoPrints)
{
    const std::string path = copyFixture("app/open_stereo.wav", "stereo.wav");
    OvWindowRec *window = start({path});
    ASSERT_NE(window, nullptr);
    // Called for its waiting as well: the property dialog is opened only once the document has
    // been read whole.
    ASSERT_FALSE(documentSamples(window).empty());
    std::map<std::string, std::string> fields;
    std::string title;
    responder().steps = {[&](AxComponent *frame) {
        title = file_test::titleOf(frame);
        for (const char *name : {"filePathField", "pluginField", "ampMaxField", "ampMinField", "formatField",
                                 "bitField", "sampRateField", "channelField"})
            fields[name] = shown(frame, name);
        clickNamed(frame, "_OkButton");
    }};
    choose(window, "propertyMenuItem");
    EXPECT_EQ(title, "File Properties");
    EXPECT_EQ(responder().frames_closed, 0);

    const std::string tool = std::string(AX_BUILD_DIR) + "/bin/orvane-info";
    std::map<std::string, std::string> info =
        infoFields(file_test::outputOf("'" + tool + "' '" + path + "'"));
    // Nothing is printed when the tool cannot run; stopping here reports that once, not as a
    // mismatch in each field.
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(fields["filePathField"], info["File"]);
    EXPECT_EQ(fields["pluginField"], info["Plug-in"]);
    // "wav (Microsoft PCM)": the document keeps the type's description.
    const std::string type = info["Type"];
    const size_t open = type.find(" (");
    ASSERT_NE(open, std::string::npos) << type;
    // Takes what stands between " (" and the closing parenthesis. For "wav (Microsoft PCM)", open
    // is 3 and the size 19, so 13 characters from position 5 give "Microsoft PCM".
    EXPECT_EQ(fields["formatField"], type.substr(open + 2, type.size() - open - 3));
    EXPECT_EQ(fields["bitField"], info["Sample code"]);
    EXPECT_EQ(fields["channelField"], info["Channels"]);
    // Compared as numbers, so the two programs may write the rate differently; the next check
    // fixes the dialog's own form.
    EXPECT_EQ(std::stod(fields["sampRateField"]), std::stod(info["Sampling rate"]));
    EXPECT_EQ(fields["sampRateField"], "22050.0");

    // The amplitudes: the extremes of the samples sox wrote, with their
    // share of full scale and their level.
    const std::vector<double> samples = decode16(readBytes(file_test::fixture("app/open_stereo.raw")), false);
    // The samples are interleaved, so these are the extremes over both channels together. The
    // smallest comes first in the pair, and the fixture must not be empty, as both iterators are
    // dereferenced.
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_EQ(fields["ampMaxField"], amplitudeText(*high));
    EXPECT_EQ(fields["ampMinField"], amplitudeText(*low));
}

} // namespace
