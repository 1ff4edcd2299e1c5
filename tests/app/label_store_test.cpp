// The label store: slots freed in place and reused, growth in steps, the
// sort and the active label, counting and neighbours, file names and
// flags, the copy into a new version, label file names and time texts.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/wave/label_file.h"
#include "app/wave/label_store.h"
#include "tests/app/wave_harness.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define AX_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define AX_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifdef AX_SANITIZER_ALLOCATOR
// The sanitizer's allocator keeps its own count (its header may be missing).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

size_t allocatedBytes()
{
#ifdef AX_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

class LabelStoreTest : public WaveHarness {
protected:
    void SetUp() override
    {
        WaveHarness::SetUp();
        ovInitLabelFiles();
    }

    OvWaveRec *newWave(int channels = 2, double rate = 16000.0)
    {
        return keep(ovInitWave(&state, nullptr, input("take.wav").c_str(), "input_wav", "Microsoft PCM", 16,
                               channels, 1, rate, 1, 0));
    }
};

bool isFreeSlot(const OvLabelRec &slot, int index)
{
    return slot.index == index && slot.time == -1.0 && slot.end_time == -1.0 && slot.channel == -1 &&
           slot.data[0] == '\0' && slot.string[0] == '\0';
}

TEST_F(LabelStoreTest, TheSeventeenthLabelGrowsTheStoreByFreeSlots)
{
    OvWaveRec *wave = newWave();
    EXPECT_EQ(ovGetLabelBufferSize(wave), -1);
    EXPECT_EQ(ovIsLabelNone(wave), 1);
    for (int i = 0; i < 16; i++) ASSERT_EQ(ovAddLabel(wave, "d", i * 0.5, -1.0), i);
    EXPECT_EQ(ovGetLabelBufferSize(wave), 16);
    EXPECT_EQ(ovAddChannelLabel(wave, 1, "d", "s", 9.0, -1.0), 16);
    ASSERT_EQ(ovGetLabelBufferSize(wave), 32);
    for (int i = 17; i < 32; i++) EXPECT_TRUE(isFreeSlot(wave->labels->label[i], i)) << i;
    EXPECT_EQ(ovGetNumLabel(wave), 17);
    EXPECT_EQ(ovIsLabelNone(wave), 0);
    EXPECT_EQ(ovIsNormalLabelChanged(wave->labels), 1);
    EXPECT_EQ(ovIsRegionLabelChanged(wave->labels), 0);
}

// A label takes the room of its texts, not of the longest texts a label
// may hold, so that a file of a million labels fits in memory.
TEST_F(LabelStoreTest, LabelsTakeMemoryInProportionToTheirTexts)
{
    OvWaveRec *wave = newWave();
    ASSERT_EQ(ovAddLabel(wave, "", 0.0, -1.0), 0);
    const size_t before = allocatedBytes();
    constexpr int kCount = 20000;
    for (int i = 1; i <= kCount; i++)
        ASSERT_EQ(ovAddChannelLabel(wave, 0, "data", "label", i * 0.01, -1.0), i);
    const size_t after = allocatedBytes();
    ASSERT_GT(after, before);
    EXPECT_LE((after - before) / kCount, 160u);
    EXPECT_STREQ(wave->labels->label[kCount].data, "data");
    EXPECT_STREQ(wave->labels->label[kCount].string, "label");
}

// A large store grows by half its size (in whole steps), so adding n
// labels moves the slots O(log n) times, not n / 16 times; small stores keep
// the sizes 16, 32, 48 and 64. Slots still fill in index order, and the
// lowest free slot is taken first after removals anywhere.
TEST_F(LabelStoreTest, ALargeStoreGrowsInFewStepsAndStillFillsTheLowestFreeSlot)
{
    OvWaveRec *wave = newWave();
    std::vector<int> sizes;
    for (int i = 0; i < 5000; i++) {
        ASSERT_EQ(ovAddLabel(wave, "d", i * 0.001, -1.0), i);
        const int size = ovGetLabelBufferSize(wave);
        if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
    }
    ASSERT_GE(sizes.size(), 4u);
    EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.begin() + 4), (std::vector<int>{16, 32, 48, 64}));
    EXPECT_LE(sizes.size(), 20u);
    for (size_t i = 1; i < sizes.size(); i++) {
        EXPECT_EQ(sizes[i] % OV_LABEL_BUFFER_STEP, 0) << sizes[i];
        EXPECT_LE(sizes[i], sizes[i - 1] * 2) << sizes[i];
    }
    const int size = ovGetLabelBufferSize(wave);
    for (int i = 5000; i < size; i++) EXPECT_TRUE(isFreeSlot(wave->labels->label[i], i)) << i;

    ovRemoveLabel(wave->labels, 4000);
    ovRemoveLabel(wave->labels, 7);
    ovRemoveLabel(wave->labels, 4999);
    EXPECT_EQ(ovAddLabel(wave, "e", 9.0, -1.0), 7);
    EXPECT_EQ(ovAddLabel(wave, "e", 9.0, 9.5), 4000);
    EXPECT_EQ(ovAddLabel(wave, "e", 9.0, -1.0), 4999);
    EXPECT_EQ(ovAddLabel(wave, "e", 9.0, -1.0), 5000);
    ovSortLabel(wave->labels, nullptr);
    ovRemoveLabel(wave->labels, 2);
    EXPECT_EQ(ovAddLabel(wave, "f", 0.5, -1.0), 2);
    EXPECT_EQ(ovAddLabel(wave, "f", 0.5, -1.0), 5001);
    EXPECT_EQ(ovGetNumLabel(wave), 5002);
    EXPECT_EQ(ovGetNumRegionLabel(wave), 1);
}

