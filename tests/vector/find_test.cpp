/*
 * Checks search, gather, index masks and histograms on small host vectors whose results can be
 * worked out by hand. Builders turn literal lists into library vectors, and readers copy the
 * buffers back into std::vector so that whole results compare in one expectation. The calls return
 * new vectors, so a test frees both its inputs and its results at the end. Refused input is
 * expected to give a null pointer, while a search without hits gives a vector of length 0.
 */
#include "vector/find.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "capture.h"
#include "vector/histogram.h"
#include "vector/vector.h"

namespace {

std::vector<double> values(const DVector *x) { return {x->data, x->data + x->length}; }
// For complex vectors only, since a real one has no imaginary buffer to read.
std::vector<double> imags(const DVector *x) { return {x->imag, x->imag + x->length}; }
std::vector<int32_t> positions(const LVector *x) { return {x->data, x->data + x->length}; }

DVector *vec(std::vector<double> v) { return xdvfromarray(v.data(), static_cast<int>(v.size())); }

// The length comes from the real parts, so the list of imaginary parts must be at least as long.
DVector *cvec(std::vector<double> re, std::vector<double> im)
{
    DVector *x = xdvrialloc(static_cast<int>(re.size()));
    for (size_t i = 0; i < re.size(); i++) x->data[i] = re[i], x->imag[i] = im[i];
    return x;
}

LVector *idx(std::vector<int32_t> v) { return xlvfromarray(v.data(), static_cast<int>(v.size())); }

TEST(Find, PositionsAndValuesOfNonZeroElements)
{
    DVector *x = vec({0, 3, 0, -1});
    LVector *p = xdvfind(x);
    EXPECT_EQ(positions(p), (std::vector<int32_t>{1, 3}));
    DVector *v = xdvfindv(x);
    EXPECT_EQ(values(v), (std::vector<double>{3, -1}));
    DVector *z = cvec({0, 0, 1}, {0, 2, 0});
    LVector *zp = xdvfind(z);
    // An element counts as non-zero when either part is: 0 + 2i at position 1 and 1 + 0i at
    // position 2 both qualify.
    EXPECT_EQ(positions(zp), (std::vector<int32_t>{1, 2}));
    DVector *zv = xdvfindv(z);
    EXPECT_EQ(values(zv), (std::vector<double>{0, 1}));
    EXPECT_EQ(imags(zv), (std::vector<double>{2, 0}));
    DVector *zeros = vec({0, 0});
    LVector *none = xdvfind(zeros);
    EXPECT_EQ(none->length, 0);
    const int16_t shorts[] = {0, -4, 0, 9};
    SVector *s = xsvfromarray(shorts, 4);
    LVector *sp = xsvfind(s);
    EXPECT_EQ(positions(sp), (std::vector<int32_t>{1, 3}));
    SVector *sv = xsvfindv(s);
    EXPECT_EQ(sv->length, 2);
    EXPECT_EQ(sv->data[1], 9);
    for (DVector *d : {x, v, z, zv, zeros}) xdvfree(d);
    for (LVector *l : {p, zp, none, sp}) xlvfree(l);
    xsvfree(s);
    xsvfree(sv);
}

TEST(Find, ComparisonsWithAScalar)
{
    DVector *x = vec({1, 5, 3});
    LVector *p = xdvscfind(x, "<", 3.5);
    EXPECT_EQ(positions(p), (std::vector<int32_t>{0, 2}));
    DVector *v = xdvscfindv(x, "<", 3.5);
    EXPECT_EQ(values(v), (std::vector<double>{1, 3}));
    // The comparison must leave its argument as it was, although the result holds selected values
    // of it.
    EXPECT_EQ(values(x), (std::vector<double>{1, 5, 3}));
    DVector *z = cvec({1, 9}, {0, 1});
    LVector *zp = xdvscfind(z, "<", 5);
    // 9 + 1i is kept although 9 is not below 5, so the real part alone does not decide a complex
    // comparison.
    EXPECT_EQ(positions(zp), (std::vector<int32_t>{0, 1}));
    const int32_t longs[] = {4, 8, 4};
    LVector *l = xlvfromarray(longs, 3);
    LVector *lp = xlvscfind(l, "==", 4);
    EXPECT_EQ(positions(lp), (std::vector<int32_t>{0, 2}));
    // Has to exist before the failing calls, since it collects the message they report.
    ErrorCapture capture;
    EXPECT_EQ(xdvscfind(x, "~", 1), nullptr);
    EXPECT_EQ(xdvscfindv(x, "~", 1), nullptr);
    EXPECT_NE(capture.take().find("unknouwn operation"), std::string::npos);
    for (DVector *d : {x, v, z}) xdvfree(d);
    for (LVector *q : {p, zp, l, lp}) xlvfree(q);
}

TEST(Gather, RemapsThroughAnIndexVector)
{
    DVector *x = vec({10, 20, 30});
    LVector *i = idx({2, -1, 0, 3, 2});
    DVector *r = xdvremap(x, i);
    // Positions -1 and 3 lie outside the three elements and yield 0 instead of failing. Position 2
    // may be used twice.
    EXPECT_EQ(values(r), (std::vector<double>{30, 0, 10, 0, 30}));
    DVector *z = cvec({1, 2}, {3, 4});
    DVector *zr = xdvremap(z, i);
    // The same index vector meets only two elements here, so 2 is out of range as well and only
    // position 0 fetches a value, in both parts.
    EXPECT_EQ(values(zr), (std::vector<double>{0, 0, 1, 0, 0}));
    EXPECT_EQ(imags(zr), (std::vector<double>{0, 0, 3, 0, 0}));
    LVector *empty = idx({});
    DVector *er = xdvremap(x, empty);
    EXPECT_EQ(er->length, 0);
    const float floats[] = {1.5f, 2.5f};
    FVector *f = xfvfromarray(floats, 2);
    FVector *fr = xfvremap(f, i);
    EXPECT_EQ(fr->data[2], 1.5f);
    EXPECT_EQ(fr->data[0], 0.0f);
    for (DVector *d : {x, r, z, zr, er}) xdvfree(d);
    xlvfree(i);
    xlvfree(empty);
    xfvfree(f);
    xfvfree(fr);
}

TEST(Gather, IndexMasks)
{
    LVector *i = idx({1, 4, 1});
    DVector *m = xdvidxmask(i, 3);
    // A mask holds 1 at the listed positions. Naming position 1 twice still gives 1, not a count,
    // and 4 is ignored because the mask has length 3. With length 5 below, it is set too.
    EXPECT_EQ(values(m), (std::vector<double>{0, 1, 0}));
    SVector *s = xsvidxmask(i, 5);
    EXPECT_EQ(std::vector<int16_t>(s->data, s->data + 5), (std::vector<int16_t>{0, 1, 0, 0, 1}));
    DVector *none = xdvidxmask(i, 0);
    EXPECT_EQ(none->length, 0);
    xlvfree(i);
    xdvfree(m);
    xdvfree(none);
    xsvfree(s);
}

TEST(Histogram, ByCentresAndByBinCount)
{
    DVector *x = vec({-1, 0.4, 0.6, 5});
    DVector *centres = vec({0, 1, 2});
    DVector *edges = nullptr;
    LVector *c = xdvhist(x, centres, &edges);
    // Three centres give two edges, about 0.5 and 1.5. The end bins are open, so -1 joins 0.4 in
    // the first and 5 lands in the last.
    EXPECT_EQ(positions(c), (std::vector<int32_t>{2, 1, 1}));
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(values(edges), (std::vector<double>{0.5 + AX_EPSILON, 1.5 + AX_EPSILON}));
    DVector *ramp = vec({0, 1, 2, 3, 4});
    // A vector of length 1 is read as the number of bins, not as a centre. Two bins over 0 to 4
    // meet at 2, and the value 2 itself counts in the upper one, giving {2, 3}.
    DVector *two = vec({2});
    DVector *ramp_edges = nullptr;
    LVector *rc = xdvhist(ramp, two, &ramp_edges);
    EXPECT_EQ(values(ramp_edges), (std::vector<double>{2}));
    EXPECT_EQ(positions(rc), (std::vector<int32_t>{2, 3}));
    DVector *one = vec({1});
    LVector *single = xdvhist(ramp, one, nullptr);
    EXPECT_EQ(positions(single), (std::vector<int32_t>{5}));
    DVector *flat = vec({3, 3, 3});
    DVector *four = vec({4});
    LVector *fc = xdvhist(flat, four, nullptr);
    EXPECT_EQ(fc->length, 4);
    // With equal values the range has no width. The test does not fix which bin they fall into,
    // only that none of the three is lost.
    EXPECT_EQ(fc->data[0] + fc->data[1] + fc->data[2] + fc->data[3], 3);
    DVector *empty = xdvalloc(0);
    EXPECT_EQ(xdvhist(x, empty, nullptr), nullptr);
    EXPECT_EQ(xdvhist(x, nullptr, nullptr), nullptr);
    const float fvalues[] = {-1, 0.4f, 0.6f, 5}, fcentres[] = {0, 1, 2};
    FVector *fx = xfvfromarray(fvalues, 4), *fs = xfvfromarray(fcentres, 3);
    LVector *ffc = xfvhist(fx, fs, nullptr);
    EXPECT_EQ(positions(ffc), (std::vector<int32_t>{2, 1, 1}));
    for (DVector *d : {x, centres, edges, ramp, two, ramp_edges, one, flat, four, empty}) xdvfree(d);
    for (LVector *l : {c, rc, single, fc, ffc}) xlvfree(l);
    xfvfree(fx);
    xfvfree(fs);
}

TEST(Histogram, ByEdges)
{
    DVector *x = vec({-1, 0, 0.5, 1, 2, 3, NAN});
    DVector *edges = vec({0, 1, 2});
    LVector *inside = xdvhistc(x, edges, 0);
    // Bins include their lower edge: 0 and 0.5, then 1. The last bin counts only values equal to
    // the last edge, so 2 is in and 3 is out, as are -1 and NAN.
    EXPECT_EQ(positions(inside), (std::vector<int32_t>{2, 1, 1}));
    LVector *all = xdvhistc(x, edges, 1);
    // Mode 1 adds open bins at both ends, so the counts add up to all 7 elements. NAN is counted
    // with -1 in the first bin, and 2 and 3 share the last.
    EXPECT_EQ(positions(all), (std::vector<int32_t>{2, 2, 1, 2}));
    DVector *no_edges = xdvalloc(0);
    LVector *one = xdvhistc(x, no_edges, 1);
    // Without edges, mode 1 leaves a single bin that takes everything, NAN included, while mode 0
    // below leaves no bin at all.
    EXPECT_EQ(positions(one), (std::vector<int32_t>{7}));
    LVector *none = xdvhistc(x, no_edges, 0);
    EXPECT_EQ(none->length, 0);
    EXPECT_EQ(values(edges), (std::vector<double>{0, 1, 2}));
    for (DVector *d : {x, edges, no_edges}) xdvfree(d);
    for (LVector *l : {inside, all, one, none}) xlvfree(l);
}

} // namespace
