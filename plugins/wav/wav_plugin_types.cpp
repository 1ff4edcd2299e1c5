/*
 * Parallel tables in WavFileType order give each coding its suffix, description, filter and format
 * tag. A linear search turns a tag back into its type, and the sample code of a file goes through
 * that search, starting from the description in its info.
 */
#include "plugins/wav/wav_plugin_types.h"

#include "audio/wav.h"
#include "base/memory.h"

const char *wav_file_types[] = {"wav", "wav", "wav", "wav", nullptr};
const char *wav_file_descs[] = {"Microsoft PCM", "Microsoft IEEE float", "Microsoft A-law", "Microsoft U-law",
                                nullptr};
const char *wav_file_filters[] = {"*.wav", "*.wav", "*.wav", "*.wav", nullptr};

namespace {

constexpr int kTypeTags[WAV_TYPE_COUNT] = {AX_WAVE_FORMAT_PCM, AX_WAVE_FORMAT_IEEE_FLOAT, AX_WAVE_FORMAT_ALAW,
                                           AX_WAVE_FORMAT_MULAW};

} // namespace

int wavFileTypeOfTag(int tag)
{
    for (int type = 0; type < WAV_TYPE_COUNT; type++) {
        if (kTypeTags[type] == tag) return type;
    }
    return -1;
}

int wavTagOfFileType(int type) { return type >= 0 && type < WAV_TYPE_COUNT ? kTypeTags[type] : -1; }

int wavSampleCodeOf(const AxWaveInfo *info)
{
    int type = wavFileTypeOfTag(axGetWavFormatTag(info->file_desc));
    // A 32-bit float file gives 33; a 64-bit one keeps 64.
    if (type == WAV_TYPE_FLOAT) return info->samp_bit == 32 ? 33 : info->samp_bit;
    if (type == WAV_TYPE_ALAW || type == WAV_TYPE_MULAW) return 16;
    return info->samp_bit;
}