TEST_F(LabelStoreTest, AFreedSlotIsReusedAndOnlyTheSortRestoresTimeOrder)
{
    OvWaveRec *wave = newWave();
    ovAddLabel(wave, "a", 1.0, -1.0);
    ovAddLabel(wave, "b", 2.0, -1.0);
    ovAddLabel(wave, "c", 3.0, 4.0);
    ovRemoveLabel(wave->labels, 0);
    EXPECT_TRUE(isFreeSlot(wave->labels->label[0], 0));
    EXPECT_EQ(ovIsLabelIndexValid(wave, 0), 0);
    EXPECT_EQ(ovAddLabel(wave, "late", 5.0, -1.0), 0);
    EXPECT_EQ(ovGetLabelTime(wave, 0), 5.0);

    int active = 2; // the region label "c"
    ovSortLabel(wave->labels, &active);
    const double expected[] = {2.0, 3.0, 5.0};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(wave->labels->label[i].time, expected[i]);
        EXPECT_EQ(wave->labels->label[i].index, i);
    }
    EXPECT_EQ(active, 1);
    EXPECT_STREQ(wave->labels->label[1].data, "c");
    EXPECT_EQ(ovIsRegionLabel(wave, 1), 1);

    active = 7; // a free slot
    ovSortLabel(wave->labels, &active);
    EXPECT_EQ(active, -1);
}

// A drawing finds labels by time only in a store it knows to be in time
// order: a sort makes it known, every change makes it unknown again, and a
// look finds out either way (a freed slot among the labels, or a label
// before an earlier one, is no time order).
TEST_F(LabelStoreTest, EveryChangeForgetsTheTimeOrderThatASortOrALookFindsAgain)
{
    struct Change {
        const char *name;
        void (*apply)(OvWaveRec *wave);
        int ordered_after; // what a look finds after the change
    };
    const Change changes[] = {
        {"an add after the last", [](OvWaveRec *w) { ovAddLabel(w, "", 9.0, -1.0); }, 1},
        {"an add before the first", [](OvWaveRec *w) { ovAddLabel(w, "", 0.5, -1.0); }, 0},
        {"a removal", [](OvWaveRec *w) { ovRemoveLabel(w->labels, 1); }, 0},
        {"a removal of the last", [](OvWaveRec *w) { ovRemoveLabel(w->labels, 3); }, 1},
        {"a time moved past a neighbour", [](OvWaveRec *w) { ovSetNormalLabelTime(w, 0, 2.5); }, 0},
        {"a region end", [](OvWaveRec *w) { ovSetRegionLabelEndTime(w, 2, 8.0); }, 1},
        {"a change", [](OvWaveRec *w) { ovChangeLabel(w, 1, "d", "a longer text", 2.0, -1.0); }, 1},
        {"a region's new times", [](OvWaveRec *w) { ovSetLabelTimes(w, 2, 0.1, 0.2); }, 0},
        {"a clear", [](OvWaveRec *w) { ovClearLabel(w->labels, OV_LABEL_KIND_NORMAL); }, 0},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        OvWaveRec *wave = newWave();
        for (double t : {1.0, 2.0, 3.0, 4.0}) ovAddChannelLabel(wave, -1, "", "s", t, t == 3.0 ? 3.5 : -1.0);
        ovSortLabel(wave->labels, nullptr);
        EXPECT_EQ(wave->labels->time_order, OV_LABEL_ORDER_TIME);
        change.apply(wave);
        EXPECT_EQ(wave->labels->time_order, OV_LABEL_ORDER_UNKNOWN);
        EXPECT_EQ(ovIsLabelStoreInTimeOrder(wave->labels), change.ordered_after);
        ovSortLabel(wave->labels, nullptr);
        EXPECT_EQ(ovIsLabelStoreInTimeOrder(wave->labels), 1);
    }
}

