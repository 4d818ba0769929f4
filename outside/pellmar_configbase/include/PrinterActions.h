// The framework's printer actions (its printer_action numbers) that a driver may offer: the
// feature lists of the context managers ask the driver's UI object about each of them.
#pragma once

#include <cstdint>

constexpr uint32_t kPrinterActions[] = {
    3,  4,  7,  8,    9,    10,   12,   13,   15,   17,   19,   20,   21,   22,   23,  24,
    25, 26, 27, 1002, 1016, 1018, 1019, 1023, 1025, 1030, 1034, 1039, 1047, 1048, 1049};
