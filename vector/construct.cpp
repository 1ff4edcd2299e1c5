// Vector records: element buffers, the imaginary part, constructors from
// lengths, ranges, memory, slices and pairs, conversions, lists and the
// destructor.

#include <algorithm>
#include <climits>

#include "base/debug.h"
#include "base/memory.h"
#include "base/numeric.h"
#include "vector/vector_core.h"

namespace axvec {

namespace {

// A double count truncated toward zero, kept inside the int range.
int countFromDouble(double value)
{
    // NaN and fractions above -1 give 0, so -0.5 counts as nothing, while -1 and below collapse to
    // -1.
    if (std::isnan(value) || value <= 0.0) return value <= -1.0 ? -1 : 0;
    // Converting a double outside the int range is undefined, so large values and infinity are
    // caught before the cast.
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

int countFromInt64(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, -1, INT_MAX)); }

// The count of an integer range; -1 after a bad increment.
int intRangeCount(int a, int b, int c)
{
    // The step must lead from a towards c. Equal ends pass with either sign and give one element.
    if ((b > 0 && a > c) || (b < 0 && a < c)) return -1;
    // With a zero step c is no end value but the count itself: 5, 0, 3 asks for three fives.
    if (b == 0) return c > 0 ? c : 0;
    // The 64-bit difference cannot overflow for ends far apart. From 0 by 3 to 10 the quotient is
    // 3, and adding the start makes four elements: 0, 3, 6, 9.
    int64_t n = (static_cast<int64_t>(c) - a) / b;
    return countFromInt64((n < 0 ? -n : n) + 1);
}

} // namespace

// Fills in the bare record around data and leaves the instance NULL; allocPlugin and wrapPlugin
// call initVInstance once the data pointer is final. A negative n counts as zero, and a NULL
// plug-in is replaced by the default one.
template <class V> V *newRecord(AxPlugin *plugin, int n, Elem<V> *data)
{
    auto *x = static_cast<V *>(xaxMalloc(sizeof(V)));
    if (x == nullptr) return nullptr;
    x->length = std::max(n, 0);
    x->data = data;
    x->imag = nullptr;
    x->plugin = plugin != nullptr ? plugin : axGetDefaultVectorPlugin();
    x->instance = nullptr;
    // A record starts locked. Clearing the flag is left to callers, which do so only where an
    // instance exists.
    x->locked = 1;
    return x;
}

// The record is made before its buffer because the buffer has to come from the plug-in the record
// settled on, the same one that releaseBuffer is given later.
template <class V> V *allocPlugin(AxPlugin *plugin, int n)
{
    V *x = newRecord<V>(plugin, n, nullptr);
    if (x == nullptr) return nullptr;
    x->data = allocElems<V>(x->plugin, x->length);
    // A NULL buffer means failure only for a non-zero length. No instance exists yet at this
    // point, so freeing the bare record is enough.
    if (x->length > 0 && x->data == nullptr) {
        axFree(x);
        return nullptr;
    }
    initVInstance(x);
    return x;
}

// Unlocking needs a flag of exactly 1 and a plug-in instance; without an instance the vector comes
// back locked whatever was asked, so callers must test locked rather than trust their flag.
template <class V> V *allocUl(AxPlugin *plugin, int n, int unlock_flag)
{
    V *x = allocPlugin<V>(plugin, n);
    if (x != nullptr && unlock_flag == 1 && x->instance != nullptr) {
        unlockCore(x, 2);
        x->locked = 0;
    }
    return x;
}
// The template bodies live in this source file, so these instantiations are what other source
// files link against.
template DVector *allocUl<DVector>(AxPlugin *, int, int);
template FVector *allocUl<FVector>(AxPlugin *, int, int);
template LVector *allocUl<LVector>(AxPlugin *, int, int);
template SVector *allocUl<SVector>(AxPlugin *, int, int);

// The new vector follows x in plug-in and lock state but not in content or in having an imaginary
// part.
template <class V> V *allocLike(const V *x, int n) { return allocUl<V>(x->plugin, n, x->locked ? 0 : 1); }

template <class V> V *riallocUl(AxPlugin *plugin, int n, int unlock_flag)
{
    V *x = allocUl<V>(plugin, n, unlock_flag);
    if (x != nullptr) ialloc(x);
    return x;
}

