/*
 * Lets a test watch which operations the host offers to a plug-in, without any separate memory to
 * keep in step. makeRecord joins the instance callbacks with the test's get_func, and install
 * publishes that record and switches the library to the core below. Each load then creates a Mock,
 * and coreRecord answers with the published record whatever the handle. The record is kept by
 * address, so it must outlive its use, and plug-ins should be freed before install(nullptr) takes
 * the core away.
 */
#pragma once
// An in-process "vector 1.2" plug-in whose instances share the host
// buffers, and a stand-in plug-in core that serves it. A test supplies the
// plug-in's get_func (which slots it serves) and installs the core.

#include <cstdlib>
#include <cstring>

#include "vector/plugin_hook.h"

namespace shared_buffer_plugin {

struct Instance {
    // Borrowed from the host through ralloc, so deleting the instance does not free it.
    void *real = nullptr;
};

inline void *getVInstance(void *, char) { return new Instance; }
inline void freeVInstance(void *, void *vinstance) { delete static_cast<Instance *>(vinstance); }
inline void *ralloc(void *vinstance, void *buffer, int32_t)
{
    static_cast<Instance *>(vinstance)->real = buffer;
    return buffer;
}
inline void rfree(void *vinstance) { static_cast<Instance *>(vinstance)->real = nullptr; }
// The imaginary buffer is accepted but not remembered, which is why iptr has only null to return.
inline void *ialloc(void *, void *buffer, int32_t) { return buffer; }
inline void ifree(void *) {}
inline void resize(void *, void *, void *, int32_t, int32_t) {}
inline void itor(void *, void *, int32_t) {}
inline void *rptr(void *vinstance) { return static_cast<Instance *>(vinstance)->real; }
inline void *iptr(void *) { return nullptr; }

typedef void *(*GetFunc)(void *instance, char type, int cplx_flag, const char *name);

inline AxVectorPluginRec makeRecord(GetFunc get_func)
{
    // Slots not set here stay null, among them the memory and lock slots, so buffers come from the
    // host.
    AxVectorPluginRec rec{};
    rec.get_func = get_func;
    rec.get_vinstance = getVInstance;
    rec.free_vinstance = freeVInstance;
    rec.ralloc = ralloc;
    rec.rfree = rfree;
    rec.ialloc = ialloc;
    rec.ifree = ifree;
    rec.resize = resize;
    rec.itor = itor;
    rec.rptr = rptr;
    rec.iptr = iptr;
    return rec;
}

// The record that the stand-in core hands out for every load.
inline const AxVectorPluginRec *served_record = nullptr;

struct Mock {
    int instance_made = 0;
    void *host_area = nullptr;
};
inline Mock *mockOf(AxPlugin *p) { return reinterpret_cast<Mock *>(p); }

inline AxPlugin *coreLoad(const char *) { return reinterpret_cast<AxPlugin *>(new Mock); }
inline int coreFree(AxPlugin *p)
{
    free(mockOf(p)->host_area);
    delete mockOf(p);
    return 1;
}
// Looks only at the type asked for, so every handle passes as "vector 1.2".
inline int coreEqType(AxPlugin *, const char *type) { return strcmp(type, "vector 1.2") == 0; }
inline int coreInitInstance(AxPlugin *p)
{
    mockOf(p)->instance_made = 1;
    return 1;
}
inline const AxVectorPluginRec *coreRecord(AxPlugin *) { return served_record; }
inline void *coreInstance(AxPlugin *p) { return &mockOf(p)->instance_made; }
inline int coreAllocHostArea(AxPlugin *p, int size)
{
    // Drops any earlier area first; the new one starts zeroed.
    free(mockOf(p)->host_area);
    mockOf(p)->host_area = size > 0 ? calloc(1, static_cast<size_t>(size)) : nullptr;
    return 1;
}
inline void *coreHostArea(AxPlugin *p) { return mockOf(p)->host_area; }
inline int coreSearch(AxPluginTest, void *) { return 0; }
inline char *coreSearchFile(int *, AxPluginTest, void *) { return nullptr; }

inline const AxVectorPluginCore core = {coreLoad,   coreFree,      coreEqType,        coreInitInstance,
                                        coreRecord, coreInstance,  coreAllocHostArea, coreHostArea,
                                        coreSearch, coreSearchFile};

// Installs the stand-in core serving the record; NULL restores the default.
inline void install(const AxVectorPluginRec *record)
{
    // Set before the core goes in, so a load cannot meet a stale record.
    served_record = record;
    axSetVectorPluginCore(record != nullptr ? &core : nullptr);
}

} // namespace shared_buffer_plugin
