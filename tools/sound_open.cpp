#include "tools/sound_open.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {

bool isTextType(const char *type)
{
    return strncasecmp(type, "text", 4) == 0 || strcasecmp(type, "time") == 0 || strcasecmp(type, "freq") == 0;
}

void applyRequest(const SoundFileRequest &request, AxWaveInfo *wave)
{
    axInitWaveInfo(wave);
    if (request.file_type != nullptr) snprintf(wave->file_type, sizeof wave->file_type, "%s", request.file_type);
    if (request.samp_bit > 0) wave->samp_bit = request.samp_bit;
    if (request.num_channel > 0) wave->num_channel = request.num_channel;
    if (request.samp_rate > 0) wave->samp_rate = request.samp_rate;
}

bool formatGiven(const SoundFileRequest &request)
{
    return request.file_type != nullptr || request.samp_bit > 0 || request.num_channel > 0 || request.samp_rate > 0;
}

} // namespace

AxPlugin *openSoundForReading(const char *file_name, const SoundFileRequest &request, AxWaveInfo *wave,
                              AxSongInfo *song, int *error)
{
    applyRequest(request, wave);
    if (access(file_name, R_OK) != 0) {
        *error = 0;
        return nullptr;
    }
    AxPlugin *plugin =
        axOpenFilePlugin(request.plugin, file_name, "r", AX_DEVICE_TYPE_FILE, wave, song, nullptr, nullptr, error);
    if (plugin != nullptr || *error != AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND || !formatGiven(request)) return plugin;
    applyRequest(request, wave);
    const char *fallback = request.file_type != nullptr && isTextType(request.file_type) ? "input_text" : "input_raw";
    return axOpenFilePlugin(fallback, file_name, "r", AX_DEVICE_TYPE_FILE, wave, song, nullptr, nullptr, error);
}

const char *openErrorMessage(int error)
{
    switch (error) {
    case AX_PLUGIN_ERROR_NOT_IO_PLUGIN: return "not a sound-file plug-in";
    case AX_PLUGIN_ERROR_LOAD_FAILED: return "the plug-in could not be loaded";
    case AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND:
        return "no plug-in handles this file (give a raw format with -t, -b, -c and -r)";
    case AX_PLUGIN_ERROR_NOT_INSTANTIATABLE: return "the plug-in is busy";
    case AX_PLUGIN_ERROR_INSTANTIATE_FAILED: return "the plug-in could not start";
    case AX_PLUGIN_ERROR_FILE_TYPE: return "the file type is not supported";
    case AX_PLUGIN_ERROR_SAMP_RATE: return "the sampling rate is not supported";
    case AX_PLUGIN_ERROR_SAMP_BIT: return "the sample format is not supported";
    case AX_PLUGIN_ERROR_NUM_CHANNEL: return "the number of channels is not supported";
    default: return "the file could not be opened or read";
    }
}

int parseCountOption(const char *text, int *value)
{
    char *end = nullptr;
    errno = 0;
    const long parsed = strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || parsed <= 0 || parsed > 1000000) return 0;
    *value = (int)parsed;
    return 1;
}

int parseRateOption(const char *text, double *value)
{
    char *end = nullptr;
    const double parsed = strtod(text, &end);
    if (end == text || *end != '\0' || !(parsed > 0.0 && parsed < 1e9)) return 0;
    *value = parsed;
    return 1;
}
