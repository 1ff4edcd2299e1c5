// The records our plug-in libraries hand the loader: what each says of
// itself, which slots it fills, and the answers the shared record code
// gives for every plug-in (the song-field mask, a missing instance).

#include <gtest/gtest.h>

#include <cstring>

#include "audio/io_plugin.h"
#include "audio/wav.h"
#include "tests/plugins/plugin_harness.h"

namespace {

// The raw, text and sndfile rows expect both flags; the two wav rows expect the thread-safe flag
// alone.
constexpr uint32_t kBothFlags = AX_PLUGIN_FLAG_THREAD_SAFE | AX_IO_PLUGIN_FLAG_FLOAT_DATA;
// Shared by the sndfile reader and writer. The test compares for equality, so a field added to or
// dropped from either library has to be changed here too.
constexpr uint32_t kSndfileMask = AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK | AX_SONG_ALBUM_MASK |
                                  AX_SONG_GENRE_MASK | AX_SONG_RELEASE_MASK | AX_SONG_COPYRIGHT_MASK |
                                  AX_SONG_SOFTWARE_MASK | AX_SONG_COMMENT_MASK | AX_SONG_TRACK_MASK;

// What one library's record must say. The library name serves three times: as the file to open, as
// the required start of the information text and as the suffix of the test's name.
struct RecordCase {
    const char *library;
    const char *type;
    const char *id;
    uint32_t priority;
    uint32_t flags;
    const char *description;
    uint32_t song_info_mask;
    bool sets_song_info;
    bool gets_song_info;
    bool sets_other_info = false; // takes the file whose other tags it carries ("tag_source")
};

// Each row runs through both tests below, so the eight rows make 16 tests. Rows that leave out the
// last value expect set_other_info to be empty.
constexpr RecordCase kRecords[] = {
    {"input_raw", AX_INPUT_PLUGIN_TYPE, "raw", AX_PLUGIN_LOWEST_PRIORITY, kBothFlags, "Raw sample reader", 0,
     false, false},
    {"output_raw", AX_OUTPUT_PLUGIN_TYPE, "raw", AX_PLUGIN_LOWEST_PRIORITY, kBothFlags, "Raw sample writer",
     0, false, false},
    {"input_text", AX_INPUT_PLUGIN_TYPE, "text", AX_PLUGIN_LOWEST_PRIORITY, kBothFlags, "Text sample reader",
     0, false, false},
    {"output_text", AX_OUTPUT_PLUGIN_TYPE, "text", AX_PLUGIN_LOWEST_PRIORITY, kBothFlags,
     "Text sample writer", 0, false, false},
    {"input_wav", AX_INPUT_PLUGIN_TYPE, "wav", 0, AX_PLUGIN_FLAG_THREAD_SAFE, "WAV Input Plugin",
     AX_WAV_SONG_INFO_MASK, false, true},
    {"output_wav", AX_OUTPUT_PLUGIN_TYPE, "wav", 0, AX_PLUGIN_FLAG_THREAD_SAFE, "WAV Output Plugin",
     AX_WAV_SONG_INFO_MASK, true, true},
    {"input_sndfile", AX_INPUT_PLUGIN_TYPE, "sndfile", 1, kBothFlags, "libsndfile reader", kSndfileMask,
     false, true, true},
    {"output_sndfile", AX_OUTPUT_PLUGIN_TYPE, "sndfile", 1, kBothFlags, "libsndfile writer", kSndfileMask,
     true, true, true},
};

// Holds no state of its own; it only gives the tests their row through GetParam.
class PluginRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(PluginRecordTest, SaysWhatItIsAndFillsTheSlotsOfItsDirection)
{
    const RecordCase &c = GetParam();
    DirectPlugin plugin(c.library);
    // Everything below reads through the record pointer, so a library that did not load has to end
    // the test here.
    ASSERT_TRUE(plugin.ok());
    const AxIoPluginRec *rec = plugin.rec();
    EXPECT_STREQ(rec->header.type, c.type);
    EXPECT_STREQ(rec->header.id, c.id);
    EXPECT_EQ(rec->header.version, 1000u);
    EXPECT_EQ(rec->header.priority, c.priority);
    EXPECT_EQ(rec->header.flags, c.flags);
    EXPECT_STREQ(rec->header.description, c.description);
    // Only the length of the library name is compared, so any text may follow it: for input_raw
    // the first nine characters must match. The whole text is printed on a mismatch.
    EXPECT_EQ(strncmp(rec->header.information, c.library, strlen(c.library)), 0) << rec->header.information;
    EXPECT_EQ(rec->device_type, AX_DEVICE_TYPE_FILE);
    // These are assertions because a null list would crash the check of its first entry further
    // down.
    ASSERT_NE(rec->file_type_list, nullptr);
    ASSERT_NE(rec->file_desc_list, nullptr);
    ASSERT_NE(rec->file_filter_list, nullptr);
    EXPECT_NE(rec->file_type_list[0], nullptr);
    EXPECT_EQ(rec->song_info_mask, c.song_info_mask);
    // Compares presence with the row's expectation both ways: a slot filled without being expected
    // fails just as a missing one does.
    EXPECT_EQ(rec->set_song_info != nullptr, c.sets_song_info);
    EXPECT_EQ(rec->get_song_info != nullptr, c.gets_song_info);
    EXPECT_EQ(rec->set_other_info != nullptr, c.sets_other_info);

