#pragma once
// How many file points one display point stands for: the thinning factor
// with which a document is first drawn, and the number of thinned values
// a read of a range yields. A factor n > 1 keeps one minimum and one
// maximum per 2n points.

#include <cstdint>

#include "app/wave/wave_rec.h"

// The initial thinning factor for drawing length points: about point_limit
// display points, never coarser than one pair per 512 points (1024 with
// detail), and the peak file's factor when reading that is cheaper.
int64_t getInitThinLength(OvWaveRec *wave, int64_t length);
// 1 for data with a custom x axis (never thinned), else getInitThinLength.
int64_t ovGetThinLengthFor(OvWaveRec *wave, int64_t length);
// The thinning factor for a read of length points (a factor of 0 or less
// chooses one) and, in read_length, the number of thinned points it gives.
int64_t ovGetThinReadLength(OvWaveRec *wave, int64_t length, int64_t thin_length, int64_t *read_length);
