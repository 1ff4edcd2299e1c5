// "input_wav": reads RIFF/WAVE files (PCM 8 to 32 bits, IEEE float, A-law,
// mu-law, and the extensible form of PCM and float) and their LIST/INFO
// tags. Positions and lengths count samples over all channels; seek takes
// sample points (frames).

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "audio/wav.h"
#include "base/debug.h"
#include "base/file.h"
#include "plugins/common/io_plugin_skeleton.h"
#include "plugins/wav/wav_plugin_types.h"

namespace {

// The readers' stream blocks. A block is mapped with its pages at once: a
// page touched first costs a fault, microseconds each on a virtual machine
// and 64 of them in a block, which made the first read of each open cost a
// millisecond. A reader's block is kept for the next reader when it ends,
// so that the open of a file for its format and the open for its samples
// share one.
constexpr int kKeptBlocks = 2;

// Owned by kept_lock.
std::mutex kept_lock;
char *kept_blocks[kKeptBlocks] = {};
int kept_count = 0;

char *takeBlock()
{
    {
        std::lock_guard<std::mutex> hold(kept_lock);
        if (kept_count > 0) return kept_blocks[--kept_count];
    }
    void *block = mmap(nullptr, AX_FILE_BLOCK_BYTES, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return block != MAP_FAILED ? static_cast<char *>(block) : nullptr;
}

void giveBlock(char *block)
{
    if (block == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(kept_lock);
        if (kept_count < kKeptBlocks) {
            kept_blocks[kept_count++] = block;
            return;
        }
    }
    munmap(block, AX_FILE_BLOCK_BYTES);
}

// The kept blocks go with the plug-in's library.
struct KeptBlocksRelease {
    ~KeptBlocksRelease()
    {
        for (int i = 0; i < kept_count; i++) munmap(kept_blocks[i], AX_FILE_BLOCK_BYTES);
        kept_count = 0;
    }
};
const KeptBlocksRelease kept_blocks_release;

// One open file; every instance has its own, so instances run on any
// thread at once.
struct WavReader {
    FILE *fp = nullptr;
    AxWaveInfo info{};
    AxSongInfo song{};
    uint32_t song_cut = 0; // the fields of song whose text the file holds longer
    int code = 16;
    int64_t position = 0;       // samples read
    int64_t stated_length = -1; // what the data chunk states, when the file holds less
    PluginError error;
    // fp's buffer, taken at the first open and given back at the end (NULL
    // when none could be mapped: stdio's own); never cleared, as stdio
    // fills it before it reads from it.
    char *block = nullptr;

    ~WavReader()
    {
        close();
        giveBlock(block);
    }

    int setFileType(int index) { return index >= 0 && index < WAV_TYPE_COUNT ? 1 : -1; }

    int getFileType()
    {
        int type = wavFileTypeOfTag(axGetWavFormatTag(info.file_desc));
        return type < 0 ? 0 : type;
    }

    // The file decides the format: what the caller asks for is accepted and
    // the opening reads back what the file holds.
    int setSampBit(int) { return 1; }
    int setNumChannel(int) { return 1; }
    int setSampRate(double) { return 1; }

    int getSampBit(int *out)
    {
        *out = code;
        return 1;
    }

    int getNumChannel(int *count)
    {
        *count = info.num_channel;
        return 1;
    }

    int getSampRate(double *rate)
    {
        *rate = info.samp_rate;
        return 1;
    }

    int getSongInfo(AxSongInfo *out)
    {
        axCopySongInfoV2(out, &song);
        return 1;
    }

    uint32_t songInfoCutMask() { return song_cut; }

    int close()
    {
        if (fp == nullptr) return 0;
        int ok = fclose(fp) == 0;
        fp = nullptr;
        return ok;
    }

    // Tags follow the data as this library writes them; other writers put
    // them before the data, where a walk over every chunk finds them.
    void readTags()
    {
        song_cut = 0;
        axReadWavSongInfoNotingCut(&info, &song, fp, &song_cut);
        if (song.info_mask != 0 || fseeko(fp, 12, SEEK_SET) != 0) return;
        axGetWavSongInfoNotingCut(&song, fp, &song_cut);
    }

    int open(const char *file_name, const char *mode)
    {
        if (file_name == nullptr || mode == nullptr || mode[0] != 'r') return 0;
        if (fp != nullptr) close();
        fp = fopen(file_name, "rbe");
        if (fp == nullptr) {
            setPluginErrno(&error, errno);
            axDebug(1, "input_wav", "can't open: %s\n", file_name);
            return 0;
        }
        if (block == nullptr) block = takeBlock();
        if (block != nullptr) axSetFileBlockBuffer(fp, block);
        axInitWaveInfo(&info);
        axInitSongInfoV2(&song);
        if (!axReadWavInfoStated(&info, &stated_length, fp)) {
            setPluginError(&error, "damaged WAV header: %s", axGetWavErrorText());
            close();
            return 0;
        }
        code = wavSampleCodeOf(&info);
        readTags();
        position = 0;
        if (axSeekFileForBlocks(fp, info.header_size) != 1) {
            close();
            return 0;
        }
        return 1;
    }

    int32_t read(void *data, int32_t length)
    {
        if (fp == nullptr || data == nullptr || length <= 0) return 0;
        int64_t remaining = info.length - position;
        int32_t wanted = remaining < length ? static_cast<int32_t>(remaining) : length;
        if (wanted <= 0) return 0;
        int n = axReadWavData(&info, data, wanted, fp);
        // The header's size was checked against the file: fewer samples mean
        // a read error or a file cut short meanwhile.
        if (n < wanted) {
            if (ferror(fp))
                setPluginErrno(&error, errno);
            else
                setPluginError(&error, "the data end before the length the file states");
            if (n <= 0) return -1;
        }
        position += n;
        return n;
    }

    int seek(int64_t frame)
    {
        if (fp == nullptr || frame < 0) return 0;
        int64_t sample = frame * info.num_channel;
        if (sample > info.length) return 0;
        int64_t offset = info.header_size + sample * (info.samp_bit / 8);
        if (axSeekFileForBlocks(fp, offset) != 1) return 0;
        position = sample;
        return 1;
    }

    int64_t totalLength() { return info.length; }

    int64_t statedLength() { return fp != nullptr ? stated_length : -1; }
};

int isSupported(const char *file_name) { return axIsWavFile(file_name); }

// The core fills in host_data at the first load.
AxIoPluginRec input_wav_rec = inputPluginRecord<WavReader>({
    .id = WAV_PLUGIN_ID,
    .priority = 0,
    .description = "WAV Input Plugin",
    .information = "input_wav version 1.0\nReads RIFF/WAVE files: PCM, IEEE float, A-law, U-law.",
    .file_types = wav_file_types,
    .file_descs = wav_file_descs,
    .file_filters = wav_file_filters,
    .is_supported = isSupported,
    .song_info_mask = AX_WAV_SONG_INFO_MASK,
    // Samples of code 33 travel as doubles: no float-data flag.
    .flags = AX_PLUGIN_FLAG_THREAD_SAFE,
});

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(input_wav_rec)
