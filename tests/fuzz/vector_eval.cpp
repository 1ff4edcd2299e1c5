// The vector expression evaluator: the input is the expression. Each
// conversion in it ("%v", "%d", "%ld", "%f", "%lf") is handed an operand of
// its type in order, as a caller's argument list would; vector operands
// have lengths below and above the result's, and one may be the result
// itself.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "vector/eval.h"
#include "vector/vector.h"

namespace {

enum class Kind { kVector, kInt, kDouble };

constexpr size_t kMostOperands = 6;

struct Operands {
    std::vector<Kind> kinds;
    DVector *vectors[kMostOperands];
    int32_t ints[kMostOperands];
    double doubles[kMostOperands];
};

// The conversions as the evaluator reads them, up to the first it refuses;
// the expression is cut before a seventh.
std::vector<Kind> conversionsOf(std::string *expression)
{
    std::vector<Kind> kinds;
    for (size_t i = 0; i < expression->size(); i++) {
        if ((*expression)[i] != '%') continue;
        if (kinds.size() == kMostOperands) {
            expression->resize(i);
            break;
        }
        size_t at = i + 1;
        if (at < expression->size() && (*expression)[at] == 'l') at++;
        const char kind = at < expression->size() ? (*expression)[at] : '\0';
        if (kind == 'v' && at == i + 1) {
            kinds.push_back(Kind::kVector);
        } else if (kind == 'd') {
            kinds.push_back(Kind::kInt);
        } else if (kind == 'f') {
            kinds.push_back(Kind::kDouble);
        } else {
            break;
        }
        i = at;
    }
    return kinds;
}

// Builds the argument list one operand at a time, then calls.
template <typename... Args>
int evaluate(DVector *x, const char *expression, const Operands &operands, size_t next, Args... args)
{
    if constexpr (sizeof...(Args) < kMostOperands) {
        if (next < operands.kinds.size()) {
            switch (operands.kinds[next]) {
            case Kind::kVector:
                return evaluate(x, expression, operands, next + 1, args..., operands.vectors[next]);
            case Kind::kInt: return evaluate(x, expression, operands, next + 1, args..., operands.ints[next]);
            case Kind::kDouble:
                return evaluate(x, expression, operands, next + 1, args..., operands.doubles[next]);
            }
        }
    }
    return dvevalf(x, expression, args...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t shape = fuzz::takeByte(&data, &size);
    std::string expression = fuzz::textOf(data, size);
    Operands operands;
    operands.kinds = conversionsOf(&expression);
    DVector *x = xdvalloc(shape % 9);
    static const double kNumbers[] = {0.0, -1.5, 2.0, 1e308, -1e-308, NAN, INFINITY, 3.0};
    for (size_t i = 0; i < kMostOperands; i++) {
        const bool is_result = (shape >> 4) == i + 1;
        operands.vectors[i] = is_result ? x : xdvalloc(static_cast<int>((shape + i) % 12));
        for (int k = 0; operands.vectors[i] != x && k < operands.vectors[i]->length; k++) {
            operands.vectors[i]->data[k] = kNumbers[(k + i) % std::size(kNumbers)];
        }
        operands.ints[i] = static_cast<int32_t>(i) - 2;
        operands.doubles[i] = kNumbers[(shape + i) % std::size(kNumbers)];
    }
    evaluate(x, expression.c_str(), operands, 0);
    for (DVector *vector : operands.vectors) {
        if (vector != x) xdvfree(vector);
    }
    xdvfree(x);
    return 0;
}
