// "output_wav": writes RIFF/WAVE files (PCM 8 to 32 bits, IEEE float, A-law,
// mu-law) with LIST/INFO tags. The file is written under a temporary name
// beside the target, its header written first with the largest data size
// and rewritten at close with the sizes of what was written; only then does
// it replace the target. A file that a writer never closed is still a
// valid WAV file up to its last whole write.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "audio/riff.h"
#include "audio/wav.h"
#include "base/debug.h"
#include "base/memory.h"
#include "base/replace_file.h"
#include "plugins/common/file_suffix.h"
#include "plugins/common/io_plugin_skeleton.h"
#include "plugins/wav/wav_plugin_types.h"

namespace {

// The largest LIST/INFO chunk: ten texts of at most 128 bytes.
constexpr int64_t kMaxInfoListBytes = 12 + 10 * (8 + 128);

const char kTooLong[] = "a WAV file holds at most 4 GiB: save it as RF64 (.rf64) or Wave64 (.w64)";

// One file being written; every instance has its own.
struct WavWriter {
    AxReplaceFile file;
    FILE *fp = nullptr; // the stream of file
    int type = WAV_TYPE_PCM;
    int code = 16;
    int num_channel = 1;
    double samp_rate = 8000.0;
    AxSongInfo song{};
    AxWaveInfo info{}; // the coding that axWriteWavData follows
    AxWavHeader header{};
    int64_t position = 0;     // samples written
    int64_t total_length = 0; // samples the host said it will write, if it knows
    bool failed = false;
    PluginError error;

    // An instance freed with its file open was given up: the file being
    // written is removed and the target keeps what it held.
    ~WavWriter()
    {
        if (fp != nullptr) discard();
    }

    int setFileType(int index)
    {
        if (index < 0 || index >= WAV_TYPE_COUNT) return -1;
        type = index;
        return 1;
    }

    int getFileType() { return type; }

    int setSongInfo(AxSongInfo *in)
    {
        axCopySongInfoV2(&song, in);
        song.info_mask &= AX_WAV_SONG_INFO_MASK;
        return 1;
    }

    int getSongInfo(AxSongInfo *out)
    {
        axCopySongInfoV2(out, &song);
        return 1;
    }

    int setSampBit(int value)
    {
        if (value != 8 && value != 16 && value != 24 && value != 32 && value != 33 && value != 64) return 0;
        code = value;
        return 1;
    }

    int getSampBit(int *out)
    {
        *out = code;
        return 1;
    }

    int setNumChannel(int count)
    {
        // No more than a reader hands out, so that what is written reads back.
        if (count < 1 || count > AX_WAVE_MAX_NUM_CHANNEL) return 0;
        num_channel = count;
        return 1;
    }

    int getNumChannel(int *count)
    {
        *count = num_channel;
        return 1;
    }

    int setSampRate(double rate)
    {
        if (!(rate >= 0.5 && rate < 4294967295.0)) return 0;
        samp_rate = rate;
        return 1;
    }

    int getSampRate(double *rate)
    {
        *rate = samp_rate;
        return 1;
    }

    int setTotalLength(int64_t length)
    {
        if (length < 0) return 0;
        total_length = length;
        return 1;
    }

    // The type decides the coding, except that float codes make a PCM file a
    // float file; the laws take 16-bit data.
    void settleCoding()
    {
        bool float_code = code == 33 || code == 64;
        if (type == WAV_TYPE_PCM && float_code) type = WAV_TYPE_FLOAT;
        if (type == WAV_TYPE_FLOAT && !float_code) code = 33;
        if (type == WAV_TYPE_ALAW || type == WAV_TYPE_MULAW) code = 16;

        int file_bits = code == 33 ? 32 : code;
        if (type == WAV_TYPE_ALAW || type == WAV_TYPE_MULAW) file_bits = 8;
        axInitWaveInfo(&info);
        axStrCopy(info.file_desc, sizeof(info.file_desc), wav_file_descs[type]);
        info.samp_bit = file_bits;
        info.num_channel = num_channel;

        memset(&header, 0, sizeof(header));
        header.format.format_tag = static_cast<uint16_t>(wavTagOfFileType(type));
        header.format.num_channel = static_cast<uint16_t>(num_channel);
        header.format.samp_rate = static_cast<uint32_t>(samp_rate + 0.5);
        header.format.bits_per_sample = static_cast<uint16_t>(file_bits);
    }

