/*
 * Answers the questions about ranges, ticks and axis titles with fixed neutral values and reads
 * none of the window, wave or config records passed in. Ranges come back as 0.0, factors and tick
 * steps as 1.0, and the remaining int results as 0. Apart from the two text buffers, which are
 * emptied, output arguments keep what the caller put there, so they need a value before the call.
 * No state is kept between calls, so their order does not matter.
 */
#include "app/window/scales.h"

// A range of 0.0 means there is nothing to scale: ovScrollAmplitudeCB goes on only for a range
// above 0, so it returns before using dmin and dmax.
double ovGetDataRange(OvWindowRec *, OvWaveRec *, int, double *, double *) { return 0.0; }
double ovGetDataRangeDefault(OvWindowRec *, OvWaveRec *, int, double *, double *) { return 0.0; }
double ovGetAmplitudeRange(OvWindowRec *, OvWaveRec *, int, double *, double *) { return 0.0; }
int ovGetOrderMinMax(OvWindowRec *, OvWaveRec *, int, int, double *, double *) { return 0; }
double ovGetOrderRange(OvWindowRec *, OvWaveRec *, int, double *, double *) { return 0.0; }
int ovGetXRange(OvWindowRec *, int64_t, int64_t, double *, double *, double *) { return 0; }
// A factor of 1.0 leaves a value unchanged when multiplied or divided by it.
double ovCalcDataFactor(OvWindowRec *, OvWaveRec *, int, double *, double *, int *, double, double)
{
    return 1.0;
}
// The step is never 0, so dividing by it is defined: a range of 10 gives 10 steps.
double ovGetScaleTick(double, int *, double, double) { return 1.0; }
int ovCalcScaleTickParams(double, double *, double *, double *, int *, double *, int *, double, double,
                          double, int *)
{
    return 0;
}
int ovCalcLogScaleTickParams(double *, double *, double *, int *, double *, int *, int *, double *, double,
                             double, double, double *)
{
    return 0;
}
int ovCalcScaleRangeFromTicks(int, int, double *, double *, double *, double) { return 0; }
double ovCalcScaleFactor(double, double, int, double *, double, double) { return 1.0; }
int ovGetHScaleParams(double, int, double *, double *, double *, double *, double, double, double, double,
                      double *, double *, double *, int *, int *, int *)
{
    return 0;
}
int ovGetVScaleParams(double, double, int, double *, double *, double *, double *, double, double, double,
                      double, double *, double *, double *, int *, int *, int *)
{
    return 0;
}
// An empty label has length 0, which agrees with the result. A buffer that is not null needs room
// for at least the terminator.
int ovFormatTickLabel(char *buf, double, int, double)
{
    if (buf) buf[0] = '\0';
    return 0;
}
// Hands back the caller's own pointer, not a copy, so the result lives only as long as that
// buffer, and null comes back as null.
char *ovTrimTrailingZeros(char *buf) { return buf; }
int ovGetXAxisTitle(OvConfigRec *, int, const char **, const char **) { return 0; }
int ovGetYAxisTitle(char *title, OvWindowRec *, OvWaveRec *, int)
{
    if (title) title[0] = '\0';
    return 0;
}
int ovDrawHScaleCore(OvConfigRec *, AxComponent *, int, int, int, double, double, double, double, double,
                     double, double, int, double, double, double, double, double, double, int, int, int, int)
{
    return 0;
}
int ovDrawVScaleCore(OvConfigRec *, AxComponent *, int, int, double, double, double, double, double, double,
                     double, int, double, double, double, double, int, int, const char *, int, int)
{
    return 0;
}
int ovDrawHScale(OvConfigRec *, AxComponent *, int, int, int, double, double, double, double, double, double,
                 double, int)
{
    return 0;
}
int ovDrawOverviewHScale(AxComponent *, OvWindowRec *, OvWaveRec *, int, int64_t, double, double, double,
                         double)
{
    return 0;
}
int ovDrawVScale(OvConfigRec *, AxComponent *, int, int, double, double, double, double, double, double,
                 double, double, double, double, const char *, int, int, double *, double *)
{
    return 0;
}
int ovGetOverviewVScaleParams(AxComponent *, OvWindowRec *, OvWaveRec *, int, double, double, double, double,
                              double, double *, double *)
{
    return 0;
}
