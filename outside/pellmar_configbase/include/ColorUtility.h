// ColorUtility: conversions between the RGB and HSL colour models: hue in degrees (0-359),
// saturation and luminance in percent (0-100), red, green and blue 0-255; values are rounded
// to the nearest whole number. Pure functions.
#pragma once
#include "pellmar_configbase_api.h"

#include <cstdint>

struct HslColor {
    int Hue = 0;         // degrees, 0-359
    int Saturation = 0;  // percent
    int Luminance = 0;   // percent
};

struct RgbColor {
    uint8_t Red = 0, Green = 0, Blue = 0;
};

class PELLMAR_CONFIGBASE_API ColorUtility {
public:
    static HslColor Rgb2Hsl(int red, int green, int blue);
    // A hue outside 0-359 is taken modulo 360; saturation and luminance outside 0-100 are
    // fitted onto the nearer bound.
    static RgbColor Hsl2Rgb(int hue, int saturation, int luminance);
};
