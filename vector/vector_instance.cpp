// A vector's plug-in instance and the lock protocol entries.

#include "base/debug.h"
#include "base/memory.h"
#include "vector/plugin_hook.h"
#include "vector/vector_core.h"

namespace axvec {

// Ties a vector to its plug-in instance and moves the valid elements between host memory and that
// instance. Creation asks the plug-in's record for an instance; locking then brings the elements
// to the host and unlocking hands them back, each changing locked only after the transfer. Pointer
// queries follow locked to return the side that currently counts. The functions at the end are
// typed entries to the templates here and in vector_core.h.
template <class V> int initVInstance(V *x)
{
    const AxVectorPluginRec *rec = recordOf(x);
    if (rec == nullptr) return 0;
    const char *name = memberName<V>("xdvalloc");
    axDebug(100, name, "call get_vinstance\n");
    x->instance = rec->get_vinstance(pluginInstance(x->plugin), Traits<V>::letter);
    // The null stays in x->instance, so usesInstance reports 0 and operations take the host path.
    if (x->instance == nullptr) return 0;
    axDebug(100, name, "get_vinstance done\n");
    // unlockCore attaches missing buffers only when runlock exists. Without that slot they have to
    // be attached now, so data and length must be set before this call.
    if (rec->runlock == nullptr) rec->ralloc(x->instance, x->data, x->length);
    return 1;
}
// The template body is visible in this file alone, so each type needs its instantiation here for
// other files to link.
template int initVInstance(DVector *);
template int initVInstance(FVector *);
template int initVInstance(LVector *);
template int initVInstance(SVector *);

// Returns 0 when there is nothing to do. Without an instance it returns 1 yet leaves locked
// unchanged, so 1 does not prove that the vector is now locked.
template <class V> int lockVector(V *x)
{
    if (x == nullptr || x->locked == 1) return 0;
    if (x->instance != nullptr) {
        lockCore(x, 0);
        x->locked = 1;
    }
    return 1;
}

template <class V> int unlockVector(V *x)
{
    if (x == nullptr || x->locked == 0) return 0;
    if (x->instance != nullptr) {
        // Passes flag 0 because the state changes for good; syncVector passes 1 and leaves locked
        // as it is.
        unlockCore(x, 0);
        x->locked = 0;
    }
    return 1;
}

// The result holds only until the next lock or unlock, after which the other side may be the valid
// one. A real vector on the host side gives null for its imaginary part.
template <class V> Elem<V> *validPart(V *x, bool imaginary)
{
    if (x == nullptr) return nullptr;
    const char *name = memberName<V>(imaginary ? "dvgetiptr" : "dvgetrptr");
    axDebug(100, name, "locked = %d\n", x->locked);
    Elem<V> *host = imaginary ? x->imag : x->data;
    const AxVectorPluginRec *rec = recordOf(x);
    if (x->locked || x->instance == nullptr || rec == nullptr) return host;
    void *ptr = imaginary ? rec->iptr(x->instance) : rec->rptr(x->instance);
    // The trace prints just the low 32 bits as a signed number, so a pointer ending in FFFFFFF0
    // shows as -16.
    if (std::is_same_v<V, DVector> && !imaginary)
        axDebug(100, name, "ptr = %ld\n",
                static_cast<long>(static_cast<int32_t>(reinterpret_cast<uintptr_t>(ptr))));
    return static_cast<Elem<V> *>(ptr);
}

template <class V> V *allocFromInstance(AxPlugin *plugin, void *vinstance, int n, int cplx_flag)
{
    auto *x = static_cast<V *>(xaxMalloc(sizeof(V)));
    if (x == nullptr) return nullptr;
    // A negative n becomes an empty vector.
    x->length = n > 0 ? n : 0;
    // Set before the buffers, which are allocated through x->plugin and so must see the default
    // when none was given.
    x->plugin = plugin != nullptr ? plugin : axGetDefaultVectorPlugin();
    x->data = allocElems<V>(x->plugin, x->length);
    x->imag = cplx_flag ? allocElems<V>(x->plugin, x->length) : nullptr;
    x->instance = vinstance;
    // The elements are in the instance passed in, while the new host buffers have not been filled
    // from it, so the vector must start unlocked.
    x->locked = 0;
    return x;
}

} // namespace axvec

