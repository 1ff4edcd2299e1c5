// The WAV reader and writer plug-ins, loaded as the shared objects that
// the build puts in its plug-ins folder and driven through their records.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "audio/io_plugin.h"
#include "audio/wav.h"
#include "base/g711.h"

namespace {

// Loads a plug-in from the build's folder, looks up its three entry points and returns its record,
// or null if any step fails. The library stays open for the life of the process because the record
// is used long after this returns.
AxIoPluginRec *loadRecord(const char *name)
{
    std::string path = std::string(AX_BUILD_DIR) + "/bin/plugins/" + name + ".so";
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test. Both plug-ins
    // export the same names, so RTLD_LOCAL and the lookup through each handle keep them apart.
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    auto get = reinterpret_cast<AxGetPluginRecFunc>(dlsym(library, "axGetPluginRec"));
    auto system = reinterpret_cast<AxPluginVersionFunc>(dlsym(library, "axPluginSystemVersion"));
    auto supported = reinterpret_cast<AxPluginVersionFunc>(dlsym(library, "axPluginSupportedVersion"));
    if (get == nullptr || system == nullptr || supported == nullptr) return nullptr;
    // Checks the version from both sides: the plug-in must not be built for a system older than
    // the host's minimum, nor need a host newer than this one.
    if (system() < AX_PLUGIN_MIN_SYSTEM_VERSION || supported() > AX_PLUGIN_HOST_VERSION) return nullptr;
    return reinterpret_cast<AxIoPluginRec *>(get());
}

// The static keeps the first result, so the library is loaded once for all tests. A failed load is
// kept too, and tests check for null before they use the record.
AxIoPluginRec *reader()
{
    static AxIoPluginRec *rec = loadRecord("input_wav");
    return rec;
}

AxIoPluginRec *writer()
{
    static AxIoPluginRec *rec = loadRecord("output_wav");
    return rec;
}

std::string fixture(const std::string &name) { return std::string(AX_FIXTURE_DIR) + "/audio/" + name; }

std::vector<unsigned char> fileBytes(const std::string &path)
{
    std::vector<unsigned char> bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    // An unreadable file looks like an empty one to the caller.
    if (fp == nullptr) return bytes;
    int c;
    while ((c = fgetc(fp)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    fclose(fp);
    return bytes;
}

// A private folder for one test's files, removed with what it holds.
class TempDir {
public:
    TempDir()
    {
        const char *tmp = getenv("TMPDIR");
        path_ = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/wav_plugin_XXXXXX";
        // With an empty path names() finds no folder to list and rmdir fails, so the destructor
        // then deletes nothing.
        if (mkdtemp(path_.data()) == nullptr) path_.clear();
    }
    ~TempDir()
    {
        // names() has finished its listing before the first unlink, so the folder does not change
        // while it is being read. unlink removes a link or a pipe itself and not what a link
        // points to, but it would not remove a subfolder.
        for (const std::string &name : names()) unlink((path_ + "/" + name).c_str());
        rmdir(path_.c_str());
    }
    std::string file(const char *name) const { return path_ + "/" + name; }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        DIR *dir = opendir(path_.c_str());
        if (dir == nullptr) return out;
        while (dirent *entry = readdir(dir)) {
            // Every folder lists itself and its parent. Leaving them out lets tests compare the
            // result with the files they expect, and a leftover temporary file shows up as an
            // extra name.
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                out.push_back(entry->d_name);
        }
        closedir(dir);
        return out;
    }

private:
    std::string path_;
};

// What readAll collects from one file. The file type and the cut mask start at values that no test
// expects, so a reader that leaves them unset is noticed.
struct Reading {
    int code = 0;
    int channels = 0;
    double rate = 0;
    int file_type = -1;
    // Counts samples over all channels, not frames: 24 stereo frames give 48.
    int64_t length = 0;
    std::vector<unsigned char> data; // in the plug-in's own format
    AxSongInfo song{};
    uint32_t song_cut = 0xFFFFFFFFu; // what the reader tells of cut tags
};

// Bytes for one sample as the plug-ins pass it, which is not its size in the file: codes 8 and 16
// travel as int16_t, 24 and 32 as int32_t, and the floating point codes 33 and 64 as double.
int dataBytes(int code) { return code <= 16 ? 2 : code <= 32 ? 4 : 8; }

// Opens, reads everything in pieces of `piece` samples, closes.
bool readAll(const std::string &path, Reading *out, int piece = 7)
{
    AxIoPluginRec *rec = reader();
    void *instance = rec->header.init_instance("");
    bool ok = rec->open(instance, path.c_str(), "r") == 1;
    if (ok) {
        // The format is known only once the file is open, and the code has to be fetched before
        // the buffer can be sized.
        rec->get_samp_bit(instance, &out->code);
        rec->get_num_channel(instance, &out->channels);
        rec->get_samp_rate(instance, &out->rate);
        out->file_type = rec->get_file_type(instance);
        out->length = rec->direction.input.get_total_length(instance);
        rec->get_song_info(instance, &out->song);
        // The mask of shortened tags is not part of the song info, so it is asked for by its own
        // key.
        rec->get_other_info(instance, AX_PLUGIN_INFO_SONG_INFO_CUT_MASK, &out->song_cut);
        int width = dataBytes(out->code);
        out->data.assign(out->length * width, 0);
        int64_t done = 0;
        // The read counts samples, so the byte offset is done times width. With the default piece
        // of 7 a stereo file is read across frame borders: 48 samples take six full reads and one
        // that returns 6. A result of 0 or less ends the loop with done short of the length.
        while (done < out->length) {
            int32_t n = rec->direction.input.read(instance, out->data.data() + done * width, piece);
            if (n <= 0) break;
            done += n;
        }
        // Success needs the announced number of samples and then a read that returns 0, so a
        // reader that goes on past its own length fails as well.
        ok = done == out->length && rec->direction.input.read(instance, out->data.data(), piece) == 0;
        // The close stands first in the expression, so it runs even when the reading has already
        // failed.
        ok = rec->close(instance) == 1 && ok;
    }
    // The instance is freed after a failed open as well; only the close depends on the open.
    rec->header.free_instance(instance);
    return ok;
}

TEST(WavPlugin, RecordsNameTheirKindAndTypes)
{
    ASSERT_NE(reader(), nullptr);
    ASSERT_NE(writer(), nullptr);
    for (AxIoPluginRec *rec : {reader(), writer()}) {
        EXPECT_STREQ(rec->header.id, "wav");
        EXPECT_EQ(rec->header.priority, 0u);
        EXPECT_EQ(rec->header.flags, AX_PLUGIN_FLAG_THREAD_SAFE);
        EXPECT_EQ(rec->device_type, AX_DEVICE_TYPE_FILE);
        EXPECT_STREQ(rec->file_type_list[0], "wav");
        // The lists are indexed by file type: entry 2 describes A-law, the same number that
        // get_file_type returns for such a file.
        EXPECT_STREQ(rec->file_desc_list[2], "Microsoft A-law");
        EXPECT_STREQ(rec->file_filter_list[1], "*.wav");
        // Four types fill entries 0 to 3, and a null pointer ends the list.
        EXPECT_EQ(rec->file_type_list[4], nullptr);
        EXPECT_EQ(rec->song_info_mask, AX_WAV_SONG_INFO_MASK);
    }
    EXPECT_STREQ(reader()->header.type, "input 1.3");
    EXPECT_STREQ(writer()->header.type, "output 1.3");
}

TEST(WavPlugin, ReaderClaimsWavContentAndWriterTheSuffix)
{
    ASSERT_NE(reader(), nullptr);
    ASSERT_NE(writer(), nullptr);
    // The reader looks into the file: the raw file with the same samples is refused, and so is a
    // file that does not exist.
    EXPECT_EQ(reader()->is_supported(fixture("wav_pcm16.wav").c_str()), 1);
    EXPECT_EQ(reader()->is_supported(fixture("wav_pcm16.raw").c_str()), 0);
    EXPECT_EQ(reader()->is_supported(fixture("missing.wav").c_str()), 0);
    // The writer goes by the name alone, as none of these files exist. Case does not matter, and a
    // name that is nothing but the suffix is accepted.
    for (const char *name : {"out.wav", "OUT.WAV", ".wav", "/a/b.Wav"}) {
        EXPECT_EQ(writer()->is_supported(name), 1) << name;
    }
    // The suffix needs its dot and has to stand at the very end of the name.
    for (const char *name : {"out.flac", "wav", "out.wav.bak", ""}) {
        EXPECT_EQ(writer()->is_supported(name), 0) << name;
    }
}

// One fixture pair, wav_NAME.wav and wav_NAME.raw, with the format that the reader should report.
// File type 0 is PCM, 1 floating point, 2 A-law and 3 mu-law.
struct SoxCase {
    const char *name;
    int code;
    int channels;
    int file_type;
};

TEST(WavPlugin, ReaderHandsOutSoxFilesInItsOwnFormat)
{
    ASSERT_NE(reader(), nullptr);
    const SoxCase cases[] = {
        {"pcm8", 8, 2, 0},     {"pcm16", 16, 2, 0},       {"pcm24", 24, 2, 0},      {"pcm32", 32, 2, 0},
        {"float32", 33, 2, 1}, {"float64", 64, 2, 1},     {"alaw", 16, 2, 2},       {"ulaw", 16, 2, 3},
        {"ext24", 24, 2, 0},   {"ext_float32", 33, 3, 1}, {"pcm24_info", 24, 1, 0},
    };
    for (const SoxCase &c : cases) {
        SCOPED_TRACE(c.name);
        Reading r;
        ASSERT_TRUE(readAll(fixture(std::string("wav_") + c.name + ".wav"), &r));
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.channels, c.channels);
        EXPECT_EQ(r.rate, 8000.0);
        EXPECT_EQ(r.file_type, c.file_type);
        std::vector<unsigned char> raw = fileBytes(fixture(std::string("wav_") + c.name + ".raw"));
        std::vector<unsigned char> expected;
        size_t count = 0;
        // Bring sox's samples into the plug-in's format.
        if (c.code <= 16) {
            // The raw files for these codes already hold 16-bit samples, for the 8-bit and the law
            // files too, so the bytes can be compared as they are.
            expected = raw;
            count = raw.size() / 2;
        } else if (c.code == 24) {
            for (size_t at = 0; at + 3 <= raw.size(); at += 3, count++) {
                // Widens three little-endian bytes to four by repeating the sign bit: 00 00 80
                // becomes 00 00 80 FF, which is -8388608. A 24-bit sample thus keeps its value in
                // an int32_t and is not shifted to the top.
                unsigned char sign = (raw[at + 2] & 0x80) ? 0xFF : 0x00;
                expected.insert(expected.end(), {raw[at], raw[at + 1], raw[at + 2], sign});
            }
        } else if (c.code == 32 || c.code == 64) {
            expected = raw;
            count = raw.size() / (c.code == 32 ? 4 : 8);
        } else {
            // What remains is code 33, whose 32-bit floats the reader hands out as doubles. The
            // conversion is exact, so even a comparison of the bytes holds.
            for (size_t at = 0; at + 4 <= raw.size(); at += 4, count++) {
                float f;
                // Copying the bytes avoids reading a float through a pointer into a byte buffer.
                memcpy(&f, &raw[at], 4);
                double d = f;
                const unsigned char *p = reinterpret_cast<const unsigned char *>(&d);
                expected.insert(expected.end(), p, p + 8);
            }
        }
        EXPECT_EQ(r.length, static_cast<int64_t>(count));
        EXPECT_EQ(r.data, expected);
    }
}

TEST(WavPlugin, TagsBeforeTheDataAreFoundToo)
{
    ASSERT_NE(reader(), nullptr);
    // Builds the four bytes from a list of characters, so zero bytes stay in the string.
    auto le = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
                           static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24)};
    };
    // PCM, one channel, 8000 frames a second, 16000 bytes a second, 2 bytes a frame and 16 bits a
    // sample. The explicit lengths are needed because the literals contain zero bytes, where a
    // plain conversion would stop.
    std::string fmt = std::string("fmt ") + le(16) + std::string("\1\0\1\0", 4) + le(8000) + le(16000) +
                      std::string("\2\0\x10\0", 4);
    // The size covers what follows it: 4 bytes for INFO, 8 for the sub-chunk header and 6 for the
    // text with its terminator, 18 in all.
    std::string list =
        std::string("LIST") + le(4 + 8 + 6) + "INFO" + "INAM" + le(6) + std::string("Front\0", 6);
    std::string data = std::string("data") + le(4) + std::string("\1\0\2\0", 4);
    // The LIST stands in front of the data chunk, so the reader must look at it on the way to the
    // samples or come back for it.
    std::string body = "WAVE" + fmt + list + data;
    TempDir dir;
    std::string path = dir.file("front.wav");
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    // The RIFF size leaves out its own 8 header bytes. Here it is 4 + 24 + 26 + 12 = 66 in a file
    // of 74 bytes.
    std::string file = "RIFF" + le(static_cast<uint32_t>(body.size())) + body;
    fwrite(file.data(), 1, file.size(), fp);
    fclose(fp);
    Reading r;
    ASSERT_TRUE(readAll(path, &r));
    EXPECT_EQ(r.length, 2);
    EXPECT_EQ(r.song.info_mask, AX_SONG_TITLE_MASK);
    EXPECT_STREQ(r.song.title, "Front");
}