// The search by time over a sorted store, with the reach of its longest
// region and text learnt with the order.
TEST_F(LabelStoreTest, ASortedStoreIsSearchedByTime)
{
    OvWaveRec *wave = newWave();
    const double times[] = {4.0, 1.0, 2.0, 2.0, 7.5, 3.0};
    for (double t : times)
        ovAddChannelLabel(wave, -1, "", t == 3.0 ? "twelve bytes" : "s", t, t == 1.0 ? 2.75 : -1.0);
    ovSortLabel(wave->labels, nullptr);
    ASSERT_EQ(ovIsLabelStoreInTimeOrder(wave->labels), 1);
    EXPECT_EQ(wave->labels->longest_region, 1.75);
    EXPECT_EQ(wave->labels->longest_string, 12);
    const struct {
        double seconds;
        int slot;
    } finds[] = {{0.0, 0}, {1.0, 0}, {1.5, 1}, {2.0, 1}, {2.5, 3}, {7.5, 5}, {8.0, 6}};
    for (const auto &find : finds)
        EXPECT_EQ(ovFindLabelSlotAtTime(wave->labels, find.seconds), find.slot) << find.seconds;

    // A million labels read in time order are known to be in order at the
    // first look, without a sort that would renumber them.
    OvWaveRec *many = newWave();
    ovReserveLabels(many->labels = xovNewLabels(&state), 1000000);
    for (int i = 0; i < 1000000; i++) ovAddChannelLabel(many, -1, "", "", i * 0.5, -1.0);
    EXPECT_EQ(ovIsLabelStoreInTimeOrder(many->labels), 1);
    EXPECT_EQ(ovFindLabelSlotAtTime(many->labels, 250000.0), 500000);
}

TEST_F(LabelStoreTest, ChangesAreBoundByTheNumberOfLabelsAndKeepTheKindCounts)
{
    OvWaveRec *wave = newWave();
    ovAddLabel(wave, "a", 1.0, -1.0);
    ovAddLabel(wave, "b", 2.0, -1.0);
    ovRemoveLabel(wave->labels, 0);
    // Slot 1 is in use but lies at num_label.
    EXPECT_EQ(ovChangeChannelLabel(wave, 1, 0, "x", "y", 3.0, -1.0), -1);
    EXPECT_EQ(ovSetLabelTimes(wave, 1, 3.0, -1.0), 0);
    ovSortLabel(wave->labels, nullptr);
    EXPECT_EQ(ovChangeChannelLabel(wave, 0, 1, "x", "y", 3.0, -1.0), 0);
    EXPECT_EQ(ovGetLabelChannel(wave, 0), 1);
    EXPECT_STREQ(wave->labels->label[0].string, "y");
    // A region label at time 0 whose end equals its start is in use.
    EXPECT_EQ(ovAddChannelLabel(wave, -1, "", "", 0.0, 0.0), 1);
    EXPECT_EQ(ovIsLabelIndexValid(wave, 1), 1);
    EXPECT_EQ(ovIsRegionLabel(wave, 1), 1);
    EXPECT_EQ(ovGetNumRegionLabel(wave), 1);
    EXPECT_EQ(ovGetNumNormalLabel(wave), 1);
    EXPECT_EQ(ovAddLabel(wave, "", -0.5, -1.0), -1);
    EXPECT_EQ(ovAddLabel(nullptr, "", 1.0, -1.0), -1);
}

