// Integer helpers: MulDiv rounding, range fitting, fixed-width decimal texts.
#include "MathUtility.h"

#include <cstdio>
#include <utility>

int32_t MathUtility::MulDivS(int32_t a, int32_t b, int32_t c) {
    if (c == 0)
        return -1;
    long long p = static_cast<long long>(a) * b;
    long long q = c;
    bool negative = (p < 0) != (q < 0);
    unsigned long long up = static_cast<unsigned long long>(p < 0 ? -p : p);
    unsigned long long uq = static_cast<unsigned long long>(q < 0 ? -q : q);
    unsigned long long r = (up + uq / 2) / uq;  // halves away from zero
    if (r > (negative ? 2147483648ULL : 2147483647ULL))
        return -1;
    return negative ? static_cast<int32_t>(-static_cast<long long>(r)) : static_cast<int32_t>(r);
}

int32_t MathUtility::FitRangeS(int32_t value, int32_t min, int32_t max) {
    if (min > max)
        std::swap(min, max);
    return value < min ? min : (value > max ? max : value);
}

OString FormatFixedInt(int32_t value, int width) {
    if (width < 0)
        width = 0;
    if (width > 64)
        width = 64;
    wchar_t buffer[96];
    swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L"%0*d", width, static_cast<int>(value));
    return OString(buffer);
}
