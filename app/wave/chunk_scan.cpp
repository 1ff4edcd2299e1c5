// The scan runs on vectors when the values of a point fill the lanes
// evenly (1, 2, 4 or 8 values per point): one pass for the extremes of
// each lane (and of each run of vectors), then a search from the start for
// the first point that holds one of them, which tells which extreme came
// first; the runs' extremes show where to look. Vectors are 32 bytes
// where the processor has AVX2, else 16.

#include "app/wave/chunk_scan.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace ov_thin {

namespace {

// Point after point, so that the chunk is read once in its order: a point
// of a spectrogram holds hundreds of values, and a walk down each value
// index in turn read the chunk again for every one of them. The running
// extremes are kept in arrays of their own, which the compiler updates a
// vector of value indices at a time. A value above the highest cannot be
// below the lowest, so the two tests need no order.
template <typename T> void scanExact(const T *x, int64_t n, int v, ValueExtremes<T> *out)
{
    std::vector<T> low(x, x + v), high(x, x + v);
    std::vector<int64_t> low_pos(static_cast<size_t>(v), 0), high_pos(static_cast<size_t>(v), 0);
    T *lo = low.data(), *hi = high.data();
    int64_t *lo_pos = low_pos.data(), *hi_pos = high_pos.data();
    for (int64_t i = 1; i < n; i++) {
        const T *point = x + i * v;
        for (int j = 0; j < v; j++) {
            const T value = point[j];
            const bool above = value > hi[j];
            const bool below = value < lo[j];
            hi[j] = above ? value : hi[j];
            hi_pos[j] = above ? i : hi_pos[j];
            lo[j] = below ? value : lo[j];
            lo_pos[j] = below ? i : lo_pos[j];
        }
    }
    for (int j = 0; j < v; j++) out[j] = ValueExtremes<T>{lo[j], hi[j], lo_pos[j], hi_pos[j]};
}

// Records the first point of its value index that holds one of the
// index's extremes; found has a bit per value index.
template <typename T>
void noteFirstHit(const T *x, int64_t i, int v_shift, ValueExtremes<T> *out, unsigned *found)
{
    const int j = static_cast<int>(i & ((1 << v_shift) - 1));
    const bool is_high = x[i] == out[j].high;
    const bool is_low = x[i] == out[j].low;
    if ((*found & (1u << j)) != 0 || (!is_high && !is_low)) return;
    const int64_t point = i >> v_shift;
    out[j].high_pos = is_high ? point : point + 1;
    out[j].low_pos = is_low ? point : point + 1;
    *found |= 1u << j;
}

// Notes the lanes set in a comparison result (all ones per lane), read as
// 64-bit words, in the order of the values; base is the first value.
template <typename T, int kWords>
[[gnu::always_inline]] inline void noteHitLanes(const uint64_t *words, const T *x, int64_t base, int v_shift,
                                                ValueExtremes<T> *out, unsigned *found)
{
    constexpr int kLaneBits = 8 * static_cast<int>(sizeof(T));
    constexpr uint64_t kLaneMask = kLaneBits == 64 ? ~0ull : (1ull << kLaneBits) - 1;
    for (int w = 0; w < kWords; w++) {
        for (uint64_t bits = words[w]; bits != 0;) {
            const int lane = __builtin_ctzll(bits) / kLaneBits;
            noteFirstHit(x, base + w * (64 / kLaneBits) + lane, v_shift, out, found);
            bits &= ~(kLaneMask << (lane * kLaneBits));
        }
    }
}

// Lane l of turned gets lane (l + kShift) mod kLanes of lanes: a rotation
// whose lane indexes are constants, as both compilers' shuffle wants.
// (Pairing lanes by l xor kShift, which crosses the halves of a 32-byte
// vector once only, measured slower here.)
template <int kShift, int kLanes, typename Vector, int... kLane>
[[gnu::always_inline]] inline void rotateLanes(const Vector &lanes, Vector &turned,
                                               std::integer_sequence<int, kLane...>)
{
    turned = __builtin_shufflevector(lanes, lanes, ((kLane + kShift) % kLanes)...);
}

// Folds the lanes of each value index together: afterwards every lane
// holds the extreme over all lanes of its value index (lane l holds value
// index l mod v). Rotations by multiples of v keep the value indexes apart.
template <int kLanes, int kShift, int v, typename Vector>
[[gnu::always_inline]] inline void foldLanes(Vector &lo, Vector &hi)
{
    if constexpr (kShift >= v) {
        constexpr auto lane_indexes = std::make_integer_sequence<int, kLanes>{};
        Vector lo_turned, hi_turned;
        rotateLanes<kShift, kLanes>(lo, lo_turned, lane_indexes);
        rotateLanes<kShift, kLanes>(hi, hi_turned, lane_indexes);
        lo = lo_turned < lo ? lo_turned : lo;
        hi = hi_turned > hi ? hi_turned : hi;
        foldLanes<kLanes, kShift / 2, v, Vector>(lo, hi);
    }
}

// The search for first hits over two vectors at x + i, in order: notes
// the lanes that hold a target and drops the value indexes found from
// active.
template <typename T, int kBytes, int v, typename Vector, typename Mask>
[[gnu::always_inline]] inline void searchPair(const T *x, int64_t i, const Vector &target_lo,
                                              const Vector &target_hi, Mask &active, ValueExtremes<T> *out,
                                              unsigned *found)
{
    constexpr int kLanes = kBytes / static_cast<int>(sizeof(T));
    constexpr int v_shift = v == 1 ? 0 : v == 2 ? 1 : v == 4 ? 2 : 3;
    Vector a, b;
    memcpy(&a, x + i, sizeof a);
    memcpy(&b, x + i + kLanes, sizeof b);
    const Mask hits_a = ((a == target_lo) | (a == target_hi)) & active;
    const Mask hits_b = ((b == target_lo) | (b == target_hi)) & active;
    uint64_t words[2 * kBytes / 8];
    memcpy(words, &hits_a, kBytes);
    memcpy(words + kBytes / 8, &hits_b, kBytes);
    uint64_t any = 0;
    for (uint64_t word : words) any |= word;
    if (any == 0) return;
    const unsigned before = *found;
    noteHitLanes<T, 2 * kBytes / 8>(words, x, i, v_shift, out, found);
    if (*found == before) return;
    std::remove_cvref_t<decltype(hits_a[0])> lanes_active[kLanes];
    for (int l = 0; l < kLanes; l++) lanes_active[l] = (*found & (1u << (l & (v - 1)))) != 0 ? 0 : -1;
    memcpy(&active, lanes_active, sizeof active);
}

// Up to this many runs of steps keep their extremes for the search.
constexpr int kMaxRuns = 64;
// Up to this many values a chunk is scanned with the positions kept in the
// pass (so that the positions of every lane fit a 16-bit lane).
constexpr int64_t kTrackedValues = 16384;

// One pass that keeps, beside the extremes of each lane, the vector where
// each was first seen: a short chunk (a peak block) then needs no second
// search, whose branches cost more than the pass. Only a strictly lower
// (higher) value moves a lane's position, so each lane keeps the first
// value that holds its extreme; the lanes of a value index are then folded
// to the extreme and the first value index that holds it.
template <typename T, int kBytes, int v>
[[gnu::always_inline]] inline void scanTracked(const T *x, int64_t n, ValueExtremes<T> *out)
{
    constexpr int kLanes = kBytes / static_cast<int>(sizeof(T));
    constexpr int v_shift = v == 1 ? 0 : v == 2 ? 1 : v == 4 ? 2 : 3;
    typedef T Vector __attribute__((vector_size(kBytes)));
    typedef decltype(Vector{} == Vector{}) Mask;
    const int64_t count = n * v;
    Vector lo, hi;
    memcpy(&lo, x, sizeof lo);
    hi = lo;
    Mask lo_at = {}, hi_at = {}, at = {};
    typedef std::remove_cvref_t<decltype(at[0])> Lane;
    int64_t i = kLanes;
    for (; i + kLanes <= count; i += kLanes) {
        Vector a;
        memcpy(&a, x + i, sizeof a);
        at += 1;
        const Mask below = a < lo;
        const Mask above = a > hi;
        lo = below ? a : lo;
        lo_at = below ? at : lo_at;
        hi = above ? a : hi;
        hi_at = above ? at : hi_at;
    }
    Lane lane_indexes[kLanes];
    for (int l = 0; l < kLanes; l++) lane_indexes[l] = static_cast<Lane>(l);
    Mask lane;
    memcpy(&lane, lane_indexes, sizeof lane);
    Vector lo_all = lo, hi_all = hi;
    foldLanes<kLanes, kLanes / 2, v, Vector>(lo_all, hi_all);
    // Value indexes of the lanes holding the extreme, the others past every
    // one; the highs' are complemented, so that the fold's maximum is the
    // complement of their minimum.
    constexpr Lane kNone = static_cast<Lane>(kTrackedValues);
    Mask lo_first = lo == lo_all ? lo_at * kLanes + lane : kNone;
    Mask hi_first = ~(hi == hi_all ? hi_at * kLanes + lane : kNone);
    foldLanes<kLanes, kLanes / 2, v, Mask>(lo_first, hi_first);
    hi_first = ~hi_first;
    // An extreme no lane equals (a NaN among doubles) counts from the start.
    lo_first = lo_first == kNone ? 0 : lo_first;
    hi_first = hi_first == kNone ? 0 : hi_first;
    for (int j = 0; j < v; j++)
        out[j] = {lo_all[j], hi_all[j], static_cast<int64_t>(lo_first[j]) >> v_shift,
                  static_cast<int64_t>(hi_first[j]) >> v_shift};
    // The values past the last whole vector come after every one above.
    for (; i < count; i++) {
        ValueExtremes<T> &e = out[i & (v - 1)];
        if (x[i] < e.low) {
            e.low = x[i];
            e.low_pos = i >> v_shift;
        }
        if (x[i] > e.high) {
            e.high = x[i];
            e.high_pos = i >> v_shift;
        }
    }
}

// The extremes of each lane over the four vectors at p.
template <int kLanes, typename T, typename Vector>
[[gnu::always_inline]] inline void groupExtremes(const T *p, Vector &lo, Vector &hi)
{
    Vector a, b, c, d;
    memcpy(&a, p, sizeof a);
    memcpy(&b, p + kLanes, sizeof b);
    memcpy(&c, p + 2 * kLanes, sizeof c);
    memcpy(&d, p + 3 * kLanes, sizeof d);
    const Vector lo_ab = a < b ? a : b, lo_cd = c < d ? c : d;
    const Vector hi_ab = a > b ? a : b, hi_cd = c > d ? c : d;
    lo = lo_ab < lo_cd ? lo_ab : lo_cd;
    hi = hi_ab > hi_cd ? hi_ab : hi_cd;
}

// The next group at p into the running extremes of each lane and the
// group where each was first reached.
template <int kLanes, typename T, typename Vector, typename Mask>
[[gnu::always_inline]] inline void takeGroup(const T *p, Vector &lo, Vector &hi, Mask &lo_at, Mask &hi_at,
                                             Mask &at)
{
    Vector group_lo, group_hi;
    groupExtremes<kLanes>(p, group_lo, group_hi);
    at += 1;
    lo_at = group_lo < lo ? at : lo_at;
    hi_at = group_hi > hi ? at : hi_at;
    lo = group_lo < lo ? group_lo : lo;
    hi = group_hi > hi ? group_hi : hi;
}

// Integer samples of a short chunk: one pass over groups of four vectors
// keeps, beside the extremes of each lane, the group where each lane first
// reached its extreme, at a fraction of the work of keeping the vector (a
// minimum and a maximum per vector, one choice per group). The lanes of a
// value index are folded to its extremes and the first group that holds
// one; a look into that group finds the exact first point, and tells the
// other extreme's order: in the same group it is found too, else it lies in
// a later group, whose last point stands for it. A count that is no
// multiple of a group ends with a group that overlaps the one before it:
// only a strictly lower (higher) value moves a position, so the values
// seen again move none. Doubles keep the pass above, for its way with NaN.
template <typename T, int kBytes, int v>
[[gnu::always_inline]] inline void scanGrouped(const T *x, int64_t n, ValueExtremes<T> *out)
{
    constexpr int kLanes = kBytes / static_cast<int>(sizeof(T));
    constexpr int64_t kGroup = 4 * kLanes;
    constexpr int v_shift = v == 1 ? 0 : v == 2 ? 1 : v == 4 ? 2 : 3;
    typedef T Vector __attribute__((vector_size(kBytes)));
    typedef decltype(Vector{} == Vector{}) Mask;
    const int64_t count = n * v;
    const auto group_start = [count](int64_t g) { return std::min(g * kGroup, count - kGroup); };
    Vector lo, hi;
    groupExtremes<kLanes>(x, lo, hi);
    Mask lo_at = {}, hi_at = {}, at = {};
    typedef std::remove_cvref_t<decltype(at[0])> Lane;
    for (const T *p = x + kGroup; p + kGroup <= x + count; p += kGroup)
        takeGroup<kLanes>(p, lo, hi, lo_at, hi_at, at);
    if (count % kGroup != 0) takeGroup<kLanes>(x + count - kGroup, lo, hi, lo_at, hi_at, at);
    Vector lo_all = lo, hi_all = hi;
    foldLanes<kLanes, kLanes / 2, v, Vector>(lo_all, hi_all);
    // The first group of each value index holding its extreme; the highs'
    // complemented, so that the fold's maximum is their minimum.
    constexpr Lane kNone = static_cast<Lane>(kTrackedValues);
    Mask lo_group = lo == lo_all ? lo_at : kNone;
    Mask hi_group = ~(hi == hi_all ? hi_at : kNone);
    foldLanes<kLanes, kLanes / 2, v, Mask>(lo_group, hi_group);
    hi_group = ~hi_group;
    int64_t first_start[v];
    for (int j = 0; j < v; j++) first_start[j] = group_start(std::min<int64_t>(lo_group[j], hi_group[j]));
    // The offset in its group of the first value of each lane's value index
    // that holds an extreme, the group past its end when none does.
    Lane lane_indexes[kLanes];
    for (int l = 0; l < kLanes; l++) lane_indexes[l] = static_cast<Lane>(l);
    Mask lane;
    memcpy(&lane, lane_indexes, sizeof lane);
    const Mask lane_index = lane & (v - 1);
    Mask lo_first = lane * 0 + static_cast<Lane>(kGroup);
    Mask hi_first = lo_first;
    for (int k = 3; k >= 0; k--) {
        Vector a;
        memcpy(&a, x + first_start[0] + k * kLanes, sizeof a);
        for (int j = 1; j < v; j++) {
            Vector b;
            memcpy(&b, x + first_start[j] + k * kLanes, sizeof b);
            a = lane_index == static_cast<Lane>(j) ? b : a;
        }
        const Mask offset = lane + static_cast<Lane>(k * kLanes);
        lo_first = a == lo_all ? offset : lo_first;
        hi_first = a == hi_all ? offset : hi_first;
    }
    hi_first = ~hi_first;
    foldLanes<kLanes, kLanes / 2, v, Mask>(lo_first, hi_first);
    hi_first = ~hi_first;
    const auto last_point = [count](int64_t g) { return (std::min((g + 1) * kGroup, count) - 1) >> v_shift; };
    for (int j = 0; j < v; j++) {
        const int64_t lo_g = lo_group[j], hi_g = hi_group[j];
        out[j] = {lo_all[j], hi_all[j],
                  lo_g <= hi_g ? (first_start[j] + lo_first[j]) >> v_shift : last_point(lo_g),
                  hi_g <= lo_g ? (first_start[j] + hi_first[j]) >> v_shift : last_point(hi_g)};
    }
}

// One pass for the extremes of each lane keeps the extremes of each run of
// steps (four vectors a step) as well; the search for the first point
// holding an extreme then compares the runs' extremes and reads the values
// of the first runs that hold one only. Vectors live in this one body and
// its inlined helpers (never passed by value), so that the AVX2 copy and
// the plain one share it.
template <typename T, int kBytes, int v>
[[gnu::always_inline]] inline void scanLanes(const T *x, int64_t n, ValueExtremes<T> *out)
{
    constexpr int kLanes = kBytes / static_cast<int>(sizeof(T));
    constexpr int kStep = 4 * kLanes;
    if constexpr (v > kLanes) {
        scanExact(x, n, v, out); // not reached: the caller checks
        return;
    }
    if (n * v <= kTrackedValues) {
        if constexpr (std::is_integral_v<T>)
            scanGrouped<T, kBytes, v>(x, n, out);
        else
            scanTracked<T, kBytes, v>(x, n, out);
        return;
    }
    typedef T Vector __attribute__((vector_size(kBytes)));
    typedef decltype(Vector{} == Vector{}) Mask;
    const int64_t count = n * v;
    const int64_t steps = count / kStep;
    const int64_t run_steps = (steps + kMaxRuns - 1) / kMaxRuns;
    const int runs = static_cast<int>((steps + run_steps - 1) / run_steps);
    Vector run_lo[kMaxRuns], run_hi[kMaxRuns];
    Vector lo, hi;
    memcpy(&lo, x, sizeof lo);
    hi = lo;
    int64_t i = 0;
    for (int r = 0; r < runs; r++) {
        const int64_t end = std::min(steps, (r + 1) * run_steps) * kStep;
        Vector a, b, c, d;
        memcpy(&a, x + i, sizeof a);
        memcpy(&b, x + i + kLanes, sizeof b);
        memcpy(&c, x + i + 2 * kLanes, sizeof c);
        memcpy(&d, x + i + 3 * kLanes, sizeof d);
        Vector lo_ab = a < b ? a : b, lo_cd = c < d ? c : d;
        Vector hi_ab = a > b ? a : b, hi_cd = c > d ? c : d;
        Vector r_lo = lo_ab < lo_cd ? lo_ab : lo_cd;
        Vector r_hi = hi_ab > hi_cd ? hi_ab : hi_cd;
        for (i += kStep; i < end; i += kStep) {
            memcpy(&a, x + i, sizeof a);
            memcpy(&b, x + i + kLanes, sizeof b);
            memcpy(&c, x + i + 2 * kLanes, sizeof c);
            memcpy(&d, x + i + 3 * kLanes, sizeof d);
            lo_ab = a < b ? a : b;
            lo_cd = c < d ? c : d;
            hi_ab = a > b ? a : b;
            hi_cd = c > d ? c : d;
            lo_ab = lo_ab < lo_cd ? lo_ab : lo_cd;
            hi_ab = hi_ab > hi_cd ? hi_ab : hi_cd;
            r_lo = lo_ab < r_lo ? lo_ab : r_lo;
            r_hi = hi_ab > r_hi ? hi_ab : r_hi;
        }
        run_lo[r] = r_lo;
        run_hi[r] = r_hi;
        lo = r_lo < lo ? r_lo : lo;
        hi = r_hi > hi ? r_hi : hi;
    }
    // The rest a vector at a time; the last vector overlaps the ones before
    // it and ends with the run (count and kLanes are multiples of v, so its
    // lanes hold the same value indexes).
    for (; i + kLanes <= count; i += kLanes) {
        Vector a;
        memcpy(&a, x + i, sizeof a);
        lo = a < lo ? a : lo;
        hi = a > hi ? a : hi;
    }
    if (i < count) {
        Vector a;
        memcpy(&a, x + count - kLanes, sizeof a);
        lo = a < lo ? a : lo;
        hi = a > hi ? a : hi;
    }
    foldLanes<kLanes, kLanes / 2, v, Vector>(lo, hi);
    for (int j = 0; j < v; j++) out[j] = {lo[j], hi[j], 0, 0};
    const Vector target_lo = lo;
    const Vector target_hi = hi;
    Mask active = (target_lo == target_lo) | (target_lo != target_lo);
    constexpr int v_shift = v == 1 ? 0 : v == 2 ? 1 : v == 4 ? 2 : 3;
    constexpr unsigned all = (1u << v) - 1;
    unsigned found = 0;
    // Runs in order; a run whose extremes hold no target of an index still
    // searched is skipped whole.
    for (int r = 0; r < runs && found != all; r++) {
        const Mask hits = ((run_lo[r] == target_lo) | (run_hi[r] == target_hi)) & active;
        uint64_t words[kBytes / 8];
        memcpy(words, &hits, kBytes);
        uint64_t any = 0;
        for (uint64_t word : words) any |= word;
        if (any == 0) continue;
        const int64_t end = std::min(steps, (r + 1) * run_steps) * kStep;
        for (i = r * run_steps * kStep; i < end && found != all; i += 2 * kLanes)
            searchPair<T, kBytes, v>(x, i, target_lo, target_hi, active, out, &found);
    }
    for (i = steps * kStep; i + 2 * kLanes <= count && found != all; i += 2 * kLanes)
        searchPair<T, kBytes, v>(x, i, target_lo, target_hi, active, out, &found);
    for (; i < count && found != all; i++) noteFirstHit(x, i, v_shift, out, &found);
}

// The scans for a known number of values per point; chunks too short for
// the vectors' groups take the plain scan.
template <typename T, int v> void scanFor16(const T *x, int64_t n, int, ValueExtremes<T> *out)
{
    if (n * v < 4 * (16 / static_cast<int>(sizeof(T))))
        scanExact(x, n, v, out);
    else
        scanLanes<T, 16, v>(x, n, out);
}

template <typename T, int v>
__attribute__((target("avx2"))) void scanFor32(const T *x, int64_t n, int, ValueExtremes<T> *out)
{
    if (n * v < 4 * (32 / static_cast<int>(sizeof(T))))
        scanExact(x, n, v, out);
    else
        scanLanes<T, 32, v>(x, n, out);
}

// The sign bits of the bytes of a comparison result, the first byte's in
// bit 0. (Each calls its instruction itself: an intrinsic must be called
// from a function built for its processor.)
__attribute__((target("avx2"))) inline uint64_t byteSigns32(const void *mask)
{
    __m256i bytes;
    memcpy(&bytes, mask, sizeof bytes);
    return static_cast<uint32_t>(_mm256_movemask_epi8(bytes));
}

inline uint64_t byteSigns16(const void *mask)
{
    __m128i bytes;
    memcpy(&bytes, mask, sizeof bytes);
    return static_cast<uint32_t>(_mm_movemask_epi8(bytes));
}

template <int kBytes, typename Mask> [[gnu::always_inline]] inline uint64_t byteSigns(const Mask &mask)
{
    static_assert(sizeof(Mask) == kBytes);
    if constexpr (kBytes == 32)
        return byteSigns32(&mask);
    else
        return byteSigns16(&mask);
}

// The first points of value index j of the group at x (four vectors) that
// hold the run's low and high, as positions from base: the two extremes of
// a run whose first hits lie in one group. Each comparison's byte signs go
// into two words (a group of 16-byte vectors fills the first only), where
// the bytes of value index j are picked.
template <typename T, int kBytes, int v>
[[gnu::always_inline]] inline void orderInGroup(const T *x, int j, int64_t base, ValueExtremes<T> &e)
{
    constexpr int kLanes = kBytes / static_cast<int>(sizeof(T));
    constexpr int kLaneBytes = static_cast<int>(sizeof(T));
    typedef T Vector __attribute__((vector_size(kBytes)));
    const Vector low = Vector{} + e.low, high = Vector{} + e.high;
    uint64_t low_bits[2] = {0, 0}, high_bits[2] = {0, 0};
    for (int k = 0; k < 4; k++) {
        Vector a;
        memcpy(&a, x + k * kLanes, sizeof a);
        const int word = k * kBytes / 64, shift = k * kBytes % 64;
        low_bits[word] |= byteSigns<kBytes>(a == low) << shift;
        high_bits[word] |= byteSigns<kBytes>(a == high) << shift;
    }
    uint64_t of_j = 0;
    for (int byte = 0; byte < 64; byte += v * kLaneBytes)
        of_j |= ((uint64_t{1} << kLaneBytes) - 1) << (byte + j * kLaneBytes);
    const auto first = [of_j](const uint64_t *bits) {
        const uint64_t head = bits[0] & of_j;
        const int byte = head != 0 ? __builtin_ctzll(head) : 64 + __builtin_ctzll(bits[1] & of_j);
        return byte / (v * kLaneBytes);
    };
    e.low_pos = base + first(low_bits);
    e.high_pos = base + first(high_bits);
}

// Lanes from kFirst of low and of high, interleaved (low first): 16-bit
// lanes read as 32-bit keys whose upper half is high's lane.
template <int kFirst, int kLanes, typename Vector, int... kLane>
[[gnu::always_inline]] inline void interleaveLanes(const Vector &low, const Vector &high, Vector &pairs,
                                                   std::integer_sequence<int, kLane...>)
{
    pairs = __builtin_shufflevector(low, high,
                                    (kLane % 2 == 0 ? kFirst + kLane / 2 : kLanes + kFirst + kLane / 2)...);
}

// Runs of 16-bit values a group of four vectors at a time, as the short
// scan takes them: the extremes of each lane and the group where each lane
// first reached its extreme. A lane's extreme and its group make one 32-bit
// key (the value above, the group below, in unsigned order), so that one
// fold over the lanes of a value index gives its extreme and the first
// group holding it. The extremes in different groups are ordered by them;
// only when both come first in one group is that group searched.
// (T is int16_t and Key uint32_t, as parameters: vector types must depend
// on one inside a template.)
template <typename T, typename Key, int kBytes, int v>
[[gnu::always_inline]] inline void scanBlocks16(const T *x, int64_t blocks, int64_t n, ValueExtremes<T> *out)
{
    constexpr int kLanes = kBytes / 2;
    constexpr int kHalf = kLanes / 2;
    constexpr int64_t kGroup = 4 * kLanes;
    typedef T Vector __attribute__((vector_size(kBytes)));
    typedef decltype(Vector{} == Vector{}) Mask;
    typedef Key Keys __attribute__((vector_size(kBytes)));
    const int64_t values = n * v;
    // A run that is no whole number of groups ends with a group that
    // overlaps the one before it, as in the short scan.
    const int64_t groups = (values + kGroup - 1) / kGroup;
    const auto group_start = [values](int64_t g) { return std::min(g * kGroup, values - kGroup); };
    constexpr auto pair_indexes = std::make_integer_sequence<int, kLanes>{};
    const Vector bias = Vector{} + static_cast<T>(INT16_MIN);
    for (int64_t b = 0; b < blocks; b++, x += values, out += v) {
        Vector lo, hi;
        groupExtremes<kLanes>(x, lo, hi);
        Mask lo_at = {}, hi_at = {}, at = {};
        for (int64_t g = 1; g < groups; g++) takeGroup<kLanes>(x + group_start(g), lo, hi, lo_at, hi_at, at);
        // Lows: the smallest key is the lowest value, first reached. Highs:
        // the group counted down, so that the largest key is the highest
        // value, first reached.
        const Vector lo_value = lo ^ bias, hi_value = hi ^ bias;
        const Vector hi_group = static_cast<Vector>(~hi_at);
        Keys lo_keys[2], hi_keys[2];
        Vector lo_pairs[2], hi_pairs[2];
        interleaveLanes<0, kLanes>(static_cast<Vector>(lo_at), lo_value, lo_pairs[0], pair_indexes);
        interleaveLanes<kHalf, kLanes>(static_cast<Vector>(lo_at), lo_value, lo_pairs[1], pair_indexes);
        interleaveLanes<0, kLanes>(hi_group, hi_value, hi_pairs[0], pair_indexes);
        interleaveLanes<kHalf, kLanes>(hi_group, hi_value, hi_pairs[1], pair_indexes);
        memcpy(lo_keys, lo_pairs, sizeof lo_keys);
        memcpy(hi_keys, hi_pairs, sizeof hi_keys);
        Key lo_key[v], hi_key[v];
        if constexpr (v <= kHalf) {
            // Lanes l and l + kHalf hold the same value index.
            Keys lo_all = lo_keys[0] < lo_keys[1] ? lo_keys[0] : lo_keys[1];
            Keys hi_all = hi_keys[0] > hi_keys[1] ? hi_keys[0] : hi_keys[1];
            foldLanes<kHalf, kHalf / 2, v, Keys>(lo_all, hi_all);
            for (int j = 0; j < v; j++) lo_key[j] = lo_all[j], hi_key[j] = hi_all[j];
        } else {
            for (int j = 0; j < v; j++)
                lo_key[j] = lo_keys[j / kHalf][j % kHalf], hi_key[j] = hi_keys[j / kHalf][j % kHalf];
        }
        for (int j = 0; j < v; j++) {
            ValueExtremes<T> &e = out[j];
            e.low = static_cast<T>((lo_key[j] >> 16) ^ 0x8000u);
            e.high = static_cast<T>((hi_key[j] >> 16) ^ 0x8000u);
            const int64_t low_group = lo_key[j] & 0xffffu;
            const int64_t high_group = 0xffffu - (hi_key[j] & 0xffffu);
            if (low_group != high_group) {
                e.low_pos = group_start(low_group) / v;
                e.high_pos = group_start(high_group) / v;
            } else {
                const int64_t start = group_start(low_group);
                orderInGroup<T, kBytes, v>(x + start, j, start / v, e);
            }
        }
    }
}

// Whole runs through the scan of one chunk.
template <typename T> void scanBlocksEach(const T *x, int64_t blocks, int64_t n, int v, ValueExtremes<T> *out)
{
    const ChunkScan<T> scan = chunkScanFor<T>(v);
    for (int64_t b = 0; b < blocks; b++) scan(x + b * n * v, n, v, out + b * v);
}

template <int v>
void scanBlocks16For16(const int16_t *x, int64_t blocks, int64_t n, int, ValueExtremes<int16_t> *out)
{
    scanBlocks16<int16_t, uint32_t, 16, v>(x, blocks, n, out);
}

template <int v>
__attribute__((target("avx2"))) void scanBlocks16For32(const int16_t *x, int64_t blocks, int64_t n, int,
                                                       ValueExtremes<int16_t> *out)
{
    scanBlocks16<int16_t, uint32_t, 32, v>(x, blocks, n, out);
}

// The plain scan of doubles with four value indices to a vector: a point
// of a spectrogram holds hundreds. The positions travel as doubles (exact
// up to 2^53 points) beside the values, chosen by the same comparisons as
// the plain scan's, so the result is the same.
__attribute__((target("avx2"))) void scanExactDoubles32(const double *x, int64_t n, int v,
                                                        ValueExtremes<double> *out)
{
    std::vector<double> low(x, x + v), high(x, x + v);
    std::vector<double> low_pos(static_cast<size_t>(v), 0.0), high_pos(static_cast<size_t>(v), 0.0);
    double *lo = low.data(), *hi = high.data(), *lo_pos = low_pos.data(), *hi_pos = high_pos.data();
    const int vectors = v & ~3;
    for (int64_t i = 1; i < n; i++) {
        const double *point = x + i * v;
        const __m256d at = _mm256_set1_pd(static_cast<double>(i));
        for (int j = 0; j < vectors; j += 4) {
            const __m256d value = _mm256_loadu_pd(point + j);
            const __m256d h = _mm256_loadu_pd(hi + j), l = _mm256_loadu_pd(lo + j);
            const __m256d above = _mm256_cmp_pd(value, h, _CMP_GT_OQ);
            const __m256d below = _mm256_cmp_pd(value, l, _CMP_LT_OQ);
            _mm256_storeu_pd(hi + j, _mm256_blendv_pd(h, value, above));
            _mm256_storeu_pd(hi_pos + j, _mm256_blendv_pd(_mm256_loadu_pd(hi_pos + j), at, above));
            _mm256_storeu_pd(lo + j, _mm256_blendv_pd(l, value, below));
            _mm256_storeu_pd(lo_pos + j, _mm256_blendv_pd(_mm256_loadu_pd(lo_pos + j), at, below));
        }
        for (int j = vectors; j < v; j++) {
            const double value = point[j];
            const bool above = value > hi[j];
            const bool below = value < lo[j];
            hi[j] = above ? value : hi[j];
            hi_pos[j] = above ? static_cast<double>(i) : hi_pos[j];
            lo[j] = below ? value : lo[j];
            lo_pos[j] = below ? static_cast<double>(i) : lo_pos[j];
        }
    }
    for (int j = 0; j < v; j++)
        out[j] = ValueExtremes<double>{lo[j], hi[j], static_cast<int64_t>(lo_pos[j]),
                                       static_cast<int64_t>(hi_pos[j])};
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

template <typename T> void scanAnyLayout(const T *x, int64_t n, int v, ValueExtremes<T> *out)
{
    if constexpr (std::is_same_v<T, double>) {
        if (hasAvx2() && v >= 4 && n < (int64_t{1} << 53)) return scanExactDoubles32(x, n, v, out);
    }
    scanExact(x, n, v, out);
}

// The vectors take the values of a point when they fill the lanes evenly.
template <typename T> ChunkScan<T> chooseScan(int v)
{
    const bool wide = hasAvx2();
    if (v > (wide ? 32 : 16) / static_cast<int>(sizeof(T))) return scanAnyLayout<T>;
    switch (v) {
    case 1: return wide ? scanFor32<T, 1> : scanFor16<T, 1>;
    case 2: return wide ? scanFor32<T, 2> : scanFor16<T, 2>;
    case 4: return wide ? scanFor32<T, 4> : scanFor16<T, 4>;
    case 8: return wide ? scanFor32<T, 8> : scanFor16<T, 8>;
    default: return scanAnyLayout<T>;
    }
}

// The grouped scan of 16-bit runs of at least one group of vectors and at
// most 32768 (whose numbers its 16-bit lanes count) when the values of a
// point fill the lanes evenly.
template <typename T> BlockScan<T> chooseBlockScan(int v, int64_t n)
{
    if constexpr (std::is_same_v<T, int16_t>) {
        const bool wide = hasAvx2();
        const int64_t group = wide ? 64 : 32;
        const int64_t values = n * v;
        if (values >= group && values <= 32768 * group) {
            switch (v) {
            case 1: return wide ? scanBlocks16For32<1> : scanBlocks16For16<1>;
            case 2: return wide ? scanBlocks16For32<2> : scanBlocks16For16<2>;
            case 4: return wide ? scanBlocks16For32<4> : scanBlocks16For16<4>;
            case 8: return wide ? scanBlocks16For32<8> : scanBlocks16For16<8>;
            default: break;
            }
        }
    }
    return scanBlocksEach<T>;
}

} // namespace

void scanChunk(const int16_t *x, int64_t n, int v, ValueExtremes<int16_t> *out)
{
    chooseScan<int16_t>(v)(x, n, v, out);
}
void scanChunk(const int32_t *x, int64_t n, int v, ValueExtremes<int32_t> *out)
{
    chooseScan<int32_t>(v)(x, n, v, out);
}
void scanChunk(const double *x, int64_t n, int v, ValueExtremes<double> *out)
{
    chooseScan<double>(v)(x, n, v, out);
}

template <typename T> ChunkScan<T> chunkScanFor(int v) { return chooseScan<T>(v); }

template ChunkScan<int16_t> chunkScanFor<int16_t>(int v);
template ChunkScan<int32_t> chunkScanFor<int32_t>(int v);
template ChunkScan<double> chunkScanFor<double>(int v);

template <typename T> BlockScan<T> blockScanFor(int v, int64_t n) { return chooseBlockScan<T>(v, n); }

template BlockScan<int16_t> blockScanFor<int16_t>(int v, int64_t n);
template BlockScan<int32_t> blockScanFor<int32_t>(int v, int64_t n);
template BlockScan<double> blockScanFor<double>(int v, int64_t n);

} // namespace ov_thin
