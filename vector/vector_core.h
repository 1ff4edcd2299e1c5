#pragma once
// Library-internal: the traits that tell the four element types apart, the
// element-buffer memory path, the lock-protocol steps around a host
// computation and the plug-in offer. Every vector operation is written once
// as a template over these; the named functions are thin typed entries.

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "vector/plugin_hook.h"
#include "vector/vector.h"

namespace axvec {

template <class V> struct Traits;

template <> struct Traits<DVector> {
    using Elem = double;
    using List = DVectors;
    using Fill = double;   // fill and index-number values, range arguments
    using Scalar = double; // scalar operand of the operators
    static constexpr char letter = 'd';
    static constexpr int type_index = 3;
    static constexpr const char *prefix = "dv";
};

template <> struct Traits<FVector> {
    using Elem = float;
    using List = FVectors;
    using Fill = float;
    using Scalar = float;
    static constexpr char letter = 'f';
    static constexpr int type_index = 2;
    static constexpr const char *prefix = "fv";
};

template <> struct Traits<LVector> {
    using Elem = int32_t;
    using List = LVectors;
    using Fill = int;
    using Scalar = double;
    static constexpr char letter = 'l';
    static constexpr int type_index = 1;
    static constexpr const char *prefix = "lv";
};

template <> struct Traits<SVector> {
    using Elem = int16_t;
    using List = SVectors;
    using Fill = int;
    using Scalar = double;
    static constexpr char letter = 's';
    static constexpr int type_index = 0;
    static constexpr const char *prefix = "sv";
};

template <class V> using Elem = typename Traits<V>::Elem;
template <class V> constexpr bool isInteger = std::is_integral_v<Elem<V>>;
template <class V> constexpr bool isSingle = std::is_same_v<Elem<V>, float>;

// 1e-10 is the floor of every logarithm and the divisor that replaces a zero.
constexpr double kTiny = 1e-10;

// The operation names of the function lists; slot k sits at byte 8k.
inline constexpr AxVectorPluginSlotName kSlotNames[] = {
    {"rset", 8},          {"rget", 16},        {"iset", 24},        {"iget", 32},         {"conj", 40},
    {"rcopy", 48},        {"icopy", 56},       {"rcopyi", 64},      {"icopyr", 72},       {"radd", 80},
    {"iadd", 88},         {"rerase", 96},      {"ierase", 104},     {"rinit", 112},       {"iinit", 120},
    {"ridxnums", 128},    {"iidxnums", 136},   {"rshift", 144},     {"ishift", 152},      {"plus", 160},
    {"minus", 168},       {"times", 176},      {"divide", 184},     {"power", 192},       {"logiand", 200},
    {"logior", 208},      {"logixor", 216},    {"scplus", 224},     {"scminus", 232},     {"sctimes", 240},
    {"scdivide", 248},    {"scpower", 256},    {"linplus", 304},    {"linminus", 312},    {"lintimes", 320},
    {"lindivide", 328},   {"linpower", 336},   {"morph", 344},      {"find", 352},        {"remap", 360},
    {"scevalle", 368},    {"scevallt", 376},   {"scevalge", 384},   {"scevalgt", 392},    {"scevaleq", 400},
    {"scevalne", 408},    {"sum", 416},        {"isum", 424},       {"sqsum", 432},       {"abssum", 440},
    {"prod", 456},        {"riprod", 464},     {"minfunc", 472},    {"maxfunc", 480},     {"scmin", 488},
    {"scmax", 496},       {"elmin", 504},      {"elmax", 512},      {"nmin", 520},        {"nmax", 528},
    {"abs", 536},         {"sqrt", 544},       {"square", 552},     {"sign", 560},        {"cumsum", 568},
    {"cumprod", 576},     {"codiff", 584},     {"sort", 592},       {"sortidx", 600},     {"median", 608},
    {"zerocross", 616},   {"angle", 624},      {"unwrap", 632},     {"hamming", 640},     {"nhamming", 648},
    {"hanning", 656},     {"nhanning", 664},   {"hann", 672},       {"nhann", 680},       {"blackman", 688},
    {"nblackman", 696},   {"gausswin", 704},   {"ngausswin", 712},  {"kaiser", 720},      {"nkaiser", 728},
    {"nboxcar", 736},     {"decibela", 744},   {"decibelp", 752},   {"undecibela", 760},  {"undecibelp", 768},
    {"initfft", 776},     {"resetfft", 784},   {"freefft", 792},    {"fft", 800},         {"rfft", 808},
    {"rffttopower", 816}, {"rffttoreal", 824}, {"rffttoimag", 832}, {"rffttoangle", 840}, {"fftturn", 848},
    {"fftshift", 856},    {"fftgrpdly", 864},  {"ceptompc", 872},   {"srand", 880},       {"randun", 888},
    {"gauss", 896},       {"dot", 904},        {"cos", 920},        {"sin", 928},         {"tan", 936},
    {"cosh", 944},        {"sinh", 952},       {"tanh", 960},       {"acos", 968},        {"asin", 976},
    {"atan", 984},        {"atan2", 992},      {"exp", 1000},       {"log", 1008},        {"log10", 1016},
    {nullptr, 0},
};
inline constexpr int kNumSlotNames = sizeof(kSlotNames) / sizeof(kSlotNames[0]) - 1;
// Type letters in type-index order.
inline constexpr char kTypeLetters[] = "slfd";

constexpr bool sameName(const char *a, const char *b)
{
    while (*a != '\0' && *a == *b) a++, b++;
    return *a == *b;
}

// The list slot of a named operation, resolved at compile time.
consteval int slotOf(const char *name)
{
    for (int i = 0; kSlotNames[i].name != nullptr; i++)
        if (sameName(kSlotNames[i].name, name)) return kSlotNames[i].offset / 8;
    throw "unknown vector plug-in slot";
}

// Slots that have no name in the table, so no plug-in ever fills them.
constexpr int kSlotCplxPlus = 33, kSlotCplxMinus = 34, kSlotCplxTimes = 35;
constexpr int kSlotCplxDivide = 36, kSlotCplxPower = 37;

// ---- the plug-in core as the hook sees it ----

const AxVectorPluginRec *pluginRecord(AxPlugin *plugin);
void *pluginInstance(AxPlugin *plugin);

template <class V> const AxVectorPluginRec *recordOf(const V *x)
{
    return x != nullptr ? pluginRecord(x->plugin) : nullptr;
}

// V's member name of an operation given by its double member's name
// ("xdvalloc" gives "xfvalloc" for FVector). Valid until the fourth
// following call on the same thread.
const char *memberNameFor(const char *prefix, const char *dv_name);
template <class V> const char *memberName(const char *dv_name)
{
    return memberNameFor(Traits<V>::prefix, dv_name);
}

// Writes a line on the standard error stream (the library's, when set).
void errorLine(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Byte size of n elements, or -1 when it does not fit the 32-bit sizes that
// the allocator and the plug-in memory slots take.
int64_t bufferBytes(int n, int element_size);

void *allocBytes(AxPlugin *plugin, int n, int element_size);
void releaseBuffer(AxPlugin *plugin, void *buffer);

template <class V> Elem<V> *allocElems(AxPlugin *plugin, int n)
{
    return static_cast<Elem<V> *>(allocBytes(plugin, n, sizeof(Elem<V>)));
}

// ---- the lock protocol ----

template <class V> int usesInstance(const V *x)
{
    if (x == nullptr || x->instance == nullptr) return 0;
    const AxVectorPluginRec *rec = recordOf(x);
    return !x->locked || rec == nullptr || rec->rlock == nullptr ? 1 : 0;
}

template <class V> int lockCore(V *x, int flag)
{
    const AxVectorPluginRec *rec = recordOf(x);
    if (rec == nullptr || x->instance == nullptr) return 1;
    if (rec->rlock != nullptr) {
        if (rec->rptr(x->instance) == nullptr) rec->ralloc(x->instance, x->data, x->length);
        rec->rlock(x->instance, x->data, x->length, flag);
    }
    if (x->imag != nullptr && rec->ilock != nullptr) {
        if (rec->iptr(x->instance) == nullptr) rec->ialloc(x->instance, x->imag, x->length);
        rec->ilock(x->instance, x->imag, x->length, flag);
    }
    return 1;
}

void unlockCoreTrace(const char *text, bool traced);

template <class V> int unlockCore(V *x, int flag)
{
    constexpr bool traced = std::is_same_v<V, DVector>;
    unlockCoreTrace("in\n", traced);
    const AxVectorPluginRec *rec = recordOf(x);
    if (rec == nullptr || x->instance == nullptr) return 1;
    if (rec->runlock != nullptr) {
        if (rec->rptr(x->instance) == nullptr) {
            unlockCoreTrace("call first ralloc\n", traced);
            rec->ralloc(x->instance, x->data, x->length);
        }
        rec->runlock(x->instance, x->data, x->length, flag);
    }
    if (x->imag != nullptr && rec->iunlock != nullptr) {
        if (rec->iptr(x->instance) == nullptr) {
            unlockCoreTrace("call first ialloc\n", traced);
            rec->ialloc(x->instance, x->imag, x->length);
        }
        rec->iunlock(x->instance, x->imag, x->length, flag);
    }
    return 1;
}

template <class V> int syncVector(V *x)
{
    if (x == nullptr || x->instance == nullptr) return 0;
    return x->locked == 1 ? unlockCore(x, 1) : lockCore(x, 1);
}

// Host memory made current from the instance before a host computation.
template <class V> void bringUpToDate(V *x)
{
    if (x != nullptr && !x->locked && x->instance != nullptr) lockCore(x, 1);
}

// Host memory handed back to the instance after a host computation.
template <class V> void pushBack(V *x)
{
    if (x != nullptr && !x->locked && x->instance != nullptr) unlockCore(x, 1);
}

// The "prepared" step: the instance gets the host buffers it lacks and the
// vector is left unlocked.
template <class V> void prepareUnlocked(V *x)
{
    const AxVectorPluginRec *rec = recordOf(x);
    if (rec != nullptr && x->instance != nullptr) {
        if (rec->rptr(x->instance) == nullptr) rec->ralloc(x->instance, x->data, x->length);
        if (x->imag != nullptr && rec->iptr(x->instance) == nullptr)
            rec->ialloc(x->instance, x->imag, x->length);
    }
    x->locked = 0;
}

// ---- the plug-in offer ----

template <class V> void *listSlot(V *list_owner, bool cplx, int slot)
{
    void **list = axGetVectorPluginInternalFuncList(list_owner->plugin, Traits<V>::type_index, cplx ? 1 : 0);
    return list != nullptr ? list[slot] : nullptr;
}

// The slot of x's own list (complex when x is now) when x uses its instance.
template <class V> void *offerSlot(V *x, int slot)
{
    if (!usesInstance(x)) return nullptr;
    return listSlot(x, x->imag != nullptr, slot);
}

template <class R, class... A> R callSlot(void *slot, A... args)
{
    return reinterpret_cast<R (*)(A...)>(slot)(args...);
}

// The two-vector offer's entry conditions: x uses its instance and y has
// one. When x is unlocked, y's host memory and instance are put in step.
template <class V, class W> bool pairOffered(V *x, W *y)
{
    if (!usesInstance(x) || y == nullptr || y->instance == nullptr) return false;
    if (!x->locked && y->locked) syncVector(y);
    return true;
}

// Whether a two-vector operation that a slot served is finished. Only the
// target is tested: a locked source with an rlock slot fails the use test
// right after the slot ran, and running the host path then would apply the
// operation a second time.
template <class V, class W> bool targetStillUsesInstance(const V *x, const W *)
{
    return usesInstance(x) != 0;
}

// ---- typed entries the generic code reaches by overload ----

inline double *ialloc(DVector *x) { return dvialloc(x); }
inline float *ialloc(FVector *x) { return fvialloc(x); }
inline int32_t *ialloc(LVector *x) { return lvialloc(x); }
inline int16_t *ialloc(SVector *x) { return svialloc(x); }
inline void ifree(DVector *x) { dvifree(x); }
inline void ifree(FVector *x) { fvifree(x); }
inline void ifree(LVector *x) { lvifree(x); }
inline void ifree(SVector *x) { svifree(x); }
inline void freeVector(DVector *x) { xdvfree(x); }
inline void freeVector(FVector *x) { xfvfree(x); }
inline void freeVector(LVector *x) { xlvfree(x); }
inline void freeVector(SVector *x) { xsvfree(x); }

template <class V> V *allocUl(AxPlugin *plugin, int n, int unlock_flag);
template <class V> V *reallocVector(V *x, int n);
template <class V> int initVInstance(V *x);
template <class V> void zeroImag(V *x, int n); // dviinit(x, 0, 0, n)
template <class V> void zeroReal(V *x, int n); // dvinit(x, 0, 0, n)
template <class V> void copyVector(V *dst, V *src);

} // namespace axvec
