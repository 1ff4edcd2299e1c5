#include "app/settings/analysis_length.h"

#include "app/settings/config.h"
#include "app/settings/engine_settings.h"

int ovGetAnalysisFFTLength(OvWindowRec *window, int64_t frame_length)
{
    int64_t wanted = frame_length > ovConfig.fft_length ? frame_length : ovConfig.fft_length;
    // Lengths past the largest power of two an FFT record takes are too
    // long whatever the limit says.
    int64_t n = 2;
    while (n < wanted && n <= (int64_t{1} << 30)) n *= 2;
    if (n > ovConfig.max_fft_length || n > (int64_t{1} << 30)) {
        if (ovWaveState.error_func != nullptr)
            ovWaveState.error_func(nullptr, 0, OV_ERROR_ANALYSIS_TOO_LONG, 0, window);
        return -1;
    }
    return static_cast<int>(n);
}