// Returns the resized buffer without storing it in x. x->length must still be the old length
// during the call, since it tells how many elements may be copied, so callers update the length
// afterwards.
template <class V> Elem<V> *reallocBuffer(V *x, Elem<V> *buffer, int n)
{
    int64_t bytes = bufferBytes(std::max(n, 0), sizeof(Elem<V>));
    // A negative byte count marks a size that cannot be requested. The message appears only with
    // memory verbosity on, but NULL is returned either way.
    if (bytes < 0) {
        if (axGetMemoryVerbose())
            axError(-1, "Can't realloc %lld bytes\n",
                    static_cast<long long>(n) * static_cast<long long>(sizeof(Elem<V>)));
        return nullptr;
    }
    const AxVectorPluginRec *rec = recordOf(x);
    void *plugin_instance = pluginInstance(x->plugin);
    if (rec != nullptr && rec->realloc_memory != nullptr)
        return static_cast<Elem<V> *>(rec->realloc_memory(plugin_instance, buffer, bytes));
    // A plug-in that can allocate but not reallocate gets a new buffer, a copy and a release.
    // Going from 4 elements to 6 copies 4, and from 6 to 4 also copies 4. If the allocation fails,
    // the old buffer has not been touched and still belongs to the caller.
    if (rec != nullptr && rec->alloc_memory != nullptr) {
        auto *fresh = static_cast<Elem<V> *>(rec->alloc_memory(plugin_instance, bytes));
        if (fresh == nullptr) return nullptr;
        if (buffer != nullptr) memcpy(fresh, buffer, sizeof(Elem<V>) * std::min(x->length, n));
        releaseBuffer(x->plugin, buffer);
        return fresh;
    }
    return static_cast<Elem<V> *>(xaxRealloc(buffer, static_cast<int>(bytes)));
}

// Makes x real. The plug-in gives up its imaginary part first, while the host buffer it was set up
// with still exists; then the buffer goes. A vector that is already real is left alone.
template <class V> void releaseImag(V *x)
{
    if (x->imag == nullptr) return;
    const AxVectorPluginRec *rec = recordOf(x);
    if (rec != nullptr && x->instance != nullptr && rec->iptr(x->instance) != nullptr)
        rec->ifree(x->instance);
    releaseBuffer(x->plugin, x->imag);
    x->imag = nullptr;
}

// Any earlier imaginary part is released first, so a second call does not leak it, but its values
// are lost.
template <class V> Elem<V> *allocImag(V *x)
{
    releaseImag(x);
    x->imag = allocElems<V>(x->plugin, x->length);
    const AxVectorPluginRec *rec = recordOf(x);
    // The plug-in sets up its own imaginary part at once when x is unlocked, or when it has no
    // iunlock entry through which that could happen later. The caller then gets the plug-in's
    // pointer, while x->imag keeps the host buffer.
    if (rec != nullptr && x->instance != nullptr && (!x->locked || rec->iunlock == nullptr))
        return static_cast<Elem<V> *>(rec->ialloc(x->instance, x->imag, x->length));
    return x->imag;
}

// Tears a vector down from the inside out: the plug-in's view of each part, that part's buffer,
// then the instance and last the record. NULL is accepted.
template <class V> void freeRecord(V *x)
{
    if (x == nullptr) return;
    const AxVectorPluginRec *rec = recordOf(x);
    bool with_instance = rec != nullptr && x->instance != nullptr;
    if (x->data != nullptr) {
        if (with_instance && rec->rptr(x->instance) != nullptr) rec->rfree(x->instance);
        releaseBuffer(x->plugin, x->data);
        x->data = nullptr;
    }
    if (x->imag != nullptr) {
        if (with_instance && rec->iptr(x->instance) != nullptr) rec->ifree(x->instance);
        releaseBuffer(x->plugin, x->imag);
        x->imag = nullptr;
    }
    // The instance outlives both parts because rfree and ifree work on it, and the record outlives
    // the instance because x->plugin is still needed here.
    if (with_instance) rec->free_vinstance(pluginInstance(x->plugin), x->instance);
    axFree(x);
}

// ---- ranges ----

template <class V>
constexpr bool isBadIncrement(typename Traits<V>::Fill a, typename Traits<V>::Fill b,
                              typename Traits<V>::Fill c)
{
    // A zero increment is not bad, since it asks for copies of a. NaN passes as well, because its
    // comparisons are false.
    return (b > 0 && a > c) || (b < 0 && a < c);
}

// The element count of a floating-point range (steps 2 and 3 of the count
// rule), in the element's own precision; -1 after a bad increment.
template <class V> int floatRangeCount(Elem<V> a, Elem<V> b, Elem<V> c)
{
    using E = Elem<V>;
    // The slack makes up for rounding in the division. From 0 by 0.1 to 0.3 the double quotient
    // falls just below 3, and plain truncation would lose the last element.
    const E slack = static_cast<E>(kTiny);
    if (isBadIncrement<V>(a, b, c)) return -1;
    // Here c is the count, so 3.0 gives three elements. A negative c becomes 0 rather than -1,
    // which would be reported as a bad increment.
    if (b == 0) return std::max(countFromDouble(std::trunc(c + slack)), 0);
    int n = countFromDouble(std::trunc((c - a) / b + slack));
    // The quotient counts steps and the start adds one element; a count already clamped to INT_MAX
    // would overflow with it.
    return n == INT_MAX ? n : n + 1;
}

// Integer ranges are counted exactly in 64 bits, while floating-point ranges need the slack of the
// element's own precision.
template <class V>
int rangeCount(typename Traits<V>::Fill a, typename Traits<V>::Fill b, typename Traits<V>::Fill c)
{
    if constexpr (isInteger<V>)
        return intRangeCount(a, b, c);
    else
        return floatRangeCount<V>(a, b, c);
}