TEST_F(LabelStoreTest, ClearingAKindDropsOnlyItsLabelsAndItsFileName)
{
    OvWaveRec *wave = newWave();
    ovAddLabel(wave, "n", 1.0, -1.0);
    ovAddLabel(wave, "r", 2.0, 3.0);
    ovSetNormalLabelFileName(wave->labels, "take.txt");
    ovSetRegionLabelFileName(wave->labels, "take.reg");
    EXPECT_EQ(ovIsNormalLabelChanged(wave->labels), 0);

    ovClearLabel(wave->labels, OV_LABEL_KIND_NORMAL);
    EXPECT_EQ(ovGetNumLabel(wave), 1);
    EXPECT_EQ(ovGetNumRegionLabel(wave), 1);
    EXPECT_EQ(ovGetNormalLabelFileName(wave->labels), nullptr);
    EXPECT_STREQ(ovGetRegionLabelFileName(wave->labels), "take.reg");

    ovAddLabel(wave, "n", 1.0, -1.0);
    ovSetNormalLabelFileName(wave->labels, "take.txt");
    ovClearLabel(wave->labels, OV_LABEL_KIND_ALL);
    EXPECT_EQ(ovGetNumLabel(wave), 0);
    EXPECT_EQ(ovGetNormalLabelFileName(wave->labels), nullptr);
    EXPECT_EQ(ovGetRegionLabelFileName(wave->labels), nullptr);
    EXPECT_EQ(ovIsLabelNone(wave), 1);
    ovClearLabel(nullptr, OV_LABEL_KIND_ALL);
}

// After a clear the flags say what is true: nothing of the kind is saved
// any more, and labels that were in a file (read or written) and are gone
// now are a change; labels that never reached a file leave none.
TEST_F(LabelStoreTest, ClearingForgetsTheSavedFlagAndMarksLabelsThatWereInAFile)
{
    struct Case {
        const char *name;
        const char *file;
        int saved;
        bool with_labels;
        int changed_after;
    } cases[] = {
        {"saved_labels", "take.txt", 1, true, 1},
        {"labels_read_from_a_file", "take.txt", 0, true, 1},
        {"labels_in_no_file", nullptr, 0, true, 0},
        {"no_labels_of_the_kind", "take.txt", 1, false, 0},
    };
    for (const Case &c : cases) {
        for (int region = 0; region <= 1; region++) {
            SCOPED_TRACE(std::string(c.name) + (region ? " region" : " normal"));
            OvWaveRec *wave = newWave();
            // The other kind keeps the store alive and must stay as it was.
            ovAddLabel(wave, "other", 5.0, region ? -1.0 : 6.0);
            if (c.with_labels) ovAddLabel(wave, "x", 1.0, region ? 2.0 : -1.0);
            OvLabelsRec *labels = wave->labels;
            if (region) {
                ovSetRegionLabelFileName(labels, c.file);
                labels->region_label_saved = c.saved;
            } else {
                ovSetNormalLabelFileName(labels, c.file);
                labels->label_saved = c.saved;
            }
            ovSetNormalLabelFileName(labels, region ? "other.txt" : nullptr);
            ovSetRegionLabelFileName(labels, region ? nullptr : "other.reg");
            ovClearLabel(labels, region ? OV_LABEL_KIND_REGION : OV_LABEL_KIND_NORMAL);
            EXPECT_EQ(region ? ovIsRegionLabelSaved(labels) : ovIsNormalLabelSaved(labels), 0);
            EXPECT_EQ(region ? ovIsRegionLabelChanged(labels) : ovIsNormalLabelChanged(labels),
                      c.changed_after);
            EXPECT_EQ(region ? ovGetRegionLabelFileName(labels) : ovGetNormalLabelFileName(labels), nullptr);
            EXPECT_EQ(region ? ovIsNormalLabelChanged(labels) : ovIsRegionLabelChanged(labels), 0);
            EXPECT_EQ(ovGetNumLabel(wave), 1);
        }
    }
}

TEST_F(LabelStoreTest, CountsByChannelAndKind)
{
    OvWaveRec *wave = newWave();
    ovAddChannelLabel(wave, -1, "", "", 1.0, -1.0);
    ovAddChannelLabel(wave, 0, "", "", 2.0, -1.0);
    ovAddChannelLabel(wave, 0, "", "", 3.0, 4.0);
    ovAddChannelLabel(wave, 1, "", "", 5.0, 6.0);
    EXPECT_EQ(ovGetNumChannelLabel(wave, -1, 0), 1);
    EXPECT_EQ(ovGetNumChannelLabel(wave, 0, 0), 1);
    EXPECT_EQ(ovGetNumChannelLabel(wave, 0, 1), 1);
    EXPECT_EQ(ovGetNumChannelLabel(wave, 1, 1), 1);
    EXPECT_EQ(ovGetNumChannelLabel(wave, 1, 2), 0);
    EXPECT_EQ(ovGetNumChannelNormalLabel(wave, 0), 1);
    EXPECT_EQ(ovGetNumChannelLabel(nullptr, 0, 0), 0);
}