// The reader tells which INFO texts were longer than their fields: the
// title keeps 127 bytes.
TEST(WavPlugin, TagsLongerThanTheirFieldsAreTold)
{
    auto le = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
                           static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24)};
    };
    const struct {
        size_t title;
        uint32_t cut;
    } cases[] = {{5, 0}, {127, 0}, {128, AX_SONG_TITLE_MASK}, {2000, AX_SONG_TITLE_MASK}};
    TempDir dir;
    // The lengths lie around the limit: 127 characters fill the 128-byte field together with the
    // terminator, and 128 is the first length to lose one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        std::string fmt = std::string("fmt ") + le(16) + std::string("\1\0\1\0", 4) + le(8000) + le(16000) +
                          std::string("\2\0\x10\0", 4);
        // Adds one NUL after an odd length and two after an even one, so the text is terminated
        // and its size is even: 127 becomes 128 and 128 becomes 130. No pad byte is then needed
        // behind the sub-chunk.
        const std::string text = std::string(c.title, 't') + std::string(2 - c.title % 2, '\0');
        std::string list = std::string("LIST") + le(static_cast<uint32_t>(4 + 8 + text.size())) + "INFO" +
                           "INAM" + le(static_cast<uint32_t>(text.size())) + text;
        std::string data = std::string("data") + le(4) + std::string("\1\0\2\0", 4);
        std::string body = "WAVE" + fmt + list + data;
        std::string path = dir.file("tagged.wav");
        FILE *fp = fopen(path.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        std::string file = "RIFF" + le(static_cast<uint32_t>(body.size())) + body;
        fwrite(file.data(), 1, file.size(), fp);
        fclose(fp);
        Reading r;
        ASSERT_TRUE(readAll(path, &r));
        // The mask starts with all bits set, so the expected 0 for a text that fits must have been
        // stored by the reader.
        EXPECT_EQ(r.song_cut, c.cut);
        EXPECT_EQ(std::string(r.song.title), std::string(std::min<size_t>(c.title, 127), 't'));
    }
}

