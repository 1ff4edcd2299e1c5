/*
 * Probes the processor's vector width in a static's initialiser, which C++ runs once even under
 * concurrent calls.
 */
#include "dsp/cpu_lanes.h"

int axWidestDoubleLanes(void)
{
#if defined(__x86_64__)
    static const int lanes = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f")) return 8;
        return __builtin_cpu_supports("avx2") ? 4 : 2;
    }();
    return lanes;
#else
    return 2;
#endif
}