TEST_F(LabelStoreTest, NeighboursAreOfTheSameKindAndChannel)
{
    OvWaveRec *wave = newWave();
    const int n1 = ovAddChannelLabel(wave, 0, "", "", 1.0, -1.0);
    const int n2 = ovAddChannelLabel(wave, 0, "", "", 3.0, -1.0);
    ovAddChannelLabel(wave, 1, "", "", 2.0, -1.0); // other channel
    ovAddChannelLabel(wave, 0, "", "", 1.5, 1.8);  // other kind
    const int r1 = ovAddChannelLabel(wave, 0, "", "", 4.0, 5.0);
    const int r2 = ovAddChannelLabel(wave, 0, "", "", 6.0, 9.0);
    const int r3 = ovAddChannelLabel(wave, 0, "", "", 6.0, 7.0); // same start, nearer end
    const int r0 = ovAddChannelLabel(wave, 0, "", "", 1.0, 3.0);
    EXPECT_EQ(ovFindNextChannelLabelIndex(wave, n1, 0), n2);
    EXPECT_EQ(ovFindNextChannelLabelIndex(wave, n2, 1), n1);
    EXPECT_EQ(ovFindNextChannelLabelIndex(wave, n2, 0), -1);
    EXPECT_EQ(ovFindNextChannelLabelIndex(wave, r1, 0), r3);
    EXPECT_EQ(ovFindNextChannelLabelIndex(wave, r1, 1), r0);
    EXPECT_EQ(ovFindNextChannelLabelIndex(wave, r2, 1), r1);
    EXPECT_EQ(ovFindNextChannelLabelIndex(nullptr, 0, 0), -1);
}

TEST_F(LabelStoreTest, ANewVersionGetsACopyAndTheOldOneKeepsItsLabelsForUndo)
{
    OvWaveRec *old_version = newWave();
    ovAddChannelLabel(old_version, 1, "d", "s", 1.0, -1.0);
    ovAddChannelLabel(old_version, -1, "rd", "rs", 2.0, 3.0);
    ovSetNormalLabelFileName(old_version->labels, "take.txt");
    ovSetRegionLabelFormat(old_version->labels, OV_LABEL_FORMAT_MSEC);
    ovAddLabel(old_version, "changed after reading", 4.0, -1.0);

    OvWaveRec *new_version = newWave();
    EXPECT_EQ(ovCopyLabels(new_version, old_version), 1);
    EXPECT_EQ(ovGetNumLabel(new_version), 3);
    EXPECT_EQ(ovGetNumRegionLabel(new_version), 1);
    EXPECT_STREQ(ovGetNormalLabelFileName(new_version->labels), "take.txt");
    EXPECT_EQ(ovGetRegionLabelFileName(new_version->labels), nullptr);
    EXPECT_EQ(ovGetRegionLabelFormat(new_version->labels), OV_LABEL_FORMAT_MSEC);
    // Labels changed before the edit still ask to be saved.
    EXPECT_EQ(ovIsNormalLabelChanged(new_version->labels), 1);

    ovClearLabel(new_version->labels, OV_LABEL_KIND_ALL);
    ovAddLabel(new_version, "only in the new version", 0.5, -1.0);
    EXPECT_EQ(ovGetNumLabel(old_version), 3);
    EXPECT_STREQ(old_version->labels->label[0].string, "s");
    EXPECT_EQ(old_version->labels->label[0].channel, 1);

    OvWaveRec *bare = newWave();
    EXPECT_EQ(ovCopyLabels(new_version, bare), 0);
    EXPECT_EQ(ovCopyLabels(bare, nullptr), 0);
}

TEST_F(LabelStoreTest, LongTextsAreCutAtACharacterBoundary)
{
    OvWaveRec *wave = newWave();
    std::string kana;
    while (kana.size() < 600) kana += "\xe3\x81\x82"; // three bytes each
    ovAddChannelLabel(wave, -1, std::string(700, 'd').c_str(), kana.c_str(), 1.0, -1.0);
    EXPECT_EQ(strlen(wave->labels->label[0].data), 511u);
    EXPECT_EQ(strlen(wave->labels->label[0].string), 510u);
    EXPECT_EQ(std::string(wave->labels->label[0].string), kana.substr(0, 510));
}

