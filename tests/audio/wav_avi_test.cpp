// The AVI readers on files laid out here by the published AVI RIFF form.

#include "audio/avi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds small AVI files as byte strings, writes them to temporary files and runs the AVI readers
// over them. The helpers nest: little-endian numbers make up chunks, chunks make up lists, and
// aviOne and aviOpenDml join these into whole files with an old or an OpenDML index. The tests
// read the stream headers first, since the index functions work on the streams found there, and
// free the info at the end. Later tests feed in damaged files and measure, in a child process, how
// much memory a reader takes.
std::string u16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// The low half comes first, so 0x01020304 is stored as 04 03 02 01.
std::string u32(uint32_t v)
{
    return u16(static_cast<uint16_t>(v & 0xFFFF)) + u16(static_cast<uint16_t>(v >> 16));
}
std::string u64(uint64_t v) { return u32(static_cast<uint32_t>(v)) + u32(static_cast<uint32_t>(v >> 32)); }

// The size field leaves out the 8-byte header and the pad byte that an odd body gets. "frame" has
// 5 bytes: the size says 5, but the chunk takes 8 + 5 + 1 = 14 bytes. The index offsets below
// depend on this.
std::string chunk(const std::string &id, const std::string &body)
{
    return id + u32(static_cast<uint32_t>(body.size())) + body +
           (body.size() % 2 ? std::string(1, '\0') : "");
}

// The list type counts as part of the body, so the size is 4 more than that of the chunks inside.
std::string list(const std::string &type, const std::string &body) { return chunk("LIST", type + body); }

std::string avih(uint32_t streams)
{
    // 40000 microseconds a frame are 25 frames a second, in line with the rate of the video
    // stream. With the 16 reserved bytes the body has 56 bytes.
    std::string b = u32(40000) + u32(1000) + u32(0) + u32(0x10) + u32(2) + u32(0) + u32(streams) + u32(4096) +
                    u32(64) + u32(48);
    return chunk("avih", b + std::string(16, '\0'));
}

std::string strh(const char *type, const char *handler, uint32_t rate, uint32_t length)
{
    std::string b = std::string(type) + handler + u32(0) + u16(0) + u16(0) + u32(0) + u32(1) + u32(rate) +
                    u32(0) + u32(length) + u32(0) + u32(0xFFFFFFFF) + u32(0);
    // The frame rectangle as left, top, right and bottom; the right edge, 64, is what the test
    // reads as frame[2].
    b += u16(0) + u16(0) + u16(64) + u16(48);
    return chunk("strh", b);
}

std::string bitmapInfo()
{
    // The first field is the size of the structure itself, 40 bytes. 64 * 48 pixels of 3 bytes
    // give the image size, 9216.
    return chunk("strf", u32(40) + u32(64) + u32(48) + u16(1) + u16(24) + u32(0) + u32(64 * 48 * 3) + u32(0) +
                             u32(0) + u32(0) + u32(0));
}

std::string waveFormat()
{
    // The fields agree with each other: 2 channels of 16 bits make a 4-byte block, and 8000 blocks
    // a second make 32000 bytes.
    return chunk("strf", u16(1) + u16(2) + u32(8000) + u32(32000) + u16(4) + u16(16) + u16(0));
}

// An OpenDML super index with one entry.
std::string superIndex(const char *id, uint64_t offset, uint32_t size, uint32_t duration)
{
    // The braces make a string of two zero bytes, the sub-type and the index type. The head is 24
    // bytes long, and each entry has 4 longs, 16 bytes, which is the leading 4.
    std::string b = u16(4) + std::string{0, 0} + u32(1) + id + std::string(12, '\0');
    return chunk("indx", b + u64(offset) + u32(size) + u32(duration));
}

// A standard index of two frames: the second no key frame.
std::string stdIndex(const char *id, uint64_t base, uint32_t first, uint32_t second)
{
    // Same 24-byte head as the super index, but with 2 longs an entry, index type 1, and a base
    // offset that is added to each entry's offset.
    std::string b = u16(2) + std::string{0, 1} + u32(2) + id + u64(base) + u32(0);
    // The top bit of a size marks a frame that is no key frame. The reader must take it off: the
    // test expects the size 6 and no key-frame flag for the second entry.
    return chunk("ix00", b + u32(first) + u32(5) + u32(second) + u32(6 | 0x80000000u));
}

// Returns the file positioned at its start. tmpfile deletes it when the caller closes it.
FILE *fileOf(const std::string &bytes)
{
    FILE *fp = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), fp);
    rewind(fp);
    return fp;
}

