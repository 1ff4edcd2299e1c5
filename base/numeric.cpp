/*
 * Small arithmetic helpers without shared state: rounding, remainders that follow the sign of the
 * divisor or of the dividend, saturating conversions and a short text form for doubles.
 */
#include "base/numeric.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
double axRound(double x) { return floor(x + 0.5); }

// Smallest k with 2^k >= n, kept between 1 and 30: 5 gives 3, while 1 and 0 give 1.
int axCeilLog2(int n)
{
    int k = 1;
    while (k < 30 && (1 << k) < n) k++;
    return k;
}

double axFloorMod(double a, double b)
{
    if (a == 0.0 || b == 0.0) return 0.0;
    return a - floor(a / b) * b;
}

float axFloorModFloat(float a, float b)
{
    if (a == 0.0f || b == 0.0f) return 0.0f;
    return a - floorf(a / b) * b;
}

int axFloorModInt(int a, int b)
{
    if (a == 0 || b == 0) return 0;
    if (a > 0 && b > 0) return a % b;
    // INT_MIN % -1 overflows, so -1 is answered directly. C++ remainders take the sign of a;
    // adding b once moves them to the sign of b: -7 and 3 give -1, then 2.
    int r = b == -1 ? 0 : a % b;
    if (b > 0 && r < 0) r += b;
    if (b < 0 && r > 0) r += b;
    return r;
}

int axFloorModInt2(int a, int b) { return axFloorModInt(a, b); }

double axTruncMod(double a, double b) { return a - trunc(a / b) * b; }
double axTrunc(double x) { return trunc(x); }
double axFrac(double x) { return x - trunc(x); }

uint32_t axFactorial(int n)
{
    // Unsigned arithmetic wraps, so from 13 on the result is the factorial modulo 2^32.
    uint32_t result = 1;
    for (int i = 2; i <= n; i++) result *= static_cast<uint32_t>(i);
    return result;
}

int axDoubleToExpString(char *buf, int size, double x)
{
    if (buf == nullptr || size <= 0) return 0;
    if (x == 0.0) return snprintf(buf, static_cast<size_t>(size), "0");

    // p is the decimal exponent: 12345 has p = 4 and is written "1.2345e4", while 1234.5 has p = 3
    // and stays "1234.5".
    double p = floor(log10(fabs(x)));
    bool with_exponent = fabs(p) >= 4;
    if (with_exponent) x /= pow(10.0, p);

    char number[512];
    snprintf(number, sizeof(number), "%f", x);
    if (strchr(number, '.') != nullptr) {
        size_t length = strlen(number);
        while (length > 0 && number[length - 1] == '0') number[--length] = '\0';
        if (length > 0 && number[length - 1] == '.') number[--length] = '\0';
    }
    if (with_exponent) return snprintf(buf, static_cast<size_t>(size), "%se%.0f", number, p);
    return snprintf(buf, static_cast<size_t>(size), "%s", number);
}

// buf must have room for 192 bytes.
int axNumberString(char *buf, double x) { return axDoubleToExpString(buf, 192, x); }

int16_t axSaturateToInt16(double v)
{
    // The limits are tested before the cast because converting a NaN or an out-of-range double to
    // an integer is undefined. Values in range lose their fraction.
    if (std::isnan(v)) return 0;
    if (v >= 32767.0) return INT16_MAX;
    if (v <= -32768.0) return INT16_MIN;
    return static_cast<int16_t>(v);
}

int32_t axSaturateToInt32(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}