TEST_F(LabelStoreTest, DefaultFormatsOutsideTheirTablesFallBackToSeconds)
{
    state.label_format = 99;
    state.region_label_format = OV_LABEL_FORMAT_ESPS;
    OvWaveRec *wave = newWave();
    ovAddLabel(wave, "", 1.0, -1.0);
    EXPECT_EQ(ovGetNormalLabelFormat(wave->labels), OV_LABEL_FORMAT_SEC);
    EXPECT_EQ(ovGetRegionLabelFormat(wave->labels), OV_LABEL_FORMAT_SEC);
    EXPECT_EQ(ovSetRegionLabelFormat(wave->labels, OV_LABEL_FORMAT_ESPS), 0);
    EXPECT_EQ(ovSetLabelFormat(wave->labels, OV_LABEL_FORMAT_ESPS), 1);
    EXPECT_EQ(ovSetLabelFormat(wave->labels, -3), 0);
    state.label_format = OV_LABEL_FORMAT_MSEC;
    state.region_label_format = OV_LABEL_FORMAT_POINT_WITH_DATA;
    OvWaveRec *second = newWave();
    ovAddLabel(second, "", 1.0, 2.0);
    EXPECT_EQ(ovGetNormalLabelFormat(second->labels), OV_LABEL_FORMAT_MSEC);
    EXPECT_EQ(ovGetRegionLabelFormat(second->labels), OV_LABEL_FORMAT_POINT_WITH_DATA);
}

TEST_F(LabelStoreTest, TimeChangesKeepTheCountsTrue)
{
    OvWaveRec *wave = newWave();
    ovAddLabel(wave, "n", 1.0, -1.0);
    ovAddLabel(wave, "r", 2.0, 3.0);
    ovAddLabel(wave, "gone", 4.0, -1.0);
    ovRemoveLabel(wave->labels, 0);
    // A free slot below num_label stays free.
    EXPECT_EQ(ovChangeLabel(wave, 0, "x", "y", 5.0, -1.0), -1);
    EXPECT_EQ(ovSetLabelTimes(wave, 0, 5.0, 6.0), 0);
    ovSetNormalLabelTime(wave, 0, 5.0);
    EXPECT_EQ(ovIsLabelIndexValid(wave, 0), 0);
    // A negative time would free the slot behind the counts' back.
    EXPECT_EQ(ovSetLabelTimes(wave, 1, -1.0, 3.0), 0);
    ovSetRegionLabelTime(wave, 1, -2.0);
    EXPECT_EQ(ovGetLabelTime(wave, 1), 2.0);
    // A change of kind moves the label between the counts.
    EXPECT_EQ(ovSetLabelTimes(wave, 1, 2.0, -1.0), 1);
    EXPECT_EQ(ovGetNumRegionLabel(wave), 0);
    EXPECT_EQ(ovGetNumNormalLabel(wave), 2);
    ovSetRegionLabelEndTime(wave, 1, 2.5);
    EXPECT_EQ(ovGetNumRegionLabel(wave), 1);
    EXPECT_EQ(ovGetNumLabel(wave), 2);
}

struct FileNameCase {
    const char *name;
    const char *source;
    int strip, force;
    const char *expected;
};

TEST_F(LabelStoreTest, LabelFileNamesFollowTheDefaultSuffix)
{
    strcpy(state.default_label_suffix, ".txt");
    const FileNameCase cases[] = {
        {"strip_and_force", "/data/song.wav", 1, 1, "/data/song.txt"},
        {"no_extension_gets_suffix", "labels", 0, 0, "labels.txt"},
        {"three_letter_extension_kept", "labels.lab", 0, 0, "labels.lab"},
        {"four_letter_extension_kept", "take.aiff", 0, 0, "take.aiff"},
        {"forced_over_extension", "labels.lab", 0, 1, "labels.txt"},
        {"short_name", "a.b", 0, 0, "a.txt"},
    };
    for (const FileNameCase &c : cases) {
        char buffer[OV_LABEL_FILE_NAME_SIZE];
        ASSERT_EQ(ovGetLabelFileName(&state, buffer, c.source, c.strip, c.force, 0), 1) << c.name;
        EXPECT_STREQ(buffer, c.expected) << c.name;
    }
    char buffer[OV_LABEL_FILE_NAME_SIZE];
    state.default_region_label_suffix[0] = '\0';
    ASSERT_EQ(ovGetLabelFileName(&state, buffer, "song.wav", 1, 1, 1), 1);
    EXPECT_STREQ(buffer, "song");
    EXPECT_EQ(ovGetLabelFileName(&state, buffer, std::string(300, 'x').c_str(), 0, 0, 0), 0);
}

