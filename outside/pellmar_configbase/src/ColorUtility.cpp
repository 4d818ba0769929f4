// ColorUtility: the usual HSL model (luminance the mean of the largest and smallest channel).
#include "ColorUtility.h"

#include <algorithm>
#include <cmath>

namespace {
const int kDegrees = 360;
const int kPercent = 100;
const double kChannelMax = 255.0;

int Round(double value) {
    return static_cast<int>(std::lround(value));
}

double HueToChannel(double p, double q, double t) {
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 1.0 / 2)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}
}  // namespace

HslColor ColorUtility::Rgb2Hsl(int red, int green, int blue) {
    const double r = std::clamp(red, 0, 255) / kChannelMax;
    const double g = std::clamp(green, 0, 255) / kChannelMax;
    const double b = std::clamp(blue, 0, 255) / kChannelMax;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double luminance = (high + low) / 2;
    HslColor hsl;
    hsl.Luminance = Round(luminance * kPercent);
    const double range = high - low;
    if (range <= 0)
        return hsl;  // a grey: no hue, no saturation
    const double saturation = luminance > 0.5 ? range / (2 - high - low) : range / (high + low);
    double hue = 0;
    if (high == r)
        hue = (g - b) / range + (g < b ? 6 : 0);
    else if (high == g)
        hue = (b - r) / range + 2;
    else
        hue = (r - g) / range + 4;
    hsl.Hue = Round(hue * 60) % kDegrees;
    hsl.Saturation = Round(saturation * kPercent);
    return hsl;
}

RgbColor ColorUtility::Hsl2Rgb(int hue, int saturation, int luminance) {
    const double h = (((hue % kDegrees) + kDegrees) % kDegrees) / static_cast<double>(kDegrees);
    const double s = std::clamp(saturation, 0, kPercent) / static_cast<double>(kPercent);
    const double l = std::clamp(luminance, 0, kPercent) / static_cast<double>(kPercent);
    double r = l, g = l, b = l;
    if (s > 0) {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r = HueToChannel(p, q, h + 1.0 / 3);
        g = HueToChannel(p, q, h);
        b = HueToChannel(p, q, h - 1.0 / 3);
    }
    RgbColor rgb;
    rgb.Red = static_cast<uint8_t>(Round(r * kChannelMax));
    rgb.Green = static_cast<uint8_t>(Round(g * kChannelMax));
    rgb.Blue = static_cast<uint8_t>(Round(b * kChannelMax));
    return rgb;
}