template <class V> void fillRange(V *x, typename Traits<V>::Fill a, typename Traits<V>::Fill b)
{
    if constexpr (isInteger<V>) {
        // The loop steps value once more after the last element, which for a range ending at
        // INT_MAX would overflow a signed int. Unsigned arithmetic wraps instead, and the casts
        // bring back the signed value, cut to its low 16 bits for a short.
        uint32_t value = static_cast<uint32_t>(a);
        for (int i = 0; i < x->length; i++, value += static_cast<uint32_t>(b))
            x->data[i] = static_cast<Elem<V>>(static_cast<int32_t>(value));
    } else {
        // Each element is computed from its index instead of from its neighbour, so rounding
        // errors do not build up along the vector, and fma rounds just once.
        for (int i = 0; i < x->length; i++) x->data[i] = std::fma(static_cast<Elem<V>>(i), b, a);
    }
}

// Gives a failed range a real vector of length 0 with the requested lock state, so a NULL from
// initUl means that allocation failed.
template <class V> V *emptyRange(AxPlugin *plugin, int unlock_flag)
{
    V *x = allocPlugin<V>(plugin, 0);
    if (x != nullptr && unlock_flag == 1 && x->instance != nullptr) {
        unlockCore(x, 2);
        x->locked = 0;
    }
    return x;
}

// Counts the range, allocates it, then lets the plug-in fill it or fills it in host memory. The
// end value c is included when the steps reach it.
template <class V>
V *initUl(AxPlugin *plugin, typename Traits<V>::Fill a, typename Traits<V>::Fill b,
          typename Traits<V>::Fill c, int unlock_flag)
{
    axDebug(100, memberName<V>("xdvinitul"), "unlock_flag = %d\n", unlock_flag);
    int n = rangeCount<V>(a, b, c);
    // A count of -1 passes both tests, so a bad increment prints two messages and still ends in an
    // empty vector.
    if (n < 0) errorLine("bad increment value\n");
    if (n < 1) {
        errorLine("wrong value\n");
        return emptyRange<V>(plugin, unlock_flag);
    }
    V *x = allocUl<V>(plugin, n, unlock_flag);
    if (x == nullptr) return nullptr;
    // A plug-in without an rinit entry drops through to the host loop below, so the caller gets a
    // filled vector on either path.
    if (unlock_flag && x->instance != nullptr) {
        if (void *rinit = listSlot(x, false, slotOf("rinit"))) {
            callSlot<int>(rinit, x->instance, x->length, n, static_cast<double>(a), static_cast<double>(b));
            return x;
        }
    }
    fillRange(x, a, b);
    // The loop wrote host memory, so pushBack has to come after it for the instance to take part.
    pushBack(x);
    return x;
}

// ---- length change ----

template <class V> bool growPart(V *x, Elem<V> *&part, int n)
{
    // The grown buffer is stored in the vector's own field as soon as it exists, since the old
    // address may no longer be valid. Zeroing starts at the old length: going from 3 to 5 clears
    // elements 3 and 4.
    Elem<V> *grown = reallocBuffer(x, part, n);
    if (grown == nullptr) return false;
    part = grown;
    std::fill(part + x->length, part + n, Elem<V>(0));
    return true;
}

// Changes the length in place and returns x itself, although its buffers may have moved. Shrinking
// lowers the length and keeps the buffers; growing again later zeroes the regained elements rather
// than bringing back their old values.
template <class V> V *reallocVector(V *x, int n)
{
    // Start 0 with step 0 makes n the count, so a NULL x gives n new zeros. For n below 1 this is
    // an empty vector, with the message from initUl.
    if (x == nullptr) return initUl<V>(nullptr, 0, 0, n, 0);
    n = std::max(n, 0);
    int old_length = x->length;
    if (n > old_length) {
        if (!growPart(x, x->data, n)) return nullptr;
        // If this second growth fails, x keeps its old length with a larger data buffer, which is
        // still consistent, and the caller still owns x.
        if (x->imag != nullptr && !growPart(x, x->imag, n)) return nullptr;
        // Growth may have moved both buffers, so the instance is given the new addresses along
        // with the old and new lengths.
        const AxVectorPluginRec *rec = recordOf(x);
        if (rec != nullptr && x->instance != nullptr && rec->rptr(x->instance) != nullptr)
            rec->resize(x->instance, x->data, x->imag, old_length, n);
    }
    // Set last, because growPart and reallocBuffer read the old length.
    x->length = n;
    return x;
}
template DVector *reallocVector(DVector *, int);
template FVector *reallocVector(FVector *, int);
template LVector *reallocVector(LVector *, int);
template SVector *reallocVector(SVector *, int);

// ---- memory, slices and pairs ----

template <class V> V *wrapPlugin(AxPlugin *plugin, Elem<V> *buffer, int n)
{
    // The buffer is adopted, not copied. freeRecord will hand it to releaseBuffer with this
    // plug-in, so it must come from the matching allocator and the caller must not free it. If no
    // record can be made, the buffer stays with the caller.
    V *x = newRecord<V>(plugin, n, buffer);
    if (x != nullptr) initVInstance(x);
    return x;
}

