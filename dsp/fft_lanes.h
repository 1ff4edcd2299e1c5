#pragma once
// Packed real transforms of several signals at once, one signal per lane of
// the processor's vector unit: value i of signal l lies at data[i x lanes +
// l]. Every lane holds the bits that the record's own real transform
// (dvrfft, axRealFFTCore) gives that signal, so a caller may take one
// signal through either and get the same spectrum. Transforming a batch of
// frames this way does each butterfly once for all of them instead of
// once per frame.

struct AxFFTRec;

// The widest lane count axExecRealFFTInLanes takes for the record: 8 with
// AVX-512, 4 with AVX2, else 2; 0 when the record's transform does not run
// in lanes (a plug-in engine, Bluestein's method, a batch, or a length
// outside 128 .. 4096).
int axRealFFTLanes(const AxFFTRec *rec);

// Forward packed real transform of `lanes` signals of the record's length,
// in place; lanes is 2, 4 or 8, at most axRealFFTLanes. 1, or 0 when
// refused.
int axExecRealFFTInLanes(const AxFFTRec *rec, double *data, int lanes);

// The amplitudes |X_k|, k = 0 .. n/2, of `lanes` packed spectra of an even
// length n held in lanes, into out ((n/2 + 1) x lanes values, in lanes):
// for each lane the values axRealFFTToHalfPower gives with power 0.5.
// lanes as for axExecRealFFTInLanes. 1, or 0 for another lane count or an
// odd n.
int axRealFFTToHalfAmplitudeInLanes(const double *data, double *out, int n, int lanes);

// The amplitudes of the forward transforms of `lanes` signals of the
// record's length held in data (left as they are), into amplitudes as
// axRealFFTToHalfAmplitudeInLanes leaves them: the bits of
// axExecRealFFTInLanes and then axRealFFTToHalfAmplitudeInLanes, without
// the packed spectra between them. 1, or 0 when refused.
int axExecRealFFTAmplitudeInLanes(const AxFFTRec *rec, const double *data, double *amplitudes, int lanes);

// Windowed frames into lanes: out[i x lanes + l] = starts[l][i] x window[i]
// for i < length, and 0 for length <= i < n. lanes as for
// axExecRealFFTInLanes. 1, or 0 when refused.
int axWindowInLanes(const double *const *starts, const double *window, int length, int n, int lanes,
                    double *out);

// Lanes out to frames of floats: outs[l][k] = data[k x lanes + l] rounded
// to float, for k < count; lanes whose outs[l] is NULL are left out. 1, or
// 0 when refused.
int axLanesToFloats(const double *data, int count, int lanes, float *const *outs);
