#pragma once
// Linear-phase FIR filters by the window method: the Kaiser designer with
// its low-, high-, band-pass and band-stop wrappers, and the Hamming (or
// caller's window) designers. Frequencies: 1 is half the sampling rate.

#include "vector/vector.h"

double sinc(double x);
double sincex(double x, double a);
float sincf(float x);
float sincexf(float x, float a);

DVector *xdvbandpass(int stop_flag, double hp_cutoff, double lp_cutoff, double sidelobe, double trans,
                     double gain);
DVector *xdvlowpass(double lp_cutoff, double sidelobe, double trans, double gain);
DVector *xdvhighpass(double hp_cutoff, double sidelobe, double trans, double gain);
DVector *xdvbandpassonly(double hp_cutoff, double lp_cutoff, double sidelobe, double trans, double gain);
DVector *xdvbandstop(double lp_cutoff, double hp_cutoff, double sidelobe, double trans, double gain);

void dvfir1lp(DVector *h, double cutoff);
void dvfir1hp(DVector *h, double cutoff);
int dvfir1bp(DVector *h, double f1, double f2);
int dvfir1bs(DVector *h, double f1, double f2);

DVector *xdvfir1(int order, double cutoff);
DVector *xdvfir1hp(int order, double cutoff);
DVector *xdvfir1bp(int order, double f1, double f2);
DVector *xdvfir1bs(int order, double f1, double f2);
DVector *xdvfir1win(DVector *window, double cutoff);
DVector *xdvfir1hpwin(DVector *window, double cutoff);
DVector *xdvfir1bpwin(DVector *window, double f1, double f2);
DVector *xdvfir1bswin(DVector *window, double f1, double f2);