// Copies the elements, so the array remains the caller's. With n at or below zero the array is not
// read.
template <class V> V *fromArrayPlugin(AxPlugin *plugin, const Elem<V> *array, int n)
{
    V *x = allocPlugin<V>(plugin, n);
    if (x != nullptr && x->length > 0) memcpy(x->data, array, sizeof(Elem<V>) * x->length);
    return x;
}

// Copies length elements starting at offset, in x's plug-in and lock state. Positions outside x
// read as zero: with five elements in x, offset 3 and length 4 give x[3], x[4], 0, 0, and a
// negative offset puts the zeros in front.
template <class V> V *cutVector(V *x, int offset, int length)
{
    V *cut = allocUl<V>(x->plugin, length, x->locked ? 0 : 1);
    if (cut == nullptr) return nullptr;
    if (x->imag != nullptr) ialloc(cut);
    if (!x->locked) prepareUnlocked(cut);
    const AxVectorPluginRec *rec = recordOf(x);
    if (x->instance != nullptr && cut->instance != nullptr && rec->rptr(x->instance) != nullptr) {
        void *radd = listSlot(x, x->imag != nullptr, slotOf("radd"));
        void *iadd = listSlot(x, x->imag != nullptr, slotOf("iadd"));
        // Both entries are required even for a real vector, so a plug-in offering just one of them
        // leaves the work to the host loop.
        if (radd != nullptr && iadd != nullptr) {
            // Limits the copy to what x holds from offset on: in a vector of five, offset 3 leaves
            // m = 2 whatever longer length was asked. The 64-bit subtraction cannot overflow for a
            // very negative offset.
            int m =
                static_cast<int>(std::min<int64_t>(static_cast<int64_t>(x->length) - offset, cut->length));
            callSlot<int>(radd, cut->instance, 0, x->instance, offset, m, 0);
            if (cut->imag != nullptr) callSlot<int>(iadd, cut->instance, 0, x->instance, offset, m, 0);
            // If the cut is not held by its instance after the calls, the host loop below writes
            // every element again from x.
            if (usesInstance(cut)) return cut;
        }
    }
    bringUpToDate(x);
    for (int i = 0; i < cut->length; i++) {
        // Formed in 64 bits so that a large offset plus i cannot wrap round and look like a valid
        // index.
        int64_t k = static_cast<int64_t>(offset) + i;
        bool inside = k >= 0 && k < x->length;
        cut->data[i] = inside ? x->data[k] : Elem<V>(0);
        if (cut->imag != nullptr) cut->imag[i] = inside ? x->imag[k] : Elem<V>(0);
    }
    pushBack(cut);
    return cut;
}

// y's elements put in step with its instance before a plug-in copies them.
template <class V> void stepLockedSource(V *y)
{
    // The lock field has more than two states: 1 goes through unlockCore, any other non-zero value
    // through lockCore, and 0 needs no step.
    if (y == nullptr || y->instance == nullptr || y->locked == 0) return;
    if (y->locked == 1)
        unlockCore(y, 1);
    else
        lockCore(y, 1);
}

// Tries to join the vectors inside the plug-in; false tells catVectors to do it in host memory.
// Only x has to be unlocked, as a locked y is put in step first.
template <class V> bool offerCat(V *cat, V *x, V *y)
{
    if (x->locked || cat->instance == nullptr || x->instance == nullptr || y->instance == nullptr)
        return false;
    bool cplx = cat->imag != nullptr;
    void *rcopy = listSlot(cat, cplx, slotOf("rcopy")), *radd = listSlot(cat, cplx, slotOf("radd"));
    void *icopy = listSlot(cat, cplx, slotOf("icopy")), *iadd = listSlot(cat, cplx, slotOf("iadd"));
    // All four entries are checked before the first call, even if cat is real, so a join is not
    // begun that the plug-in could not complete.
    if (!rcopy || !radd || !icopy || !iadd) return false;
    stepLockedSource(y);
    callSlot<int>(rcopy, cat->instance, x->instance, x->length);
    // y starts where x ended: with lengths 3 and 2, x takes places 0 to 2 and y takes 3 and 4.
    callSlot<int>(radd, cat->instance, x->length, y->instance, 0, y->length, 0);
    if (cplx) {
        callSlot<int>(icopy, cat->instance, x->instance, x->length);
        callSlot<int>(iadd, cat->instance, x->length, y->instance, 0, y->length, 0);
    }
    return usesInstance(cat);
}

// A NULL src stands for a missing part and yields zeros, which lets callers mix real and complex
// vectors without a case of their own.
template <class V> void copyPart(Elem<V> *dst, const Elem<V> *src, int n)
{
    if (n <= 0) return;
    if (src != nullptr)
        memcpy(dst, src, sizeof(Elem<V>) * n);
    else
        std::fill(dst, dst + n, Elem<V>(0));
}

