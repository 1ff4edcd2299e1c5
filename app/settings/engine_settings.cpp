/*
 * Builds the engine state's initial values at compile time and uses that one image both for the
 * global state and for later resets through ovInitWaveStateRec.
 */
#include "app/settings/engine_settings.h"

#include <cstring>

namespace {

// Usable in constant evaluation, unlike strcpy. The target needs room for the terminator too:
// ".txt" takes 5 chars.
constexpr void copyText(char *target, const char *text)
{
    while ((*target++ = *text++) != '\0') {
    }
}

constexpr OvWaveStateRec initialWaveState()
{
    // Fields not set below start as zero, so the callbacks are null and the temporary folder is
    // empty.
    OvWaveStateRec state{};
    state.point_limit = 16384;
    state.progress_step = 262144;
    state.process_buffer_length = 8192;
    state.play_read_length = 4096;
    state.buffer_length = 8192;
    state.undo_limit = 32768;
    state.play_by_device = 1;
    state.play_file_wav = 1;
    state.use_thread = 1;
    state.normalize_spectrum_max = 1;
    state.load_default_label = 1;
    state.audio_buffer_size = 1024;
    copyText(state.default_label_suffix, ".txt");
    state.sfc_buffer_length = 32768;
    state.cutoff = 0.95;
    state.sidelobe = 80.0;
    state.transition = 0.05;
    state.tolerance = 2.5;
    state.sfc_gain = 1.0;
    state.cqt_bins_per_octave = 48;
    state.cqt_min_freq = 27.5;
    state.cqt_min_freq_based_on_musical_note = 1;
    state.cqt_block_margin_factor = 1.0;
    state.cqt_block_transition_factor = 8.0;
    return state;
}

constexpr OvWaveStateRec kInitialWaveState = initialWaveState();

} // namespace

constinit OvWaveStateRec ovWaveState = kInitialWaveState;

void ovInitWaveStateRec(OvWaveStateRec *state)
{
    // Overwrites the whole record, including callbacks and folder.
    if (state != nullptr) memcpy(state, &kInitialWaveState, sizeof(OvWaveStateRec));
}
