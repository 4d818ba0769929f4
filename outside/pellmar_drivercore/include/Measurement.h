// Measurement: a length, kept in microns, read from a text with a unit.
//
// Units (case-insensitive, blanks between number and unit allowed): "in", "inch", "inches",
// "\"" (inches); "mm"; "cm"; "m"; "um", "micron", "microns" (microns); "pt" (1/72 inch);
// "dot", "dots" (printer dots at the resolution given by SetResolution, 203 dpi unless set).
// The number may have a fraction ("101.6 mm", "2.5cm"). SetText(text, true) requires a unit;
// SetText(text, false) reads a bare number as microns. A text that is not a length leaves
// the value at 0 and SetText answers false. Results round to the nearest micron.
#pragma once

#include "OString.h"

class PELLMAR_CORE_API Measurement {
public:
    enum : int { kMicronsPerInch = 25400 };

    Measurement() = default;
    explicit Measurement(int32_t microns) : m_microns(microns) {}

    bool SetText(const OString& text, bool unitRequired);
    void SetResolution(int dotsPerInch) { m_dpi = dotsPerInch > 0 ? dotsPerInch : 203; }
    int GetResolution() const { return m_dpi; }
    void SetMicrons(int32_t microns) { m_microns = microns; }
    void SetDots(int32_t dots);  // at the current resolution

    int32_t Microns() const { return m_microns; }
    int32_t Dots() const;  // at the current resolution, rounded to nearest
    double Millimeters() const { return m_microns / 1000.0; }
    double Inches() const { return m_microns / static_cast<double>(kMicronsPerInch); }

private:
    int32_t m_microns = 0;
    int m_dpi = 203;
};
