// Integer helpers of the framework: scaled multiply-divide, range fitting, fixed-width
// decimal texts.
#pragma once

#include "OString.h"

class PELLMAR_CORE_API MathUtility {
public:
    // a x b / c computed in 64 bits and rounded to the nearest integer, halves away from zero,
    // like Win32 MulDiv; c == 0 or a result outside 32 bits gives -1 (as MulDiv does).
    static int32_t MulDivS(int32_t a, int32_t b, int32_t c);
    // value fitted into [min, max]: below min gives min, above max gives max (bounds given
    // the wrong way round are swapped first).
    static int32_t FitRangeS(int32_t value, int32_t min, int32_t max);
};

// Decimal text of value zero-padded to at least width characters, like printf("%0*d"): the
// sign counts in the width ("-05" for -5, 3). Wider values are written in full.
PELLMAR_CORE_API OString FormatFixedInt(int32_t value, int width);
