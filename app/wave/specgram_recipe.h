#pragma once
// How a spectrogram's frames were made: everything that decides their
// bytes besides the samples. Two spectrograms of the same recipe hold the
// same bytes for every frame whose points are the same.

#include <cstdint>

struct OvSpecgramRecipe {
    int valid = 0; // 0: not a spectrogram, or one of unknown making
    int type = 0;
    int window_type = 0;
    int num_channel = 0;
    int num_order = 0;
    int ana_length = 0;
    int lifter_samples = 0;
    int linear = 0; // the settings the values are scaled by
    int normalize = 0;
    int64_t frame_length = 0;
    int64_t shift = 0;
    int64_t skip = 0;
    int64_t fftl = 0;
    double samp_rate = 0.0; // of the document analysed
    double frame_rate = 0.0;
    double norm = 0.0;
    // The constant-Q settings.
    int cqt_bins = 0;
    int cqt_on_note = 0;
    double cqt_min_freq = 0.0;
    double cqt_transition = 0.0;
    double cqt_margin = 0.0;
};

inline bool ovSameSpecgramRecipe(const OvSpecgramRecipe &a, const OvSpecgramRecipe &b)
{
    return a.valid == 1 && b.valid == 1 && a.type == b.type && a.window_type == b.window_type &&
           a.num_channel == b.num_channel && a.num_order == b.num_order && a.ana_length == b.ana_length &&
           a.lifter_samples == b.lifter_samples && a.linear == b.linear && a.normalize == b.normalize &&
           a.frame_length == b.frame_length && a.shift == b.shift && a.skip == b.skip && a.fftl == b.fftl &&
           a.samp_rate == b.samp_rate && a.frame_rate == b.frame_rate && a.norm == b.norm &&
           a.cqt_bins == b.cqt_bins && a.cqt_on_note == b.cqt_on_note && a.cqt_min_freq == b.cqt_min_freq &&
           a.cqt_transition == b.cqt_transition && a.cqt_margin == b.cqt_margin;
}