// Two streams, video and audio, and an AVI 1.0 index after "movi".
std::string aviOne()
{
    std::string hdrl = avih(2) + list("strl", strh("vids", "DIB ", 25, 2) + bitmapInfo()) +
                       list("strl", strh("auds", "\0\0\0\0", 8000, 4) + waveFormat());
    // With headers and padding the three chunks take 14, 16 and 14 bytes. The first starts 4 bytes
    // after the start of "movi", so the index offsets are 4, 18 and 34.
    std::string movi = chunk("00db", "frame") + chunk("01wb", std::string(8, 'a')) + chunk("00db", "frame2");
    // Offsets from the "movi" list type to each chunk header.
    std::string idx1 = std::string("00db") + u32(0x10) + u32(4) + u32(5) + "01wb" + u32(0) + u32(4 + 14) +
                       u32(8) + "00db" + u32(0) + u32(4 + 14 + 16) + u32(6);
    return chunk("RIFF", "AVI " + list("hdrl", hdrl) + list("movi", movi) + chunk("idx1", idx1)).substr(0);
}

TEST(Avi, HeadersStreamsAndFormatsAreRead)
{
    FILE *fp = fileOf(aviOne());
    AxAviInfo info;
    // Positive on success and 0 on refusal. Only after a success does info own memory that must be
    // freed.
    ASSERT_GT(axReadAviAVStreamsInfo(&info, fp), 0);
    EXPECT_EQ(info.main.micro_sec_per_frame, 40000u);
    EXPECT_EQ(info.main.streams, 2u);
    EXPECT_EQ(info.main.width, 64u);
    EXPECT_EQ(info.main.height, 48u);
    ASSERT_EQ(info.num_stream, 2);

    const AxAviStream &video = info.streams[0];
    EXPECT_EQ(axIsAviVideoStream(&video.header), 1);
    EXPECT_EQ(axIsAviAudioStream(&video.header), 0);
    EXPECT_EQ(memcmp(video.header.handler, "DIB ", 4), 0);
    EXPECT_EQ(video.header.rate, 25u);
    EXPECT_EQ(video.header.length, 2u);
    EXPECT_EQ(video.header.frame[2], 64);
    ASSERT_NE(video.video_format, nullptr);
    EXPECT_EQ(video.video_format->width, 64);
    EXPECT_EQ(video.video_format->bit_count, 24);
    EXPECT_EQ(memcmp(video.chunk_name, "00db", 4), 0);
    EXPECT_EQ(axIsAviStreamValid(&video), 1);

    const AxAviStream &audio = info.streams[1];
    EXPECT_EQ(axIsAviAudioStream(&audio.header), 1);
    ASSERT_NE(audio.audio_format, nullptr);
    EXPECT_EQ(audio.audio_format->num_channel, 2);
    EXPECT_EQ(audio.audio_format->samp_rate, 8000u);
    EXPECT_EQ(memcmp(audio.chunk_name, "01wb", 4), 0);
    // The stream list has no "indx" chunk, and that must show as null, not as an empty index.
    EXPECT_EQ(audio.super_index, nullptr);
    axFreeAviStreamsInfo(&info);
    fclose(fp);
}

TEST(Avi, OldIndexSplitsIntoStreamsAndFindsTheChunks)
{
    FILE *fp = fileOf(aviOne());
    AxAviInfo info;
    ASSERT_GT(axReadAviAVStreamsInfo(&info, fp), 0);
    AxAviIndex old_index;
    int64_t movi = 0;
    // The result is the size of the whole chunk: the 8-byte header and three entries of 16 bytes.
    ASSERT_EQ(readAviOldIndexChunk(&old_index, &movi, fp), 8 + 48);
    ASSERT_EQ(old_index.entries_in_use, 3u);
    EXPECT_EQ(old_index.entries[0].flags, AX_AVI_IF_KEYFRAME);
    // The old index mixes the streams, and its offsets count from "movi". The conversion sorts the
    // entries by the stream number in the chunk name and needs movi to find the place in the file.
    ASSERT_EQ(convAviOldIndexToStdIndexList(&old_index, movi, &info), 1);
    ASSERT_EQ(info.streams[0].num_std_index, 1);
    const AxAviIndex &video = info.streams[0].std_indexes[0];
    // The two "00db" entries go to stream 0, and the "01wb" entry between them to stream 1.
    ASSERT_EQ(video.entries_in_use, 2u);
    EXPECT_EQ(video.entries[1].size, 6u);
    // The seek lands on the chunk header, not on the data, so 14 bytes cover the 8 of the header
    // and the 6 of "frame2".
    ASSERT_EQ(axSeekAviStreamChunk(&video, &video.entries[1], fp), 1);
    char head[14];
    ASSERT_EQ(fread(head, 1, 14, fp), 14u);
    EXPECT_EQ(std::string(head, 14), std::string("00db") + u32(6) + "frame2");
    EXPECT_EQ(info.streams[1].std_indexes[0].entries_in_use, 1u);

    // Merged back: every chunk in file order.
    AxAviIndex merged;
    ASSERT_EQ(convAviStdIndexListToOldIndex(&info, &merged), 1);
    ASSERT_EQ(merged.entries_in_use, 3u);
    const char *order[] = {"00db", "01wb", "00db"};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(memcmp(merged.entries[i].chunk_id, order[i], 4), 0) << i;
        // The merged offsets count from the start of the file, unlike those of the old index,
        // hence the added movi.
        EXPECT_EQ(merged.entries[i].offset, static_cast<uint64_t>(movi) + old_index.entries[i].offset) << i;
    }
    // These two indexes stand alone and are freed one by one; the standard indexes belong to info
    // and go with it.
    axFreeAviIndex(&merged);
    axFreeAviIndex(&old_index);
    axFreeAviStreamsInfo(&info);
    fclose(fp);
}

