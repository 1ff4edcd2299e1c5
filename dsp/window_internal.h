#pragma once
// Library-internal: the shared body of the window forms.

namespace axdsp {

enum class WindowShape { hamming, hann, hanning, blackman, gauss, boxcar };

template <class T> void fillWindow(T *w, int n, WindowShape shape, double a, bool unit);

// The vector form: the plug-in's slot when it serves one, else the host
// computation between the lock-protocol steps.
template <class V> void vectorWindow(V *x, int slot, WindowShape shape, double a, bool unit, bool has_param);

} // namespace axdsp