// Returns a new vector in x's plug-in and lock state with y's elements after x's. Neither argument
// may be NULL.
template <class V> V *catVectors(V *x, V *y)
{
    // Two int lengths can add up to more than an int holds, so the sum is checked in 64 bits
    // before it is narrowed.
    int64_t n = static_cast<int64_t>(x->length) + y->length;
    if (n > INT_MAX) {
        errorLine("%s: vector too long\n", memberName<V>("xdvcat"));
        return nullptr;
    }
    V *cat = allocUl<V>(x->plugin, static_cast<int>(n), x->locked ? 0 : 1);
    if (cat == nullptr) return nullptr;
    // One complex argument makes the result complex; the real one contributes zeros to the
    // imaginary part.
    if (x->imag != nullptr || y->imag != nullptr) ialloc(cat);
    if (!x->locked && !y->locked) prepareUnlocked(cat);
    if (offerCat(cat, x, y)) return cat;
    bringUpToDate(x);
    bringUpToDate(y);
    copyPart<V>(cat->data, x->data, x->length);
    copyPart<V>(cat->data + x->length, y->data, y->length);
    if (cat->imag != nullptr) {
        copyPart<V>(cat->imag, x->imag, x->length);
        copyPart<V>(cat->imag + x->length, y->imag, y->length);
    }
    pushBack(cat);
    return cat;
}

// Fills z's real part from re and its imaginary part from im inside the plug-in. When neither
// source is held by its instance there is nothing to gain, and false sends cplxVector to the host
// copy.
template <class V> bool offerCplx(V *z, V *re, V *im)
{
    if (z->instance == nullptr || (!usesInstance(re) && !usesInstance(im))) return false;
    void *rcopy = listSlot(z, true, slotOf("rcopy")), *rcopyi = listSlot(z, true, slotOf("rcopyi"));
    if (rcopy == nullptr || rcopyi == nullptr) return false;
    if (z->locked) {
        stepLockedSource(re);
        stepLockedSource(im);
    }
    if (re != nullptr) callSlot<int>(rcopy, z->instance, re->instance, z->length);
    if (im != nullptr) callSlot<int>(rcopyi, z->instance, im->instance, z->length);
    return usesInstance(z);
}

// Builds a complex vector on the default plug-in, whatever plug-in the sources use. The host copy
// takes the real elements of both sources, so an imaginary part of either one is ignored.
template <class V> V *cplxVector(V *re, V *im)
{
    if (re == nullptr && im == nullptr) return nullptr;
    // The shorter source sets the length, so 5 and 3 elements give 3. If one source is NULL the
    // other alone decides, and the missing part is filled with zeros.
    int n = re == nullptr ? im->length : im == nullptr ? re->length : std::min(re->length, im->length);
    V *z = riallocUl<V>(nullptr, n, 0);
    if (z == nullptr) return nullptr;
    // A missing source does not stand in the way of unlocking; only a locked one does.
    if ((re == nullptr || !re->locked) && (im == nullptr || !im->locked)) prepareUnlocked(z);
    if (offerCplx(z, re, im)) return z;
    bringUpToDate(re);
    bringUpToDate(im);
    if (z->length > 0) {
        copyPart<V>(z->data, re != nullptr ? re->data : nullptr, z->length);
        copyPart<V>(z->imag, im != nullptr ? im->data : nullptr, z->length);
    }
    pushBack(z);
    return z;
}

// ---- conversions ----

// A double becomes a short through a 32-bit integer, of which the low 16
// bits are kept (the short file writers saturate instead).
template <class To, class From> Elem<To> convertElement(Elem<From> v)
{
    // 40000.0 becomes the integer 40000 and, keeping the low 16 bits, the short -25536. Going
    // through int32 also avoids a direct cast from double to short, which is undefined outside the
    // short range.
    if constexpr (std::is_same_v<Elem<To>, int16_t> && !isInteger<From>)
        return static_cast<int16_t>(static_cast<uint16_t>(axSaturateToInt32(v)));
    else if constexpr (std::is_same_v<Elem<To>, int32_t> && !isInteger<From>)
        return axSaturateToInt32(v);
    else
        return static_cast<Elem<To>>(v);
}

// The result is allocated locked, whatever x's state, because the loops write its host buffers; x
// is brought up to date first because they read x's.
template <class To, class From> To *convertVector(From *x)
{
    bringUpToDate(x);
    To *y = allocUl<To>(x->plugin, x->length, 0);
    if (y == nullptr) return nullptr;
    if (x->imag != nullptr) ialloc(y);
    for (int i = 0; i < x->length; i++) y->data[i] = convertElement<To, From>(x->data[i]);
    if (y->imag != nullptr)
        for (int i = 0; i < x->length; i++) y->imag[i] = convertElement<To, From>(x->imag[i]);
    // Follows x's unlocked state only after both parts are filled. The mode is 0 here, unlike the
    // 2 that allocUl uses on vectors without content yet.
    if (!x->locked && y->locked && y->instance != nullptr) {
        unlockCore(y, 0);
        y->locked = 0;
    }
    return y;
}

// ---- lists ----