TEST(WavPlugin, SeekTakesSamplePointsAndLandsOnTheFrame)
{
    ASSERT_NE(reader(), nullptr);
    AxIoPluginRec *rec = reader();
    std::vector<unsigned char> raw = fileBytes(fixture("wav_pcm16.raw"));
    const int16_t *sox = reinterpret_cast<const int16_t *>(raw.data());
    void *instance = rec->header.init_instance("");
    ASSERT_EQ(rec->open(instance, fixture("wav_pcm16.wav").c_str(), "r"), 1);
    int16_t two[2];
    // Jumps back and forth, including the first and the last of the 24 frames.
    for (int frame : {5, 0, 23, 11}) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(rec->direction.input.seek(instance, frame), 1);
        // The seek takes a frame but the position counts samples, so after frame 5 of a stereo
        // file it is 10.
        EXPECT_EQ(rec->get_current_position(instance), 2 * frame);
        ASSERT_EQ(rec->direction.input.read(instance, two, 2), 2);
        EXPECT_EQ(two[0], sox[2 * frame]);
        EXPECT_EQ(two[1], sox[2 * frame + 1]);
    }
    // Frame 24 is the end of the file: seeking there is allowed and the next read returns 0. One
    // frame further, or a negative one, is refused.
    EXPECT_EQ(rec->direction.input.seek(instance, 24), 1);
    EXPECT_EQ(rec->direction.input.read(instance, two, 2), 0);
    EXPECT_EQ(rec->direction.input.seek(instance, 25), 0);
    EXPECT_EQ(rec->direction.input.seek(instance, -1), 0);
    EXPECT_EQ(rec->close(instance), 1);
    rec->header.free_instance(instance);
}

