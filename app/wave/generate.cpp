#include "app/wave/generate.h"

int ovGenerateWaveformMain(const char *, const char *, const char *, const char *, OvWaveRec *, int, int64_t,
                           int64_t, double, double, double, int *, int, int)
{
    return 0;
}

int64_t generateWaveform(AxPlugin *, OvWaveRec *, int, int64_t, int64_t, int *, int, int, double, double,
                         double)
{
    return -1;
}
