// Every edit type on a small stereo 16-bit document and a mono float
// document against samples computed by numpy (tools/fixtures/app_edit.py),
// with region edges at the start, the end, one point and the whole file,
// and the undo-chain links of each new version.

#include <cstring>
#include <string>
#include <vector>

#include "app/wave/edit_progress.h"
#include "app/wave/label_store.h"
#include "app/wave/peak_file.h"
#include "app/wave/temp_file.h"
#include "app/wave/thin_read.h"
#include "base/file.h"
#include "tests/app/edit_harness.h"

namespace {

// The name also picks the expected samples: "delete_mid" is compared with edit_delete_mid.raw. A
// new row therefore needs a fixture file of that name.
struct EditCase {
    const char *name;
    bool float_doc;
    int edit_type;
    int64_t offset;
    // Zero together with offset 0 takes the whole document, as in erase_all and invert_all.
    int64_t length;
    double value;
    char source; // 'm' mono, 's' stereo, 0 none
    // Every row has -1, which edits all channels; tests further down select single channels.
    int sel_channel;
};

// The same cases as the fixture script's CASES, in its order.
const EditCase kCases[] = {
    {"delete_mid", false, OV_EDIT_DELETE, 10, 7, 0, 0, -1},
    {"delete_start", false, OV_EDIT_DELETE, 0, 5, 0, 0, -1},
    {"delete_end", false, OV_EDIT_DELETE, 45, 5, 0, 0, -1},
    {"delete_one", false, OV_EDIT_DELETE, 20, 1, 0, 0, -1},
    {"erase_mid", false, OV_EDIT_ERASE, 10, 7, 0, 0, -1},
    {"erase_all", false, OV_EDIT_ERASE, 0, 0, 0, 0, -1},
    {"amplify_clip", false, OV_EDIT_AMPLIFY, 10, 20, 2.0, 0, -1},
    {"invert_all", false, OV_EDIT_AMPLIFY, 0, 0, -1.0, 0, -1},
    {"fade_in4", false, OV_EDIT_FADE_IN, 3, 4, 0, 0, -1},
    {"fade_out4", false, OV_EDIT_FADE_OUT, 3, 4, 0, 0, -1},
    {"fade_in_all", false, OV_EDIT_FADE_IN, 0, 0, 0, 0, -1},
    {"swap_mid", false, OV_EDIT_SWAP_CHANNEL, 5, 10, 0, 0, -1},
    {"change_value", false, OV_EDIT_CHANGE_VALUE, 7, 1, 1234.0, 0, -1},
    {"crop_mid", false, OV_EDIT_CROP, 10, 20, 0, 0, -1},
    {"crop_last", false, OV_EDIT_CROP, 49, 1, 0, 0, -1},
    {"mono", false, OV_EDIT_MONAURALIZE, 0, 0, 0, 0, -1},
    {"bits24", false, OV_EDIT_BIT_CONV, 0, 0, 0, 0, -1},
    {"insert_mono_block", false, OV_EDIT_INSERT, 16, 1, 0, 'm', -1},
    {"insert_stereo_start", false, OV_EDIT_INSERT, 0, 0, 0, 's', -1},
    {"insert_stereo_end", false, OV_EDIT_INSERT, 50, 0, 0, 's', -1},
    {"paste_mono", false, OV_EDIT_PASTE, 10, 1, 0, 'm', -1},
    {"mix_mono_tail", false, OV_EDIT_MIX, 40, 1, 0, 'm', -1},
    {"mix_stereo", false, OV_EDIT_MIX, 3, 0, 0, 's', -1},
    {"replace_longer", false, OV_EDIT_REPLACE, 10, 5, 0, 's', -1},
    {"pause", false, OV_EDIT_INSERT_PAUSE, 16, 9, 0, 0, -1},
    {"f_delete_mid", true, OV_EDIT_DELETE, 10, 7, 0, 0, -1},
    {"f_amplify", true, OV_EDIT_AMPLIFY, 0, 0, 3.0, 0, -1},
    {"f_fade_out_all", true, OV_EDIT_FADE_OUT, 0, 0, 0, 0, -1},
    {"f_erase_one", true, OV_EDIT_ERASE, 49, 1, 0, 0, -1},
    {"f_crop_all", true, OV_EDIT_CROP, 0, 0, 0, 0, -1},
};

using EditOpsTest = EditHarness;

TEST_F(EditOpsTest, EveryEditTypeWritesTheSamplesNumpyComputes)
{
    // The two sources are opened once and lent to every row that needs one, while the edited
    // document is opened anew for each row so that no row sees another's result.
    OvWaveRec *source_mono = openFixture("edit_src_mono16.wav");
    OvWaveRec *source_stereo = openFixture("edit_src_stereo16.wav");
    ASSERT_NE(source_mono, nullptr);
    ASSERT_NE(source_stereo, nullptr);
    for (const EditCase &c : kCases) {
        SCOPED_TRACE(c.name);
        OvWaveRec *wave = openFixture(c.float_doc ? "edit_mono_float.wav" : "edit_stereo16.wav");
        ASSERT_NE(wave, nullptr);
        ASSERT_EQ(wave->total_length, 50);
        wave->sel_channel = c.sel_channel;
        OvWaveRec *source = c.source == 'm' ? source_mono : c.source == 's' ? source_stereo : nullptr;
        // The bit conversion takes its target width from the integer argument, not from the row's
        // double value.
        int value = c.edit_type == OV_EDIT_BIT_CONV ? 24 : 0;
        // Starts at 1 so that the 0 expected later must have been written by the call; the edit
        // runs in the calling thread and is over when it returns.
        int running = 1;
        OvWaveRec *version = editWave(wave, c.edit_type, value, c.offset, c.length, source, nullptr, nullptr,
                                      c.value, 0, 0, nullptr, nullptr, 1, &running);
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(running, 0);
        const std::string expected_name = std::string("edit_") + c.name + ".raw";
        if (c.float_doc) {
            EXPECT_EQ(versionSamples<float>(version), fixtureSamples<float>(expected_name));
        } else if (c.edit_type == OV_EDIT_BIT_CONV) {
            EXPECT_EQ(version->samp_bit, 24);
            // The reader gives each 24-bit sample as a 32-bit integer, so the fixture is read four
            // bytes a value.
            EXPECT_EQ(versionSamples<int32_t>(version), fixtureSamples<int32_t>(expected_name));
        } else {
            EXPECT_EQ(versionSamples<int16_t>(version), fixtureSamples<int16_t>(expected_name));
        }
        // The new version is the next newer one of the same document.
        EXPECT_EQ(version->next, wave);
        // The links run both ways: next leads to the older version and prev to the newer one. Both
        // versions share one core.
        EXPECT_EQ(wave->prev, version);
        EXPECT_EQ(version->core, wave->core);
        EXPECT_EQ(version->orig_flag, 0);
        EXPECT_EQ(version->modified, 1);
        EXPECT_EQ(wave->edit_offset, c.offset);
        EXPECT_EQ(wave->core->process_flag, 0);
        EXPECT_EQ(wave->core->process_finished, 1);
        // The crop rows keep both channels because no single channel is selected, which leaves the
        // mono conversion as the one row that changes the count.
        EXPECT_EQ(version->num_channel, c.edit_type == OV_EDIT_MONAURALIZE ? 1 : wave->num_channel);
    }
}

TEST_F(EditOpsTest, AClippedValueSetsTheNewVersionsOverflowFlagOnly)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    OvWaveRec *loud = ovAmplifyWave(wave, 10, 20, 2.0);
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(loud->overflow, 1);
    EXPECT_EQ(wave->overflow, 0);
    // The source of this edit holds samples that were already clipped. Halving them clips nothing
    // new, so the flag must come from the edit itself and not be inherited.
    OvWaveRec *quiet = ovAmplifyWave(loud, 0, 0, 0.5);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->overflow, 0);
}

