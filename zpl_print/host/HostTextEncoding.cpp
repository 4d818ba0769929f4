// Texts of a description in an encoding the printer takes.
#include "HostTextEncoding.h"

#include "ExtModelView.h"
#include "JobDialect.h"
#include "ZplSettings.h"

#include "PrinterModel.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const char kUtf8Select[] = "17;8";

bool IsAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::wstring Wide(const std::string& utf8) {
    const int size = static_cast<int>(utf8.size());
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(count > 0 ? count : 0), L'\0');
    if (count > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], count);
    return wide;
}

// The characters in the code page; false when one of them is not in it.
bool InCodePage(const std::wstring& wide, uint32_t codePage, std::string& out) {
    if (wide.empty()) {
        out.clear();
        return true;
    }
    const int count = static_cast<int>(wide.size());
    BOOL lossy = FALSE;
    const int bytes = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), count,
                                          nullptr, 0, nullptr, &lossy);
    if (bytes <= 0 || lossy)
        return false;
    out.assign(static_cast<size_t>(bytes), '\0');
    return WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), count, &out[0], bytes,
                               nullptr, &lossy) == bytes &&
           !lossy;
}

// The first character of the text that the code page lacks, quoted, with its number.
std::string FirstMissing(const std::wstring& wide, uint32_t codePage) {
    for (size_t i = 0; i < wide.size();) {
        const bool pair =
            i + 1 < wide.size() && IS_HIGH_SURROGATE(wide[i]) && IS_LOW_SURROGATE(wide[i + 1]);
        const std::wstring character = wide.substr(i, pair ? 2 : 1);
        std::string ignored;
        if (!InCodePage(character, codePage, ignored)) {
            const uint32_t point = pair ? 0x10000 + ((uint32_t(wide[i]) - 0xD800) << 10) +
                                              (uint32_t(wide[i + 1]) - 0xDC00)
                                        : wide[i];
            char number[16];
            std::snprintf(number, sizeof(number), "U+%04X", static_cast<unsigned>(point));
            std::string utf8(8, '\0');
            const int n = WideCharToMultiByte(CP_UTF8, 0, character.data(),
                                              static_cast<int>(character.size()), &utf8[0],
                                              static_cast<int>(utf8.size()), nullptr, nullptr);
            utf8.resize(static_cast<size_t>(n > 0 ? n : 0));
            return "\"" + utf8 + "\" (" + number + ")";
        }
        i += pair ? 2 : 1;
    }
    return "a character";
}

// One member's text in the printer's own code page; false with the message.
bool ToOwnCodePage(std::string& text, const std::string& where, const std::string& modelName,
                   std::string& error) {
    if (IsAscii(text))
        return true;
    const std::wstring wide = Wide(text);
    std::string bytes;
    if (!InCodePage(wide, TextEncoding::kOwnCodePage, bytes)) {
        error = where + ": " + FirstMissing(wide, TextEncoding::kOwnCodePage) +
                " is not in code page " + std::to_string(TextEncoding::kOwnCodePage) +
                ", the character set " + modelName +
                " prints text in (it takes no UTF-8 text); a codePageSelect chooses another";
        return false;
    }
    text = bytes;
    return true;
}

// Whether the text is the description's characters and holds more than ASCII.
bool NeedsEncoding(const TextData& text) {
    if (!text.CodePageSelect.empty() || text.WindowsCodePage != CP_UTF8)
        return false;
    for (const TextSubString& piece : text.SubStrings)
        if (!IsAscii(piece.Text) || (piece.IsClock && !IsAscii(piece.Clock.Format)))
            return true;
    return false;
}

}  // namespace

bool ChooseTextEncodings(JobDescription& job, const PrinterModel& model,
                         const std::string& modelName, std::string& error) {
    const ExtModelView view(model);
    const int32_t firmware =
        ZplSettings(model.GetRegistry()).FirmwareVersion(view->GetDefaultFirmwareVersion());
    const TextEncoding printer = ReadTextEncoding(ReadJobDialect(*view), *view, firmware);
    for (PageDescription& page : job.Pages)
        for (PageObject& object : page.Objects) {
            TextData& text = object.text;
            if (object.kind != PageObject::Text || !NeedsEncoding(text))
                continue;
            if (printer.Utf8) {
                text.CodePageSelect = kUtf8Select;
                continue;
            }
            const bool parts = text.SubStrings.size() != 1 || text.SubStrings[0].IsClock;
            for (size_t i = 0; i < text.SubStrings.size(); ++i) {
                TextSubString& piece = text.SubStrings[i];
                const std::string where =
                    object.where + (parts ? ".parts[" + std::to_string(i) + "]" : "");
                if (!ToOwnCodePage(piece.Text, where + ".text", modelName, error) ||
                    (piece.IsClock &&
                     !ToOwnCodePage(piece.Clock.Format, where + ".clock.format", modelName, error)))
                    return false;
            }
            text.CodePageSelect = std::to_string(TextEncoding::kOwnCharacterSet);
            text.WindowsCodePage = TextEncoding::kOwnCodePage;
        }
    return true;
}
