/*
 * Checks dvevalf, which evaluates a printf-style formula over vectors and numbers into a
 * destination vector, and the node and stack helpers beneath it. Table rows pair a call with its
 * return value, the contents left in the destination and the text reported. One parameterized test
 * runs each row with new operands and compares these, along with several operands that must stay
 * unchanged. Separate tests cover a destination that is also an operand, diagnostics that need a
 * raised debug level, complex vectors, and node lists built by hand. Captured output must be empty
 * unless a row names a warning, so the debug level has to be low while the table runs.
 */
#include "vector/eval.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "vector/vector.h"

namespace {

// Copies the real parts into a std::vector so that gtest can compare and print them; imaginary
// parts need their own checks.
std::vector<double> values(const DVector *x) { return {x->data, x->data + x->length}; }

// The parameter is gone when this returns, so the tests rely on xdvfromarray keeping its own copy.
// The caller frees the result with xdvfree.
DVector *vec(std::vector<double> v) { return xdvfromarray(v.data(), static_cast<int>(v.size())); }

// Built anew for each table row, so a row that damaged an operand could not affect the next. The
// entries of powers are powers of two, which keeps 1/x exact and lets results be compared with ==.
struct Operands {
    DVector *a = vec({1, 2, 3});
    DVector *b = vec({10, 20, 30});
    DVector *p = vec({1, 2});
    DVector *q = vec({3, 4});
    DVector *r = vec({5, 6});
    DVector *powers = vec({1, 2, 4});
    ~Operands()
    {
        // A vector added to the struct must be added to this list too, or it leaks.
        for (DVector *v : {a, b, p, q, r, powers}) xdvfree(v);
    }
};

struct EvalCase {
    const char *name;
    int length;
    // dvevalf is variadic and its arguments differ from row to row, so each row wraps its own call
    // instead of storing a format and arguments.
    std::function<int(DVector *, Operands &)> call;
    int result;
    // Holds one value for each element of x, including those past the end of the operands, which
    // must read 0.
    std::vector<double> expected;
    const char *warning; // nullptr: no warning expected
};

// Rows fix grouping and failure behaviour. 2^3^2 gives 8^2 = 64, so powers group to the left. In
// "%v+%v %d" the plus takes the two nearest operands, b and 1, giving {11, 21, 31}, and a is left
// out. A return of 0 does not imply a cleared x: the unclosed "%v*(%v+%v" leaves q+r = {8, 10}
// there, and "%v+*%v" leaves a*b = {10, 40, 90}.
const EvalCase kCases[] = {
    {"vector sum",
     3,
     [](DVector *x, Operands &o) { return dvevalf(x, "%v+%v", o.a, o.b); },
     1,
     {11, 22, 33},
     nullptr},
    {"sum into a longer x",
     4,
     [](DVector *x, Operands &o) { return dvevalf(x, "%v + %v", o.a, o.b); },
     1,
     {11, 22, 33, 0},
     nullptr},
    {"left grouping",
     2,
     [](DVector *x, Operands &) { return dvevalf(x, "%d-%d*%d+%d", 10, 2, 3, 1); },
     1,
     {5, 5},
     nullptr},
    {"power groups left",
     2,
     [](DVector *x, Operands &) { return dvevalf(x, "%d^%d^%d", 2, 3, 2); },
     1,
     {64, 64},
     nullptr},
    {"mixed conversions",
     2,
     [](DVector *x, Operands &) { return dvevalf(x, "%d+%lf*%ld", 1, 2.5, 2); },
     1,
     {6, 6},
     nullptr},
    {"number left of a vector",
     3,
     [](DVector *x, Operands &o) { return dvevalf(x, "%lf/%v", 1.0, o.powers); },
     1,
     {1, 0.5, 0.25},
     nullptr},
    {"parentheses",
     2,
     [](DVector *x, Operands &o) { return dvevalf(x, "%v*(%v+%v)", o.p, o.q, o.r); },
     1,
     {8, 20},
     nullptr},
    {"result node on the right",
     2,
     [](DVector *x, Operands &o) { return dvevalf(x, "%v-%v*%v", o.p, o.q, o.r); },
     1,
     {-14, -22},
     nullptr},
    {"one vector", 3, [](DVector *x, Operands &o) { return dvevalf(x, "%v", o.a); }, 1, {1, 2, 3}, nullptr},
    {"one vector in parentheses",
     3,
     [](DVector *x, Operands &o) { return dvevalf(x, "(%v)", o.a); },
     1,
     {1, 2, 3},
     nullptr},
    {"trailing line end",
     3,
     [](DVector *x, Operands &o) { return dvevalf(x, "%v+%v\n", o.a, o.b); },
     1,
     {11, 22, 33},
     "warning: dvevalf: unknown token: \n\n"},
    {"working copy used again",
     2,
     [](DVector *x, Operands &o) { return dvevalf(x, "%v*%v+(%d-%v)*%v", o.p, o.q, 1, o.r, o.q); },
     1,
     {-9, -12},
     nullptr},
    {"empty format", 2, [](DVector *x, Operands &) { return dvevalf(x, ""); }, 0, {0, 0}, nullptr},
    {"blanks only", 2, [](DVector *x, Operands &) { return dvevalf(x, " \t\\ "); }, 0, {0, 0}, nullptr},
    {"leading minus",
     3,
     [](DVector *x, Operands &o) { return dvevalf(x, "-%v", o.a); },
     0,
     {0, 0, 0},
     nullptr},
    {"unopened parenthesis",
     3,
     [](DVector *x, Operands &o) { return dvevalf(x, "%v+%v)", o.a, o.b); },
     0,
     {0, 0, 0},
     "wrong parenthesis"},
    {"unclosed parenthesis",
     2,
     [](DVector *x, Operands &) { return dvevalf(x, "(%d+%d", 1, 2); },
     0,
     {0, 0},
     nullptr},
    {"unclosed inner parenthesis over numbers",
     2,
     [](DVector *x, Operands &) { return dvevalf(x, "%d*(%d+%d", 2, 1, 2); },
     0,
     {0, 0},
     nullptr},
    {"unclosed inner parenthesis over vectors keeps the partial result",
     2,
     [](DVector *x, Operands &o) { return dvevalf(x, "%v*(%v+%v", o.p, o.q, o.r); },
     0,
     {8, 10},
     "dvoper: unknouwn operation: (\n"},
    {"unknown conversion",
     2,
     [](DVector *x, Operands &) { return dvevalf(x, "%q"); },
     0,
     {0, 0},
     "unknown type: q"},
    {"unknown long conversion",
     2,
     [](DVector *x, Operands &) { return dvevalf(x, "%lx", 1); },
     0,
     {0, 0},
     "unknown type: x"},
    {"stray character ends the format",
     3,
     [](DVector *x, Operands &o) { return dvevalf(x, "%v+%v;%v", o.a, o.b, o.a); },
     1,
     {11, 22, 33},
     "warning: dvevalf: unknown token: ;\n"},
    {"number literal",
     2,
     [](DVector *x, Operands &) { return dvevalf(x, "%d+2", 1); },
     0,
     {0, 0},
     "unknown token: 2"},
    {"operand left over takes no part",
     3,
     [](DVector *x, Operands &o) { return dvevalf(x, "%v+%v %d", o.a, o.b, 1); },
     1,
     {11, 21, 31},
     nullptr},
    {"number left over after a vector result",
     3,
     [](DVector *x, Operands &o) { return dvevalf(x, "(%v+%v) %d", o.a, o.b, 7); },
     1,
     {11, 22, 33},
     nullptr},
    {"number result over operands left over",
     3,
     [](DVector *x, Operands &o) { return dvevalf(x, "%v %d*%d", o.a, 2, 3); },
     1,
     {6, 6, 6},
     nullptr},
    {"two operators keep the partial result",
     3,
     [](DVector *x, Operands &o) { return dvevalf(x, "%v+*%v", o.a, o.b); },
     0,
     {10, 40, 90},
     nullptr},
    {"NULL vector",
     3,
     [](DVector *x, Operands &) { return dvevalf(x, "%v", static_cast<DVector *>(nullptr)); },
     0,
     {0, 0, 0},
     "NULL vector"},
};

// gtest finds this overload by argument-dependent lookup and shows the row's name in reports
// instead of a dump of the struct's bytes.
void PrintTo(const EvalCase &c, std::ostream *os) { *os << c.name; }

class Evaluator : public ::testing::TestWithParam<EvalCase> {};

TEST_P(Evaluator, GivesTheResultOrFailsWithAWarning)
{
    const EvalCase &c = GetParam();
    ErrorCapture capture;
    Operands operands;
    DVector *x = xdvalloc(c.length);
    // 99 occurs in no expected result, so an element the evaluator neither cleared nor wrote shows
    // up as a mismatch.
    for (int i = 0; i < c.length; i++) x->data[i] = 99;
    EXPECT_EQ(c.call(x, operands), c.result);
    EXPECT_EQ(values(x), c.expected);
    std::string warnings = capture.take();
    // A named warning may be just a part of the output, while nullptr demands complete silence.
    if (c.warning != nullptr)
        EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
    else
        EXPECT_EQ(warnings, "");
    // Operands must survive evaluation. One row uses q twice: p*q + (1-r)*q is {3, 8} + {-12, -20}
    // = {-9, -12}, which comes out wrong if the first product is written into q.
    EXPECT_EQ(values(operands.a), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(values(operands.b), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(values(operands.p), (std::vector<double>{1, 2}));
    EXPECT_EQ(values(operands.q), (std::vector<double>{3, 4}));
    xdvfree(x);
}

// gtest accepts only letters, digits and underscores here and needs unique names, so two rows must
// not differ merely in punctuation.
INSTANTIATE_TEST_SUITE_P(Formats, Evaluator, ::testing::ValuesIn(kCases), [](const auto &info) {
    std::string name = info.param.name;
    // The cast matters because isalnum is undefined for negative char values other than EOF.
    for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// The destination counts as zeros when it is also an operand: with x = {1, 2} and b = {5, 6}, x+b
// gives {5, 6} rather than {6, 8}, and 3-x gives {3, 3}. The call still succeeds and reports
// nothing.
TEST(EvaluatorAliasing, ResultGivenAsOperandReadsAsZeros)
{
    struct Case {
        const char *name;
        std::function<int(DVector *x, DVector *b)> call;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"x first", [](DVector *x, DVector *b) { return dvevalf(x, "%v+%v", x, b); }, {5, 6}},
        {"x second", [](DVector *x, DVector *b) { return dvevalf(x, "%v+%v", b, x); }, {5, 6}},
        {"x after a result",
         [](DVector *x, DVector *b) { return dvevalf(x, "%v*%d+%v", b, 2, x); },
         {10, 12}},
        {"x under a number", [](DVector *x, DVector *) { return dvevalf(x, "%d-%v", 3, x); }, {3, 3}},
    };
    for (const auto &c : cases) {
        ErrorCapture capture;
        DVector *x = vec({1, 2});
        DVector *b = vec({5, 6});
        EXPECT_EQ(c.call(x, b), 1) << c.name;
        EXPECT_EQ(values(x), c.expected) << c.name;
        EXPECT_EQ(values(b), (std::vector<double>{5, 6}));
        EXPECT_EQ(capture.take(), "");
        xdvfree(x);
        xdvfree(b);
    }
}

// The two formats with an open parenthesis also stand in the table, where they must be silent;
// their messages appear here because the debug level is raised first.
TEST(EvaluatorFailures, EvaluationErrorsAreDebugLines)
{
    struct Case {
        std::function<int(DVector *)> call;
        const char *line;
    };
    const Case cases[] = {
        {[](DVector *x) { return dvevalf(x, "-%lf", 1.0); }, "axDVEvalStackCalc: error: operand1 == NULL\n"},
        {[](DVector *x) { return dvevalf(x, "(%d+%d", 1, 2); },
         "axDVEvalStackCalc: error: operand1 == NULL\n"},
        {[](DVector *x) { return dvevalf(x, "%d*(%d+%d", 2, 1, 2); },
         "axDVEvalStackCalc: error: unknown operator (\n"},
    };
    for (const auto &c : cases) {
        ErrorCapture capture;
        axSetDebugLevel(10);
        DVector *x = vec({4, 4});
        EXPECT_EQ(c.call(x), 0);
        // The level outlives this call, so it is lowered before the checks; otherwise debug lines
        // could reach later tests that expect empty output.
        axSetDebugLevel(-1);
        EXPECT_NE(capture.take().find(c.line), std::string::npos) << c.line;
        EXPECT_EQ(values(x), (std::vector<double>{0, 0}));
        xdvfree(x);
    }
}

// Adds 1+i and 2+i to 10-2i, so the imaginary part of each sum is 1-2 = -1. The operand's own
// imaginary part must still be 1 afterwards.
TEST(EvaluatorAliasing, ComplexOperandsKeepTheirImaginaryParts)
{
    DVector *a = xdvrialloc(2), *b = xdvrialloc(2), *x = xdvrialloc(2);
    for (int i = 0; i < 2; i++) {
        a->data[i] = i + 1, a->imag[i] = 1;
        b->data[i] = 10, b->imag[i] = -2;
        x->imag[i] = 0;
    }
    EXPECT_EQ(dvevalf(x, "%v+%v", a, b), 1);
    EXPECT_EQ(values(x), (std::vector<double>{11, 12}));
    EXPECT_EQ(x->imag[0], -1);
    EXPECT_EQ(a->imag[0], 1);
    for (DVector *v : {a, b, x}) xdvfree(v);
}

// Push and pop keep both end pointers in step: a pop clears the next link of the new top, and the
// last pop resets bottom. Popping hands the node back without freeing it, so both nodes are still
// inspected later.
TEST(EvaluatorNodes, StackAndListLinking)
{
    AxDVEvalNode *bottom = nullptr, *top = nullptr;
    AxDVEvalNode *plus = axDVEvalNewNode("+"), *times = axDVEvalNewNode("*toolong");
    // A token keeps at most three characters, and the shortened "*to" is still classed as a
    // multiplication below.
    EXPECT_STREQ(times->token, "*to");
    axDVEvalPush(&bottom, &top, plus);
    axDVEvalPush(&bottom, &top, times);
    EXPECT_EQ(bottom, plus);
    EXPECT_EQ(top, times);
    EXPECT_EQ(axDVEvalPop(&bottom, &top), times);
    EXPECT_EQ(plus->next, nullptr);
    EXPECT_EQ(axDVEvalPop(&bottom, &top), plus);
    EXPECT_EQ(bottom, nullptr);
    EXPECT_EQ(axDVEvalPop(&bottom, &top), nullptr);
    EXPECT_EQ(axDVEvalIsMulDivPow(times), 1);
    EXPECT_EQ(axDVEvalIsPlusMinus(plus), 1);
    EXPECT_EQ(axDVEvalIsOperator(nullptr), 0);
    // Starts at a value that no comparison here yields. The second call, given a token that is no
    // operator, returns 0 and must leave the earlier 2 in place.
    int diff = 7;
    EXPECT_EQ(axDVEvalPrecDiff("^", "+", &diff), 1);
    EXPECT_EQ(diff, 2);
    EXPECT_EQ(axDVEvalPrecDiff("%v", "+", &diff), 0);
    EXPECT_EQ(diff, 2);
    axDVEvalFreeNode(plus, 1);
    axDVEvalFreeNode(times, 1);
}

// The list is in postfix order, 6 3 /, so the first operand pushed is the dividend and 6/3 = 2
// fills both elements of x.
TEST(EvaluatorNodes, StackCalcOnAHandBuiltList)
{
    AxDVEvalNode *head = axDVEvalNewValueNode("%d", 6);
    AxDVEvalNode *tail = axDVEvalNewValueNode("%d", 3);
    axDVEvalInsertAfter(head, tail);
    AxDVEvalNode *op = axDVEvalNewNode("/");
    axDVEvalInsertAfter(tail, op);
    // axDVEvalInsertAfter receives no tail pointer, so the end of the list has to be moved by hand
    // before the calculation.
    tail = op;
    DVector *x = xdvalloc(2);
    // The calculation uses up the list and sets both ends to null, which is why no node is freed
    // here.
    EXPECT_EQ(axDVEvalStackCalc(&head, &tail, x), 1);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(tail, nullptr);
    EXPECT_EQ(values(x), (std::vector<double>{2, 2}));
    AxDVEvalNode *empty = nullptr;
    EXPECT_EQ(axDVEvalStackCalc(&empty, &empty, x), 0);
    xdvfree(x);
}

} // namespace
