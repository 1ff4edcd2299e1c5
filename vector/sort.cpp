// Sorting and order statistics, written once over the element type.

#include "vector/sort.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vector/math_core.h"

namespace axvec {

// A total order: not-a-number after every number, -0 before +0. Sorts
// need a strict weak order; the plain comparison is none once a NaN is
// present.
template <class E> int totalCompare(E a, E b)
{
    if constexpr (std::is_integral_v<E>) {
        // Subtracting the values instead could overflow for int32_t.
        return (a > b) - (a < b);
    } else {
        bool a_nan = std::isnan(a), b_nan = std::isnan(b);
        // A lone NaN ranks above the other value, and two NaNs tie.
        if (a_nan || b_nan) return static_cast<int>(a_nan) - static_cast<int>(b_nan);
        if (a != b) return a < b ? -1 : 1;
        // For a = -0 and b = +0 this is 0 - 1 = -1, which puts the negative zero first.
        return static_cast<int>(std::signbit(b)) - static_cast<int>(std::signbit(a));
    }
}

// Packs both arrays behind the single data pointer that the heap sort callbacks receive.
template <class E> struct ComplexParts {
    E *re;
    E *im;
};

template <class E> int compareComplex(const void *data, int i, int j)
{
    auto *parts = static_cast<const ComplexParts<E> *>(data);
    int by_real = totalCompare(parts->re[i], parts->re[j]);
    return by_real != 0 ? by_real : totalCompare(parts->im[i], parts->im[j]);
}

template <class E> void swapComplex(void *data, void *, int i, int j)
{
    auto *parts = static_cast<ComplexParts<E> *>(data);
    std::swap(parts->re[i], parts->re[j]);
    std::swap(parts->im[i], parts->im[j]);
}

template <class V> void sortVector(V *x)
{
    using E = Elem<V>;
    // A true result from offerInPlace means the sort is already done, so the host arrays are left
    // alone.
    if (x == nullptr || x->length <= 1 || offerInPlace(x, slotOf("sort"), x->length)) return;
    // This object lives until the function returns and so spans both sort branches.
    HostChange<V> host(x);
    if (x->imag == nullptr) {
        std::sort(x->data, x->data + x->length, [](E a, E b) { return totalCompare(a, b) < 0; });
        return;
    }
    // The heap sort moves both parts together without extra memory.
    ComplexParts<E> parts{x->data, x->imag};
    axHeapSort(&parts, nullptr, x->length, compareComplex<E>, swapComplex<E>);
}

template <class V> using Median = std::conditional_t<isSingle<V>, float, double>;

template <class V> Median<V> median(V *x)
{
    using M = Median<V>;
    if (x == nullptr || x->length <= 0) return 0;
    double served;
    if (offerValue(x, slotOf("median"), &served, x->length)) return static_cast<M>(served);
    sortVector(x);
    // If a slot did the sorting, the host copy may still hold the old order, so it is synchronised
    // before the middle elements are read.
    if (usesInstance(x) && listSlot(x, x->imag != nullptr, slotOf("sort")) != nullptr) syncVector(x);
    int n = x->length;
    if (n % 2 == 1) return static_cast<M>(x->data[n / 2]);
    // Both values are converted before the addition, so two large integers cannot overflow. {4, 1,
    // 3, 2} sorts to 1, 2, 3, 4 and gives (2 + 3) * 0.5 = 2.5.
    return (static_cast<M>(x->data[n / 2 - 1]) + static_cast<M>(x->data[n / 2])) * static_cast<M>(0.5);
}

template <class E> int compareValues(const void *values, int i, int j)
{
    auto *v = static_cast<const E *>(values);
    return v[i] < v[j] ? -1 : v[i] > v[j] ? 1 : 0;
}

// Values and index entries move in step, so an index array filled with 0, 1, 2 and so on ends up
// naming the original position of each sorted value. The index pointer must be valid.
template <class E> void swapValues(void *values, void *index, int i, int j)
{
    auto *v = static_cast<E *>(values);
    auto *k = static_cast<int *>(index);
    std::swap(v[i], v[j]);
    std::swap(k[i], k[j]);
}

// Sift down from the 1-based heap position r in a heap of size m; on a tie
// the left child is taken.
void siftDown(void *data, void *aux, int r, int m, AxHeapSortCompare compare, AxHeapSortSwap swap)
{
    // The child position is 64-bit because doubling r could pass the int range. Callbacks take
    // 0-based indices, hence each - 1.
    for (int64_t c = 2 * static_cast<int64_t>(r); c <= m; c *= 2) {
        // The test c < m keeps the comparison from reading a right child beyond the heap.
        if (c < m && compare(data, static_cast<int>(c) - 1, static_cast<int>(c)) < 0) c++;
        if (compare(data, r - 1, static_cast<int>(c) - 1) >= 0) return;
        swap(data, aux, r - 1, static_cast<int>(c) - 1);
        r = static_cast<int>(c);
    }
}

} // namespace axvec

using namespace axvec;

void dvsort(DVector *x) { sortVector(x); }
void fvsort(FVector *x) { sortVector(x); }
void lvsort(LVector *x) { sortVector(x); }
void svsort(SVector *x) { sortVector(x); }

double dvmedian(DVector *x) { return median(x); }
float fvmedian(FVector *x) { return median(x); }
double lvmedian(LVector *x) { return median(x); }
double svmedian(SVector *x) { return median(x); }

void axHeapSort(void *data, void *aux, int count, AxHeapSortCompare compare, AxHeapSortSwap swap)
{
    // Builds the heap from the last parent up to the root, so both subtrees are heaps already when
    // a node is sifted. A count of 0 or 1 triggers no callback.
    for (int r = count / 2; r >= 1; r--) siftDown(data, aux, r, count, compare, swap);
    while (count > 1) {
        // Moves the largest remaining element to its final place at the end, then repairs the
        // shorter heap. {2, 3, 1} becomes the heap {3, 2, 1}, and the first swap gives {1, 2, 3}
        // with 3 settled. Equal elements may change their order.
        swap(data, aux, count - 1, 0);
        count--;
        if (count >= 2) siftDown(data, aux, 1, count, compare, swap);
    }
}

int dvsortidxcmp(const void *values, int i, int j) { return compareValues<double>(values, i, j); }
int fvsortidxcmp(const void *values, int i, int j) { return compareValues<float>(values, i, j); }
int lvsortidxcmp(const void *values, int i, int j) { return compareValues<int32_t>(values, i, j); }
int svsortidxcmp(const void *values, int i, int j) { return compareValues<int16_t>(values, i, j); }
void dvsortidxswap(void *values, void *index, int i, int j) { swapValues<double>(values, index, i, j); }
void fvsortidxswap(void *values, void *index, int i, int j) { swapValues<float>(values, index, i, j); }
void lvsortidxswap(void *values, void *index, int i, int j) { swapValues<int32_t>(values, index, i, j); }
void svsortidxswap(void *values, void *index, int i, int j) { swapValues<int16_t>(values, index, i, j); }