// One video stream with an OpenDML super index whose standard index lies
// in "movi"; offset is where the "ix00" chunk starts.
std::string aviOpenDml(uint64_t ix_offset, uint64_t base)
{
    // The super index gives the size of the whole "ix00" chunk: a 24-byte head, two entries of 8
    // bytes and the 8-byte chunk header, 48 in all.
    std::string hdrl = avih(1) + list("strl", strh("vids", "DIB ", 25, 2) + bitmapInfo() +
                                                  superIndex("00db", ix_offset, 24 + 16 + 8, 2));
    // Entries of a standard index point to the data, not to the chunk header. From the first
    // header, the data of the first chunk is at 8; the second header is at 14 and its data at 22.
    std::string movi = chunk("00db", "frame") + chunk("00db", "frame2") + stdIndex("00db", base, 8, 8 + 14);
    return chunk("RIFF", "AVI " + list("hdrl", hdrl) + list("movi", movi));
}

TEST(Avi, SuperIndexLeadsToTheStandardIndex)
{
    // Offsets have a fixed width, so a file built with zeros has the same layout as the final one,
    // and the positions found in it hold for both.
    std::string probe = aviOpenDml(0, 0);
    uint64_t ix = probe.find("ix00");
    uint64_t movi = probe.find("movi");
    ASSERT_NE(ix, std::string::npos);
    // Four bytes past the start of "movi" is the first chunk header, the base that the entry
    // offsets 8 and 22 count from.
    FILE *fp = fileOf(aviOpenDml(ix, movi + 4));
    AxAviInfo info;
    ASSERT_GT(axReadAviAVStreamsInfo(&info, fp), 0);
    AxAviStream &stream = info.streams[0];
    ASSERT_NE(stream.super_index, nullptr);
    EXPECT_EQ(stream.super_index->type, AX_AVI_INDEX_OF_INDEXES);
    ASSERT_EQ(stream.super_index->entries_in_use, 1u);
    EXPECT_EQ(stream.super_index->entries[0].offset, ix);
    EXPECT_EQ(stream.super_index->entries[0].duration, 2u);

    // Returns the number of standard indexes read, one for each entry of the super index.
    ASSERT_EQ(readAviStdIndexList(&stream, fp), 1);
    const AxAviIndex &index = stream.std_indexes[0];
    EXPECT_EQ(index.base_offset, movi + 4);
    ASSERT_EQ(index.entries_in_use, 2u);
    EXPECT_EQ(index.entries[0].flags, AX_AVI_IF_KEYFRAME);
    EXPECT_EQ(index.entries[1].flags, 0u);
    EXPECT_EQ(index.entries[1].size, 6u);
    // Although the entry points to the data, the seek goes back to the chunk header, just as with
    // an index converted from the old form.
    ASSERT_EQ(axSeekAviStreamChunk(&index, &index.entries[1], fp), 1);
    char head[14];
    ASSERT_EQ(fread(head, 1, 14, fp), 14u);
    EXPECT_EQ(std::string(head, 14), std::string("00db") + u32(6) + "frame2");
    axFreeAviStreamsInfo(&info);
    fclose(fp);
}