template <class V> typename Traits<V>::List *listAlloc(int n)
{
    using List = typename Traits<V>::List;
    n = std::max(n, 0);
    // Room for at least one pointer is requested, so even an empty list has an array and a NULL
    // array can only mean failure.
    int64_t bytes = bufferBytes(std::max(n, 1), sizeof(V *));
    if (bytes < 0) {
        if (axGetMemoryVerbose())
            axError(-1, "Can't malloc %lld bytes\n",
                    static_cast<long long>(n) * static_cast<long long>(sizeof(V *)));
        return nullptr;
    }
    auto *list = static_cast<List *>(xaxMalloc(sizeof(List)));
    if (list == nullptr) return nullptr;
    list->vector = static_cast<V **>(xaxMalloc(static_cast<int>(bytes)));
    if (list->vector == nullptr) {
        axFree(list);
        return nullptr;
    }
    list->num_vector = n;
    // Slots start as NULL because listFree frees whatever non-NULL pointer it finds.
    std::fill(list->vector, list->vector + n, nullptr);
    return list;
}

// Only grows a list: an n no larger than the present count returns it unchanged, with no vector
// dropped. A NULL list gives a new one.
template <class V, class List> List *listRealloc(List *list, int n)
{
    if (list == nullptr) return listAlloc<V>(n);
    if (n <= list->num_vector) return list;
    int64_t bytes = bufferBytes(n, sizeof(V *));
    if (bytes < 0) {
        if (axGetMemoryVerbose())
            axError(-1, "Can't realloc %lld bytes\n",
                    static_cast<long long>(n) * static_cast<long long>(sizeof(V *)));
        return nullptr;
    }
    auto **grown = static_cast<V **>(xaxRealloc(list->vector, static_cast<int>(bytes)));
    if (grown == nullptr) return nullptr;
    // Only the added slots are cleared: growing from 2 to 5 sets slots 2 to 4. The list's fields
    // change after the reallocation has succeeded, so on failure its count still fits its array.
    std::fill(grown + list->num_vector, grown + n, nullptr);
    list->vector = grown;
    list->num_vector = n;
    return list;
}

// The list owns its vectors and frees them with itself. A vector placed in two lists, or twice in
// one, would be freed twice, so set a slot to NULL to keep its vector.
template <class List> void listFree(List *list)
{
    if (list == nullptr) return;
    for (int i = 0; i < list->num_vector; i++)
        if (list->vector[i] != nullptr) freeVector(list->vector[i]);
    axFree(list->vector);
    axFree(list);
}

} // namespace axvec

using namespace axvec;

AxPlugin *dvgetplugin(const DVector *x) { return x != nullptr ? x->plugin : nullptr; }
AxPlugin *fvgetplugin(const FVector *x) { return x != nullptr ? x->plugin : nullptr; }
AxPlugin *lvgetplugin(const LVector *x) { return x != nullptr ? x->plugin : nullptr; }
AxPlugin *svgetplugin(const SVector *x) { return x != nullptr ? x->plugin : nullptr; }
// Any non-zero lock state is reported as 1, and a NULL vector as 0.
int dvislocked(const DVector *x) { return x != nullptr && x->locked ? 1 : 0; }
int fvislocked(const FVector *x) { return x != nullptr && x->locked ? 1 : 0; }
int lvislocked(const LVector *x) { return x != nullptr && x->locked ? 1 : 0; }
int svislocked(const SVector *x) { return x != nullptr && x->locked ? 1 : 0; }

// The buffer is not attached to x, which only supplies the plug-in; a NULL x passes a NULL plug-in
// on.
double *dvallocbuf(DVector *x, int n) { return allocElems<DVector>(dvgetplugin(x), n); }
float *fvallocbuf(FVector *x, int n) { return allocElems<FVector>(fvgetplugin(x), n); }
int32_t *lvallocbuf(LVector *x, int n) { return allocElems<LVector>(lvgetplugin(x), n); }
int16_t *svallocbuf(SVector *x, int n) { return allocElems<SVector>(svgetplugin(x), n); }
// Callers must store the returned address themselves, and x->length must still describe the old
// buffer.
double *dvreallocbuf(DVector *x, double *buffer, int n) { return reallocBuffer(x, buffer, n); }
float *fvreallocbuf(FVector *x, float *buffer, int n) { return reallocBuffer(x, buffer, n); }
int32_t *lvreallocbuf(LVector *x, int32_t *buffer, int n) { return reallocBuffer(x, buffer, n); }
int16_t *svreallocbuf(SVector *x, int16_t *buffer, int n) { return reallocBuffer(x, buffer, n); }

double *dvialloc(DVector *x) { return allocImag(x); }
float *fvialloc(FVector *x) { return allocImag(x); }
int32_t *lvialloc(LVector *x) { return allocImag(x); }
int16_t *svialloc(SVector *x) { return allocImag(x); }
void dvifree(DVector *x) { releaseImag(x); }
void fvifree(FVector *x) { releaseImag(x); }
void lvifree(LVector *x) { releaseImag(x); }
void svifree(SVector *x) { releaseImag(x); }
// Dropping the imaginary part is all that makes a vector real, so these do the same as the ifree
// forms; the real elements are not touched.
void dvtoreal(DVector *x) { releaseImag(x); }
void fvtoreal(FVector *x) { releaseImag(x); }
void lvtoreal(LVector *x) { releaseImag(x); }
void svtoreal(SVector *x) { releaseImag(x); }