// The type and code asked of the writer, and those it settles on by the time it is open. Type 1
// with code 16 ends as code 33, type 0 with code 33 ends as type 1, and mu-law with code 8 ends as
// code 16.
struct Written {
    int file_type;
    int code;
    int final_code;
    int final_type;
};

// Values that the coding keeps: multiples of 256 for the linear codings,
// values that they decode to for the laws (file type 2 and 3).
std::vector<unsigned char> samplesFor(int code, int count, int file_type = 0)
{
    std::vector<unsigned char> data(count * dataBytes(code));
    for (int i = 0; i < count; i++) {
        // Alternates the sign and repeats after 16 samples: 0, -256, 512, -768 and so on, between
        // -3840 and 3584. An error in the order of samples or channels thus changes the data.
        int v = (i % 2 == 0 ? 1 : -1) * ((i * 256) % 4096);
        // Coding and decoding once gives a value that the law can represent, so the file's own
        // coding does not change it again.
        if (file_type == 2) v = axALawToLinear(axLinearToALaw(v));
        if (file_type == 3) v = axMuLawToLinear(axLinearToMuLaw(v));
        // Scales the 16-bit value to the format that the code travels in. For v = -256 that is
        // -256 for codes 8 and 16, -65536 for 24, -16777216 for 32 and -0.0078125 as a double.
        if (code <= 16)
            (reinterpret_cast<int16_t *>(data.data()))[i] = static_cast<int16_t>(v);
        else if (code == 24)
            (reinterpret_cast<int32_t *>(data.data()))[i] = v * 256;
        else if (code == 32)
            (reinterpret_cast<int32_t *>(data.data()))[i] = v * 65536;
        else
            (reinterpret_cast<double *>(data.data()))[i] = v / 32768.0;
    }
    return data;
}