    // The slots have different function types, so they are cast to plain pointers to let one loop
    // check them. These must be filled whatever the direction.
    const void *always[] = {
        reinterpret_cast<void *>(rec->is_supported),
        reinterpret_cast<void *>(rec->set_file_type),
        reinterpret_cast<void *>(rec->get_file_type),
        reinterpret_cast<void *>(rec->set_samp_bit),
        reinterpret_cast<void *>(rec->get_samp_bit),
        reinterpret_cast<void *>(rec->set_num_channel),
        reinterpret_cast<void *>(rec->get_num_channel),
        reinterpret_cast<void *>(rec->set_samp_rate),
        reinterpret_cast<void *>(rec->get_samp_rate),
        reinterpret_cast<void *>(rec->get_other_info),
        reinterpret_cast<void *>(rec->open),
        reinterpret_cast<void *>(rec->close),
        reinterpret_cast<void *>(rec->get_current_position),
    };
    for (const void *slot : always) EXPECT_NE(slot, nullptr);
    // Devices and their controls are no business of a file plug-in.
    const void *never[] = {
        reinterpret_cast<void *>(rec->query_value),       reinterpret_cast<void *>(rec->get_num_device),
        reinterpret_cast<void *>(rec->get_device_name),   reinterpret_cast<void *>(rec->select_device),
        reinterpret_cast<void *>(rec->set_buffer_size),   reinterpret_cast<void *>(rec->get_buffer_size),
        reinterpret_cast<void *>(rec->set_indexed_value), reinterpret_cast<void *>(rec->get_indexed_value),
        reinterpret_cast<void *>(rec->query_status),      reinterpret_cast<void *>(rec->stop),
        reinterpret_cast<void *>(rec->control_first),     reinterpret_cast<void *>(rec->control_second),
        reinterpret_cast<void *>(rec->header.init),       reinterpret_cast<void *>(rec->header.free),
    };
    for (const void *slot : never) EXPECT_EQ(slot, nullptr);
    // The type string picks which group of slots is checked, so a reader is not asked for write,
    // flush or set_total_length, nor a writer for the input slots.
    if (strcmp(c.type, AX_INPUT_PLUGIN_TYPE) == 0) {
        EXPECT_NE(rec->direction.input.read, nullptr);
        EXPECT_NE(rec->direction.input.seek, nullptr);
        EXPECT_NE(rec->direction.input.get_total_length, nullptr);
    } else {
        EXPECT_NE(rec->direction.output.write, nullptr);
        EXPECT_NE(rec->direction.output.flush, nullptr);
        EXPECT_NE(rec->direction.output.set_total_length, nullptr);
    }
    // Holds for readers and writers alike, so it stands outside the branch.
    EXPECT_EQ(rec->direction.rw.read, nullptr);
}

// The host asks an instance for its song-field mask before the record's:
// a plug-in without song fields must not answer.
TEST_P(PluginRecordTest, AnswersTheSongFieldMaskOnlyWhenItHasSongFields)
{
    const RecordCase &c = GetParam();
    DirectPlugin plugin(c.library);
    ASSERT_TRUE(plugin.ok());
    // A marker that shows whether the call wrote to mask. For input_raw the answer must be 0 with
    // the marker still in place; for input_wav it must be 1 with the marker replaced by
    // AX_WAV_SONG_INFO_MASK.
    uint32_t mask = 0xdeadbeef;
    const int answered = plugin.rec()->get_other_info(plugin.instance(), "song_info_mask", &mask);
    EXPECT_EQ(answered, c.song_info_mask != 0 ? 1 : 0);
    EXPECT_EQ(mask, c.song_info_mask != 0 ? c.song_info_mask : 0xdeadbeef);
    // A null destination or a null name must be answered with 0, even by a plug-in that does have
    // song fields.
    EXPECT_EQ(plugin.rec()->get_other_info(plugin.instance(), "song_info_mask", nullptr), 0);
    EXPECT_EQ(plugin.rec()->get_other_info(plugin.instance(), nullptr, &mask), 0);
    // The raw and text plug-ins leave this slot empty, so it can only be called after a check.
    if (plugin.rec()->get_song_info != nullptr) {
        EXPECT_EQ(plugin.rec()->get_song_info(plugin.instance(), nullptr), 0);
    }
    // Freeing a missing instance must report 0. The real instance is still freed by the
    // DirectPlugin destructor.
    EXPECT_EQ(plugin.rec()->header.free_instance(nullptr), 0);
}

// Names each test after its library instead of a number. GoogleTest needs these names to be
// unique, so a library can have only one row.
INSTANTIATE_TEST_SUITE_P(Libraries, PluginRecordTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<RecordCase> &info) {
                             return std::string(info.param.library);
                         });

} // namespace
