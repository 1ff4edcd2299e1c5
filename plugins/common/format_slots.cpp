#include "plugins/common/format_slots.h"

#include "plugins/common/sample_data.h"

namespace {

const int kMaxChannels = 4096;

} // namespace

int setSampleFileType(SampleFormat *format, int index, int type_count)
{
    if (index < 0 || index >= type_count) return 0;
    format->file_type = index;
    return 1;
}

int setSampleCode(SampleFormat *format, int code)
{
    if (!isSampleCode(code)) return 0;
    format->samp_bit = code;
    return 1;
}

int setSampleChannels(SampleFormat *format, int count)
{
    if (count < 1 || count > kMaxChannels) return 0;
    format->num_channel = count;
    return 1;
}

int setSampleRate(SampleFormat *format, double rate)
{
    if (!(rate > 0.0)) return 0;
    format->samp_rate = rate;
    return 1;
}

int storedSampleCode(const SampleFormat &format) { return format.samp_bit; }

IoPluginInfo samplePluginInfo(const SampleFileFamily &family, const char *description,
                              const char *information, int (*is_supported)(const char *file_name))
{
    return {
        .id = family.id,
        .priority = AX_PLUGIN_LOWEST_PRIORITY,
        .description = description,
        .information = information,
        .file_types = family.file_types,
        .file_descs = family.file_descs,
        .file_filters = family.file_filters,
        .is_supported = is_supported,
    };
}

int claimsNoFile(const char *file_name) { return 0; }
