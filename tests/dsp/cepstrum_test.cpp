// Cepstra, the minimum-phase fold, the way back to spectra, lifters and
// frequency warping.

#include <gtest/gtest.h>

#include <cstring>

#include "dsp/cepstrum.h"
#include "dsp/fft.h"
#include "dsp/fft_vector.h"
#include "tests/dsp/dsp_helpers.h"

using namespace dsptest;

namespace {

// One type with two overloads serves both owning pointers. unique_ptr does not call it for null,
// so a failed allocation needs no special case.
struct Deleter {
    void operator()(DVector *x) const { xdvfree(x); }
    void operator()(AxFFTRec *rec) const { axFreeFFT(rec); }
};
using Vec = std::unique_ptr<DVector, Deleter>;
using Record = std::unique_ptr<AxFFTRec, Deleter>;

// The copy is skipped for an empty list, where the data pointers may be null.
Vec fromValues(const std::vector<double> &values)
{
    Vec x(xdvalloc(static_cast<int>(values.size())));
    if (!values.empty()) memcpy(x->data, values.data(), sizeof(double) * values.size());
    return x;
}

// The length comes from want, so got must hold at least that many values.
void expectValues(const double *got, const std::vector<double> &want, double tolerance, const char *what)
{
    for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(got[i], want[i], tolerance) << what << " " << i;
}

TEST(Cepstrum, AllFormsMatchNumpy)
{
    for (int n : {16, 15, 100}) {
        const auto &ceps = spectraReference().at({"ceps", n});
        const auto &mpceps = spectraReference().at({"mpceps", n});
        // A negative argument gives the length itself, which allows 15 and 100; a positive one, as
        // in the next test, is a power of two, so 3 means 8 points.
        Record rec(axInitFFT(-n, 64));
        // The dv forms overwrite their input, so each one gets a fresh copy of the signal.
        Vec a = fromValues(signal(n, n));
        ASSERT_EQ(dvfftceps(rec.get(), a.get()), 1);
        expectValues(a->data, ceps, 1e-12, "record");
        Vec b = fromValues(signal(n, n));
        ASSERT_EQ(dvfftmpceps(rec.get(), b.get()), 1);
        expectValues(b->data, mpceps, 1e-12, "record mpc");
        Vec c = fromValues(signal(n, n));
        ASSERT_EQ(dvceps(c.get()), 1);
        expectValues(c->data, ceps, 1e-12, "dvceps");
        Vec d = fromValues(signal(n, n));
        ASSERT_EQ(dvmpceps(d.get()), 1);
        expectValues(d->data, mpceps, 1e-12, "dvmpceps");
        // The xdv forms return new vectors and must leave x as it was, because it is transformed
        // again below.
        Vec x = fromValues(signal(n, n));
        Vec e(xdvcepsn(x.get(), n)), f(xdvmpcepsn(x.get(), n));
        expectValues(e->data, ceps, 1e-12, "xdvcepsn");
        expectValues(f->data, mpceps, 1e-12, "xdvmpcepsn");
        // From a complex spectrum, and from a packed one.
        Vec s(xdvfftn(x.get(), n));
        ASSERT_EQ(dvffttoceps(rec.get(), s.get()), 1);
        expectValues(s->data, ceps, 1e-12, "dvffttoceps");
        std::vector<double> packed = signal(n, n), power(n);
        ASSERT_EQ(axCepstrum(packed.data(), power.data(), n), 1);
        expectValues(packed.data(), ceps, 1e-12, "axCepstrum");
        expectValues(power.data(), spectraReference().at({"power", n}), 1e-11, "power");
        Vec lift = fromValues(ceps);
        dvlifter(lift.get(), n, 3);
        // A lifter only keeps or clears values, so the match must be exact.
        expectValues(lift->data, spectraReference().at({"lifter3", n}), 0, "lifter");
    }
}

TEST(Cepstrum, ImpulsesZerosAndTheWayBack)
{
    Record rec(axInitFFT(3, 64));
    // An impulse has amplitude 1 in every bin; the logarithm of that is 0, and so is the whole
    // cepstrum.
    Vec x = fromValues({1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(dvfftceps(rec.get(), x.get()), 1);
    for (int i = 0; i < 8; i++) EXPECT_NEAR(x->data[i], 0, 1e-15);
    // The Nyquist bin of (1, 1, ...) is 0, DC 8: no infinity or NaN.
    std::vector<double> ones(8, 1.0);
    Vec y = fromValues(ones);
    ASSERT_EQ(dvfftceps(rec.get(), y.get()), 1);
    // The floor of 1e-10 applies to power, so half its logarithm is the floor for amplitude, about
    // -11.513. Element 0 is the mean over the bins: (2.079 - 80.591) / 8, about -9.814.
    double floor = std::log(1e-10) / 2;
    EXPECT_NEAR(y->data[0], (std::log(8.0) + 7 * floor) / 8, 1e-12);
    for (int i = 0; i < 8; i++) EXPECT_TRUE(std::isfinite(y->data[i]));

    Vec zeros = fromValues(std::vector<double>(8, 0.0));
    ASSERT_EQ(dvfftceptospec(rec.get(), zeros.get()), 1);
    // A zero cepstrum gives amplitude exp(0) = 1. In the packed layout the first two elements are
    // the DC and Nyquist bins, followed by real and imaginary pairs, so only odd indexes from 3 on
    // are 0.
    for (int i = 0; i < 8; i++) EXPECT_DOUBLE_EQ(zeros->data[i], i < 2 || i % 2 == 0 ? 1.0 : 0.0);
    // Cepstrum to complex spectrum and back to amplitudes.
    Vec s = fromValues(signal(2, 8));
    Vec amp(xdvfftabsn(s.get(), 8));
    Vec c = fromValues(signal(2, 8));
    dvfftceps(rec.get(), c.get());
    ASSERT_EQ(dvfftceptocplxspec(rec.get(), c.get()), 1);
    for (int k = 0; k < 8; k++) EXPECT_NEAR(std::hypot(c->data[k], c->imag[k]), amp->data[k], 1e-12);
    std::vector<double> re(8), im(8);
    Vec c2 = fromValues(signal(2, 8));
    dvceps(c2.get());
    axCepToSpec(c2->data, re.data(), im.data(), 8);
    // The cepstrum of a log amplitude is symmetric, so its spectrum is real and the real part
    // alone can be compared with the amplitudes.
    for (int k = 0; k < 8; k++) EXPECT_NEAR(re[k], amp->data[k], 1e-12);
    ASSERT_EQ(dvceptocplxspec(c2.get()), 1);
    for (int k = 0; k < 8; k++) EXPECT_NEAR(c2->data[k], amp->data[k], 1e-12);
    // Spectrum to cepstrum by the vector, array and packed forms.
    Vec spec(xdvfftn(s.get(), 8));
    Vec direct = fromValues(signal(2, 8));
    dvceps(direct.get());
    // These copies, and the array form that reads spec below, must come before dvspectoceps, which
    // overwrites spec with the cepstrum.
    std::vector<double> cre(spec->data, spec->data + 8), cim(spec->imag, spec->imag + 8), out(8);
    axCplxSpecToCepstrum(cre.data(), cim.data(), 8);
    axSpecToCepstrum(spec->data, spec->imag, out.data(), 8);
    ASSERT_EQ(dvspectoceps(spec.get()), 1);
    for (int i = 0; i < 8; i++) {
        EXPECT_NEAR(spec->data[i], direct->data[i], 1e-12);
        EXPECT_NEAR(cre[i], direct->data[i], 1e-12);
        EXPECT_NEAR(out[i], direct->data[i], 1e-12);
    }
}

TEST(Cepstrum, FoldAndLifters)
{
    std::vector<double> eight(8, 1.0), seven(7, 1.0);
    // The fold keeps element 0, doubles elements 1 to 3 and clears the rest. For length 8 that
    // includes the middle element 4; length 7 has no such element and simply starts its upper half
    // there.
    axCepToMpc(eight.data(), 8);
    axCepToMpc(seven.data(), 7);
    EXPECT_EQ(eight, (std::vector<double>{1, 2, 2, 2, 0, 0, 0, 0}));
    EXPECT_EQ(seven, (std::vector<double>{1, 2, 2, 2, 0, 0, 0}));

    std::vector<double> v(16, 1.0);
    // A positive limit keeps 0..3 and the mirror 13..15, so both ends of the symmetric cepstrum
    // survive.
    axLifter(v.data(), 16, 3);
    for (int i = 0; i < 16; i++) EXPECT_EQ(v[i], i >= 4 && i <= 12 ? 0 : 1) << i;
    v.assign(16, 1.0);
    // A negative limit gives the exact complement: what +3 keeps is cleared and 4..12 stays.
    axLifter(v.data(), 16, -3);
    for (int i = 0; i < 16; i++) EXPECT_EQ(v[i], i <= 3 || i >= 13 ? 0 : 1) << i;
    v.assign(16, 1.0);
    // A limit of 0 leaves only element 0, which has no mirror.
    axLifter(v.data(), 16, 0);
    for (int i = 0; i < 16; i++) EXPECT_EQ(v[i], i == 0 ? 1 : 0);
}

TEST(Cepstrum, CombLifterStaysInsideTheArray)
{
    std::vector<double> v(16, 1.0);
    // Period 4 and width 2 start the first band at 4 - 1 = 3. Index i is mirrored at 16 - i, so
    // clearing 7 also clears 9.
    axCombLifter(v.data(), 16, 4, 2);
    // Bands 3..4, 7..8 (and mirrors 12..13, 8..9); stop at 9.
    std::vector<double> want = {1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1};
    EXPECT_EQ(v, want);
    // A band wider than twice the period used to start before index 0 and
    // clear index 16 - 0 past the end.
    std::vector<double> guarded(18, 1.0);
    // The vector has one spare element on each side of the 16 that are passed, so a write outside
    // the range would change a guard.
    axCombLifter(guarded.data() + 1, 16, 2, 7);
    EXPECT_EQ(guarded.front(), 1);
    EXPECT_EQ(guarded.back(), 1);
    EXPECT_EQ(guarded[1], 0); // index 0 is cleared, without a mirror at 16
    std::vector<double> none(8, 1.0);
    // Period 0 has no bands to place and must leave the array unchanged.
    axCombLifter(none.data(), 8, 0, 2);
    EXPECT_EQ(none, std::vector<double>(8, 1.0));
}

TEST(Cepstrum, FrequencyWarping)
{
    Vec c = fromValues({1, 2, 3});
    // With alpha 0 nothing is warped: the input is copied and padded with zeros to m2 + 1 = 5
    // values.
    Vec same(xdvfreqt(c.get(), 2, 4, 0.0));
    ASSERT_EQ(same->length, 5);
    EXPECT_EQ(std::vector<double>(same->data, same->data + 5), (std::vector<double>{1, 2, 3, 0, 0}));
    // With m1 at -1 no input coefficient is used, yet the result still has its m2 + 1 values, all
    // zero.
    Vec none(xdvfreqt(c.get(), -1, 3, 0.4));
    EXPECT_EQ(std::vector<double>(none->data, none->data + 4), std::vector<double>(4, 0.0));
    // One pass by hand for alpha 0.5 and m1 0: d0 = c0.
    Vec one(xdvfreqt(c.get(), 0, 2, 0.5));
    EXPECT_EQ(one->data[0], 1);
    EXPECT_EQ(one->data[1], 0);
    // m1 past the end of c reads zeros.
    Vec past(xdvfreqt(c.get(), 6, 3, 0.0));
    EXPECT_EQ(past->data[2], 3);
    EXPECT_EQ(xdvfreqt(nullptr, 2, 2, 0.1), nullptr);
}

// The transform of a Bluestein record leaves a short vector short: the
// exponential must not run over n values past its end.
TEST(Cepstrum, CepstrumToSpectrumOfAShortVectorOnABluesteinRecord)
{
    Record rec(axInitFFT(-6, 64));
    Vec cep = fromValues(std::vector<double>(6, 0.0));
    ASSERT_EQ(dvfftceptospec(rec.get(), cep.get()), 1);
    for (int i = 0; i < 6; i++) EXPECT_NEAR(cep->data[i], i < 2 || i % 2 == 0 ? 1.0 : 0.0, 1e-15);
    // Three values are fewer than the six points of the record, so the call must report failure.
    Vec short_cep = fromValues({0, 0, 0});
    EXPECT_EQ(dvfftceptospec(rec.get(), short_cep.get()), 0);
    Vec empty(xdvalloc(0));
    EXPECT_EQ(dvfftceptospec(rec.get(), empty.get()), 0);
}

TEST(Cepstrum, EmptyVectors)
{
    Vec e(xdvalloc(0));
    // An empty vector is a success with nothing to do, whereas null is a failure.
    EXPECT_EQ(dvceps(e.get()), 1);
    EXPECT_EQ(dvmpceps(e.get()), 1);
    EXPECT_EQ(dvlifter(e.get(), 8, 2), 1);
    EXPECT_EQ(dvceptompc(nullptr), 0);
    Vec c(xdvcepsn(e.get(), 0));
    EXPECT_EQ(c->length, 0);
    EXPECT_EQ(axCepstrum(nullptr, nullptr, 8), 0);
}

} // namespace
