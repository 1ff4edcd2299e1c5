#pragma once
// Rounding, modulo variants, power-of-two orders, factorial and compact
// number texts.

#include <cstdint>

double axRound(double x);
int axCeilLog2(int n);
double axFloorMod(double a, double b);
float axFloorModFloat(float a, float b);
int axFloorModInt(int a, int b);
int axFloorModInt2(int a, int b);
double axTruncMod(double a, double b);
double axTrunc(double x);
double axFrac(double x);
uint32_t axFactorial(int n);
int axDoubleToExpString(char *buf, int size, double x);
int axNumberString(char *buf, double x);

// Saturating conversions of a double to an integer type: NaN gives 0.
int16_t axSaturateToInt16(double v);
int32_t axSaturateToInt32(double v);