AxSongInfo someTags()
{
    AxSongInfo song;
    axInitSongInfoV2(&song);
    // A field counts as present only through its bit here, so a tag added below needs its bit as
    // well.
    song.info_mask = AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK | AX_SONG_SOFTWARE_MASK | AX_SONG_ALBUM_MASK;
    strcpy(song.title, "Round trip");
    strcpy(song.artist, "Odd");
    strcpy(song.software, "ax");
    strcpy(song.album, "An album");
    return song;
}

// Opens a writer on a file with this format; the instance or NULL.
void *openWriter(const std::string &path, int file_type, int code, int channels, AxSongInfo *song)
{
    AxIoPluginRec *rec = writer();
    void *instance = rec->header.init_instance("");
    // The format and the tags are set before the open, which acts on them. The chain stops at the
    // first call that does not return 1, so the -1 of set_file_type counts as a refusal too.
    if (rec->set_file_type(instance, file_type) != 1 || rec->set_samp_bit(instance, code) != 1 ||
        rec->set_num_channel(instance, channels) != 1 || rec->set_samp_rate(instance, 44100.0) != 1 ||
        (song != nullptr && rec->set_song_info(instance, song) != 1) ||
        rec->open(instance, path.c_str(), "w") != 1) {
        // After a failure the caller gets no instance, so it is freed here. On success the caller
        // has to close and free it.
        rec->header.free_instance(instance);
        return nullptr;
    }
    return instance;
}