TEST(Avi, BrokenFilesAreRefused)
{
    struct Broken {
        const char *what;
        std::string bytes;
    };
    std::string good = aviOne();
    std::string wave = good;
    // The form type follows "RIFF" and its size field, at byte 8.
    wave.replace(8, 4, "WAVE");
    // "avih" starts at 24, after the 12-byte RIFF head and the 12-byte list head. The cut leaves
    // its 8-byte header and 20 of its 56 bytes.
    std::string short_avih = good.substr(0, 24 + 8 + 20);
    std::string no_strf = good;
    // Only the first "strf" is renamed, so the video stream has no format while the audio stream
    // stays whole.
    no_strf.replace(no_strf.find("strf"), 4, "strg");
    // An index that claims more entries than its chunk holds.
    std::string big_index = aviOpenDml(0, 0);
    // The entry count lies behind the 8-byte chunk header and the first 4 bytes of the index head.
    size_t at = big_index.find("indx") + 8 + 4;
    big_index.replace(at, 4, u32(1000000));
    const Broken cases[] = {
        {"not AVI", wave},
        {"short avih", short_avih},
        {"no strf", no_strf},
        {"index too large", big_index},
    };
    for (const Broken &c : cases) {
        SCOPED_TRACE(c.what);
        FILE *fp = fileOf(c.bytes);
        AxAviInfo info;
        EXPECT_EQ(axReadAviAVStreamsInfo(&info, fp), 0);
        // A refusal must leave no streams behind, since the caller does not free the info then.
        EXPECT_EQ(info.streams, nullptr);
        fclose(fp);
    }
    EXPECT_EQ(axGetAviMaxIndexEntries(), 4086);
}

// The memory that a reader takes beyond what the process holds, in KiB:
// it runs in a child process, whose peak starts from the present use.
long readerGrowthKiB(const std::function<int64_t(FILE *)> &reader, FILE *fp, int64_t *result)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        // ru_maxrss is a high-water mark that never falls. Measured in the test process, a peak
        // from an earlier test could hide the growth.
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        // The second value first holds the peak before the reader runs and is then replaced by the
        // growth.
        long report[2] = {0, usage.ru_maxrss};
        report[0] = static_cast<long>(reader(fp));
        getrusage(RUSAGE_SELF, &usage);
        report[1] = usage.ru_maxrss - report[1];
        ssize_t written = write(pipe_fds[1], report, sizeof report);
        // _exit skips the exit handlers and does not flush the stdio buffers copied from the
        // parent, which would print their contents twice.
        _exit(written == static_cast<ssize_t>(sizeof report) ? 0 : 1);
    }
    // While the parent held the write end, a child that died without a report would leave the read
    // below waiting forever.
    close(pipe_fds[1]);
    long report[2] = {0, -1};
    ssize_t got = read(pipe_fds[0], report, sizeof report);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashed sends no full report. The -1 then fails the caller's check for growth
    // of at least 0, and *result keeps its old value.
    if (got != static_cast<ssize_t>(sizeof report)) return -1;
    *result = report[0];
    return report[1];
}

// Index sizes are read from the file: a small file that claims a large
// index is refused without memory for the entries that it does not hold.
TEST(Avi, IndexSizesPastTheFileAreRefusedWithoutLargeAllocations)
{
    const uint32_t claimed = 0x08000000; // 128 MiB of entries
    struct Claim {
        const char *what;
        std::string bytes;
        std::function<int64_t(FILE *)> read;
    };
    // The count fits the claimed size exactly: (134217728 - 24) / 8 = 16777213 entries. The two
    // fields agree, so only the real length of the file shows that the claim is false.
    std::string std_header = u16(2) + std::string{0, 1} + u32((claimed - 24) / 8) + "00db" + u64(0) + u32(0);
    std::string super_header =
        u16(4) + std::string{0, 0} + u32((claimed - 24) / 16) + "00db" + u64(0) + u32(0);
    std::string old_index = aviOne();
    size_t idx1 = old_index.find("idx1");
    // The size field follows the 4-byte name. The entries themselves stay intact.
    old_index.replace(idx1 + 4, 4, u32(claimed));
    const Claim cases[] = {
        {"standard index", std_header + u32(8) + u32(5),
         [&](FILE *fp) {
             AxAviIndex index;
             return readAviIndexChunk(&index, claimed, fp);
         }},
        {"super index", super_header + u64(0) + u32(0) + u32(0),
         [&](FILE *fp) {
             AxAviIndex index;
             return readAviIndexChunk(&index, claimed, fp);
         }},
        {"old index", old_index,
         [&](FILE *fp) {
             AxAviIndex index;
             int64_t movi = 0;
             return readAviOldIndexChunk(&index, &movi, fp);
         }},
    };
    for (const Claim &c : cases) {
        SCOPED_TRACE(c.what);
        FILE *fp = fileOf(c.bytes);
        int64_t result = -1;
        long growth = readerGrowthKiB(c.read, fp, &result);
        EXPECT_EQ(result, 0);
        EXPECT_GE(growth, 0);
        // The limit of 32 MiB is a quarter of the claimed size: room for ordinary buffers, but not
        // for an allocation of the claim.
        EXPECT_LT(growth, 32 * 1024);
        fclose(fp);
    }
}

