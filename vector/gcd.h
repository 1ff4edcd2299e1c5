#pragma once

// Greatest common divisor by Euclid's algorithm with the remainder of
// truncating division, so a negative argument can give a negative result.
int axGcd(int a, int b);