TEST(WavPlugin, WrittenFilesReadBackWithTheirTags)
{
    ASSERT_NE(reader(), nullptr);
    ASSERT_NE(writer(), nullptr);
    const Written cases[] = {
        {0, 8, 8, 0},   {0, 16, 16, 0}, {0, 24, 24, 0}, {0, 32, 32, 0}, {0, 33, 33, 1},
        {0, 64, 64, 1}, {1, 33, 33, 1}, {1, 16, 33, 1}, {2, 16, 16, 2}, {3, 8, 16, 3},
    };
    AxIoPluginRec *rec = writer();
    for (const Written &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.file_type) + " code " + std::to_string(c.code));
        // A new folder for each case, so the check of its names below sees the files of this case
        // alone.
        TempDir dir;
        std::string path = dir.file("out.wav");
        AxSongInfo song = someTags();
        void *instance = openWriter(path, c.file_type, c.code, 2, &song);
        ASSERT_NE(instance, nullptr);
        int code = 0;
        // Asked for after the open because the writer may have changed the code, and the samples
        // have to be made in the format it now expects.
        rec->get_samp_bit(instance, &code);
        EXPECT_EQ(code, c.final_code);
        EXPECT_EQ(rec->get_file_type(instance), c.final_type);
        // 21 stereo frames in two writes.
        std::vector<unsigned char> data = samplesFor(code, 42, c.final_type);
        int width = dataBytes(code);
        ASSERT_EQ(rec->direction.output.write(instance, data.data(), 20), 20);
        // The count is in samples but the offset in bytes: the first write took 20 samples, or 10
        // frames, and this one takes the other 22.
        ASSERT_EQ(rec->direction.output.write(instance, data.data() + 20 * width, 22), 22);
        EXPECT_EQ(rec->get_current_position(instance), 42);
        ASSERT_EQ(rec->close(instance), 1);
        rec->header.free_instance(instance);
        // After the close the folder holds the target alone, without the temporary file that the
        // samples went to.
        EXPECT_EQ(dir.names(), std::vector<std::string>{"out.wav"});

        Reading r;
        ASSERT_TRUE(readAll(path, &r));
        EXPECT_EQ(r.code, c.final_code);
        EXPECT_EQ(r.file_type, c.final_type);
        EXPECT_EQ(r.channels, 2);
        EXPECT_EQ(r.rate, 44100.0);
        EXPECT_EQ(r.length, 42);
        EXPECT_EQ(r.data, data);
        EXPECT_EQ(axEqSongInfoV2(&r.song, &song), 1);
        std::vector<unsigned char> bytes = fileBytes(path);
        // The RIFF size at offset 4 must cover everything behind the first 8 bytes, the tags after
        // the samples included.
        EXPECT_EQ(bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<uint32_t>(bytes[7]) << 24),
                  bytes.size() - 8);
    }
}

TEST(WavPlugin, WriterRefusesWhatAWavFileCannotHold)
{
    ASSERT_NE(writer(), nullptr);
    AxIoPluginRec *rec = writer();
    void *instance = rec->header.init_instance("");
    EXPECT_EQ(rec->set_samp_bit(instance, 4), 0);
    EXPECT_EQ(rec->set_samp_bit(instance, 12), 0);
    EXPECT_EQ(rec->set_num_channel(instance, 0), 0);
    // The channel count of a WAV header is a 16-bit field, which ends at 65535.
    EXPECT_EQ(rec->set_num_channel(instance, 70000), 0);
    EXPECT_EQ(rec->set_samp_rate(instance, 0.0), 0);
    // This setter refuses with -1, the others here with 0.
    EXPECT_EQ(rec->set_file_type(instance, 4), -1);
    EXPECT_EQ(rec->open(instance, "x.wav", "r"), 0);
    rec->header.free_instance(instance);

    // More than 4 GiB is refused before any of it is written; what was
    // written before stays a whole file.
    TempDir dir;
    std::string path = dir.file("big.wav");
    instance = openWriter(path, 0, 64, 1, nullptr);
    ASSERT_NE(instance, nullptr);
    double one[2] = {0.5, -0.5};
    ASSERT_EQ(rec->direction.output.write(instance, one, 2), 2);
    // INT32_MAX samples of 8 bytes are almost 16 GiB. The refusal has to come before the buffer is
    // touched, since it holds just two values.
    EXPECT_EQ(rec->direction.output.write(instance, one, INT32_MAX), -1);
    // The refused write does not spoil the file: the close still succeeds and the two samples from
    // before are read back.
    ASSERT_EQ(rec->close(instance), 1);
    rec->header.free_instance(instance);
    Reading r;
    ASSERT_TRUE(readAll(path, &r));
    EXPECT_EQ(r.length, 2);
}

