#pragma once
// The Kaiser window, its length and beta from an attenuation and a
// transition width, and the order estimate from band edges and ripples.

#include "vector/vector.h"

struct AxPlugin;

double besseli0(double x);
float besseli0f(float x);

int kaiser(double *w, int n, double beta);
int kaiserf(float *w, int n, float beta);
int kaiserex(double *w, int n, double *rms, double beta);
int kaiserexf(float *w, int n, float *rms, float beta);
int nkaiser(double *w, int n, double beta);
int nkaiserf(float *w, int n, float beta);

void dvkaiser(DVector *x, double beta);
void fvkaiser(FVector *x, float beta);
void dvnkaiser(DVector *x, double beta);
void fvnkaiser(FVector *x, float beta);
DVector *xdvkaiser(int n, double beta);
DVector *xdvnkaiser(int n, double beta);
DVector *xdvkaiserul(AxPlugin *plugin, int n, int unlock_flag, double beta);
DVector *xdvnkaiserul(AxPlugin *plugin, int n, int unlock_flag, double beta);
FVector *xfvkaiser(int n, float beta);
FVector *xfvnkaiser(int n, float beta);
FVector *xfvkaiserul(AxPlugin *plugin, int n, int unlock_flag, float beta);
FVector *xfvnkaiserul(AxPlugin *plugin, int n, int unlock_flag, float beta);

// A transition width of 0 or less is refused with a warning: the length
// and beta become 0 and the result is 0.
double getkaiserparamex(int limit, double *beta, int *length, double sidelobe, double trans);
double getkaiserparam(double *beta, int *length, double sidelobe, double trans);
float getkaiserparamexf(int limit, float *beta, int *length, float sidelobe, float trans);
float getkaiserparamf(float *beta, int *length, float sidelobe, float trans);

double kaiserordex(int even_flag, int max_order, int *order, double *cutoff, double *beta, double f1,
                   double f2, double d1, double d2);
double kaiserord(int even_flag, int *order, double *cutoff, double *beta, double f1, double f2, double d1,
                 double d2);
float kaiserordexf(int even_flag, int max_order, int *order, float *cutoff, float *beta, float f1, float f2,
                   float d1, float d2);
float kaiserordf(int even_flag, int *order, float *cutoff, float *beta, float f1, float f2, float d1,
                 float d2);
