// Derived constructors: a constructor followed by element-core operations
// on the new vector, bound to the source's plug-in and lock state.

#include "vector/derived.h"

#include "base/memory.h"
#include "vector/element.h"
#include "vector/vector_core.h"

namespace axvec {

// allocUl takes an unlock flag, the opposite sense of locked, hence the inversion. x must not be
// null, as it is dereferenced at once.
template <class V> V *allocFor(V *x) { return allocUl<V>(x->plugin, x->length, x->locked ? 0 : 1); }

// Null passes through as null, and a failed allocation also gives null. The copy-then-change
// templates below build on this and need just one null test afterwards.
template <class V> V *cloneVector(V *x)
{
    if (x == nullptr) return nullptr;
    V *copy = allocFor(x);
    if (copy == nullptr) return nullptr;
    // copyVector copies the imaginary part only when both vectors have one, so the copy's must
    // exist before the call; without it a complex source would come out real.
    if (x->imag != nullptr) ialloc(copy);
    copyVector(copy, x);
    return copy;
}

inline void conjugate(DVector *x) { dvconj(x); }
inline void conjugate(FVector *x) { fvconj(x); }
inline void conjugate(LVector *x) { lvconj(x); }
inline void conjugate(SVector *x) { svconj(x); }

// A source without an imaginary part comes back as a plain copy, because conj returns at once for
// a real vector.
template <class V> V *conjCopy(V *x)
{
    V *copy = cloneVector(x);
    if (copy != nullptr) conjugate(copy);
    return copy;
}

// No imaginary part is allocated for the copy, so copyVector skips the source's. Unlike
// cloneVector, this needs a non-null x.
template <class V> V *realCopy(V *x)
{
    V *copy = allocFor(x);
    if (copy != nullptr) copyVector(copy, x);
    return copy;
}

// These overloads let imagCopy pick the function by the vector's type.
inline void imagIntoReal(DVector *dst, DVector *src) { dvicopyr(dst, src); }
inline void imagIntoReal(FVector *dst, FVector *src) { fvicopyr(dst, src); }
inline void imagIntoReal(LVector *dst, LVector *src) { lvicopyr(dst, src); }
inline void imagIntoReal(SVector *dst, SVector *src) { svicopyr(dst, src); }

template <class V> V *imagCopy(V *x)
{
    // A missing imaginary part counts as zeros. Start 0, increment 0 and the length as end ask for
    // a constant run, the same form that zeroReal uses. These calls hand over no plug-in, unlike
    // the path below.
    if (x->imag == nullptr) {
        if constexpr (std::is_same_v<V, DVector>) return xdvinitul(nullptr, 0, 0, x->length, 0);
        if constexpr (std::is_same_v<V, FVector>) return xfvinitul(nullptr, 0, 0, x->length, 0);
        if constexpr (std::is_same_v<V, LVector>) return xlvinit(0, 0, x->length);
        if constexpr (std::is_same_v<V, SVector>) return xsvinit(0, 0, x->length);
    }
    // The copy stays real: the source's imaginary values go straight into its real part.
    V *copy = allocFor(x);
    if (copy != nullptr) imagIntoReal(copy, x);
    return copy;
}

// set is one of the in-place index setters, taken as a function pointer. It runs on the clone, so
// the source keeps its values. Its result is dropped, so the copy is returned even when the setter
// reports 0.
template <class V, class Setter, class Value> V *idxNumsCopy(V *x, LVector *idx, Setter set, Value value)
{
    V *copy = cloneVector(x);
    if (copy != nullptr) set(copy, idx, value);
    return copy;
}

inline int setBoth(DVector *x, LVector *idx, double re, double im) { return dvriidxnums(x, idx, re, im); }
inline int setBoth(FVector *x, LVector *idx, float re, float im) { return fvriidxnums(x, idx, re, im); }
inline int setBoth(LVector *x, LVector *idx, int re, int im) { return lvriidxnums(x, idx, re, im); }
inline int setBoth(SVector *x, LVector *idx, int re, int im) { return svriidxnums(x, idx, re, im); }

// The imaginary setter allocates a missing part, so the result is complex even for a real source.
template <class V, class Value> V *riIdxNumsCopy(V *x, LVector *idx, Value re, Value im)
{
    V *copy = cloneVector(x);
    if (copy != nullptr) setBoth(copy, idx, re, im);
    return copy;
}

// Chosen by the number type, which works for double and float alone: LVector and SVector both take
// int, and overloads can't differ just in their return type. riInitUl therefore names those two
// constructors itself.
inline DVector *rangeUl(AxPlugin *p, double a, double b, double c, int f) { return xdvinitul(p, a, b, c, f); }
inline FVector *rangeUl(AxPlugin *p, float a, float b, float c, int f) { return xfvinitul(p, a, b, c, f); }
inline void imagFill(DVector *x, double a, double b, double c) { dviinit(x, a, b, c); }
inline void imagFill(FVector *x, float a, float b, float c) { fviinit(x, a, b, c); }
inline void imagFill(LVector *x, int a, int b, int c) { lviinit(x, a, b, c); }
inline void imagFill(SVector *x, int a, int b, int c) { sviinit(x, a, b, c); }

// V can't be deduced from the arguments, so callers spell it out. The constructor makes the real
// part and decides the length; imagFill then writes the same range to the imaginary part, where 1,
// 0.5, 2 gives 1, 1.5, 2.
template <class V, class F> V *riInitUl(AxPlugin *plugin, F a, F b, F c, int unlock_flag)
{
    V *x;
    if constexpr (std::is_same_v<V, LVector>)
        x = xlvinitul(plugin, a, b, c, unlock_flag);
    else if constexpr (std::is_same_v<V, SVector>)
        x = xsvinitul(plugin, a, b, c, unlock_flag);
    else
        x = rangeUl(plugin, a, b, c, unlock_flag);
    if (x == nullptr) return nullptr;
    ialloc(x);
    imagFill(x, a, b, c);
    return x;
}

inline void swapBoth(DVector *x) { dvriswap(x); }
inline void swapBoth(FVector *x) { fvriswap(x); }
inline void swapBoth(LVector *x) { lvriswap(x); }
inline void swapBoth(SVector *x) { svriswap(x); }

// For a real source the values end up in the imaginary part, beside a zeroed real part: [1, 2]
// becomes real [0, 0] and imaginary [1, 2].
template <class V> V *swapCopy(V *x)
{
    V *copy = cloneVector(x);
    if (copy != nullptr) swapBoth(copy);
    return copy;
}

// The pointer argument just selects the overload; cloneList passes null and its value isn't read.
inline DVectors *newList(DVector *, int n) { return xdvsalloc(n); }
inline FVectors *newList(FVector *, int n) { return xfvsalloc(n); }
inline LVectors *newList(LVector *, int n) { return xlvsalloc(n); }
inline SVectors *newList(SVector *, int n) { return xsvsalloc(n); }

// V can't be deduced from a nested Traits type, so callers name it. Null entries stay null through
// cloneVector, and an entry whose clone fails is null too while the list is still returned.
template <class V> typename Traits<V>::List *cloneList(typename Traits<V>::List *list)
{
    if (list == nullptr) return nullptr;
    auto *copy = newList(static_cast<V *>(nullptr), list->num_vector);
    if (copy == nullptr) return nullptr;
    for (int i = 0; i < list->num_vector; i++) copy->vector[i] = cloneVector(list->vector[i]);
    return copy;
}

} // namespace axvec

