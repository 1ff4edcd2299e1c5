// The label dialog on the real editor, headless: the scripted user types
// into its fields and presses OK; what does not fit the document keeps the
// dialog open with a message, a time that does not parse closes it
// without a change.
#include "label_test_support.h"

#include "app/wave/label_file.h"
#include "app/window/commands/label_commands.h"
#include "app/window/commands/label_dialog.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/param_field.h"

namespace {

using namespace label_test;

constexpr int kRate = 44100;

// What the user does in one turn at the dialog: the fields to type into
// (NULL leaves a field as it is), then OK.
struct Turn {
    const char *time = nullptr;
    const char *end = nullptr;
    const char *symbol = nullptr;
    const char *channel = nullptr;
};

AxComponent *control(AxComponent *field) { return AX_PARAM_FIELD(field)->field; }

void retype(AxComponent *field, const char *text)
{
    if (!text) return;
    axSetTextString(control(field), "");
    typeInto(control(field), text);
    pump();
}

// What the dialog showed when it came up.
struct Shown {
    std::string title, time, end, symbol, channel;
    int end_sensitive = -1;
    int channel_sensitive = -1;
};

class LabelDialogTest : public LabelTest {
protected:
    Shown shown;

    // Opens the dialog through open() and plays the turns; each turn
    // after the first runs when the dialog is still up after a message.
    void runDialog(const std::function<void()> &open, std::vector<Turn> turns)
    {
        std::vector<std::function<void(AxComponent *)>> list;
        for (size_t i = 0; i < turns.size(); i++) {
            list.push_back([this, i, turn = turns[i]](AxComponent *) {
                OvLabelDialogRec *d = ovGetLabelDialog();
                ASSERT_NE(d, nullptr);
                if (i == 0) {
                    shown.title = axGetTitle(AX_DIALOG_BOX(d->dialog)->frame);
                    shown.time = textOf(control(d->time_field));
                    shown.end = textOf(control(d->end_time_field));
                    shown.symbol = textOf(control(d->symbol_field));
                    shown.channel = textOf(control(d->channel_field));
                    shown.end_sensitive = axIsSensitive(d->end_time_field);
                    shown.channel_sensitive = axIsSensitive(d->channel_field);
                }
                retype(d->time_field, turn.time);
                retype(d->end_time_field, turn.end);
                retype(d->symbol_field, turn.symbol);
                retype(d->channel_field, turn.channel);
                clickOn(AX_DIALOG_BOX(d->dialog)->buttons[0]);
            });
        }
        steps(std::move(list));
        responder().frames_closed = 0;
        open();
        pump();
    }
};

TEST_F(LabelDialogTest, InsertChecksChannelAndTimeAgainstTheDocument)
{
    std::vector<int16_t> samples(static_cast<size_t>(2 * kRate) * 2, 100); // 2 s, 2 channels
    start({writeWav16("stereo.wav", kRate, 2, samples)});
    window->config->time_format = 0; // seconds
    const std::string channel_message = "Error: The channel must be empty or 0 (all channels), or 1 to 2.";
    const std::string time_message = "Error: The times must lie between 0 and 2.000000";
    struct Case {
        const char *name;
        std::vector<Turn> turns;
        size_t added;
        int channel;
        double time;
        std::vector<std::string> boxes; // prefixes
    } cases[] = {
        {"empty channel: all", {{.channel = ""}}, 1, -1, 0.5, {}},
        {"channel 0: all", {{.channel = "0"}}, 1, -1, 0.5, {}},
        {"channel 2 stored as 1", {{.channel = "2"}}, 1, 1, 0.5, {}},
        {"channel 3 refused, then 1", {{.channel = "3"}, {.channel = "1"}}, 1, 0, 0.5, {channel_message}},
        {"channel -1 refused, then empty",
         {{.channel = "-1"}, {.channel = ""}},
         1,
         -1,
         0.5,
         {channel_message}},
        {"channel text refused", {{.channel = "two"}, {.channel = "2"}}, 1, 1, 0.5, {channel_message}},
        {"time past the end refused", {{.time = "2.5"}, {.time = "1.25"}}, 1, -1, 1.25, {time_message}},
        {"negative time refused", {{.time = "-1"}, {.time = "2"}}, 1, -1, 2.0, {time_message}},
        {"time that does not parse closes",
         {{.time = "abc"}},
         0,
         0,
         0.0,
         {"Error: The time format is wrong."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearLabels();
        cursorAt(kRate / 2);
        answers({});
        runDialog([&] { command(ovInsertLabelCB); }, c.turns);
        EXPECT_EQ(shown.title, "Insert Label");
        EXPECT_EQ(shown.time, "0.500000") << "the cursor's time";
        EXPECT_EQ(shown.end_sensitive, 0) << "inserts make point labels";
        EXPECT_EQ(shown.channel_sensitive, 1);
        EXPECT_EQ(responder().frames_closed, 0) << "every turn was needed";
        ASSERT_EQ(boxes().size(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); i++)
            EXPECT_EQ(boxes()[i].rfind(c.boxes[i], 0), 0u) << boxes()[i];
        std::vector<Label> labels = labelsOf(window);
        ASSERT_EQ(labels.size(), c.added);
        if (!c.added) continue;
        EXPECT_EQ(labels[0].channel, c.channel);
        EXPECT_DOUBLE_EQ(labels[0].time, c.time);
        EXPECT_EQ(labels[0].end_time, -1.0);
        EXPECT_EQ(window->active_label, 0);
    }
}

// In a frequency window label times are hertz: the range is the window's
// axis (up to half the sampling rate), not the duration in seconds.
TEST_F(LabelDialogTest, InAFrequencyWindowTheRangeIsTheWindowsAxis)
{
    std::vector<int16_t> samples(static_cast<size_t>(2 * kRate), 100);
    start({writeWav16("spectrum.wav", kRate, 1, samples)});
    window->config->time_format = 0;
    window->data_type = OV_WINDOW_FREQUENCY_DATA;
    clearLabels();
    cursorAt(0);
    answers({});
    runDialog([&] { command(ovInsertLabelCB); }, {{.time = "30000"}, {.time = "1000"}});
    EXPECT_EQ(responder().frames_closed, 0) << "the second time was taken";
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("Error: The times must lie between 0 and 22050.", 0), 0u) << boxes()[0];
    std::vector<Label> labels = labelsOf(window);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_DOUBLE_EQ(labels[0].time, 1000.0);
}

TEST_F(LabelDialogTest, ChangeShowsTheLabelInTheTimeFormatAndKeepsJapaneseTextThroughAFile)
{
    std::vector<int16_t> samples(static_cast<size_t>(2 * kRate), 100); // 2 s mono
    start({writeWav16("mono.wav", kRate, 1, samples)});
    window->config->time_format = 0; // seconds
    OvWaveRec *wave = window->wave;

    // Points on 44100 Hz: a label at 1 s shows 44100; typed points are
    // divided back; a point label stays one.
    window->config->time_format = 2;
    ASSERT_GE(ovAddChannelLabel(wave, -1, "", "p", 1.0, -1.0), 0);
    cursorAt(kRate);
    answers({});
    runDialog([&] { command(ovChangeLabelCB); }, {{.time = "22050"}});
    EXPECT_EQ(shown.title, "Change Label");
    EXPECT_EQ(shown.time, "44100");
    EXPECT_EQ(shown.end, "");
    EXPECT_EQ(shown.end_sensitive, 0);
    EXPECT_EQ(shown.symbol, "p");
    std::vector<Label> labels = labelsOf(window);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_DOUBLE_EQ(labels[0].time, 0.5);
    EXPECT_EQ(labels[0].end_time, -1.0);
    window->config->time_format = 0;

    // A region label: both times parsed; an end before the start is refused.
    clearLabels();
    ASSERT_GE(ovAddChannelLabel(wave, 0, "", "r", 0.5, 1.0), 0);
    answers({});
    runDialog([&] { ovPopupLabelDialog(window, 0); },
              {{.end = "0.25"}, {.end = "1.5", .symbol = "母音あいう"}});
    EXPECT_EQ(shown.end, "1.000000");
    EXPECT_EQ(shown.end_sensitive, 1);
    EXPECT_EQ(shown.channel, "1");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("Error: The times must lie between 0 and", 0), 0u) << boxes()[0];
    labels = labelsOf(window);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_DOUBLE_EQ(labels[0].time, 0.5);
    EXPECT_DOUBLE_EQ(labels[0].end_time, 1.5);
    EXPECT_EQ(labels[0].channel, 0);
    EXPECT_EQ(labels[0].string, "母音あいう");

    // Saved and opened again: the text comes back byte for byte.
    const std::string path = scratchFolder() + "/regions.txt";
    answers({}, {{path, OV_LABEL_FORMAT_SEC}});
    choose("saveAsRegionLabel");
    answers({IDNO}, {{path, OV_LABEL_FORMAT_SEC}});
    choose("openRegionLabel");
    labels = labelsOf(window);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].string, "母音あいう");
    EXPECT_EQ(labels[0].channel, 0);

    // Cancel changes nothing.
    runDialog([&] { ovPopupLabelDialog(window, 0); }, {});
    EXPECT_EQ(labelsOf(window)[0].string, "母音あいう");
}

} // namespace