using namespace axvec;

int dvinitvinstance(DVector *x) { return initVInstance(x); }
int fvinitvinstance(FVector *x) { return initVInstance(x); }
int lvinitvinstance(LVector *x) { return initVInstance(x); }
int svinitvinstance(SVector *x) { return initVInstance(x); }

int dvusesvinstance(const DVector *x) { return usesInstance(x); }
int fvusesvinstance(const FVector *x) { return usesInstance(x); }
int lvusesvinstance(const LVector *x) { return usesInstance(x); }
int svusesvinstance(const SVector *x) { return usesInstance(x); }

int dvlock(DVector *x) { return lockVector(x); }
int fvlock(FVector *x) { return lockVector(x); }
int lvlock(LVector *x) { return lockVector(x); }
int svlock(SVector *x) { return lockVector(x); }

int dvunlock(DVector *x) { return unlockVector(x); }
int fvunlock(FVector *x) { return unlockVector(x); }
int lvunlock(LVector *x) { return unlockVector(x); }
int svunlock(SVector *x) { return unlockVector(x); }

// Unlike dvlock, these transfer without testing or changing locked, so the caller must know which
// side is current.
int dvlockcore(DVector *x, int flag) { return lockCore(x, flag); }
int fvlockcore(FVector *x, int flag) { return lockCore(x, flag); }
int lvlockcore(LVector *x, int flag) { return lockCore(x, flag); }
int svlockcore(SVector *x, int flag) { return lockCore(x, flag); }

int dvunlockcore(DVector *x, int flag) { return unlockCore(x, flag); }
int fvunlockcore(FVector *x, int flag) { return unlockCore(x, flag); }
int lvunlockcore(LVector *x, int flag) { return unlockCore(x, flag); }
int svunlockcore(SVector *x, int flag) { return unlockCore(x, flag); }

// The direction follows locked: 1 sends host elements to the instance, 0 refreshes the host. The
// result is 0 when there is no instance.
int dvsync(DVector *x) { return syncVector(x); }
int fvsync(FVector *x) { return syncVector(x); }
int lvsync(LVector *x) { return syncVector(x); }
int svsync(SVector *x) { return syncVector(x); }

double *dvgetrptr(DVector *x) { return validPart(x, false); }
float *fvgetrptr(FVector *x) { return validPart(x, false); }
int32_t *lvgetrptr(LVector *x) { return validPart(x, false); }
int16_t *svgetrptr(SVector *x) { return validPart(x, false); }
double *dvgetiptr(DVector *x) { return validPart(x, true); }
float *fvgetiptr(FVector *x) { return validPart(x, true); }
int32_t *lvgetiptr(LVector *x) { return validPart(x, true); }
int16_t *svgetiptr(SVector *x) { return validPart(x, true); }

DVector *xdvallocfrominstance(AxPlugin *plugin, void *vinstance, int n, int cplx_flag)
{
    return allocFromInstance<DVector>(plugin, vinstance, n, cplx_flag);
}
FVector *xfvallocfrominstance(AxPlugin *plugin, void *vinstance, int n, int cplx_flag)
{
    return allocFromInstance<FVector>(plugin, vinstance, n, cplx_flag);
}
LVector *xlvallocfrominstance(AxPlugin *plugin, void *vinstance, int n, int cplx_flag)
{
    return allocFromInstance<LVector>(plugin, vinstance, n, cplx_flag);
}
SVector *xsvallocfrominstance(AxPlugin *plugin, void *vinstance, int n, int cplx_flag)
{
    return allocFromInstance<SVector>(plugin, vinstance, n, cplx_flag);
}
