/*
 * Writes WAV headers from a wave information or header record, and parses them back while walking
 * the chunks up to the sample data. All writers end in axWriteWavHeaderSized, which checks the
 * format, derives the dependent fields and writes from the start of the file. All whole-header
 * reads go through readWavHeader, which finds "fmt " before "data" and then limits the data size
 * to what the file holds. A refused read leaves its reason in a buffer of the calling thread,
 * which the next header read clears. Checked reads accept only the codings that the writer knows;
 * unchecked ones need little more than a usable channel count.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "audio/riff.h"
#include "audio/wav.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"

namespace {

// Why this thread's last header read refused its file.
thread_local char header_failure[160];

// The attribute lets the compiler check the arguments against the format, which is parameter 2,
// with its values from parameter 3 on.
void refuseHeader(const char *where, const char *format, ...) __attribute__((format(printf, 2, 3)));
void refuseHeader(const char *where, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(header_failure, sizeof header_failure, format, args);
    va_end(args);
    axDebug(1, where, "%s", header_failure);
    // The newline suits the debug output above, but the stored text is handed out by
    // axGetWavErrorText, so it is taken off afterwards.
    size_t n = strlen(header_failure);
    if (n > 0 && header_failure[n - 1] == '\n') header_failure[n - 1] = '\0';
}

struct FormatName {
    int tag;
    const char *name;
};

// Searched in both directions: headers read put these names into file_desc, and axGetWavFormatTag
// and the sample data code compare against them. The extensible tag has no entry, so a name is
// looked up by the coding tag instead.
constexpr FormatName kFormatNames[] = {
    {AX_WAVE_FORMAT_UNKNOWN, "Microsoft Official Unknown"},
    {AX_WAVE_FORMAT_PCM, "Microsoft PCM"},
    {AX_WAVE_FORMAT_ADPCM, "Microsoft ADPCM"},
    {AX_WAVE_FORMAT_IEEE_FLOAT, "Microsoft IEEE float"},
    {AX_WAVE_FORMAT_ALAW, "Microsoft A-law"},
    {AX_WAVE_FORMAT_MULAW, "Microsoft U-law"},
    {AX_WAVE_FORMAT_OKI_ADPCM, "OKI ADPCM format."},
    {AX_WAVE_FORMAT_DIGISTD, "Digistd format."},
    {AX_WAVE_FORMAT_DIGIFIX, "Digifix format."},
};

// The bytes of the standard sub-format GUID after its leading 16-bit tag.
constexpr unsigned char kSubFormatGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Checked reads use this list too, so adding a tag here also makes readWaveFormatInfo accept it.
bool isWritableTag(int tag)
{
    return tag == AX_WAVE_FORMAT_PCM || tag == AX_WAVE_FORMAT_IEEE_FLOAT || tag == AX_WAVE_FORMAT_ALAW ||
           tag == AX_WAVE_FORMAT_MULAW;
}

// Refuses what the header cannot describe, with the message that says why.
bool checkWritableFormat(const AxWaveFormat &format)
{
    if (!isWritableTag(format.format_tag)) {
        axDebug(1, "writeWavHeader", "%s format is not supported.\n", axGetWavFormatName(format.format_tag));
        return false;
    }
    if (format.samp_rate == 0) {
        axDebug(1, "writeWavHeader", "Invalid sampling frequency: %ld\n",
                static_cast<long>(format.samp_rate));
        return false;
    }
    if (format.num_channel == 0) {
        axDebug(1, "writeWavHeader", "Invalid number of channels: %d\n", format.num_channel);
        return false;
    }
    // Only whole bytes can be written: 24 bits pass, 12 bits do not.
    if (format.bits_per_sample < 8 || format.bits_per_sample % 8 != 0) {
        axDebug(1, "writeWavHeader", "Invalid bits/sample: %d\n", format.bits_per_sample);
        return false;
    }
    return true;
}

// The leading zero word is the extra size that ends the 18-byte float "fmt " chunk, since
// writeFormatChunk stops after 16 bytes. With the 12 bytes of "fact" this makes the float header
// 14 bytes longer than the PCM one, 58 against 44.
bool writeFactChunk(uint32_t frames, FILE *fp)
{
    return axWriteRiffWord(0, fp) && axWriteRiffFourCC("fact", fp) && axWriteRiffDWord(4, fp) &&
           axWriteRiffDWord(frames, fp);
}

bool writeFormatChunk(const AxWavHeader &header, FILE *fp)
{
    const AxWaveFormat &f = header.format;
    return axWriteRiffFourCC("fmt ", fp) && axWriteRiffDWord(header.fmt_size, fp) &&
           axWriteRiffWord(f.format_tag, fp) && axWriteRiffWord(f.num_channel, fp) &&
           axWriteRiffDWord(f.samp_rate, fp) && axWriteRiffDWord(f.avg_bytes_per_sec, fp) &&
           axWriteRiffWord(f.block_align, fp) && axWriteRiffWord(f.bits_per_sample, fp);
}

// Sample widths in bytes that the sample data readers know for a tag.
bool hasReadableWidth(int tag, int sample_bytes)
{
    switch (tag) {
    case AX_WAVE_FORMAT_IEEE_FLOAT: return sample_bytes == 4 || sample_bytes == 8;
    case AX_WAVE_FORMAT_ALAW:
    case AX_WAVE_FORMAT_MULAW: return sample_bytes == 1;
    case AX_WAVE_FORMAT_PCM: return sample_bytes >= 1 && sample_bytes <= 4;
    // Other tags pass, so that readWaveFormatInfo can refuse them by name rather than for their
    // width.
    default: return true;
    }
}

// Gives true when the format is refused. Zero channels are refused even in an unchecked read,
// which also protects the divisions by the channel count below.
bool refuseChannelsAndBits(const AxWaveFormat &format, int check)
{
    if (format.num_channel == 0) {
        refuseHeader("readWaveFormatInfo", "Invalid number of channels: %d\n", format.num_channel);
        return true;
    }
    if (!check) return false;
    if (format.bits_per_sample < 8) {
        refuseHeader("readWaveFormatInfo", "Invalid bits/sample: %d\n", format.bits_per_sample);
        return true;
    }
    // The frame size is the block align: each sample takes a whole number
    // of bytes that holds its bits.
    int sample_bytes = format.block_align / format.num_channel;
    // Stereo with 12 bits in a 4-byte frame passes: 4 / 2 is 2 bytes and (12 + 7) / 8 is 2. Stereo
    // with 24 bits in an 8-byte frame fails, 4 against 3.
    if (format.block_align % format.num_channel != 0 || sample_bytes != (format.bits_per_sample + 7) / 8) {
        refuseHeader("readWaveFormatInfo", "Invalid block align: %d\n", format.block_align);
        return true;
    }
    if (!hasReadableWidth(axGetWaveFormatCodingTag(&format), sample_bytes)) {
        refuseHeader("readWaveFormatInfo", "Invalid bits/sample: %d\n", format.bits_per_sample);
        return true;
    }
    return false;
}

// The 22 bytes after the extra size of the extensible form.
int readExtensibleFormat(AxWaveFormat *format, FILE *fp)
{
    unsigned char guid_tail[14];
    // The parts add up to the 22 returned: 2 + 4 + 2 + 14. The caller adds that to its count of
    // bytes read.
    if (!axReadRiffWord(&format->valid_bits, fp) || !axReadRiffDWord(&format->channel_mask, fp) ||
        !axReadRiffWord(&format->sub_format_tag, fp) || fread(guid_tail, 1, 14, fp) != 14) {
        return 0;
    }
    // With another GUID tail the leading word is no format tag, so it is replaced by the unknown
    // tag, which a checked read refuses.
    if (memcmp(guid_tail, kSubFormatGuidTail, 14) != 0) format->sub_format_tag = AX_WAVE_FORMAT_UNKNOWN;
    return 22;
}

// A data chunk that claims more than the file holds was cut short: keep
// the whole frames that are there.
void clampDataToFile(AxWavHeader *header, int64_t header_size, FILE *fp)
{
    int64_t size = axGetRiffFileSize(fp);
    // When the file size can't be told, the stated data size is kept.
    if (size < 0) return;
    int64_t there = size > header_size ? size - header_size : 0;
    if (there >= static_cast<int64_t>(header->data_size)) return;
    // An unchecked read may let a block align of 0 through, which must not become a divisor.
    int64_t align = header->format.block_align > 0 ? header->format.block_align : 1;
    axDebug(1, "readWavHeader", "data chunk cut short: %lld of %lu bytes\n", static_cast<long long>(there),
            static_cast<unsigned long>(header->data_size));
    // Rounds down to whole frames: 1003 bytes with a block align of 4 give 1000. The stated size
    // is left alone, so that axReadWavInfoStated can compare the two.
    header->data_size = static_cast<uint32_t>(there / align * align);
}

bool readFormatChunk(AxWavHeader *header, uint32_t size, FILE *fp, int check)
{
    if (size < 16) {
        refuseHeader("readWavHeader", "Fmt chunk is too short.\n");
        return false;
    }
    header->fmt_size = size;
    int n = readWaveFormatInfo(size, &header->format, fp, check);
    // Keeps a more exact reason if readWaveFormatInfo gave one; it gives none when the file ends
    // inside the chunk. This relies on readWavHeader having cleared the text.
    if (n <= 0 && header_failure[0] == '\0') refuseHeader("readWavHeader", "Fmt chunk is cut short.\n");
    // Steps over what was not parsed: a 40-byte PCM chunk has 18 bytes read and 22 skipped.
    return n > 0 && axSkipRiffChunk(size - static_cast<uint32_t>(n), fp);
}

// Walks the chunks after "WAVE": the samples are those of the first "data"
// chunk after "fmt "; every chunk before "fmt " is stepped over, a "data"
// chunk too, as its samples could not be told apart without the format.
int64_t readChunksToData(AxWavHeader *header, FILE *fp, int check)
{
    char id[4];
    uint32_t size;
    bool have_format = false;
    while (axReadRiffFourCC(id, &size, fp) == 8) {
        if (axEqRiffFourCC(id, "data") && have_format) {
            header->data_size = size;
            header->stated_data_size = size;
            // The stream now stands at the first sample, so its position is the header size,
            // whatever chunks came before.
            return ftello(fp);
        }
        if (axEqRiffFourCC(id, "fmt ") && !have_format) {
            // Returns at once, as leaving the loop would replace the exact reason with the one for
            // a missing "fmt " chunk.
            if (!readFormatChunk(header, size, fp, check)) return 0;
            have_format = true;
            continue;
        }
        // A "fact" chunk under 4 bytes is stepped over like an unknown one and leaves the length
        // at 0.
        if (axEqRiffFourCC(id, "fact") && size >= 4) {
            if (!axReadRiffDWord(&header->fact_length, fp) || !axSkipRiffChunk(size - 4, fp)) break;
            continue;
        }
        if (!axSkipRiffChunk(size, fp)) break;
    }
    refuseHeader("readWavHeader", have_format ? "Sorry, missing data chunk\n" : "Can't find fmt chunk\n");
    return 0;
}

} // namespace

const char *axGetWavFormatName(int tag)
{
    for (const FormatName &entry : kFormatNames) {
        if (entry.tag == tag) return entry.name;
    }
    return "Unknown";
}

int axGetWavFormatTag(const char *name)
{
    // A wave information without a description is thus written as PCM, while an unknown name gives
    // a tag that the writer refuses.
    if (name == nullptr || name[0] == '\0') return AX_WAVE_FORMAT_PCM;
    for (const FormatName &entry : kFormatNames) {
        if (axStrCaseCmp(entry.name, name) == 0) return entry.tag;
    }
    return AX_WAVE_FORMAT_UNKNOWN;
}

int axGetWaveFormatCodingTag(const AxWaveFormat *format)
{
    if (format == nullptr) return AX_WAVE_FORMAT_UNKNOWN;
    return format->format_tag == AX_WAVE_FORMAT_EXTENSIBLE ? format->sub_format_tag : format->format_tag;
}

// Gives the header size, 44 or 58, or 0 on failure. The format is checked before anything is
// changed or written, and on success the stream stands where the samples begin.
int axWriteWavHeaderSized(AxWavHeader *header, int64_t data_size, FILE *fp)
{
    if (header == nullptr || fp == nullptr || data_size < 0) return 0;
    AxWaveFormat &f = header->format;
    if (!checkWritableFormat(f)) return 0;
    uint32_t block_align = static_cast<uint32_t>(f.bits_per_sample / 8) * f.num_channel;
    // The frame size has to fit the 16-bit field of the header.
    if (block_align > 0xFFFF) {
        axDebug(1, "writeWavHeader", "Invalid number of channels: %d\n", f.num_channel);
        return 0;
    }
    bool is_float = f.format_tag == AX_WAVE_FORMAT_IEEE_FLOAT;
    int header_size = is_float ? AX_WAV_FLOAT_HEADER_SIZE : AX_WAV_PCM_HEADER_SIZE;
    // The RIFF size leaves out its own id and size field, 8 bytes, and counts the pad: 5 data
    // bytes after a PCM header give 36 + 5 + 1 = 42.
    int64_t riff_size = header_size - 8 + data_size + data_size % 2;
    if (riff_size > static_cast<int64_t>(AX_RIFF_MAX_SIZE)) {
        axDebug(1, "writeWavHeader", "Data too large for a WAV file: %lld bytes\n",
                static_cast<long long>(data_size));
        return 0;
    }
    f.block_align = static_cast<uint16_t>(block_align);
    f.avg_bytes_per_sec = static_cast<uint32_t>(static_cast<uint64_t>(f.samp_rate) * block_align);
    f.extra_size = 0;
    header->fmt_size = is_float ? 18 : 16;
    header->riff_size = static_cast<uint32_t>(riff_size);
    header->data_size = static_cast<uint32_t>(data_size);
    // Counts frames, not samples: 8000 bytes of 4-byte stereo floats make 1000.
    header->fact_length = is_float ? static_cast<uint32_t>(data_size / block_align) : 0;

    if (fseeko(fp, 0, SEEK_SET) != 0) return 0;
    bool ok = axWriteRiffFourCC("RIFF", fp) && axWriteRiffDWord(header->riff_size, fp) &&
              axWriteRiffFourCC("WAVE", fp) && writeFormatChunk(*header, fp) &&
              (!is_float || writeFactChunk(header->fact_length, fp)) && axWriteRiffFourCC("data", fp) &&
              axWriteRiffDWord(header->data_size, fp);
    if (!ok) {
        axDebug(1, "writeWavHeader", "Can't write the header.\n");
        return 0;
    }
    return header_size;
}

int axWriteWavHeaderRecord(AxWavHeader *header, int sample_frames, FILE *fp)
{
    if (header == nullptr || sample_frames < 0) return 0;
    // Worked out here because the record's own block align is only filled in later. 1000 frames of
    // 16-bit stereo give 4000 bytes.
    int64_t block_align =
        static_cast<int64_t>(header->format.bits_per_sample / 8) * header->format.num_channel;
    return axWriteWavHeaderSized(header, static_cast<int64_t>(sample_frames) * block_align, fp);
}

int axWriteWavHeader(AxWaveInfo *info, FILE *fp)
{
    if (info == nullptr || fp == nullptr) return 0;
    // Checked before the narrowing to 16 bits below, where 65537 channels would turn into 1.
    if (info->num_channel <= 0 || info->num_channel > 0xFFFF) {
        axDebug(1, "writeWavHeader", "Invalid number of channels: %d\n", info->num_channel);
        return 0;
    }
    if (info->samp_bit < 8 || info->samp_bit > 0xFFFF) {
        axDebug(1, "writeWavHeader", "Invalid bits/sample: %d\n", info->samp_bit);
        return 0;
    }
    // Written as a negation so that a NaN, which fails both comparisons, is refused too. A rate
    // below 0.5 passes here but rounds to 0 and is refused by checkWritableFormat.
    if (!(info->samp_rate >= 0.0 && info->samp_rate < 4294967295.0) || info->length < 0) {
        axDebug(1, "writeWavHeader", "Invalid sampling frequency: %ld\n", static_cast<long>(info->samp_rate));
        return 0;
    }
    AxWavHeader header;
    memset(&header, 0, sizeof(header));
    header.format.format_tag = static_cast<uint16_t>(axGetWavFormatTag(info->file_desc));
    header.format.num_channel = static_cast<uint16_t>(info->num_channel);
    header.format.bits_per_sample = static_cast<uint16_t>(info->samp_bit);
    header.format.samp_rate = static_cast<uint32_t>(floor(info->samp_rate + 0.5));
    // length counts samples over all channels and a partial frame is dropped: 2001 stereo samples
    // give 1000 frames.
    int64_t frames = info->length / info->num_channel;
    int64_t data_size = frames * (info->samp_bit / 8) * info->num_channel;
    int header_size = axWriteWavHeaderSized(&header, data_size, fp);
    if (header_size == 0) return 0;
    // The caller's record changes only once the header is written, so a failure leaves it as it
    // was.
    axStrCopy(info->file_type, sizeof(info->file_type), "wav");
    axStrCopy(info->file_desc, sizeof(info->file_desc), axGetWavFormatName(header.format.format_tag));
    axStrCopy(info->file_filter, sizeof(info->file_filter), "*.wav");
    info->header_size = header_size;
    return 1;
}

// Gives the number of bytes read, 14, 16, 18 or 40, so that the caller can step over the rest of
// the chunk; 0 on failure. The stream must stand just after the chunk's size.
int readWaveFormatInfo(uint32_t fmt_size, AxWaveFormat *format, FILE *fp, int check)
{
    if (format == nullptr || fp == nullptr || fmt_size < 14) return 0;
    memset(format, 0, sizeof(*format));
    int n = 14;
    if (!axReadRiffWord(&format->format_tag, fp) || !axReadRiffWord(&format->num_channel, fp) ||
        !axReadRiffDWord(&format->samp_rate, fp) || !axReadRiffDWord(&format->avg_bytes_per_sec, fp) ||
        !axReadRiffWord(&format->block_align, fp)) {
        return 0;
    }
    if (fmt_size >= 16) {
        if (!axReadRiffWord(&format->bits_per_sample, fp)) return 0;
        n = 16;
    } else if (format->num_channel > 0) {
        // Without a bits field the width comes from the frame: a block align of 4 with 2 channels
        // gives 16 bits.
        format->bits_per_sample = static_cast<uint16_t>(format->block_align / format->num_channel * 8);
    }
    if (fmt_size >= 18) {
        if (!axReadRiffWord(&format->extra_size, fp)) return 0;
        n = 18;
        // Both sizes must leave room for the 22 bytes, as 18 + 22 is 40; otherwise reading them
        // would run into the next chunk. The sub-format tag then stays 0.
        if (format->format_tag == AX_WAVE_FORMAT_EXTENSIBLE && format->extra_size >= 22 && fmt_size >= 40) {
            int m = readExtensibleFormat(format, fp);
            if (m == 0) return 0;
            n += m;
        }
    }
    if (refuseChannelsAndBits(*format, check)) return 0;
    if (check && !isWritableTag(axGetWaveFormatCodingTag(format))) {
        refuseHeader("readWaveFormatInfo", "%s format is not supported.\n",
                     axGetWavFormatName(axGetWaveFormatCodingTag(format)));
        return 0;
    }
    return n;
}

// With skip_riff the caller has already read the RIFF id and size, so reading goes on from the
// current position and riff_size stays 0.
int64_t readWavHeader(AxWavHeader *header, FILE *fp, int check, int skip_riff)
{
    if (header == nullptr || fp == nullptr) return 0;
    memset(header, 0, sizeof(*header));
    header_failure[0] = '\0';
    char id[4];
    if (!skip_riff) {
        if (fseeko(fp, 0, SEEK_SET) != 0 || axReadRiffFourCC(id, &header->riff_size, fp) != 8 ||
            !axEqRiffFourCC(id, "RIFF")) {
            refuseHeader("readWavHeader", "Can't find RIFF chunk.\n");
            return 0;
        }
    }
    if (fread(id, 1, 4, fp) != 4 || !axEqRiffFourCC(id, "WAVE")) {
        refuseHeader("readWavHeader", "Can't find WAVE chunk.\n");
        return 0;
    }
    int64_t header_size = readChunksToData(header, fp, check);
    if (header_size > 0) clampDataToFile(header, header_size, fp);
    return header_size;
}

int axReadWavInfo(AxWaveInfo *info, FILE *fp) { return axReadWavInfoStated(info, nullptr, fp); }

int axReadWavInfoStated(AxWaveInfo *info, int64_t *stated_length, FILE *fp)
{
    if (stated_length != nullptr) *stated_length = -1;
    if (info == nullptr || fp == nullptr) return 0;
    AxWavHeader header;
    // The checked read guarantees a channel count and block align above 0, which the divisions
    // below depend on.
    int64_t header_size = readWavHeader(&header, fp, 1, 0);
    if (header_size <= 0) return 0;
    const AxWaveFormat &f = header.format;
    axStrCopy(info->file_type, sizeof(info->file_type), "wav");
    // Named by the coding tag, so that an extensible PCM file gets the plain PCM name that the
    // sample data code looks for.
    axStrCopy(info->file_desc, sizeof(info->file_desc), axGetWavFormatName(axGetWaveFormatCodingTag(&f)));
    axStrCopy(info->file_filter, sizeof(info->file_filter), "*.wav");
    info->header_size = header_size;
    // Samples are as wide as their bytes in the frame (12 bits in 16).
    info->samp_bit = f.block_align / f.num_channel * 8;
    info->num_channel = f.num_channel;
    info->samp_rate = f.samp_rate;
    int64_t bit_rate = static_cast<int64_t>(f.avg_bytes_per_sec) * 8;
    info->bit_rate = bit_rate > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bit_rate);
    // Dividing first drops a partial frame: 1003 bytes at 4 per stereo frame give 250 frames, 500
    // samples.
    info->length = static_cast<int64_t>(header.data_size / f.block_align) * f.num_channel;
    const int64_t stated = static_cast<int64_t>(header.stated_data_size / f.block_align) * f.num_channel;
    // Set only if the clamp took away at least one whole frame.
    if (stated_length != nullptr && stated > info->length) *stated_length = stated;
    return 1;
}

int axIsWavFile(const char *file_name)
{
    if (file_name == nullptr) return 0;
    FILE *fp = axOpenRegularFileToRead(file_name);
    if (fp == nullptr) {
        axDebug(1, "axIsWavFile", "open error: %s\n", file_name);
        return 0;
    }
    AxWavHeader header;
    // A checked read, so a real WAV file in an unsupported coding also gives 0.
    int64_t header_size = readWavHeader(&header, fp, 1, 0);
    fclose(fp);
    return header_size > 0;
}

// Points into the thread's own buffer, so the text must be copied if it is to outlast that
// thread's next header read.
const char *axGetWavErrorText(void) { return header_failure; }
