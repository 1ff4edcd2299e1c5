#include "vector/gcd.h"

int axGcd(int a, int b)
{
    while (b != 0) {
        // INT_MIN % -1 overflows; its remainder is 0.
        int r = b == -1 ? 0 : a % b;
        a = b;
        b = r;
    }
    return a;
}