TEST(WavPlugin, ASoundKnownToBeTooLongIsRefusedAtTheOpenWithTheFormatsThatHoldIt)
{
    ASSERT_NE(writer(), nullptr);
    AxIoPluginRec *rec = writer();
    TempDir dir;
    const std::string path = dir.file("big.wav");
    // Two channels of 16 bits: 2^30 frames are 4 GiB of samples, one
    // frame less still fits.
    const struct {
        // Counted over both channels: 2^31 samples of 2 bytes are exactly 4 GiB. The case that
        // opens has 2048 samples less, which leaves 4096 bytes below that size for the headers.
        int64_t samples;
        int opened;
    } cases[] = {{(int64_t{1} << 31) - 2 * 1024, 1}, {int64_t{1} << 31, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.samples);
        void *instance = rec->header.init_instance("");
        ASSERT_EQ(rec->set_samp_bit(instance, 16), 1);
        ASSERT_EQ(rec->set_num_channel(instance, 2), 1);
        // The length is announced before the open, so a sound that cannot fit is refused there and
        // not after gigabytes have been written.
        ASSERT_EQ(rec->direction.output.set_total_length(instance, c.samples), 1);
        EXPECT_EQ(rec->open(instance, path.c_str(), "w"), c.opened);
        if (c.opened == 0) {
            const char *text = nullptr;
            // The text is fetched and used before the instance is freed, as it may belong to the
            // instance.
            ASSERT_EQ(rec->get_other_info(instance, AX_PLUGIN_INFO_ERROR_TEXT, &text), 1);
            EXPECT_NE(std::string(text).find("RF64"), std::string::npos) << text;
            // The folder is shared by both cases, so this also needs the first one, freed without
            // a close, to have left nothing behind.
            EXPECT_TRUE(dir.names().empty());
        }
        rec->header.free_instance(instance);
    }
}

TEST(WavPlugin, AnUnclosedFileIsAValidPrefix)
{
    ASSERT_NE(writer(), nullptr);
    AxIoPluginRec *rec = writer();
    TempDir dir;
    std::string path = dir.file("live.wav");
    void *instance = openWriter(path, 0, 16, 2, nullptr);
    ASSERT_NE(instance, nullptr);
    std::vector<unsigned char> data = samplesFor(16, 10);
    ASSERT_EQ(rec->direction.output.write(instance, data.data(), 10), 10);
    // The flush brings the samples and a matching header to the disk, where the second reader
    // below opens the file while the writer still has it open.
    ASSERT_EQ(rec->direction.output.flush(instance), 1);
    // Until the close the target does not exist; the file being written
    // already reads as the samples so far.
    std::vector<std::string> names = dir.names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(names[0], "live.wav");
    Reading r;
    ASSERT_TRUE(readAll(dir.file(names[0].c_str()), &r));
    EXPECT_EQ(r.length, 10);
    EXPECT_EQ(r.data, data);
    ASSERT_EQ(rec->close(instance), 1);
    rec->header.free_instance(instance);
    // The close gives the finished file its real name, and the temporary name is gone.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"live.wav"});
}

