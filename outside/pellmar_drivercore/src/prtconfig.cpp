// prtconfig: the framework's part of the driver configuration record.
#include "prtconfig.h"

#include "MathUtility.h"
#include "PrinterModel.h"
#include "prtstream.h"

#include <cstring>
#include <utility>

void prtconfig::Reset(const PrinterModel& model) {
    std::memset(this, 0, sizeof(*this));
    Size = kSize;
    Version = kVersion;
    ResolutionX = model.GetXResolution();
    ResolutionY = model.GetYResolution();
    PaperWidth = model.GetPaperWidthMax();
    PaperLength = MathUtility::FitRangeS(152400, model.GetPaperLengthMin(),
                                         model.GetPaperLengthMax());  // 6 in
    Orientation = 0;
    Copies = 1;
}

void prtconfig::Validate(const PrinterModel& model) {
    Size = kSize;
    Version = kVersion;
    validate_range(Orientation, 0, 1);
    int32_t maxCopies = model.GetMaxCopies();
    validate_range(Copies, 1, maxCopies < 32767 ? maxCopies : 32767);
    validate_range(PaperWidth, model.GetPaperWidthMin(), model.GetPaperWidthMax());
    validate_range(PaperLength, model.GetPaperLengthMin(), model.GetPaperLengthMax());
    if (ResolutionX <= 0)
        ResolutionX = model.GetXResolution();
    if (ResolutionY <= 0)
        ResolutionY = model.GetYResolution();
    for (auto& text : UserCommands)
        text[kUserCommandChars - 1] = 0;
}

void prtconfig::validate_range(int32_t& value, int32_t min, int32_t max) {
    value = MathUtility::FitRangeS(value, min, max);
}

void prtconfig::validate_range(int16_t& value, int32_t min, int32_t max) {
    value = static_cast<int16_t>(
        MathUtility::FitRangeS(value, MathUtility::FitRangeS(min, -32768, 32767),
                               MathUtility::FitRangeS(max, -32768, 32767)));
}

void prtconfig::validate_range(uint16_t& value, int32_t min, int32_t max) {
    value = static_cast<uint16_t>(MathUtility::FitRangeS(
        value, MathUtility::FitRangeS(min, 0, 65535), MathUtility::FitRangeS(max, 0, 65535)));
}

void prtconfig::print_user(prtstream& stream, int point) const {
    if (point < 0 || point >= kUserCommandPoints)
        return;
    const char16_t* text = UserCommands[point];
    size_t n = 0;
    while (n < static_cast<size_t>(kUserCommandChars) && text[n])
        ++n;
    if (n == 0)
        return;
    std::wstring w(n, L'\0');
    for (size_t i = 0; i < n; ++i)
        w[i] = static_cast<wchar_t>(text[i]);
    stream << OString(std::move(w));
}

void prtconfig::SetUserCommand(int point, const wchar_t* text) {
    if (point < 0 || point >= kUserCommandPoints)
        return;
    char16_t* dest = UserCommands[point];
    std::memset(dest, 0, sizeof(UserCommands[point]));
    for (int i = 0; text && text[i] && i < kUserCommandChars - 1; ++i)
        dest[i] = static_cast<char16_t>(text[i]);
}