struct TimeTextCase {
    int format;
    double value;
    const char *text;
    double read_back;
};

TEST_F(LabelStoreTest, TimeTextsOfEachFormat)
{
    const TimeTextCase cases[] = {
        {OV_LABEL_FORMAT_SEC, 1.5, "1.500000", 1.5},
        {OV_LABEL_FORMAT_ESPS, 2.25, "2.250000", 2.25},
        {OV_LABEL_FORMAT_MSEC, 1.2345, "1234.500", 1.2345},
        {OV_LABEL_FORMAT_POINT, 16000.0, "16000", 16000.0},
        {OV_LABEL_FORMAT_POINT_WITH_DATA, 4.0e9, "4000000000", 4.0e9},
        {OV_LABEL_FORMAT_SEPARATED_SEC, 3723.5, "1:02:03.500000", 3723.5},
        {OV_LABEL_FORMAT_INDEXED_SEPARATED_SEC, 59.9999996, "0:01:00.000000", 60.0},
        {OV_LABEL_FORMAT_FLOORED_SEPARATED_SEC, 1.2345, "1235", 1.235},
        {OV_LABEL_FORMAT_FLOORED_SEPARATED_SEC_WITH_DATA, 0.0, "0", 0.0},
    };
    for (const TimeTextCase &c : cases) {
        char text[OV_LABEL_TIME_STRING_SIZE];
        ASSERT_EQ(ovLabelTimeToString(c.format, text, c.value), 1) << c.format;
        EXPECT_STREQ(text, c.text) << c.format;
        double seconds = -1.0;
        ASSERT_EQ(ovStringToLabelTime(text, c.format, &seconds), 1) << c.format;
        EXPECT_NEAR(seconds, c.read_back, 1e-9) << c.format;
    }
    double seconds = 0.0;
    // A text with colons is hours, minutes and seconds in every format.
    ASSERT_EQ(ovStringToLabelTime("0:01:02.5", OV_LABEL_FORMAT_FLOORED_SEPARATED_SEC, &seconds), 1);
    EXPECT_DOUBLE_EQ(seconds, 62.5);
    EXPECT_EQ(ovStringToLabelTime("", OV_LABEL_FORMAT_SEC, &seconds), 0);
    EXPECT_EQ(ovStringToLabelTime("1", 13, &seconds), 0);
    EXPECT_EQ(ovGetLabelTimeFormat(13), 0);
    EXPECT_EQ(ovIsLabelFormatWithData(6), 1);
    EXPECT_EQ(ovIsLabelFormatWithData(11), 1);
    EXPECT_EQ(ovIsLabelFormatWithData(5), 0);
    EXPECT_EQ(ovIsLabelFormatWithData(12), 0);
}

// Plain decimal times are read by a fast path of the store's own and by
// strtod otherwise: either way to the same bits as strtod gives, for the
// texts the writer prints and for any other run of digits and points.
TEST_F(LabelStoreTest, PlainDecimalTimesReadToTheBitAsStrtodReadsThem)
{
    std::vector<std::string> texts = {
        "0",
        "0.000000",
        "1.",
        ".5",
        "00012.50",
        "1.2.3",
        "9007199254740992",
        "9007199254740993",
        "900719925474099.3",
        "9007199254740991.5",
        "1234567890123456789",
        "12345678901234567890",
        "0.0000000000000000000001",
        "0.00000000000000000000001",
        "1.0000000000000000000000",
        "4503599627370497.5",
        "0.1000000000000000055511151231257827",
        "179769313486231570000000000000000000000",
    };
    uint64_t state = 0x9e3779b97f4a7c15ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    char text[64];
    for (int i = 0; i < 200000; i++) {
        const uint64_t bits = next();
        const int places = static_cast<int>(bits % 26);
        const double magnitude =
            std::ldexp(static_cast<double>(next() >> 11), static_cast<int>(bits >> 58) - 53);
        snprintf(text, sizeof text, "%.*f", places,
                 magnitude * std::pow(10.0, static_cast<int>(bits >> 40) % 12));
        texts.emplace_back(text);
        std::string digits;
        const int length = 1 + static_cast<int>(next() % 30);
        for (int k = 0; k < length; k++) {
            const uint64_t pick = next() % 23;
            digits += pick < 20 ? static_cast<char>('0' + pick % 10) : pick < 22 ? '0' : '.';
        }
        texts.push_back(digits);
    }
    for (const std::string &t : texts) {
        char *end = nullptr;
        const double expected = strtod(t.c_str(), &end);
        if (end == t.c_str()) continue;
        double seconds = -1.0, milliseconds = -1.0;
        ASSERT_EQ(ovStringToLabelTime(t.c_str(), OV_LABEL_FORMAT_SEC, &seconds), 1) << t;
        ASSERT_EQ(ovStringToLabelTime(t.c_str(), OV_LABEL_FORMAT_MSEC, &milliseconds), 1) << t;
        ASSERT_EQ(std::memcmp(&seconds, &expected, sizeof seconds), 0) << t << " " << seconds;
        const double expected_ms = expected / 1000.0;
        ASSERT_EQ(std::memcmp(&milliseconds, &expected_ms, sizeof milliseconds), 0) << t;
    }
}

