// The operator rules that every element type shares, run over all four.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "vector/element.h"
#include "vector/operator.h"
#include "vector/vector.h"

namespace {

// Left without a definition, so a vector type with no specialization below fails to compile.
template <class V> struct Ops;

// Maps one vector type to its functions by pasting the prefix P: dv gives xdvfromarray, xdvfree
// and dvoper. The prefix also becomes the text returned by name(), from which the expected
// messages are built. iinit uses a step of 0, so the whole imaginary part is set to start.
#define AX_VECTOR_OPS(V, E, P)                                                                               \
    template <> struct Ops<V> {                                                                              \
        using Elem = E;                                                                                      \
        static V *make(std::vector<E> v) { return x##P##fromarray(v.data(), static_cast<int>(v.size())); }   \
        static void free(V *x) { x##P##free(x); }                                                            \
        static int oper(V *x, const char *op, V *y) { return P##oper(x, op, y); }                            \
        static int scoper(V *x, const char *op, double v) { return P##scoper(x, op, v); }                    \
        static void iinit(V *x, int start) { P##iinit(x, start, 0, x->length); }                             \
        static const char *name() { return #P; }                                                             \
    };
AX_VECTOR_OPS(DVector, double, dv)
AX_VECTOR_OPS(FVector, float, fv)
AX_VECTOR_OPS(LVector, int32_t, lv)
AX_VECTOR_OPS(SVector, int16_t, sv)
#undef AX_VECTOR_OPS

template <class V> class EveryType : public ::testing::Test {
};
using VectorTypes = ::testing::Types<DVector, FVector, LVector, SVector>;
TYPED_TEST_SUITE(EveryType, VectorTypes);

// Widens to double, which holds float, 32-bit and 16-bit values exactly, so one table of expected
// numbers serves the four types. Asking for the imaginary part requires that x has one.
template <class V> std::vector<double> values(const V *x, bool imaginary = false)
{
    std::vector<double> out;
    for (int i = 0; i < x->length; i++) out.push_back(imaginary ? x->imag[i] : x->data[i]);
    return out;
}

TYPED_TEST(EveryType, PastTheEndAndReverseRules)
{
    using O = Ops<TypeParam>;
    constexpr bool integer = std::is_integral_v<typename O::Elem>;
    struct Case {
        const char *op;
        std::vector<double> after;
    };
    // Past the end of y the missing operand counts as 0, except that "/" gives 0. For 1 / 10
    // integers truncate to 0, and the quotient is first rounded to the element type because 0.1 as
    // a float differs from 0.1 as a double.
    const Case cases[] = {
        {"+", {11, 2, 3}},
        {"!+", {11, 2, 3}},
        {"!-", {9, -2, -3}},
        {"-", {-9, 2, 3}},
        {"*", {10, 0, 0}},
        {"^", {1, 1, 1}},
        {"!^", {10, 0, 0}},
        {"!/", {10, 0, 0}},
        {"/", {integer ? 0.0 : static_cast<double>(static_cast<typename O::Elem>(1.0 / 10)), 0, 0}},
    };
    for (const auto &c : cases) {
        TypeParam *x = O::make({1, 2, 3}), *y = O::make({10});
        EXPECT_EQ(O::oper(x, c.op, y), 1);
        EXPECT_EQ(values(x), c.after) << O::name() << " " << c.op;
        O::free(x);
        O::free(y);
    }
}

TYPED_TEST(EveryType, ComplexSecondOperandPromotesTheFirst)
{
    using O = Ops<TypeParam>;
    TypeParam *x = O::make({1, 2, 3}), *y = O::make({4});
    // y becomes 4+5i, so 1 * y is 4+5i, and the elements past its end become 0 in both parts.
    O::iinit(y, 5);
    O::oper(x, "*", y);
    ASSERT_NE(x->imag, nullptr);
    EXPECT_EQ(values(x), (std::vector<double>{4, 0, 0}));
    EXPECT_EQ(values(x, true), (std::vector<double>{5, 0, 0}));
    O::free(x);
    O::free(y);
}

TYPED_TEST(EveryType, UnknownOperatorNamesItsFrontEnd)
{
    using O = Ops<TypeParam>;
    ErrorCapture errors;
    TypeParam *x = O::make({1});
    // The leading "!" is stripped, leaving an empty operator name in the message.
    EXPECT_EQ(O::oper(x, "!", x), 0);
    EXPECT_EQ(errors.take(), std::string(O::name()) + "oper: unknouwn operation: \n");
    EXPECT_EQ(O::scoper(x, "!!-", 1), 0);
    EXPECT_EQ(errors.take(), std::string(O::name()) + "scoper: unknouwn operation: !-\n");
    // Division by zero is a warning and not a failure, so the call still returns 1.
    EXPECT_EQ(O::scoper(x, "/", 0), 1);
    EXPECT_EQ(errors.take(), "warning: " + std::string(O::name()) + "scoper: divide by zero\n");
    O::free(x);
}

TYPED_TEST(EveryType, ScalarRoundingForIntegersOnly)
{
    using O = Ops<TypeParam>;
    constexpr bool integer = std::is_integral_v<typename O::Elem>;
    TypeParam *x = O::make({7, -7});
    // With a scalar, integer elements round with halves going up: 3.5 to 4 and -3.5 to -3.
    O::scoper(x, "/", 2);
    EXPECT_EQ(values(x), integer ? (std::vector<double>{4, -3}) : (std::vector<double>{3.5, -3.5}));
    TypeParam *y = O::make({7, -7}), *two = O::make({2, 2});
    // With a vector, integer elements truncate toward zero: 3 and -3. Floating-point types give
    // 3.5 either way.
    O::oper(y, "/", two);
    EXPECT_EQ(values(y), integer ? (std::vector<double>{3, -3}) : (std::vector<double>{3.5, -3.5}));
    O::free(x);
    O::free(y);
    O::free(two);
}

} // namespace