TEST_F(EditOpsTest, CropOfOneChannelWritesAOneChannelVersion)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    wave->sel_channel = 1;
    OvWaveRec *version = ovCropWave(wave, 10, 5);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->num_channel, 1);
    // This fixture is the crop of 20 points from point 10, so its first 5 points are the region
    // cropped here. In interleaved order the second channel of point p is value p * 2 + 1.
    std::vector<int16_t> all = fixtureSamples<int16_t>("edit_crop_mid.raw");
    std::vector<int16_t> right;
    for (size_t p = 0; p < 5; p++) right.push_back(all[p * 2 + 1]);
    EXPECT_EQ(versionSamples<int16_t>(version), right);
}

TEST_F(EditOpsTest, AnEditOfOneChannelLeavesTheOtherAlone)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    std::vector<int16_t> before = versionSamples<int16_t>(wave);
    wave->sel_channel = 0;
    OvWaveRec *version = ovEraseWave(wave, 0, 0);
    ASSERT_NE(version, nullptr);
    std::vector<int16_t> after = versionSamples<int16_t>(version);
    ASSERT_EQ(after.size(), before.size());
    // Both halves matter: the selected channel must be silent at every point, and the other must
    // keep its value in the same interleaved place.
    for (size_t p = 0; p < 50; p++) {
        EXPECT_EQ(after[p * 2], 0);
        EXPECT_EQ(after[p * 2 + 1], before[p * 2 + 1]);
    }
}