// Labels added through a text pool keep shares of large blocks; each label
// still takes its texts along when it moves to another store and gives
// them up alone, whatever the order in which labels, stores and the pool
// go (the sanitizer build tells a share freed twice or never).
TEST_F(LabelStoreTest, PooledTextsGoWithTheirLabelsAndGoWhenTheLastOfABlockGoes)
{
    // Texts of 200 bytes: 30000 labels fill three pool blocks.
    constexpr int kCount = 30000;
    const auto textOf = [](const char *kind, int i) {
        std::string text = std::string(kind) + std::to_string(i) + " ";
        text.resize(200, static_cast<char>('a' + i % 26));
        return text;
    };
    OvLabelsRec *read = xovNewLabels(nullptr);
    OvLabelTextPool *pool = xovNewLabelTextPool();
    for (int i = 0; i < kCount; i++) {
        const bool empty = i % 1000 == 7;
        ASSERT_EQ(ovAddPooledStoreLabel(read, pool, i % 3 - 1, empty ? "" : textOf("d", i).c_str(),
                                        empty ? nullptr : textOf("s", i).c_str(), i * 0.01,
                                        i % 5 == 0 ? i * 0.01 + 0.5 : -1.0),
                  i);
    }
    // A text longer than a label keeps is cut as an own block's would be.
    const std::string long_text(OV_LABEL_TEXT_SIZE + 10, 'x');
    ASSERT_EQ(ovAddPooledStoreLabel(read, pool, 0, long_text.c_str(), "", 1000.0, -1.0), kCount);
    ovFreeLabelTextPool(pool);
    EXPECT_EQ(strlen(read->label[kCount].data), static_cast<size_t>(OV_LABEL_TEXT_SIZE - 1));

    // Into a store that holds labels already: slot by slot.
    OvWaveRec *wave = newWave();
    ovAddChannelLabel(wave, 0, "own", "block", 0.5, -1.0);
    ovMoveLabels(wave->labels, read);
    ovFreeLabels(read);
    ASSERT_EQ(ovGetNumLabel(wave), kCount + 2);
    for (int i = 0; i < kCount; i++) {
        const OvLabelRec &slot = wave->labels->label[i + 1];
        const bool empty = i % 1000 == 7;
        ASSERT_EQ(slot.data, empty ? "" : textOf("d", i)) << i;
        ASSERT_EQ(slot.string, empty ? "" : textOf("s", i)) << i;
        ASSERT_EQ(slot.channel, i % 3 - 1) << i;
    }

    // A copy for a new version has texts of its own.
    OvWaveRec *copy = newWave();
    ASSERT_EQ(ovCopyLabels(copy, wave), 1);
    OvLabelsRec *clone = xovCloneLabels(wave->labels);

    // Removing every other label, changing some, then clearing the rest.
    for (int i = 1; i <= kCount; i += 2) ovRemoveLabel(wave->labels, i);
    // (Changes reach the slots below the count of labels alone.)
    for (int i = 2; i < ovGetNumLabel(wave); i += 100)
        ASSERT_EQ(ovChangeLabel(wave, i, "changed", wave->labels->label[i].string, 1.0, -1.0), i);
    EXPECT_EQ(wave->labels->label[2].string, textOf("s", 1));
    EXPECT_STREQ(wave->labels->label[2].data, "changed");
    ovClearLabel(wave->labels, OV_LABEL_KIND_ALL);
    EXPECT_EQ(ovGetNumLabel(wave), 0);

    EXPECT_EQ(copy->labels->label[kCount].data, textOf("d", kCount - 1));
    EXPECT_EQ(clone->label[kCount].string, textOf("s", kCount - 1));
    ovFreeLabels(clone);
}

} // namespace