TEST(WavPlugin, AShortWriteFailsAndLeavesNoFile)
{
    ASSERT_NE(writer(), nullptr);
    AxIoPluginRec *rec = writer();
    TempDir dir;
    std::string path = dir.file("full.wav");
    void *instance = openWriter(path, 0, 16, 1, nullptr);
    ASSERT_NE(instance, nullptr);
    std::vector<unsigned char> data = samplesFor(16, 50000);

    // A file size limit makes the disk "full" after 16 KiB.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the limit raises SIGXFSZ, which would end the test program. With the signal
    // ignored the write fails with an error instead, as on a full disk.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; with the hard limit unchanged the process may raise it again
    // afterwards.
    struct rlimit small = {16384, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    int32_t n = rec->direction.output.write(instance, data.data(), 50000);
    // The close runs under the limit too, because samples still in a buffer may reach the disk
    // only there.
    int closed = rec->close(instance);
    // The limit and the handler are restored before the checks, so a failed check cannot leave
    // them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);

    // 50000 samples are 100000 bytes, far over the limit. The write may report that at once or
    // leave it to the close, but the close has to fail in either case.
    EXPECT_TRUE(n == -1 || closed == 0);
    EXPECT_EQ(closed, 0);
    rec->header.free_instance(instance);
    EXPECT_TRUE(dir.names().empty());
}

// A caller that gives up frees the writer without closing it: the target
// keeps what it held and no temporary file stays behind.
TEST(WavPlugin, AWriterFreedWithoutItsCloseLeavesTheTargetAlone)
{
    ASSERT_NE(writer(), nullptr);
    AxIoPluginRec *rec = writer();
    TempDir dir;
    std::string path = dir.file("kept.wav");
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fputs("the old contents", fp);
    fclose(fp);
    void *instance = openWriter(path, 0, 16, 2, nullptr);
    ASSERT_NE(instance, nullptr);
    std::vector<unsigned char> data = samplesFor(16, 10);
    ASSERT_EQ(rec->direction.output.write(instance, data.data(), 10), 10);
    // Freed without a close on purpose: the ten samples written so far are dropped with their
    // temporary file.
    rec->header.free_instance(instance);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"kept.wav"});
    std::vector<unsigned char> bytes = fileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the old contents");
}

// The writer replaces what a path names: the file behind a link (the link
// stays), a pipe written in place (it stays a pipe), a private file keeping
// its mode.
TEST(WavPlugin, WriterReplacesWhatThePathNamesAndKeepsItsKind)
{
    ASSERT_NE(writer(), nullptr);
    AxIoPluginRec *rec = writer();
    std::vector<unsigned char> data = samplesFor(16, 20);
    struct Case {
        const char *name;
        const char *kind; // "link", "pipe" or "private"
    };
    for (const Case &c :
         {Case{"through a link", "link"}, Case{"into a pipe", "pipe"}, Case{"over a 0600 file", "private"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("out.wav");
        const std::string kind = c.kind;
        std::vector<unsigned char> from_pipe;
        std::thread pipe_reader;
        if (kind == "link") {
            FILE *fp = fopen(dir.file("real.wav").c_str(), "wb");
            fputs("old", fp);
            fclose(fp);
            // The link's target is relative, so it is looked up in the link's own folder.
            ASSERT_EQ(symlink("real.wav", path.c_str()), 0);
        } else if (kind == "pipe") {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            // Opening a pipe blocks until its other end is opened too, so the reader needs its own
            // thread, started before the writer opens the path.
            pipe_reader = std::thread([&] { from_pipe = fileBytes(path); });
        } else {
            FILE *fp = fopen(path.c_str(), "wb");
            fputs("old", fp);
            fclose(fp);
            // The mode that fopen gives depends on the umask, so it is set explicitly.
            chmod(path.c_str(), 0600);
        }
        void *instance = openWriter(path, 0, 16, 2, nullptr);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(rec->direction.output.write(instance, data.data(), 20), 20);
        EXPECT_EQ(rec->close(instance), 1);
        rec->header.free_instance(instance);

        struct stat info {};
        // lstat describes the link itself, where stat would follow it and show a regular file.
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        if (kind == "link") {
            EXPECT_TRUE(S_ISLNK(info.st_mode));
            Reading r;
            ASSERT_TRUE(readAll(dir.file("real.wav"), &r));
            EXPECT_EQ(r.data, data);
        } else if (kind == "pipe") {
            // The reader ends when the writer has closed its end, so the join comes after the
            // close. from_pipe may be looked at only from here on.
            pipe_reader.join();
            EXPECT_TRUE(S_ISFIFO(info.st_mode));
            // The samples start behind a 44-byte header. A pipe cannot be rewound to fill in sizes
            // later, so the header is left out of the comparison and extra bytes at the end are
            // allowed.
            ASSERT_GE(from_pipe.size(), 44u + data.size());
            EXPECT_EQ(
                std::vector<unsigned char>(from_pipe.begin() + 44, from_pipe.begin() + 44 + data.size()),
                data);
        } else {
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
        // The link and the file behind it make two names, the other kinds one; anything more would
        // be a temporary file left behind.
        EXPECT_EQ(dir.names().size(), kind == "link" ? 2u : 1u);
    }
}

} // namespace
