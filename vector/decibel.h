#pragma once
// Decibels of plain arrays, in place. A power not above 0 is floored at
// 1e-10 (-100 dB) with one warning per call.

void decibel(double *values, int count);
void decibelp(double *values, int count);