TEST_F(EditOpsTest, ASourceWithAnotherChannelCountIsRefused)
{
    OvWaveRec *wave = openFixture("edit_mono_float.wav");
    OvWaveRec *source = openFixture("edit_src_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(source, nullptr);
    // The document is mono and the source stereo. The refusal must leave no new version linked and
    // no process flag set.
    EXPECT_EQ(ovInsertWave(wave, source, 3, 0), nullptr);
    EXPECT_EQ(wave->prev, nullptr);
    EXPECT_EQ(wave->core->process_flag, 0);
}

TEST_F(EditOpsTest, AFailedEditLeavesNoTemporaryFile)
{
    OvWaveRec *wave = openFixture("edit_mono_float.wav");
    OvWaveRec *source = openFixture("edit_src_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(source, nullptr);
    // Temporary names end in an underscore, a counter and ".ad". Taking one name before the
    // failing edit and one after it brackets the name that the edit used.
    char probe[OV_TEMP_NAME_SIZE];
    ASSERT_EQ(ovGetTempFile(&state, nullptr, probe), 1);
    EXPECT_EQ(ovInsertWave(wave, source, 3, 0), nullptr);
    char next[OV_TEMP_NAME_SIZE];
    ASSERT_EQ(ovGetTempFile(&state, nullptr, next), 1);
    // The failed edit's name lay between the two probes; it is gone.
    std::string name(probe);
    // The last underscore is the one before the counter; the folder or the rest of the name may
    // hold others.
    size_t cut = name.rfind('_');
    // atol stops at the dot, so the ending does no harm. If the probe ends in "_7.ad", the name
    // looked for is the one ending in "_8.ad".
    long counter = atol(name.c_str() + cut + 1);
    std::string between = name.substr(0, cut + 1) + std::to_string(counter + 1) + ".ad";
    EXPECT_EQ(axIsFile(between.c_str()), 0) << between;
    remove(probe);
    remove(next);
}

TEST_F(EditOpsTest, RedoVersionsAreDroppedWhenAnOlderVersionIsEdited)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    OvWaveRec *first = ovEraseWave(wave, 0, 4);
    ASSERT_NE(first, nullptr);
    // This edits the original again, not the first result. The first version gives up its place in
    // the chain to the second, so its pointer must not be used after this call.
    OvWaveRec *second = ovEraseWave(wave, 4, 4);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(wave->prev, second);
    EXPECT_EQ(second->next, wave);
    EXPECT_EQ(second->prev, nullptr);
}

TEST_F(EditOpsTest, BitConversionFactorsFollowTheScaleOfEachWidth)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    struct Case {
        int from;
        int to;
        double factor;
    };
    // Widths of 17 to 24 bits share the 24-bit scale and those of 25 to 32 the 32-bit scale, so a
    // step between neighbouring scales is a factor of 256. Thus 16 to 20 gives 256, 16 to 25 gives
    // 65536, and 28 to 32 gives 1. From 8 to 16 bits the factor is 1 too. The factors are powers
    // of two, which a double holds exactly, so they can be compared with equality.
    const Case cases[] = {{16, 24, 256.0},   {16, 20, 256.0},       {16, 17, 256.0},      {16, 25, 65536.0},
                          {16, 28, 65536.0}, {16, 32, 65536.0},     {24, 16, 1.0 / 256},  {20, 28, 256.0},
                          {24, 25, 256.0},   {28, 32, 1.0},         {28, 24, 1.0 / 256},  {32, 20, 1.0 / 256},
                          {8, 16, 1.0},      {28, 16, 1.0 / 65536}, {32, 16, 1.0 / 65536}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // Only the width field is changed, which is enough for asking the factor; the samples are
        // not converted. It is set back to 16 after the loop.
        wave->samp_bit = c.from;
        EXPECT_EQ(ovGetBitConvFactor(wave, c.to), c.factor);
    }
    wave->samp_bit = 16;
    state.float_normalized = 1;
    // With normalized floats, the 16-bit full scale of 32767 maps to 1.0; without them the numbers
    // are kept as they are.
    EXPECT_EQ(ovGetBitConvFactor(wave, 64), 1.0 / 32767.0);
    state.float_normalized = 0;
    EXPECT_EQ(ovGetBitConvFactor(wave, 64), 1.0);
}