DVector *xdvalloc(int n) { return allocPlugin<DVector>(nullptr, n); }
FVector *xfvalloc(int n) { return allocPlugin<FVector>(nullptr, n); }
LVector *xlvalloc(int n) { return allocPlugin<LVector>(nullptr, n); }
SVector *xsvalloc(int n) { return allocPlugin<SVector>(nullptr, n); }
DVector *xdvallocplugin(AxPlugin *plugin, int n) { return allocPlugin<DVector>(plugin, n); }
FVector *xfvallocplugin(AxPlugin *plugin, int n) { return allocPlugin<FVector>(plugin, n); }
LVector *xlvallocplugin(AxPlugin *plugin, int n) { return allocPlugin<LVector>(plugin, n); }
SVector *xsvallocplugin(AxPlugin *plugin, int n) { return allocPlugin<SVector>(plugin, n); }
DVector *xdvallocul(AxPlugin *plugin, int n, int unlock_flag)
{
    return allocUl<DVector>(plugin, n, unlock_flag);
}
FVector *xfvallocul(AxPlugin *plugin, int n, int unlock_flag)
{
    return allocUl<FVector>(plugin, n, unlock_flag);
}
LVector *xlvallocul(AxPlugin *plugin, int n, int unlock_flag)
{
    return allocUl<LVector>(plugin, n, unlock_flag);
}
SVector *xsvallocul(AxPlugin *plugin, int n, int unlock_flag)
{
    return allocUl<SVector>(plugin, n, unlock_flag);
}
DVector *xdvalloclike(const DVector *x, int n) { return allocLike(x, n); }
FVector *xfvalloclike(const FVector *x, int n) { return allocLike(x, n); }
LVector *xlvalloclike(const LVector *x, int n) { return allocLike(x, n); }
SVector *xsvalloclike(const SVector *x, int n) { return allocLike(x, n); }
DVector *xdvrialloc(int n) { return riallocUl<DVector>(nullptr, n, 0); }
FVector *xfvrialloc(int n) { return riallocUl<FVector>(nullptr, n, 0); }
LVector *xlvrialloc(int n) { return riallocUl<LVector>(nullptr, n, 0); }
SVector *xsvrialloc(int n) { return riallocUl<SVector>(nullptr, n, 0); }
DVector *xdvriallocul(AxPlugin *plugin, int n, int unlock_flag)
{
    return riallocUl<DVector>(plugin, n, unlock_flag);
}
FVector *xfvriallocul(AxPlugin *plugin, int n, int unlock_flag)
{
    return riallocUl<FVector>(plugin, n, unlock_flag);
}
LVector *xlvriallocul(AxPlugin *plugin, int n, int unlock_flag)
{
    return riallocUl<LVector>(plugin, n, unlock_flag);
}
SVector *xsvriallocul(AxPlugin *plugin, int n, int unlock_flag)
{
    return riallocUl<SVector>(plugin, n, unlock_flag);
}

// The end is included: 0, 0.5, 2 gives 0, 0.5, 1, 1.5, 2. With a zero increment it is the count,
// so 1, 0, 4 gives four ones.
DVector *xdvinit(double start, double increment, double end)
{
    return initUl<DVector>(nullptr, start, increment, end, 0);
}
FVector *xfvinit(float start, float increment, float end)
{
    return initUl<FVector>(nullptr, start, increment, end, 0);
}
LVector *xlvinit(int start, int increment, int end)
{
    return initUl<LVector>(nullptr, start, increment, end, 0);
}
SVector *xsvinit(int start, int increment, int end)
{
    return initUl<SVector>(nullptr, start, increment, end, 0);
}
DVector *xdvinitul(AxPlugin *plugin, double start, double increment, double end, int unlock_flag)
{
    return initUl<DVector>(plugin, start, increment, end, unlock_flag);
}
FVector *xfvinitul(AxPlugin *plugin, float start, float increment, float end, int unlock_flag)
{
    return initUl<FVector>(plugin, start, increment, end, unlock_flag);
}
LVector *xlvinitul(AxPlugin *plugin, int start, int increment, int end, int unlock_flag)
{
    return initUl<LVector>(plugin, start, increment, end, unlock_flag);
}
SVector *xsvinitul(AxPlugin *plugin, int start, int increment, int end, int unlock_flag)
{
    return initUl<SVector>(plugin, start, increment, end, unlock_flag);
}