using namespace axvec;

DVector *xdvclone(DVector *x) { return cloneVector(x); }
FVector *xfvclone(FVector *x) { return cloneVector(x); }
LVector *xlvclone(LVector *x) { return cloneVector(x); }
SVector *xsvclone(SVector *x) { return cloneVector(x); }

DVector *xdvconj(DVector *x) { return conjCopy(x); }
FVector *xfvconj(FVector *x) { return conjCopy(x); }
LVector *xlvconj(LVector *x) { return conjCopy(x); }
SVector *xsvconj(SVector *x) { return conjCopy(x); }

DVector *xdvreal(DVector *x) { return realCopy(x); }
FVector *xfvreal(FVector *x) { return realCopy(x); }
LVector *xlvreal(LVector *x) { return realCopy(x); }
SVector *xsvreal(SVector *x) { return realCopy(x); }

DVector *xdvimag(DVector *x) { return imagCopy(x); }
FVector *xfvimag(FVector *x) { return imagCopy(x); }
LVector *xlvimag(LVector *x) { return imagCopy(x); }
SVector *xsvimag(SVector *x) { return imagCopy(x); }

DVector *xdvidxnums(DVector *x, LVector *index_vector, double value)
{
    return idxNumsCopy(x, index_vector, dvidxnums, value);
}
FVector *xfvidxnums(FVector *x, LVector *index_vector, float value)
{
    return idxNumsCopy(x, index_vector, fvidxnums, value);
}
LVector *xlvidxnums(LVector *x, LVector *index_vector, int value)
{
    return idxNumsCopy(x, index_vector, lvidxnums, value);
}
// The int16_t value widens to int for the setter, whose host loop narrows it to the element type
// again.
SVector *xsvidxnums(SVector *x, LVector *index_vector, int16_t value)
{
    return idxNumsCopy(x, index_vector, svidxnums, value);
}