// Little-endian samples of 3 or 4 bytes, as a 24- or 32-bit raw file holds
// them.
std::vector<unsigned char> packLittle(const std::vector<int32_t> &values, int bytes_per_value)
{
    std::vector<unsigned char> bytes;
    // The value is made unsigned before the shift so that negative numbers give their two's
    // complement bytes: -1 in three bytes is FF FF FF, and 12345 is 39 30 00. The lowest byte goes
    // first.
    for (int32_t v : values) {
        for (int b = 0; b < bytes_per_value; b++)
            bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * b)));
    }
    return bytes;
}

// A document of 20 bits is held on the 24-bit scale and one of 28 bits on
// the 32-bit scale; each keeps its values through an edit and a save, and
// is written in the container of its scale.
TEST_F(EditOpsTest, TwentyAndTwentyEightBitDataKeepTheirScaleThroughAnEditAndASave)
{
    struct Case {
        int bits;
        int container;
        int32_t largest;
    };
    const Case cases[] = {{20, 24, 8388607}, {28, 32, 2147483647}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        const int bytes = c.container / 8;
        // The values sit near both ends of the scale. The third is 40000000 >> 8 = 156250 for the
        // 24-bit container and 40000000 for the 32-bit one, so it can be doubled without clipping;
        // the first is close enough to the top that doubling must clip.
        std::vector<int32_t> values = {c.largest - 400000, -c.largest, 40000000 >> (32 - c.container), -1,
                                       c.largest,          12345};
        const std::string path = input("deep" + std::to_string(c.bits) + ".raw");
        writeValues(path, packLittle(values, bytes));
        int error = 0;
        OvWaveRec *wave = getWave(&state, nullptr, path.c_str(), "input_raw", "little", c.container, 1, 1,
                                  8000.0, 1, 0, 0, &error, 0);
        ASSERT_NE(wave, nullptr);
        chains.push_back(wave);
        // The file is opened with the width of its container and only then marked as 20 or 28
        // bits, so the edit has to work out the scale from the narrower width.
        wave->samp_bit = c.bits;
        OvWaveRec *version = ovAmplifyWave(wave, 2, 1, 2.0);
        ASSERT_NE(version, nullptr);
        std::vector<int32_t> expected = values;
        expected[2] *= 2;
        EXPECT_EQ(versionSamples<int32_t>(version), expected);
        EXPECT_EQ(version->overflow, 0);
        OvWaveRec *louder = ovAmplifyWave(version, 0, 1, 2.0);
        ASSERT_NE(louder, nullptr);
        // Doubling 8388607 - 400000 = 7988607 gives 15977214, which is held at 8388607. The limit
        // is the container's scale, not the largest number of 20 bits.
        EXPECT_EQ(versionSamples<int32_t>(louder)[0], c.largest);
        EXPECT_EQ(louder->overflow, 1);
        const std::string saved = input("saved" + std::to_string(c.bits) + ".raw");
        // Saves the first version, not the louder one, so the bytes are compared with values that
        // were never clipped.
        ASSERT_EQ(ovWriteWave(saved.c_str(), "output_raw", "little", version, 0), 1);
        EXPECT_EQ(fileBytes(saved), packLittle(expected, bytes));
    }
}