// These take over the buffer, unlike the fromarray forms, which copy it.
DVector *xdvwrap(double *buffer, int n) { return wrapPlugin<DVector>(nullptr, buffer, n); }
FVector *xfvwrap(float *buffer, int n) { return wrapPlugin<FVector>(nullptr, buffer, n); }
LVector *xlvwrap(int32_t *buffer, int n) { return wrapPlugin<LVector>(nullptr, buffer, n); }
SVector *xsvwrap(int16_t *buffer, int n) { return wrapPlugin<SVector>(nullptr, buffer, n); }
DVector *xdvwrapplugin(AxPlugin *plugin, double *buffer, int n)
{
    return wrapPlugin<DVector>(plugin, buffer, n);
}
FVector *xfvwrapplugin(AxPlugin *plugin, float *buffer, int n)
{
    return wrapPlugin<FVector>(plugin, buffer, n);
}
LVector *xlvwrapplugin(AxPlugin *plugin, int32_t *buffer, int n)
{
    return wrapPlugin<LVector>(plugin, buffer, n);
}
SVector *xsvwrapplugin(AxPlugin *plugin, int16_t *buffer, int n)
{
    return wrapPlugin<SVector>(plugin, buffer, n);
}
DVector *xdvfromarray(const double *array, int n) { return fromArrayPlugin<DVector>(nullptr, array, n); }
FVector *xfvfromarray(const float *array, int n) { return fromArrayPlugin<FVector>(nullptr, array, n); }
LVector *xlvfromarray(const int32_t *array, int n) { return fromArrayPlugin<LVector>(nullptr, array, n); }
SVector *xsvfromarray(const int16_t *array, int n) { return fromArrayPlugin<SVector>(nullptr, array, n); }
DVector *xdvfromarrayplugin(AxPlugin *plugin, const double *array, int n)
{
    return fromArrayPlugin<DVector>(plugin, array, n);
}
FVector *xfvfromarrayplugin(AxPlugin *plugin, const float *array, int n)
{
    return fromArrayPlugin<FVector>(plugin, array, n);
}
LVector *xlvfromarrayplugin(AxPlugin *plugin, const int32_t *array, int n)
{
    return fromArrayPlugin<LVector>(plugin, array, n);
}
SVector *xsvfromarrayplugin(AxPlugin *plugin, const int16_t *array, int n)
{
    return fromArrayPlugin<SVector>(plugin, array, n);
}

DVector *xdvcut(DVector *x, int offset, int length) { return cutVector(x, offset, length); }
FVector *xfvcut(FVector *x, int offset, int length) { return cutVector(x, offset, length); }
LVector *xlvcut(LVector *x, int offset, int length) { return cutVector(x, offset, length); }
SVector *xsvcut(SVector *x, int offset, int length) { return cutVector(x, offset, length); }
DVector *xdvcat(DVector *x, DVector *y) { return catVectors(x, y); }
FVector *xfvcat(FVector *x, FVector *y) { return catVectors(x, y); }
LVector *xlvcat(LVector *x, LVector *y) { return catVectors(x, y); }
SVector *xsvcat(SVector *x, SVector *y) { return catVectors(x, y); }
DVector *xdvcplx(DVector *re, DVector *im) { return cplxVector(re, im); }
FVector *xfvcplx(FVector *re, FVector *im) { return cplxVector(re, im); }
LVector *xlvcplx(LVector *re, LVector *im) { return cplxVector(re, im); }
SVector *xsvcplx(SVector *re, SVector *im) { return cplxVector(re, im); }
// On NULL the old vector still exists, so keep its pointer until the call has succeeded.
DVector *xdvrealloc(DVector *x, int n) { return reallocVector(x, n); }
FVector *xfvrealloc(FVector *x, int n) { return reallocVector(x, n); }
LVector *xlvrealloc(LVector *x, int n) { return reallocVector(x, n); }
SVector *xsvrealloc(SVector *x, int n) { return reallocVector(x, n); }
void xdvfree(DVector *x) { freeRecord(x); }
void xfvfree(FVector *x) { freeRecord(x); }
void xlvfree(LVector *x) { freeRecord(x); }
void xsvfree(SVector *x) { freeRecord(x); }

// Conversions return a new vector and leave x's values and type alone; both must be freed
// separately.
FVector *xdvtofv(DVector *x) { return convertVector<FVector>(x); }
LVector *xdvtolv(DVector *x) { return convertVector<LVector>(x); }
SVector *xdvtosv(DVector *x) { return convertVector<SVector>(x); }
DVector *xsvtodv(SVector *x) { return convertVector<DVector>(x); }
FVector *xsvtofv(SVector *x) { return convertVector<FVector>(x); }
LVector *xsvtolv(SVector *x) { return convertVector<LVector>(x); }

DVectors *xdvsalloc(int n) { return listAlloc<DVector>(n); }
FVectors *xfvsalloc(int n) { return listAlloc<FVector>(n); }
LVectors *xlvsalloc(int n) { return listAlloc<LVector>(n); }
SVectors *xsvsalloc(int n) { return listAlloc<SVector>(n); }
DVectors *xdvsrealloc(DVectors *list, int n) { return listRealloc<DVector>(list, n); }
FVectors *xfvsrealloc(FVectors *list, int n) { return listRealloc<FVector>(list, n); }
LVectors *xlvsrealloc(LVectors *list, int n) { return listRealloc<LVector>(list, n); }
SVectors *xsvsrealloc(SVectors *list, int n) { return listRealloc<SVector>(list, n); }
void xdvsfree(DVectors *list) { listFree(list); }
void xfvsfree(FVectors *list) { listFree(list); }
void xlvsfree(LVectors *list) { listFree(list); }
void xsvsfree(SVectors *list) { listFree(list); }
