// Lengths in microns (the record's and the framework's unit) as printer dots and back. One
// rounding rule for every command the modules write: halves away from zero.
#pragma once

#include "MathUtility.h"
#include "Measurement.h"

#include <cstdint>

// 0 for a resolution that is not positive.
inline int32_t MicronsToDots(int32_t microns, int32_t dotsPerInch) {
    return dotsPerInch > 0
               ? MathUtility::MulDivS(microns, dotsPerInch, Measurement::kMicronsPerInch)
               : 0;
}

inline int32_t DotsToMicrons(int32_t dots, int32_t dotsPerInch) {
    return dotsPerInch > 0 ? MathUtility::MulDivS(dots, Measurement::kMicronsPerInch, dotsPerInch)
                           : 0;
}
