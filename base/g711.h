#pragma once
// G.711 A-law and mu-law companding of 16-bit linear samples, and the
// transcoding between the two laws.

int axLinearToALaw(int linear);
int axALawToLinear(int alaw);
int axLinearToMuLaw(int linear);
int axMuLawToLinear(int mulaw);
int axALawToMuLaw(int alaw);
int axMuLawToALaw(int mulaw);
