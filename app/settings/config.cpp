/*
 * Keeps the settings record and the separate option variables at their initial values, and
 * completes the record once the options have been read. One image built at compile time
 * initialises ovConfig and is copied again by ovInitConfigRec, so a reset and a fresh start agree.
 * The order is initial values, then the option reader, then ovDeriveSettings, which fills gaps,
 * turns type names into codes and copies some results into the engine state.
 */
#include "app/settings/config.h"

#include <algorithm>
#include <cstring>

#include "app/settings/engine_settings.h"
#include "app/settings/temp_folder.h"
#include "app/settings/type_names.h"
#include "base/memory.h"

namespace {

const int kMaxTimeFormat = 3;
const int kDefaultAnalysisTypeCode = 129;
const int kDefaultCqtAnalysisTypeCode = 2113665;
const int kDefaultWindowTypeCode = 1;
const char kDefaultFileFormat[] = "raw";

constexpr OvConfigRec initialConfig()
{
    // Value-initialisation zeroes the rest: empty texts and 0 numbers are what deriveRawFormat
    // later takes as "not given".
    OvConfigRec config{};
    config.play_draw = 1;
    config.display_overview = 1;
    config.display_meter = 1;
    config.draw_selection_times = 1;
    config.draw_selection_length = 1;
    config.erase_label_prompt = 1;
    config.add_default_label_suffix_for_save_as = 1;
    config.spectrogram_simplified = 1;
    config.draw_scale = 1;
    config.draw_grid = 1;
    config.analysis_type_code = kDefaultAnalysisTypeCode;
    config.cqt_analysis_type_code = kDefaultCqtAnalysisTypeCode;
    config.window_type_code = kDefaultWindowTypeCode;
    config.raw_num_order = 1;
    config.audio_buffer_size = 1024;
    config.meter_range = 60;
    config.wave_state = &ovWaveState;
    return config;
}

constexpr OvConfigRec kInitialConfig = initialConfig();

bool hasText(const char *text) { return text[0] != '\0'; }

// Raw-format values given on the command line win; the others take the
// defaults. Only the command line can set the raw values (they have no
// setup key), so a set value means a given one.
void deriveRawFormat(OvConfigRec *config)
{
    // Runs once per filled record: the fallbacks written here would look like given values on a
    // second pass. With raw_samp_freq 0 and samp_freq 44100, the raw rate becomes 44100 and the
    // flag stays untouched.
    int given = 0;
    if (hasText(config->raw_file_format)) {
        given = 1;
    } else {
        axStrCopy(config->raw_file_format, OV_CONFIG_TEXT_SIZE, config->file_format);
    }
    if (config->raw_samp_freq > 0.0) {
        given = 1;
    } else {
        config->raw_samp_freq = config->samp_freq;
    }
    if (config->raw_num_channel > 0) {
        given = 1;
    } else {
        config->raw_num_channel = config->num_channel;
    }
    if (config->raw_samp_bit > 0) {
        given = 1;
    } else {
        config->raw_samp_bit = config->bits_per_sample;
    }
    if (given) config->raw_format_given = 1;
}

int analysisTypeCodeOf(const char *name)
{
    // The lookup returns 0 for an unknown name, so a misspelt type ends as 129, just as an empty
    // one does.
    int code = hasText(name) ? ovGetAnalysisTypeFromName(name) : 0;
    return code != 0 ? code : kDefaultAnalysisTypeCode;
}

int windowTypeCodeOf(const char *name)
{
    // Here -1 means unknown, because 0 is a real code: "rectangle" gives 0 and is kept.
    int code = hasText(name) ? ovGetWindowTypeFromName(name) : -1;
    return code != -1 ? code : kDefaultWindowTypeCode;
}

} // namespace

constinit OvConfigRec ovConfig = kInitialConfig;

constinit double ovDisplayOffset = -1.0;
constinit double ovDisplayLength = -1.0;
constinit char ovLabelFile[OV_LABEL_FILE_SIZE] = "";
constinit int ovRegionLabelFlag = 0;
constinit int ovDebugLevel = -1;
constinit int ovHelpFlag = 0;

void ovInitConfigRec(OvConfigRec *config, OvWaveStateRec *state)
{
    if (config == nullptr) return;
    // The image's wave_state points to the global engine state, so the caller's pointer must be
    // stored after the copy.
    memcpy(config, &kInitialConfig, sizeof(OvConfigRec));
    config->wave_state = state;
}

void ovResetOptionVariables(void)
{
    ovInitConfigRec(&ovConfig, &ovWaveState);
    // This also sets the engine's callbacks to null; they have to be installed after a reset, not
    // before.
    ovInitWaveStateRec(&ovWaveState);
    ovDisplayOffset = -1.0;
    ovDisplayLength = -1.0;
    ovLabelFile[0] = '\0';
    ovRegionLabelFlag = 0;
    ovDebugLevel = -1;
    ovHelpFlag = 0;
}

int ovDeriveSettings(OvConfigRec *config, OvWaveStateRec *state, int thread_safe)
{
    if (config == nullptr) return 0;
    config->use_lowlevel_thread = 1;
    // A negative index names no time format either.
    config->time_format = std::clamp(config->time_format, 0, kMaxTimeFormat);
    // Must come before deriveRawFormat, which copies file_format when no raw format was given.
    if (!hasText(config->file_format)) {
        axStrCopy(config->file_format, OV_CONFIG_TEXT_SIZE, kDefaultFileFormat);
    }
    deriveRawFormat(config);
    config->analysis_type_code = analysisTypeCodeOf(config->analysis_type);
    config->window_type_code = windowTypeCodeOf(config->window_type);
    // The settings record is already complete here; only the engine's copies and the temporary
    // folder are left out.
    if (state == nullptr) return 0;
    state->thread_safe = thread_safe;
    // Without a play command the engine keeps its own value. With one, use_play 1 gives 0 and any
    // other value gives 1.
    if (hasText(config->play_command)) state->play_by_device = config->use_play != 1 ? 1 : 0;
    state->audio_buffer_size = config->audio_buffer_size;
    return ovSetTempDir(state, config->temp_dir);
}
