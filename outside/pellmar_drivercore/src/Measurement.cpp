// Measurement: length texts with units, kept in microns.
#include "Measurement.h"

#include "MathUtility.h"

#include <cmath>
#include <cwchar>

namespace {
struct Unit {
    const wchar_t* name;
    double microns;  // microns per unit; 0 = printer dots
};
const Unit kUnits[] = {
    {L"in", 25400.0}, {L"inch", 25400.0}, {L"inches", 25400.0},    {L"\"", 25400.0},
    {L"mm", 1000.0},  {L"cm", 10000.0},   {L"m", 1000000.0},       {L"um", 1.0},
    {L"micron", 1.0}, {L"microns", 1.0},  {L"pt", 25400.0 / 72.0}, {L"dot", 0.0},
    {L"dots", 0.0},
};
}  // namespace

bool Measurement::SetText(const OString& text, bool unitRequired) {
    m_microns = 0;
    OString t = text.Trimmed();
    const wchar_t* begin = t.c_str();
    wchar_t* end = nullptr;
    double number = std::wcstod(begin, &end);
    if (end == begin || !std::isfinite(number))
        return false;
    OString unit = OString(end).Trimmed();
    double microns;
    if (unit.IsEmpty()) {
        if (unitRequired)
            return false;
        microns = number;
    } else {
        const Unit* found = nullptr;
        for (const Unit& u : kUnits)
            if (unit.EqualsNoCase(u.name))
                found = &u;
        if (!found)
            return false;
        microns = found->microns > 0 ? number * found->microns : number * kMicronsPerInch / m_dpi;
    }
    double rounded = std::round(microns);
    if (rounded > 2147483647.0 || rounded < -2147483648.0)
        return false;
    m_microns = static_cast<int32_t>(rounded);
    return true;
}

void Measurement::SetDots(int32_t dots) {
    m_microns = MathUtility::MulDivS(dots, kMicronsPerInch, m_dpi);
}

int32_t Measurement::Dots() const {
    return MathUtility::MulDivS(m_microns, m_dpi, kMicronsPerInch);
}