// Save by label hands the engine region ends as the labels give them: a
// region that runs past the end is cut at the end, for the whole document
// and for one channel, as a crop and as an extract.
TEST_F(EditOpsTest, ACropOrExtractRunningPastTheEndIsCutAtTheEnd)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    const std::vector<int16_t> all = versionSamples<int16_t>(wave);
    ASSERT_EQ(all.size(), 100u);
    struct Case {
        int64_t offset;
        int64_t length;
        int sel_channel;
    };
    // At offset 45 only 5 of the 10 points asked for exist, and at 49 only one of 2. The very
    // large length is a quarter of the 64-bit range, so adding the offset to it does not overflow.
    const Case cases[] = {{45, 10, -1}, {49, 2, -1}, {0, 51, -1}, {30, INT64_MAX / 4, -1}, {40, 1000, 1}};
    for (int edit_type : {OV_EDIT_CROP, OV_EDIT_EXTRACT}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << (edit_type == OV_EDIT_CROP ? "crop " : "extract ") << c.offset
                                            << " + " << c.length << " of channel " << c.sel_channel);
            wave->sel_channel = c.sel_channel;
            editReports().clear();
            OvWaveRec *piece = edit_type == OV_EDIT_CROP ? ovCropWave(wave, c.offset, c.length)
                                                         : ovExtractWave(wave, c.offset, c.length);
            ASSERT_NE(piece, nullptr);
            std::vector<int16_t> expected;
            // For offset 40 and channel 1 this collects 10 values, starting at all[81]; with both
            // channels selected each point adds two.
            for (size_t p = static_cast<size_t>(c.offset); p < 50; p++) {
                for (int j = 0; j < 2; j++)
                    if (c.sel_channel < 0 || c.sel_channel == j) expected.push_back(all[p * 2 + j]);
            }
            EXPECT_EQ(piece->total_length, 50 - c.offset);
            EXPECT_EQ(versionSamples<int16_t>(piece), expected);
            EXPECT_TRUE(editReports().errors.empty());
            // An extract is a document of its own, linked to nothing on chains, so it is freed
            // here. A crop joins the history of the opened document and is freed with it.
            if (edit_type == OV_EDIT_EXTRACT) ovFreeWaveHistory(piece);
        }
    }
    wave->sel_channel = -1;
}

// What the copy callback answers: 0 is a failed copy and 1 a good one.
int copies_allowed = 0;
int copyToClipboard(OvWaveRec *, int64_t, int64_t, void *) { return copies_allowed; }

TEST_F(EditOpsTest, ACutDeletesOnlyAfterTheCopySucceeded)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    copies_allowed = 0;
    // The copy is refused, so nothing may be deleted: no version appears and the clipboard error
    // is the only one reported.
    EXPECT_EQ(ovCutWave(wave, 10, 7, copyToClipboard, nullptr), nullptr);
    EXPECT_EQ(wave->prev, nullptr);
    ASSERT_EQ(editReports().errors.size(), 1u);
    EXPECT_EQ(editReports().errors[0], OV_ERROR_CLIPBOARD);
    copies_allowed = 1;
    OvWaveRec *version = ovCutWave(wave, 10, 7, copyToClipboard, nullptr);
    ASSERT_NE(version, nullptr);
    // With the copy allowed, the cut of 7 points from point 10 must give the same samples as the
    // plain deletion of that region.
    EXPECT_EQ(versionSamples<int16_t>(version), fixtureSamples<int16_t>("edit_delete_mid.raw"));
}

