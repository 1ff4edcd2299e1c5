// Element core, written once over the element type.

#include "vector/element.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "vector/vector_core.h"

namespace axvec {

// Signed overflow is undefined in C++, so 32-bit sums go through unsigned. 16-bit operands are
// promoted to int, where the sum fits, and the cast back wraps: 32767 + 1 gives -32768.
template <class E> E wrapAdd(E a, E b)
{
    if constexpr (std::is_same_v<E, int32_t>)
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    else if constexpr (std::is_same_v<E, int16_t>)
        return static_cast<int16_t>(a + b);
    else
        return a + b;
}

// The lowest integer has no positive counterpart and maps to itself: -32768 becomes 32768 in int
// and wraps back to -32768.
template <class E> E wrapNegate(E a)
{
    if constexpr (std::is_same_v<E, int32_t>)
        return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
    else if constexpr (std::is_same_v<E, int16_t>)
        return static_cast<int16_t>(-a);
    else
        return -a;
}

// Clears the half-open run [from, to). A null part and an empty or reversed run are no-ops, so
// callers can pass imag without a test, but a run that isn't empty must lie inside the buffer.
template <class V> void zeroRun(Elem<V> *part, int64_t from, int64_t to)
{
    if (part != nullptr && from < to) std::fill(part + from, part + to, Elem<V>(0));
}

// A source part as it was before the call, so that pasting a vector into
// itself reads what it held, not what the paste already wrote.
template <class V> struct SourceCopy {
    // Filled just when source and target are the same vector; otherwise they stay empty and re and
    // im point straight at the source's buffers.
    std::vector<Elem<V>> data, imag;
    // im stays null for a real source. Since these may point into this object's own vectors, pass
    // it by reference: a copy would still point into the first object.
    const Elem<V> *re = nullptr, *im = nullptr;
    // Build this after bringUpToDate, since it takes the host buffers as they are at that moment.
    SourceCopy(V *dst, V *src)
    {
        re = src->data;
        im = src->imag;
        if (dst != src) return;
        data.assign(src->data, src->data + src->length);
        re = data.data();
        if (src->imag != nullptr) {
            imag.assign(src->imag, src->imag + src->length);
            im = imag.data();
        }
    }
};

// ---- paste and append ----

template <class V> bool offerPaste(V *dst, int dst_offset, V *src, int src_offset, int m, int add_flag)
{
    // Returning false tells the caller to do the paste in its own host loop.
    if (!pairOffered(dst, src)) return false;
    void *radd = listSlot(src, src->imag != nullptr, slotOf("radd"));
    void *iadd = listSlot(src, src->imag != nullptr, slotOf("iadd"));
    const AxVectorPluginRec *rec = recordOf(dst);
    // Both slots must exist even for a paste of the real part alone.
    if (!radd || !iadd || rec->rptr(dst->instance) == nullptr) return false;
    callSlot<int>(radd, dst->instance, dst_offset, src->instance, src_offset, m, add_flag);
    if (dst->imag != nullptr && src->imag != nullptr)
        callSlot<int>(iadd, dst->instance, dst_offset, src->instance, src_offset, m, add_flag);
    // Asked after the slot calls, so the answer reflects the state they left; on false the caller
    // does the work on the host buffers.
    return targetStillUsesInstance(dst, src);
}

// No bounds are checked: the caller guarantees that k and i are in range and that cplx is set only
// when both imaginary parts exist.
template <class V> void putElement(V *dst, int64_t k, const SourceCopy<V> &s, int64_t i, bool add, bool cplx)
{
    if (add) {
        dst->data[k] = wrapAdd(dst->data[k], s.re[i]);
        if (cplx) dst->imag[k] = wrapAdd(dst->imag[k], s.im[i]);
    } else {
        dst->data[k] = s.re[i];
        if (cplx) dst->imag[k] = s.im[i];
    }
}

// dst[dst_offset + t] receives src[src_offset + t]. Source positions before 0 count as zeros,
// while target positions before 0 are skipped. Source [7, 8, 9] with src_offset -1, length 3 and
// dst_offset 0 writes 0, 7, 8 to a target of length 5 and returns 3.
template <class V> int paste(V *dst, int dst_offset, V *src, int src_offset, int length, int add_flag)
{
    // The sum is taken in 64 bits so that a large offset plus a large length can't overflow.
    int64_t end = std::min<int64_t>(static_cast<int64_t>(src_offset) + length, src->length);
    // The run offered to the plug-in. It is negative when an offset lies past an end, and the
    // clamp keeps the narrowing to int in range. In the example above it is min(3 + 1, 3, 5) = 3.
    int64_t m = std::min({static_cast<int64_t>(src->length) - src_offset, static_cast<int64_t>(length),
                          static_cast<int64_t>(dst->length) - dst_offset});
    if (offerPaste(dst, dst_offset, src, src_offset,
                   static_cast<int>(std::clamp<int64_t>(m, INT_MIN, INT_MAX)), add_flag))
        return static_cast<int>(std::clamp<int64_t>(m, INT_MIN, INT_MAX));
    // Both must be current before host access: the source because it is read, the target because
    // adding reads it and elements outside the run must keep their values.
    bringUpToDate(src);
    bringUpToDate(dst);
    SourceCopy<V> s(dst, src);
    bool cplx = dst->imag != nullptr && src->imag != nullptr;
    // Adding zeros changes nothing, so add mode skips the negative source positions; k is still
    // measured from src_offset, which keeps the alignment.
    int64_t i = add_flag ? std::max(src_offset, 0) : src_offset;
    for (; i < end; i++) {
        int64_t k = static_cast<int64_t>(dst_offset) + (i - src_offset);
        if (k >= dst->length) break;
        if (k < 0) continue;
        // Reached in overwrite mode only, as add mode starts at 0 or later.
        if (i < 0) {
            dst->data[k] = 0;
            if (cplx) dst->imag[k] = 0;
        } else {
            putElement(dst, k, s, i, add_flag != 0, cplx);
        }
    }
    pushBack(dst);
    // Counts positions walked from src_offset, including target positions before 0 that were
    // skipped.
    return static_cast<int>(std::clamp<int64_t>(i - src_offset, INT_MIN, INT_MAX));
}

// A length of 0 or less, or beyond the source, means the whole source. With a target of length 4
// and dst_offset 2, three elements are cut to two; with dst_offset -1 the host loop skips the
// first but still counts it, so 3 is returned.
template <class V> int pasteAt(V *dst, V *src, int dst_offset, int length, int add_flag)
{
    if (length <= 0 || length > src->length) length = src->length;
    int m = static_cast<int>(std::min<int64_t>(length, static_cast<int64_t>(dst->length) - dst_offset));
    if (offerPaste(dst, dst_offset, src, 0, m, add_flag)) return m;
    bringUpToDate(src);
    bringUpToDate(dst);
    // Matters when dst and src are the same vector: [1, 2, 3] pasted at 1 gives [1, 1, 2], where
    // direct reads would spread the 1.
    SourceCopy<V> s(dst, src);
    bool cplx = dst->imag != nullptr && src->imag != nullptr;
    int j = 0;
    for (; j < length; j++) {
        int64_t k = static_cast<int64_t>(dst_offset) + j;
        if (k >= dst->length) break;
        if (k >= 0) putElement(dst, k, s, j, add_flag != 0, cplx);
    }
    pushBack(dst);
    return j;
}

template <class V> void append(V *x, V *src)
{
    // Both lengths are saved before the resize, because src may be x itself and its length would
    // then already be the new one.
    int old = x->length, n = src->length;
    // The test runs before x is changed, so a refused append leaves it as it was.
    if (static_cast<int64_t>(old) + n > INT_MAX) {
        errorLine("%s: vector too long\n", memberName<V>("dvappend"));
        return;
    }
    bool src_complex = src->imag != nullptr;
    if (reallocVector(x, old + n) == nullptr) return;
    // The old elements need imaginary zeros before complex ones can follow them.
    if (x->imag == nullptr && src_complex) {
        ialloc(x);
        zeroImag(x, old);
    }
    if (pairOffered(x, src)) {
        void *radd = listSlot(x, x->imag != nullptr, slotOf("radd"));
        void *iadd = listSlot(x, x->imag != nullptr, slotOf("iadd"));
        if (radd && iadd) {
            callSlot<int>(radd, x->instance, old, src->instance, 0, n, 0);
            if (src_complex) callSlot<int>(iadd, x->instance, old, src->instance, 0, n, 0);
            // If the target no longer uses its instance, the host copy below does the work.
            if (targetStillUsesInstance(x, src)) return;
        }
    }
    bringUpToDate(x);
    bringUpToDate(src);
    // src->data is read after the resize, so appending x to itself uses the current buffer: [1, 2]
    // becomes [1, 2, 1, 2].
    memmove(x->data + old, src->data, sizeof(Elem<V>) * n);
    if (x->imag != nullptr) {
        // On the host path a real source contributes zeros to a complex target.
        if (src->imag != nullptr)
            memmove(x->imag + old, src->imag, sizeof(Elem<V>) * n);
        else
            zeroRun<V>(x->imag, old, static_cast<int64_t>(old) + n);
    }
    pushBack(x);
}

// A real vector is its own conjugate and is left alone. Where a plug-in slot exists it replaces
// the host loop entirely, and its result isn't looked at.
template <class V> void conj(V *x)
{
    if (x->imag == nullptr) return;
    if (void *slot = offerSlot(x, slotOf("conj"))) {
        callSlot<int>(slot, x->instance, x->length);
        return;
    }
    bringUpToDate(x);
    for (int i = 0; i < x->length; i++) x->imag[i] = wrapNegate(x->imag[i]);
    pushBack(x);
}

// ---- copies ----

enum class CopyKind { both, real, real_to_imag, imag, imag_to_real };

// kind decides which slots run; returning false sends copyParts on to its host copy.
template <class V> bool offerCopy(V *dst, V *src, CopyKind kind, int n)
{
    if (!pairOffered(dst, src)) return false;
    bool src_cplx = src->imag != nullptr;
    const AxVectorPluginRec *rec = recordOf(dst);
    switch (kind) {
    case CopyKind::both: {
        // Both slots are required, though icopy runs only when both vectors are complex.
        void *rcopy = listSlot(src, src_cplx, slotOf("rcopy"));
        void *icopy = listSlot(src, src_cplx, slotOf("icopy"));
        if (!rcopy || !icopy || rec->rptr(dst->instance) == nullptr) return false;
        callSlot<int>(rcopy, dst->instance, src->instance, n);
        if (dst->imag != nullptr && src_cplx) callSlot<int>(icopy, dst->instance, src->instance, n);
        break;
    }
    default: {
        // Indexed by CopyKind, so the order must follow the enum; the leading 0 is the place of
        // CopyKind::both, which the case above handles.
        static constexpr int slots[] = {0, slotOf("rcopy"), slotOf("rcopyi"), slotOf("icopy"),
                                        slotOf("icopyr")};
        void *slot = listSlot(src, src_cplx, slots[static_cast<int>(kind)]);
        if (slot == nullptr) return false;
        callSlot<int>(slot, dst->instance, src->instance, n);
        break;
    }
    }
    return targetStillUsesInstance(dst, src);
}

// memmove tolerates overlapping runs, and identical pointers, as in a self-copy, are skipped.
template <class V> void copyRun(Elem<V> *dst, const Elem<V> *src, int n)
{
    if (n > 0 && dst != src) memmove(dst, src, sizeof(Elem<V>) * n);
}

// Works on the shorter of the two lengths. A missing imaginary source part counts as zeros for the
// two kinds that read that part alone, whereas CopyKind::both just leaves it out.
template <class V> void copyParts(V *dst, V *src, CopyKind kind)
{
    int n = std::min(dst->length, src->length);
    if (kind == CopyKind::imag_to_real && src->imag == nullptr) {
        zeroReal(dst, n);
        return;
    }
    if (kind == CopyKind::imag && src->imag == nullptr) {
        zeroImag(dst, n);
        return;
    }
    // dst must own an imaginary part before a slot or copyRun writes there; zeroImag allocates it
    // on the way through fill.
    if (kind == CopyKind::imag && dst->imag == nullptr) zeroImag(dst, n);
    if (kind == CopyKind::real_to_imag && dst->imag == nullptr) ialloc(dst);
    if (offerCopy(dst, src, kind, n)) return;
    bringUpToDate(src);
    switch (kind) {
    case CopyKind::both:
        copyRun<V>(dst->data, src->data, n);
        // A real dst drops the source's imaginary part. realCopy relies on this, and cloneVector
        // allocates the part first to avoid it.
        if (dst->imag != nullptr && src->imag != nullptr) copyRun<V>(dst->imag, src->imag, n);
        break;
    case CopyKind::real: copyRun<V>(dst->data, src->data, n); break;
    case CopyKind::real_to_imag: copyRun<V>(dst->imag, src->data, n); break;
    case CopyKind::imag: copyRun<V>(dst->imag, src->imag, n); break;
    case CopyKind::imag_to_real: copyRun<V>(dst->data, src->imag, n); break;
    }
    pushBack(dst);
}

template <class V> void copyVector(V *dst, V *src) { copyParts(dst, src, CopyKind::both); }
template void copyVector(DVector *, DVector *);
template void copyVector(FVector *, FVector *);
template void copyVector(LVector *, LVector *);
template void copyVector(SVector *, SVector *);

// ---- raw arrays ----

template <class V> int rawCount(const V *x, int offset, int count)
{
    // An offset equal to the length is accepted and yields 0. After this test the subtraction
    // can't overflow: length 10, offset 8 and count 5 give 2.
    if (offset < 0 || offset > x->length || count < 0) return 0;
    return std::min(x->length - offset, count);
}

// A null pointer leaves that part's values untouched. Passing im makes a real vector complex, even
// when no element ends up copied.
template <class V> int setRawData(V *x, int offset, const Elem<V> *re, const Elem<V> *im, int count)
{
    int n = rawCount(x, offset, count);
    if (im != nullptr && x->imag == nullptr) ialloc(x);
    // Elements outside the written run must be current in the host buffer before pushBack follows.
    bringUpToDate(x);
    if (re != nullptr && n > 0) memcpy(x->data + offset, re, sizeof(Elem<V>) * n);
    if (im != nullptr && n > 0) memcpy(x->imag + offset, im, sizeof(Elem<V>) * n);
    pushBack(x);
    return n;
}

// Returns the count copied; output entries past it keep what they held. A real vector reads as
// having zeros in its imaginary part.
template <class V> int getRawData(V *x, int offset, Elem<V> *re, Elem<V> *im, int count)
{
    int n = rawCount(x, offset, count);
    bringUpToDate(x);
    if (re != nullptr && n > 0) memcpy(re, x->data + offset, sizeof(Elem<V>) * n);
    if (im != nullptr && n > 0) {
        if (x->imag != nullptr)
            memcpy(im, x->imag + offset, sizeof(Elem<V>) * n);
        else
            std::fill(im, im + n, Elem<V>(0));
    }
    return n;
}

// ---- erase ----

template <class V> void erase(V *x, int offset, int count, int inverse_flag)
{
    // A negative offset moves to 0 without shortening count: offset -2 with count 3 clears
    // elements 0 to 2.
    int64_t start = std::max(offset, 0);
    // n turns negative for a negative count or an offset past the end. The host path then clears
    // nothing, or the whole vector when inverse_flag is set.
    int64_t n = std::min<int64_t>(x->length - start, count);
    if (usesInstance(x)) {
        void *rerase = listSlot(x, x->imag != nullptr, slotOf("rerase"));
        void *ierase = listSlot(x, x->imag != nullptr, slotOf("ierase"));
        if (rerase && ierase) {
            callSlot<int>(rerase, x->instance, x->length, static_cast<int>(start), static_cast<int>(n),
                          inverse_flag);
            if (x->imag != nullptr)
                callSlot<int>(ierase, x->instance, x->length, static_cast<int>(start), static_cast<int>(n),
                              inverse_flag);
            return;
        }
    }
    bringUpToDate(x);
    // imag may be null here; zeroRun ignores it.
    for (Elem<V> *part : {x->data, x->imag}) {
        if (!inverse_flag) {
            zeroRun<V>(part, start, std::min<int64_t>(start + n, x->length));
            continue;
        }
        // Inverse mode clears what lies outside the run: with length 10, offset 3 and count 4 it
        // zeroes 0 to 2 and 7 to 9, where the normal mode zeroes 3 to 6.
        if (offset > 0) zeroRun<V>(part, 0, std::min<int64_t>(start, x->length));
        if (start + n < x->length) zeroRun<V>(part, std::max<int64_t>(start + n, 0), x->length);
    }
    pushBack(x);
}

// ---- range counts and fills ----

namespace {

// Converting NaN or an out-of-range double to int is undefined, so such values are mapped to 0 or
// to the int limits first.
int truncatedCount(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

// An increment is bad when it leads away from the end, as in 0, 1, -5. An increment of 0 passes,
// and so do an equal start and end.
template <class V>
bool badIncrement(typename Traits<V>::Fill a, typename Traits<V>::Fill b, typename Traits<V>::Fill c)
{
    if ((b > 0 && a > c) || (b < 0 && a < c)) {
        errorLine("bad increment value\n");
        return true;
    }
    return false;
}

// The range count with default_length for an increment of 0 and a
// non-positive end; -1 after a bad increment.
template <class V>
int initLength(int default_length, typename Traits<V>::Fill a, typename Traits<V>::Fill b,
               typename Traits<V>::Fill c)
{
    if (badIncrement<V>(a, b, c)) return -1;
    if constexpr (isInteger<V>) {
        // With increment 0 the end serves as the element count.
        if (b == 0) return c > 0 ? c : default_length;
        // 64-bit arithmetic keeps c - a from overflowing. The division truncates, so 1, 2, 8 gives
        // 3 + 1 = 4 elements: 1, 3, 5, 7.
        int64_t n = (static_cast<int64_t>(c) - a) / b;
        return static_cast<int>(std::min<int64_t>((n < 0 ? -n : n) + 1, INT_MAX));
    } else {
        using E = Elem<V>;
        const E slack = static_cast<E>(kTiny);
        if (b == 0) {
            int e = truncatedCount(std::trunc(c + slack));
            return e > 0 ? e : default_length;
        }
        // The slack lifts a quotient that rounding left just under a whole number: 0.3 / 0.1 is
        // 2.9999999999999996 in double and would truncate to 2 without it, losing the last
        // element.
        int n = truncatedCount(std::trunc((c - a) / b + slack));
        // A saturated count stays as it is, since adding 1 would overflow.
        return n == INT_MAX ? n : n + 1;
    }
}

// Turns the -1 of a bad increment into 0, so the result is not negative.
template <class V> int doubleInitLength(int default_length, double a, double b, double c)
{
    int n = initLength<V>(default_length, a, b, c);
    return n < 0 ? 0 : n;
}

// Bit flags: fill tests them with &, whereas idxNumsPart and setElement are given exactly one of
// kReal and kImag and choose the buffer by comparing with kReal.
enum Parts { kReal = 1, kImag = 2, kBoth = 3 };

// Returns -1 when the host must do the fill, otherwise an outcome based on the plug-in's results.
// The end isn't passed on, since count already stands for it.
template <class V> int offerFill(V *x, int parts, int count, double a, double b)
{
    if (!usesInstance(x)) return -1;
    void *rinit = listSlot(x, x->imag != nullptr, slotOf("rinit"));
    void *iinit = listSlot(x, x->imag != nullptr, slotOf("iinit"));
    if (!rinit || !iinit) return -1;
    if (parts == kImag) return callSlot<int>(iinit, x->instance, x->length, count, a, b);
    int result = callSlot<int>(rinit, x->instance, x->length, count, a, b);
    if (parts == kReal) return result;
    // For both parts, iinit is skipped unless rinit gave 1, and 1 is returned only if both did.
    if (result != 1) return 0;
    return callSlot<int>(iinit, x->instance, x->length, count, a, b) == 1 ? 1 : 0;
}

// Writes start + i * increment into the chosen parts and returns 1 when the host does it. The host
// leaves elements past count alone and cuts count to the vector's length. The range 0, 0.5, 1 puts
// 0, 0.5, 1 into the first three elements.
template <class V>
int fill(V *x, int parts, typename Traits<V>::Fill a, typename Traits<V>::Fill b, typename Traits<V>::Fill c)
{
    int count = initLength<V>(x->length, a, b, c);
    if (count < 0) {
        // After a bad increment the other three types stop here with 0. A DVector goes on with a
        // count of 0, so the host path writes no element and still returns 1.
        if constexpr (!std::is_same_v<V, DVector>) return 0;
        count = 0;
    }
    // Allocated before offerFill, because listSlot is asked with the vector's complexity and the
    // loops below write through imag.
    if (parts & kImag && x->imag == nullptr) ialloc(x);
    int offered = offerFill(x, parts, count, static_cast<double>(a), static_cast<double>(b));
    if (offered >= 0) return offered;
    bringUpToDate(x);
    int n = std::min(count, x->length);
    if constexpr (isInteger<V>) {
        Elem<V> value = static_cast<Elem<V>>(a);
        // The running value wraps as it goes: in an SVector, 32766 with increment 1 continues with
        // 32767 and -32768.
        for (int i = 0; i < n; i++, value = wrapAdd(value, static_cast<Elem<V>>(b))) {
            if (parts & kReal) x->data[i] = value;
            if (parts & kImag) x->imag[i] = value;
        }
    } else {
        for (int i = 0; i < n; i++) {
            // Computed from i instead of summed up, so rounding errors don't accumulate along the
            // vector.
            Elem<V> value = a + static_cast<Elem<V>>(i) * b;
            if (parts & kReal) x->data[i] = value;
            if (parts & kImag) x->imag[i] = value;
        }
    }
    pushBack(x);
    return 1;
}

// With increment 0 the end is the count, so n elements are cleared. An n of 0 falls back to the
// default length, which is the whole vector.
template <class V> void zeroReal(V *x, int n) { fill(x, kReal, 0, 0, n); }
template <class V> void zeroImag(V *x, int n) { fill(x, kImag, 0, 0, n); }
template void zeroReal(DVector *, int);
template void zeroReal(FVector *, int);
template void zeroReal(LVector *, int);
template void zeroReal(SVector *, int);
template void zeroImag(DVector *, int);
template void zeroImag(FVector *, int);
template void zeroImag(LVector *, int);
template void zeroImag(SVector *, int);

// ---- index numbers and single elements ----

template <class V> int idxNumsPart(V *x, LVector *idx, int parts, typename Traits<V>::Fill value)
{
    // A real vector gains an imaginary part here, unlike in setElement.
    if (parts == kImag && x->imag == nullptr) ialloc(x);
    // The slot is handed the indices as an instance too, so idx must have one of its own.
    if (usesInstance(x) && idx->instance != nullptr) {
        void *ridx = listSlot(x, x->imag != nullptr, slotOf("ridxnums"));
        void *iidx = listSlot(x, x->imag != nullptr, slotOf("iidxnums"));
        if (ridx && iidx)
            return callSlot<int>(parts == kReal ? ridx : iidx, x->instance, x->length, idx->instance,
                                 idx->length, static_cast<double>(value));
    }
    bringUpToDate(x);
    bringUpToDate(idx);
    Elem<V> *part = parts == kReal ? x->data : x->imag;
    for (int j = 0; j < idx->length; j++) {
        int32_t p = idx->data[j];
        // Indices outside the vector are skipped, and repeated ones just store the value again:
        // length 4 with indices 0, 7, -1, 2 writes elements 0 and 2.
        if (p >= 0 && p < x->length) part[p] = static_cast<Elem<V>>(value);
    }
    pushBack(x);
    return 1;
}

// The real part goes first. If that doesn't report 1, the imaginary part isn't attempted.
template <class V> int riIdxNums(V *x, LVector *idx, typename Traits<V>::Fill re, typename Traits<V>::Fill im)
{
    if (idxNumsPart(x, idx, kReal, re) != 1) return 0;
    return idxNumsPart(x, idx, kImag, im) == 1 ? 1 : 0;
}

template <class V> int setElement(V *x, int index, int parts, typename Traits<V>::Fill value)
{
    // Converted first so that a slot can be given the address of a value in the element type. For
    // an SVector, 70000 becomes 4464.
    Elem<V> element = static_cast<Elem<V>>(value);
    // A real vector is refused instead of being made complex.
    if (parts == kImag && x->imag == nullptr) return 0;
    // An index outside the vector would write past its buffers.
    if (index < 0 || index >= x->length) return 0;
    if (void *slot = offerSlot(x, parts == kReal ? slotOf("rset") : slotOf("iset")))
        return callSlot<int>(slot, x->instance, index, &element);
    bringUpToDate(x);
    (parts == kReal ? x->data : x->imag)[index] = element;
    pushBack(x);
    return 1;
}

// ---- buffer hand-over ----

template <class V> void releaseReal(V *x)
{
    if (x->data == nullptr) return;
    const AxVectorPluginRec *rec = recordOf(x);
    // The plug-in's own real buffer is freed as well, provided it has one. The vector's length
    // isn't changed.
    if (rec != nullptr && x->instance != nullptr && rec->rptr(x->instance) != nullptr)
        rec->rfree(x->instance);
    releaseBuffer(x->plugin, x->data);
    // Cleared so that a second call returns at the first test instead of releasing the buffer
    // twice.
    x->data = nullptr;
}

// The vector takes over buffer, which later goes to releaseBuffer along with the plug-in, so it
// has to come from a matching allocator. A null buffer detaches the present one without releasing
// it.
template <class V> void setRealBuffer(V *x, Elem<V> *buffer, int length)
{
    if (x == nullptr) return;
    // Adopting the buffer the vector already owns only sets the length.
    if (buffer != nullptr && buffer != x->data) releaseReal(x);
    x->data = buffer;
    x->length = std::max(length, 0);
    // The instance hasn't been given the new values, so the vector is marked locked.
    x->locked = 1;
}

template <class V> void setImagBuffer(V *x, Elem<V> *buffer, int length)
{
    if (x == nullptr) return;
    // In contrast to the real part, null also frees the present buffer, which leaves the vector
    // real.
    if (buffer == nullptr || buffer != x->imag) ifree(x);
    x->imag = buffer;
    // The length is shared by both parts, so the real buffer must hold at least this many
    // elements.
    x->length = std::max(length, 0);
    x->locked = 1;
}

template <class V> int setLocked(V *x, int flag)
{
    if (x == nullptr) return 0;
    // Runs before the flag changes, while the vector still carries its former lock state.
    if (flag == 0 && x->instance != nullptr) prepareUnlocked(x);
    x->locked = flag;
    return 1;
}

// Leaves x real. The imaginary buffer is moved, not copied, so the old real buffer has to be
// released first or its pointer would be lost.
template <class V> void imagToReal(V *x)
{
    if (x->imag == nullptr) {
        zeroReal(x, x->length);
        return;
    }
    releaseBuffer(x->plugin, x->data);
    x->data = x->imag;
    x->imag = nullptr;
    const AxVectorPluginRec *rec = recordOf(x);
    // Called after the move, so the x->data passed here is the former imaginary buffer.
    if (rec != nullptr && x->instance != nullptr) rec->itor(x->instance, x->data, x->length);
}

// A real vector first gets zeros as its imaginary part, so that there are two buffers to exchange.
template <class V> void swapParts(V *x)
{
    if (x->imag == nullptr) zeroImag(x, x->length);
    const AxVectorPluginRec *rec = recordOf(x);
    // Called before the host pointers are exchanged, which is why imag is passed first: it is
    // about to become the real buffer.
    if (rec != nullptr && x->instance != nullptr) rec->swap(x->instance, x->imag, x->data, x->length);
    std::swap(x->data, x->imag);
}

// ---- rebinding ----

template <class V>
Elem<V> *movedPart(V *x, const Elem<V> *part, const AxVectorPluginRec *new_rec, AxPlugin *plugin)
{
    // Null stays null, so a real vector remains real.
    if (part == nullptr) return nullptr;
    // Plug-in memory is used only if the new plug-in has its own allocator; otherwise the buffer
    // comes from the host.
    Elem<V> *moved = (new_rec != nullptr && new_rec->alloc_memory != nullptr)
                         ? allocElems<V>(plugin, x->length)
                         : static_cast<Elem<V> *>(allocBytes(nullptr, x->length, sizeof(Elem<V>)));
    if (moved != nullptr && x->length > 0) memcpy(moved, part, sizeof(Elem<V>) * x->length);
    return moved;
}

// The order matters: values are fetched, the old plug-in's buffers freed, host buffers moved where
// needed, the old instance freed and the new one made. Returns 1 when the plug-in is unchanged or
// becomes null, otherwise the result of initVInstance.
template <class V> int setPlugin(V *x, AxPlugin *plugin)
{
    if (x == nullptr) return 0;
    if (plugin == x->plugin) return 1;
    // The old instance is dropped further down, so the host buffers must hold the current values
    // by then.
    bringUpToDate(x);
    // Looked up while x->plugin still names the old plug-in.
    const AxVectorPluginRec *old_rec = recordOf(x);
    const AxVectorPluginRec *new_rec = pluginRecord(plugin);
    if (old_rec != nullptr && x->instance != nullptr) {
        if (old_rec->rptr(x->instance) != nullptr) old_rec->rfree(x->instance);
        if (old_rec->iptr(x->instance) != nullptr) old_rec->ifree(x->instance);
    }
    // Buffers move into the new plug-in's memory, or out of the old one's,
    // so that each buffer is released by the allocator that made it; host
    // buffers stay host buffers. This holds for a vector without a plug-in
    // too.
    bool old_memory = old_rec != nullptr && (old_rec->alloc_memory || old_rec->free_memory);
    bool new_memory = new_rec != nullptr && new_rec->alloc_memory;
    if (old_memory || new_memory) {
        Elem<V> *data = movedPart(x, x->data, new_rec, plugin);
        Elem<V> *imag = movedPart(x, x->imag, new_rec, plugin);
        // x->plugin isn't replaced until the end, so these releases still go to the old plug-in.
        releaseBuffer(x->plugin, x->data);
        releaseBuffer(x->plugin, x->imag);
        x->data = data;
        x->imag = imag;
    }
    if (x->plugin != nullptr) {
        if (old_rec != nullptr && x->instance != nullptr)
            old_rec->free_vinstance(pluginInstance(x->plugin), x->instance);
        x->instance = nullptr;
        x->locked = 1;
    }
    x->plugin = plugin;
    return plugin != nullptr ? initVInstance(x) : 1;
}

// ---- lists ----

template <class List> void listCopy(List *dst, List *src)
{
    // Stops at the shorter list and skips a pair in which either entry is null.
    for (int i = 0; i < dst->num_vector && i < src->num_vector; i++)
        if (dst->vector[i] != nullptr && src->vector[i] != nullptr)
            copyVector(dst->vector[i], src->vector[i]);
}

// Slot j takes its content from slot j - n, or is emptied when that lies outside the list. With
// move set the pointers themselves travel; otherwise the vectors stay in place and their values
// are copied.
template <class List> void listShiftVisit(List *list, int n, bool move, int j)
{
    auto *&slot = list->vector[j];
    int64_t source = static_cast<int64_t>(j) - n;
    bool inside = source >= 0 && source < list->num_vector;
    if (move) {
        if (slot != nullptr) freeVector(slot);
        slot = inside ? list->vector[source] : nullptr;
        // Nulled so that no vector is held by two slots and later freed twice.
        if (inside) list->vector[source] = nullptr;
        return;
    }
    if (slot == nullptr) return;
    // Zeroed first because the source may be shorter or absent.
    zeroReal(slot, slot->length);
    if (inside && list->vector[source] != nullptr) copyVector(slot, list->vector[source]);
}

// A shift by 0 leaves the list as it is.
template <class List> void listShift(List *list, int n, bool move)
{
    // Visited from the far end so that a source is used before its own slot is overwritten: moving
    // [A, B, C] by 1 frees C and leaves [null, A, B].
    if (n > 0)
        for (int j = list->num_vector - 1; j >= 0; j--) listShiftVisit(list, n, move, j);
    else if (n < 0)
        for (int i = 0; i < list->num_vector; i++) listShiftVisit(list, n, move, i);
}

} // namespace axvec

using namespace axvec;

int dvpaste(DVector *dst, int dst_offset, DVector *src, int src_offset, int length, int add_flag)
{
    return paste(dst, dst_offset, src, src_offset, length, add_flag);
}
int fvpaste(FVector *dst, int dst_offset, FVector *src, int src_offset, int length, int add_flag)
{
    return paste(dst, dst_offset, src, src_offset, length, add_flag);
}
int lvpaste(LVector *dst, int dst_offset, LVector *src, int src_offset, int length, int add_flag)
{
    return paste(dst, dst_offset, src, src_offset, length, add_flag);
}
int svpaste(SVector *dst, int dst_offset, SVector *src, int src_offset, int length, int add_flag)
{
    return paste(dst, dst_offset, src, src_offset, length, add_flag);
}

// Note the argument order: src comes before dst_offset here, unlike in dvpaste.
int dvpasteat(DVector *dst, DVector *src, int dst_offset, int length, int add_flag)
{
    return pasteAt(dst, src, dst_offset, length, add_flag);
}
int fvpasteat(FVector *dst, FVector *src, int dst_offset, int length, int add_flag)
{
    return pasteAt(dst, src, dst_offset, length, add_flag);
}
int lvpasteat(LVector *dst, LVector *src, int dst_offset, int length, int add_flag)
{
    return pasteAt(dst, src, dst_offset, length, add_flag);
}
int svpasteat(SVector *dst, SVector *src, int dst_offset, int length, int add_flag)
{
    return pasteAt(dst, src, dst_offset, length, add_flag);
}

void dvappend(DVector *x, DVector *src) { append(x, src); }
void fvappend(FVector *x, FVector *src) { append(x, src); }
void lvappend(LVector *x, LVector *src) { append(x, src); }
void svappend(SVector *x, SVector *src) { append(x, src); }

void dvconj(DVector *x) { conj(x); }
void fvconj(FVector *x) { conj(x); }
void lvconj(LVector *x) { conj(x); }
void svconj(SVector *x) { conj(x); }

void dvcopy(DVector *dst, DVector *src) { copyParts(dst, src, CopyKind::both); }
void fvcopy(FVector *dst, FVector *src) { copyParts(dst, src, CopyKind::both); }
void lvcopy(LVector *dst, LVector *src) { copyParts(dst, src, CopyKind::both); }
void svcopy(SVector *dst, SVector *src) { copyParts(dst, src, CopyKind::both); }

void dvrcopy(DVector *dst, DVector *src) { copyParts(dst, src, CopyKind::real); }
void fvrcopy(FVector *dst, FVector *src) { copyParts(dst, src, CopyKind::real); }
void lvrcopy(LVector *dst, LVector *src) { copyParts(dst, src, CopyKind::real); }
void svrcopy(SVector *dst, SVector *src) { copyParts(dst, src, CopyKind::real); }

// A real dst becomes complex here, as copyParts allocates the imaginary part it writes to.
void dvrcopyi(DVector *dst, DVector *src) { copyParts(dst, src, CopyKind::real_to_imag); }
void fvrcopyi(FVector *dst, FVector *src) { copyParts(dst, src, CopyKind::real_to_imag); }
void lvrcopyi(LVector *dst, LVector *src) { copyParts(dst, src, CopyKind::real_to_imag); }
void svrcopyi(SVector *dst, SVector *src) { copyParts(dst, src, CopyKind::real_to_imag); }

void dvicopy(DVector *dst, DVector *src) { copyParts(dst, src, CopyKind::imag); }
void fvicopy(FVector *dst, FVector *src) { copyParts(dst, src, CopyKind::imag); }
void lvicopy(LVector *dst, LVector *src) { copyParts(dst, src, CopyKind::imag); }
void svicopy(SVector *dst, SVector *src) { copyParts(dst, src, CopyKind::imag); }

void dvicopyr(DVector *dst, DVector *src) { copyParts(dst, src, CopyKind::imag_to_real); }
void fvicopyr(FVector *dst, FVector *src) { copyParts(dst, src, CopyKind::imag_to_real); }
void lvicopyr(LVector *dst, LVector *src) { copyParts(dst, src, CopyKind::imag_to_real); }
void svicopyr(SVector *dst, SVector *src) { copyParts(dst, src, CopyKind::imag_to_real); }

// The null imaginary pointer means that part keeps its values, and a real vector stays real.
int dvsetdata(DVector *x, int offset, const double *values, int count)
{
    return setRawData(x, offset, values, nullptr, count);
}
int fvsetdata(FVector *x, int offset, const float *values, int count)
{
    return setRawData(x, offset, values, nullptr, count);
}
int lvsetdata(LVector *x, int offset, const int32_t *values, int count)
{
    return setRawData(x, offset, values, nullptr, count);
}
int svsetdata(SVector *x, int offset, const int16_t *values, int count)
{
    return setRawData(x, offset, values, nullptr, count);
}

int dvsetridata(DVector *x, int offset, const double *re_values, const double *im_values, int count)
{
    return setRawData(x, offset, re_values, im_values, count);
}
int fvsetridata(FVector *x, int offset, const float *re_values, const float *im_values, int count)
{
    return setRawData(x, offset, re_values, im_values, count);
}
int lvsetridata(LVector *x, int offset, const int32_t *re_values, const int32_t *im_values, int count)
{
    return setRawData(x, offset, re_values, im_values, count);
}
int svsetridata(SVector *x, int offset, const int16_t *re_values, const int16_t *im_values, int count)
{
    return setRawData(x, offset, re_values, im_values, count);
}

int dvgetdata(DVector *x, int offset, double *values, int count)
{
    return getRawData(x, offset, values, nullptr, count);
}
int fvgetdata(FVector *x, int offset, float *values, int count)
{
    return getRawData(x, offset, values, nullptr, count);
}
int lvgetdata(LVector *x, int offset, int32_t *values, int count)
{
    return getRawData(x, offset, values, nullptr, count);
}
int svgetdata(SVector *x, int offset, int16_t *values, int count)
{
    return getRawData(x, offset, values, nullptr, count);
}

int dvgetridata(DVector *x, int offset, double *re_values, double *im_values, int count)
{
    return getRawData(x, offset, re_values, im_values, count);
}
int fvgetridata(FVector *x, int offset, float *re_values, float *im_values, int count)
{
    return getRawData(x, offset, re_values, im_values, count);
}
int lvgetridata(LVector *x, int offset, int32_t *re_values, int32_t *im_values, int count)
{
    return getRawData(x, offset, re_values, im_values, count);
}
int svgetridata(SVector *x, int offset, int16_t *re_values, int16_t *im_values, int count)
{
    return getRawData(x, offset, re_values, im_values, count);
}

void dverase(DVector *x, int offset, int count, int inverse_flag) { erase(x, offset, count, inverse_flag); }
void fverase(FVector *x, int offset, int count, int inverse_flag) { erase(x, offset, count, inverse_flag); }
void lverase(LVector *x, int offset, int count, int inverse_flag) { erase(x, offset, count, inverse_flag); }
void sverase(SVector *x, int offset, int count, int inverse_flag) { erase(x, offset, count, inverse_flag); }

// A bad increment gives 0 here, while the float and int forms below return -1.
int dvgetinitlength(int default_length, double start, double increment, double end)
{
    return doubleInitLength<DVector>(default_length, start, increment, end);
}
int fvgetinitlength(int default_length, float start, float increment, float end)
{
    return initLength<FVector>(default_length, start, increment, end);
}
int lvgetinitlength(int default_length, int start, int increment, int end)
{
    return initLength<LVector>(default_length, start, increment, end);
}

int dvinit(DVector *x, double start, double increment, double end)
{
    return fill(x, kReal, start, increment, end);
}
int fvinit(FVector *x, float start, float increment, float end)
{
    return fill(x, kReal, start, increment, end);
}
int lvinit(LVector *x, int start, int increment, int end) { return fill(x, kReal, start, increment, end); }
int svinit(SVector *x, int start, int increment, int end) { return fill(x, kReal, start, increment, end); }

// Creates the imaginary part when x has none; the real part isn't written.
int dviinit(DVector *x, double start, double increment, double end)
{
    return fill(x, kImag, start, increment, end);
}
int fviinit(FVector *x, float start, float increment, float end)
{
    return fill(x, kImag, start, increment, end);
}
int lviinit(LVector *x, int start, int increment, int end) { return fill(x, kImag, start, increment, end); }
int sviinit(SVector *x, int start, int increment, int end) { return fill(x, kImag, start, increment, end); }

int dvriinit(DVector *x, double start, double increment, double end)
{
    return fill(x, kBoth, start, increment, end);
}
int fvriinit(FVector *x, float start, float increment, float end)
{
    return fill(x, kBoth, start, increment, end);
}
int lvriinit(LVector *x, int start, int increment, int end) { return fill(x, kBoth, start, increment, end); }
int svriinit(SVector *x, int start, int increment, int end) { return fill(x, kBoth, start, increment, end); }

int dvidxnums(DVector *x, LVector *index_vector, double value)
{
    return idxNumsPart(x, index_vector, kReal, value);
}
int fvidxnums(FVector *x, LVector *index_vector, float value)
{
    return idxNumsPart(x, index_vector, kReal, value);
}
int lvidxnums(LVector *x, LVector *index_vector, int value)
{
    return idxNumsPart(x, index_vector, kReal, value);
}
// The host loop narrows value to int16_t, while a plug-in slot receives the full int as a double.
int svidxnums(SVector *x, LVector *index_vector, int value)
{
    return idxNumsPart(x, index_vector, kReal, value);
}

int dviidxnums(DVector *x, LVector *index_vector, double value)
{
    return idxNumsPart(x, index_vector, kImag, value);
}
int fviidxnums(FVector *x, LVector *index_vector, float value)
{
    return idxNumsPart(x, index_vector, kImag, value);
}
int lviidxnums(LVector *x, LVector *index_vector, int value)
{
    return idxNumsPart(x, index_vector, kImag, value);
}
int sviidxnums(SVector *x, LVector *index_vector, int value)
{
    return idxNumsPart(x, index_vector, kImag, value);
}

int dvriidxnums(DVector *x, LVector *index_vector, double real_value, double imag_value)
{
    return riIdxNums(x, index_vector, real_value, imag_value);
}
int fvriidxnums(FVector *x, LVector *index_vector, float real_value, float imag_value)
{
    return riIdxNums(x, index_vector, real_value, imag_value);
}
int lvriidxnums(LVector *x, LVector *index_vector, int real_value, int imag_value)
{
    return riIdxNums(x, index_vector, real_value, imag_value);
}
int svriidxnums(SVector *x, LVector *index_vector, int real_value, int imag_value)
{
    return riIdxNums(x, index_vector, real_value, imag_value);
}

int dvsetelem(DVector *x, int index, double value) { return setElement(x, index, kReal, value); }
int fvsetelem(FVector *x, int index, float value) { return setElement(x, index, kReal, value); }
int lvsetelem(LVector *x, int index, int value) { return setElement(x, index, kReal, value); }
int svsetelem(SVector *x, int index, int value) { return setElement(x, index, kReal, value); }

// Returns 0 for a real vector, so the imaginary part has to be created beforehand.
int dvsetielem(DVector *x, int index, double value) { return setElement(x, index, kImag, value); }
int fvsetielem(FVector *x, int index, float value) { return setElement(x, index, kImag, value); }
int lvsetielem(LVector *x, int index, int value) { return setElement(x, index, kImag, value); }
int svsetielem(SVector *x, int index, int value) { return setElement(x, index, kImag, value); }

void dvsetrptr(DVector *x, double *buffer, int length) { setRealBuffer(x, buffer, length); }
void fvsetrptr(FVector *x, float *buffer, int length) { setRealBuffer(x, buffer, length); }
void lvsetrptr(LVector *x, int32_t *buffer, int length) { setRealBuffer(x, buffer, length); }
void svsetrptr(SVector *x, int16_t *buffer, int length) { setRealBuffer(x, buffer, length); }

void dvsetiptr(DVector *x, double *buffer, int length) { setImagBuffer(x, buffer, length); }
void fvsetiptr(FVector *x, float *buffer, int length) { setImagBuffer(x, buffer, length); }
void lvsetiptr(LVector *x, int32_t *buffer, int length) { setImagBuffer(x, buffer, length); }
void svsetiptr(SVector *x, int16_t *buffer, int length) { setImagBuffer(x, buffer, length); }

void dvrfree(DVector *x) { releaseReal(x); }
void fvrfree(FVector *x) { releaseReal(x); }
void lvrfree(LVector *x) { releaseReal(x); }
void svrfree(SVector *x) { releaseReal(x); }

int dvsetlocked(DVector *x, int flag) { return setLocked(x, flag); }
int fvsetlocked(FVector *x, int flag) { return setLocked(x, flag); }
int lvsetlocked(LVector *x, int flag) { return setLocked(x, flag); }
int svsetlocked(SVector *x, int flag) { return setLocked(x, flag); }

void dvimag(DVector *x) { imagToReal(x); }
void fvimag(FVector *x) { imagToReal(x); }
void lvimag(LVector *x) { imagToReal(x); }
void svimag(SVector *x) { imagToReal(x); }

void dvriswap(DVector *x) { swapParts(x); }
void fvriswap(FVector *x) { swapParts(x); }
void lvriswap(LVector *x) { swapParts(x); }
void svriswap(SVector *x) { swapParts(x); }

int dvsetplugin(DVector *x, AxPlugin *plugin) { return setPlugin(x, plugin); }
int fvsetplugin(FVector *x, AxPlugin *plugin) { return setPlugin(x, plugin); }
int lvsetplugin(LVector *x, AxPlugin *plugin) { return setPlugin(x, plugin); }
int svsetplugin(SVector *x, AxPlugin *plugin) { return setPlugin(x, plugin); }

void dvscopy(DVectors *dst_list, DVectors *src_list) { listCopy(dst_list, src_list); }
void fvscopy(FVectors *dst_list, FVectors *src_list) { listCopy(dst_list, src_list); }
void lvscopy(LVectors *dst_list, LVectors *src_list) { listCopy(dst_list, src_list); }
void svscopy(SVectors *dst_list, SVectors *src_list) { listCopy(dst_list, src_list); }

// Copies values between the vectors, so pointers that callers keep to the list's entries stay
// valid.
void dvsshift(DVectors *list, int n) { listShift(list, n, false); }
void fvsshift(FVectors *list, int n) { listShift(list, n, false); }
void lvsshift(LVectors *list, int n) { listShift(list, n, false); }
void svsshift(SVectors *list, int n) { listShift(list, n, false); }

// Moves the vectors themselves: those shifted out are freed, so pointers kept to them become
// invalid, and vacated slots are null.
void dvsshiftptr(DVectors *list, int n) { listShift(list, n, true); }
void fvsshiftptr(FVectors *list, int n) { listShift(list, n, true); }
void lvsshiftptr(LVectors *list, int n) { listShift(list, n, true); }
void svsshiftptr(SVectors *list, int n) { listShift(list, n, true); }
