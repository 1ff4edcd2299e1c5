// Placeholder until the device driver lands: every slot fails.

#include "audio/driver.h"

namespace {
int fail(AxAudioDriver *) { return 0; }
}

const AxAudioDriverFuncs *axGetWaveDeviceDriverFuncs(void)
{
    // The initialisers are positional, so their order has to follow the member order of
    // AxAudioDriverFuncs. Slots that move a buffer return -1 rather than 0, and two slots are
    // null, so a caller has to test those before calling through them.
    static const AxAudioDriverFuncs funcs = {
        [](AxAudioDriver *, const char *, AxPluginHostData *) { return 1; }, fail, fail,
        [](AxAudioDriver *, int *c) { *c = 1; return 1; }, [](AxAudioDriver *, int) -> const char * { return "default"; },
        [](AxAudioDriver *, int) { return 1; }, nullptr, nullptr, fail, fail, fail,
        [](AxAudioDriver *, uint32_t, AxAudioCallbackFunc, void *) -> uint32_t { return 0; }, fail, fail, fail,
        [](AxAudioDriver *, const char *) { return 0; }, fail, [](AxAudioDriver *, int64_t *) { return 0; }, fail,
        [](AxAudioDriver *, const void *, int32_t) -> int32_t { return -1; }, fail,
        [](AxAudioDriver *, void *, int32_t) -> int32_t { return -1; },
    };
    return &funcs;
}