DVector *xdviidxnums(DVector *x, LVector *index_vector, double value)
{
    return idxNumsCopy(x, index_vector, dviidxnums, value);
}
FVector *xfviidxnums(FVector *x, LVector *index_vector, float value)
{
    return idxNumsCopy(x, index_vector, fviidxnums, value);
}
LVector *xlviidxnums(LVector *x, LVector *index_vector, int value)
{
    return idxNumsCopy(x, index_vector, lviidxnums, value);
}
SVector *xsviidxnums(SVector *x, LVector *index_vector, int16_t value)
{
    return idxNumsCopy(x, index_vector, sviidxnums, value);
}

DVector *xdvriidxnums(DVector *x, LVector *index_vector, double real_value, double imag_value)
{
    return riIdxNumsCopy(x, index_vector, real_value, imag_value);
}
FVector *xfvriidxnums(FVector *x, LVector *index_vector, float real_value, float imag_value)
{
    return riIdxNumsCopy(x, index_vector, real_value, imag_value);
}
LVector *xlvriidxnums(LVector *x, LVector *index_vector, int real_value, int imag_value)
{
    return riIdxNumsCopy(x, index_vector, real_value, imag_value);
}
SVector *xsvriidxnums(SVector *x, LVector *index_vector, int16_t real_value, int16_t imag_value)
{
    return riIdxNumsCopy(x, index_vector, real_value, imag_value);
}

// These four pass no plug-in and an unlock flag of 0; the ul forms below expose both.
DVector *xdvriinit(double start, double increment, double end)
{
    return riInitUl<DVector>(nullptr, start, increment, end, 0);
}
FVector *xfvriinit(float start, float increment, float end)
{
    return riInitUl<FVector>(nullptr, start, increment, end, 0);
}
LVector *xlvriinit(int start, int increment, int end)
{
    return riInitUl<LVector>(nullptr, start, increment, end, 0);
}
SVector *xsvriinit(int start, int increment, int end)
{
    return riInitUl<SVector>(nullptr, start, increment, end, 0);
}

DVector *xdvriinitul(AxPlugin *plugin, double start, double increment, double end, int unlock_flag)
{
    return riInitUl<DVector>(plugin, start, increment, end, unlock_flag);
}
FVector *xfvriinitul(AxPlugin *plugin, float start, float increment, float end, int unlock_flag)
{
    return riInitUl<FVector>(plugin, start, increment, end, unlock_flag);
}
LVector *xlvriinitul(AxPlugin *plugin, int start, int increment, int end, int unlock_flag)
{
    return riInitUl<LVector>(plugin, start, increment, end, unlock_flag);
}
SVector *xsvriinitul(AxPlugin *plugin, int start, int increment, int end, int unlock_flag)
{
    return riInitUl<SVector>(plugin, start, increment, end, unlock_flag);
}

DVector *xdvriswap(DVector *x) { return swapCopy(x); }
FVector *xfvriswap(FVector *x) { return swapCopy(x); }
LVector *xlvriswap(LVector *x) { return swapCopy(x); }
SVector *xsvriswap(SVector *x) { return swapCopy(x); }

DVectors *xdvsclone(DVectors *list) { return cloneList<DVector>(list); }
FVectors *xfvsclone(FVectors *list) { return cloneList<FVector>(list); }
LVectors *xlvsclone(LVectors *list) { return cloneList<LVector>(list); }
SVectors *xsvsclone(SVectors *list) { return cloneList<SVector>(list); }