// The labels go with the new version of every edit, as a store of its own:
// changing them there leaves the older version's (undo) as they were.
TEST_F(EditOpsTest, TheNewVersionCarriesItsOwnCopyOfTheLabels)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    // The end time of -1.0 makes this a point label, which is why the region count further down is
    // 1 and not 2.
    ASSERT_GE(ovAddChannelLabel(wave, 1, "d", "s", 0.001, -1.0), 0);
    ASSERT_GE(ovAddChannelLabel(wave, -1, "", "region", 0.002, 0.004), 0);
    ovSetNormalLabelFileName(wave->labels, "/somewhere/labels.txt");
    OvWaveRec *amplified = ovAmplifyWave(wave, 0, 0, 0.5);
    ASSERT_NE(amplified, nullptr);
    ASSERT_NE(amplified->labels, nullptr);
    ASSERT_NE(amplified->labels, wave->labels);
    EXPECT_EQ(ovGetNumLabel(amplified), 2);
    EXPECT_EQ(ovGetNumRegionLabel(amplified), 1);
    EXPECT_STREQ(ovGetNormalLabelFileName(amplified->labels), "/somewhere/labels.txt");
    // The checks below use fixed places in the list, so it is first put in order: the label at
    // 0.001 s comes before the region at 0.002 s.
    ovSortLabel(amplified->labels, nullptr);
    EXPECT_STREQ(amplified->labels->label[0].string, "s");
    EXPECT_EQ(amplified->labels->label[0].channel, 1);
    EXPECT_DOUBLE_EQ(amplified->labels->label[1].end_time, 0.004);
    // Removes from the newer version only. Had the two stores been shared, the count of the older
    // version would fall to 1 as well.
    ovRemoveLabel(amplified->labels, 0);
    EXPECT_EQ(ovGetNumLabel(amplified), 1);
    EXPECT_EQ(ovGetNumLabel(wave), 2);
    // An extract starts a document without the labels.
    OvWaveRec *extract = ovExtractWave(amplified, 0, 10);
    ASSERT_NE(extract, nullptr);
    EXPECT_EQ(ovGetNumLabel(extract), 0);
    ovFreeWaveHistory(extract);
}

// The peak buffer that a version came with is the one its peak file gives.
void expectPeakBufferOfItsPeakFile(OvWaveRec *version)
{
    const int64_t length = version->peak_buf_length;
    const int64_t thin = version->peak_buf_thin_length;
    ASSERT_GT(length, 0);
    std::vector<int16_t> had(static_cast<size_t>(length) * 2);
    memcpy(had.data(), version->peak_buf, had.size() * sizeof(int16_t));
    // The buffer is filled with a pattern before the file is read, so a read that wrote nothing
    // could not pass by leaving the old contents. The contents from the edit were copied out just
    // before.
    memset(version->peak_buf, 0x55, had.size() * sizeof(int16_t));
    // An ASSERT that fails here leaves only this helper; the test that called it goes on.
    ASSERT_EQ(readPeakBuffer(version, 0), length);
    EXPECT_EQ(version->peak_buf_thin_length, thin);
    EXPECT_EQ(0, memcmp(had.data(), version->peak_buf, had.size() * sizeof(int16_t)));
}