    int64_t sampleBytes() const { return info.samp_bit / 8; }

    // The most data the header can state in whole frames, leaving room for
    // the pad byte and the tags.
    int64_t maxDataBytes() const
    {
        int64_t frame = sampleBytes() * num_channel;
        int64_t room =
            static_cast<int64_t>(AX_RIFF_MAX_SIZE) - (AX_WAV_FLOAT_HEADER_SIZE - 8) - 1 - kMaxInfoListBytes;
        return room / frame * frame;
    }

    void discard()
    {
        axAbandonReplaceFile(&file);
        fp = nullptr;
    }

    int open(const char *file_name, const char *mode)
    {
        if (file_name == nullptr || file_name[0] == '\0' || mode == nullptr || mode[0] != 'w') return 0;
        if (fp != nullptr) discard();
        settleCoding();
        position = 0;
        failed = false;
        // A sound known to be too long is refused before hours of writing.
        if (total_length * sampleBytes() > maxDataBytes()) {
            setPluginError(&error, "%s", kTooLong);
            return 0;
        }
        if (axBeginReplaceFile(&file, file_name, 0666) == 1) fp = axReplaceFileStream(&file);
        if (fp == nullptr) {
            axDebug(1, "output_wav", "can't write %s: %s\n", file_name, strerror(file.error));
            setPluginErrno(&error, file.error);
            discard();
            return 0;
        }
        if (axWriteWavHeaderSized(&header, maxDataBytes(), fp) <= 0 || fflush(fp) != 0) {
            if (file.error != 0)
                setPluginErrno(&error, file.error);
            else
                setPluginError(&error, "a WAV header cannot describe this format");
            discard();
            return 0;
        }
        return 1;
    }

    int32_t write(void *data, int32_t length)
    {
        if (fp == nullptr || failed || data == nullptr || length < 0) return -1;
        if ((position + length) * sampleBytes() > maxDataBytes()) {
            setPluginError(&error, "%s", kTooLong);
            return -1;
        }
        int n = axWriteWavData(&info, data, length, fp);
        if (n != length) {
            failed = true;
            setPluginErrno(&error, file.error);
            return -1;
        }
        position += n;
        return n;
    }

    int flush() { return fp != nullptr && fflush(fp) == 0; }

    // The sizes of what was written, the pad byte of odd data, and the tags.
    // A pipe or a device written in place keeps the first header, which
    // reads as data up to the end.
    bool finish()
    {
        int64_t data_size = position / num_channel * num_channel * sampleBytes();
        int64_t data_end = 0;
        bool ok = fflush(fp) == 0;
        if (ok && file.temp.empty()) return data_size % 2 == 0 || fputc(0, fp) == 0;
        if (ok) {
            int header_size = axWriteWavHeaderSized(&header, data_size, fp);
            data_end = header_size + data_size;
            ok = header_size > 0 && ftruncate(file.fd, data_end) == 0 && fseeko(fp, data_end, SEEK_SET) == 0;
        }
        if (ok && data_size % 2 == 1) ok = fputc(0, fp) == 0;
        if (ok && song.info_mask != 0) ok = axPutWavSongInfo(&song, fp) == 1;
        return ok;
    }

    int close()
    {
        if (fp == nullptr) return 0;
        bool ok = !failed && finish();
        fp = nullptr;
        ok = ok ? axCommitReplaceFile(&file) == 1 : (axAbandonReplaceFile(&file), false);
        if (!ok && file.error != 0) setPluginErrno(&error, file.error);
        return ok ? 1 : 0;
    }
};

int isSupported(const char *file_name)
{
    static const char *const suffixes[] = {"wav", nullptr};
    return hasFileSuffix(file_name, suffixes);
}

// The core fills in host_data at the first load.
AxIoPluginRec output_wav_rec = outputPluginRecord<WavWriter>({
    .id = WAV_PLUGIN_ID,
    .priority = 0,
    .description = "WAV Output Plugin",
    .information = "output_wav version 1.0\nWrites RIFF/WAVE files: PCM, IEEE float, A-law, U-law.",
    .file_types = wav_file_types,
    .file_descs = wav_file_descs,
    .file_filters = wav_file_filters,
    .is_supported = isSupported,
    .song_info_mask = AX_WAV_SONG_INFO_MASK,
    // Samples of code 33 travel as doubles: no float-data flag.
    .flags = AX_PLUGIN_FLAG_THREAD_SAFE,
});

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(output_wav_rec)