// Every four bytes of two small files replaced by values that break sizes,
// counts and offsets: the readers stay inside their buffers and the file
// (the sanitizers watch) and free what they took.
TEST(Avi, CorruptedFieldsAreReadSafely)
{
    std::string probe = aviOpenDml(0, 0);
    std::string open_dml = aviOpenDml(probe.find("ix00"), probe.find("movi") + 4);
    // Zero, small values that are odd or too short for a header, and the values around the sign
    // change and the top of 32 bits, where sums and products overflow.
    const uint32_t values[] = {0, 1, 3, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    for (const std::string &good : {aviOne(), open_dml}) {
        // Moves on by one byte, not four, so the values also straddle two neighbouring fields.
        for (size_t at = 0; at + 4 <= good.size(); at++) {
            for (uint32_t value : values) {
                SCOPED_TRACE("offset " + std::to_string(at) + " value " + std::to_string(value));
                std::string broken = good;
                broken.replace(at, 4, u32(value));
                FILE *fp = fileOf(broken);
                AxAviInfo info;
                if (axReadAviAVStreamsInfo(&info, fp) > 0) {
                    for (int s = 0; s < info.num_stream; s++) {
                        // The results are not checked here: a damaged index may be read or
                        // refused, as long as memory is handled correctly.
                        if (info.streams[s].super_index != nullptr) readAviStdIndexList(&info.streams[s], fp);
                    }
                    AxAviIndex old_index;
                    int64_t movi = 0;
                    if (readAviOldIndexChunk(&old_index, &movi, fp) > 0) {
                        convAviOldIndexToStdIndexList(&old_index, movi, &info);
                        AxAviIndex merged;
                        // merged owns entries only if the conversion worked, so it is freed only
                        // then.
                        if (convAviStdIndexListToOldIndex(&info, &merged)) axFreeAviIndex(&merged);
                        axFreeAviIndex(&old_index);
                    }
                    axFreeAviStreamsInfo(&info);
                }
                // Holds on both ways: a refusal leaves streams null, and axFreeAviStreamsInfo sets
                // it back to null.
                EXPECT_EQ(info.streams, nullptr);
                fclose(fp);
            }
        }
    }
}

// A super index whose entries all lead to one standard index would read it
// again for each: the standard indexes together cannot hold more entries
// than the file has room for.
TEST(Avi, SuperIndexEntriesCannotMultiplyOneStandardIndex)
{
    // Reading the one index 2048 times would give 2048 * 8192 = 16777216 entries from a file of
    // about 64 KiB.
    const uint32_t chunks = 2048;
    const uint32_t entries = 8192;
    std::string body = u16(2) + std::string{0, 1} + u32(entries) + "00db" + u64(0) + u32(0);
    // Each entry describes an 8-byte chunk with its 8-byte header, so the data offsets are 16
    // bytes apart, starting at 8.
    for (uint32_t i = 0; i < entries; i++) body += u32(8 + 16 * i) + u32(8);
    FILE *fp = fileOf(chunk("ix00", body));
    auto read = [&](FILE *file) -> int64_t {
        // The info is built by hand, without a header to read. The arrays come from new because
        // axFreeAviStreamsInfo releases them like those of the reader.
        AxAviInfo info{};
        info.num_stream = 1;
        info.streams = new AxAviStream[1]{};
        AxAviIndex *super = new AxAviIndex{};
        super->longs_per_entry = 4;
        super->type = AX_AVI_INDEX_OF_INDEXES;
        super->entries_in_use = chunks;
        // The zeroed entries all have offset 0, where the file's only "ix00" chunk starts.
        super->entries = new AxAviIndexEntry[chunks]{};
        info.streams[0].super_index = super;
        int read_count = readAviStdIndexList(&info.streams[0], file);
        axFreeAviStreamsInfo(&info);
        return read_count;
    };
    int64_t result = -1;
    long growth = readerGrowthKiB(read, fp, &result);
    // The whole list is refused, rather than cut down to the indexes that would still fit.
    EXPECT_EQ(result, 0);
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, 32 * 1024);
    fclose(fp);
}

} // namespace