// The new version of an edit comes with its peak file and amplitude range,
// made while it was written: the same as a first whole read of its file
// makes. Its samples are the edit's, whether they went out as they were
// read (the points outside the region) or were made anew.
TEST_F(EditOpsTest, AnEditWritesTheNewVersionsPeaksAsAFreshReadWould)
{
    // Larger blocks than the harness sets, so that 100000 points need several of them while 700
    // fit in one.
    state.process_buffer_length = 8192;
    struct Case {
        const char *name;
        bool amplify; // else a deletion
    };
    for (const Case &edit : {Case{"delete", false}, Case{"amplify", true}}) {
        for (int64_t points : {static_cast<int64_t>(100000), static_cast<int64_t>(700)}) {
            SCOPED_TRACE(testing::Message() << edit.name << " of " << points);
            std::vector<int16_t> values(static_cast<size_t>(points) * 2);
            uint32_t noise = 99;
            for (size_t i = 0; i < values.size(); i++) {
                // Unsigned arithmetic wraps, so the same noise comes out on every run.
                noise = noise * 1664525u + 1013904223u;
                // The shift keeps the top 15 bits, 0 to 32767, and the subtraction centres them:
                // -16384 to 16383.
                values[i] = static_cast<int16_t>(static_cast<int>(noise >> 17) - 16384);
            }
            const std::string path = input("peaks.raw");
            writeValues(path, values);
            int error = 0;
            OvWaveRec *wave = getWave(&state, nullptr, path.c_str(), "input_raw", "raw", 16, 2, 1, 8000.0, 1,
                                      0, 0, &error, 0);
            ASSERT_NE(wave, nullptr);
            chains.push_back(wave);
            // For 100000 points the region is 20000 points from 33333, and for 700 it is 140
            // points from 233. Points are left on both sides, so some samples pass unchanged
            // before and after it.
            const int64_t offset = points / 3;
            const int64_t length = points / 5;
            OvWaveRec *version =
                edit.amplify ? ovAmplifyWave(wave, offset, length, 0.5) : ovDeleteWave(wave, offset, length);
            ASSERT_NE(version, nullptr);
            ASSERT_NE(version->peak_filename, nullptr);
            EXPECT_EQ(version->amp_range_valid, 1);
            expectPeakBufferOfItsPeakFile(version);
            // The points before and after the region, in their places.
            const std::vector<unsigned char> written = fileBytes(version->filename);
            // Where the untouched tail begins in the new file: at 53333 for the large amplify, but
            // at 33333 for the large deletion, which closes the gap.
            const int64_t after = edit.amplify ? offset + length : offset;
            ASSERT_EQ(static_cast<int64_t>(written.size()),
                      (edit.amplify ? points : points - length) * 2 * static_cast<int64_t>(sizeof(int16_t)));
            // A point is 4 bytes here, two channels of two bytes. Byte offsets are thus multiplied
            // by 4, while indexes into the vector of samples are multiplied by 2.
            EXPECT_EQ(0, memcmp(written.data(), values.data(), static_cast<size_t>(offset) * 4));
            EXPECT_EQ(0, memcmp(written.data() + after * 4, values.data() + (offset + length) * 2,
                                static_cast<size_t>(points - offset - length) * 4));
            // The new version's file is opened a second time as a separate document, so that its
            // peaks come from reading the samples and not from the edit.
            OvWaveRec *fresh = keep(getWave(&state, nullptr, version->filename, "input_raw", "raw", 16, 2, 1,
                                            8000.0, 0, 0, 0, &error, 0));
            ASSERT_NE(fresh, nullptr);
            ASSERT_GT(ovReadWholeThinWave(fresh), 0);
            ASSERT_NE(fresh->peak_filename, nullptr);
            // The files are compared byte for byte, so the peaks gathered while writing must match
            // those of a whole read in every record.
            EXPECT_EQ(fileBytes(version->peak_filename), fileBytes(fresh->peak_filename));
            EXPECT_EQ(version->peak_length, fresh->peak_length);
            EXPECT_EQ(version->peak_thin_length, fresh->peak_thin_length);
            EXPECT_EQ(version->min16, fresh->min16);
            EXPECT_EQ(version->max16, fresh->max16);
            // Its first whole view reads the peaks, and shows what the fresh one shows.
            ASSERT_EQ(ovReadWholeThinWave(version), ovReadWholeThinWave(fresh));
            EXPECT_EQ(version->thin_length, fresh->thin_length);
            EXPECT_EQ(0, memcmp(version->data, fresh->data,
                                static_cast<size_t>(version->length * 2 * sizeof(int16_t))));
        }
    }
}

// With a whole view coarser than the peak file (merged from its records),
// the peak buffer built during the edit is still the peak file's.
TEST_F(EditOpsTest, AnEditBuildsThePeakBufferOfACoarseWholeView)
{
    // Set before the document is opened. A low limit over about 200000 points forces a coarse
    // whole view.
    state.point_limit = 333;
    std::vector<int16_t> values(200000 * 2);
    uint32_t noise = 5;
    for (int16_t &value : values) {
        noise = noise * 1664525u + 1013904223u;
        // Unlike the noise in the test above, this covers the full 16-bit range: 0 to 65535 less
        // 32768. A deletion does not scale the samples, so nothing can clip.
        value = static_cast<int16_t>(static_cast<int>(noise >> 16) - 32768);
    }
    const std::string path = input("coarse.raw");
    writeValues(path, values);
    int error = 0;
    OvWaveRec *wave =
        getWave(&state, nullptr, path.c_str(), "input_raw", "raw", 16, 2, 1, 8000.0, 1, 0, 0, &error, 0);
    ASSERT_NE(wave, nullptr);
    chains.push_back(wave);
    // An uneven start and length shift every later point by 333, so the peaks after the region
    // cannot simply be carried over from the old version.
    OvWaveRec *version = ovDeleteWave(wave, 70001, 333);
    ASSERT_NE(version, nullptr);
    // Confirms that the buffer really is coarser than the peak file; without this the check below
    // might pass on the ordinary case alone.
    EXPECT_GT(version->peak_buf_thin_length, version->peak_thin_length);
    expectPeakBufferOfItsPeakFile(version);
}

} // namespace
