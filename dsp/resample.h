#pragma once
// Sampling-rate conversion by a rational factor up/down: the ratio search,
// zero-stuffing, down-sampling and the converters for vectors and files.

#include "vector/vector.h"

// The new output rate up x input rate / down; 0 (with up and down 0) when a
// rate rounds to 0 hundredths of a hertz or less.
double getsfcratio(int *up, int *down, double i_samp_freq, double o_samp_freq, double tolerance);

DVector *xdvupsample(DVector *x, int factor);
DVector *xdvdownsample(DVector *x, int down, int start, int length);
DVector *xdvsfconvfilter(int up, int down, double length_factor);

// The conversion parameters shared by the converters below; reads and
// writes are serialised, and each conversion works on a copy taken when it
// starts.
void setsfconvparam(int min_fftl, double cutoff, double sidelobe, double trans, double tolerance);
void getsfconvparam(double *cutoff, double *sidelobe, double *trans, double *tolerance, int *min_fftl);
void setsfconvframelength(double ms);
void getsfconvframelength(double *ms);

DVector *xdvsfconv(DVector *x, double *new_samp_freq, double i_samp_freq, double o_samp_freq);
DVector *xdvresample(DVector *x, DVector *filter, int up, int down);

DVector *xdvsfconvfile(const char *path, int swap, int double_flag, double i_samp_freq, double o_samp_freq);
DVector *xdvsfconvdfile(const char *path, int swap, double i_samp_freq, double o_samp_freq);
DVector *xdvsfconvsfile(const char *path, int swap, double i_samp_freq, double o_samp_freq);

// The filter is the caller's and is freed here.
int resamplefile(const char *i_path, int i_swap, const char *o_path, int o_swap, DVector *filter, int up,
                 int down, int double_flag);
int resampledfile(const char *i_path, int i_swap, const char *o_path, int o_swap, DVector *filter, int up,
                  int down);
int resamplesfile(const char *i_path, int i_swap, const char *o_path, int o_swap, DVector *filter, int up,
                  int down);
int sfconvlongfile_main(const char *i_path, int i_swap, const char *o_path, int o_swap, int double_flag,
                        double i_samp_freq, double o_samp_freq);
int sfconvlongdfile(const char *i_path, int i_swap, const char *o_path, int o_swap, double i_samp_freq,
                    double o_samp_freq);
int sfconvlongsfile(const char *i_path, int i_swap, const char *o_path, int o_swap, double i_samp_freq,
                    double o_samp_freq);
int sfconvdfile(const char *i_path, int i_swap, const char *o_path, int o_swap, double i_samp_freq,
                double o_samp_freq);
int sfconvsfile(const char *i_path, int i_swap, const char *o_path, int o_swap, double i_samp_freq,
                double o_samp_freq);
int sfconvfile(const char *i_path, int i_swap, const char *o_path, int o_swap, double i_samp_freq,
               double o_samp_freq);
