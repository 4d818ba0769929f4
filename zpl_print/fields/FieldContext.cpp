// Field options from the model and the printer settings, and the per-job field state.
#include "FieldContext.h"

#include "JobDialect.h"
#include "prtdev.h"
#include "ZplSettings.h"
#include "extmodel.h"
#include "extstream.h"

namespace {
const wchar_t kFeatures[] = L"Features";
const wchar_t kFontByNameKey[] = L"~Command.A@";
const char kClockOffsetChars[] = {'$', '#'};
const char* const kClockOffsetCommands[] = {"SO2,", "SO3,"};
}  // namespace

bool LeavesClockOutOfTemplateImage(bool clockData, bool markedLeftOut,
                                   const FieldOptions& options) {
    return clockData && markedLeftOut && options.PageType == prtdev::PageStoreTemplate;
}

FieldOptions ReadFieldOptions(const extmodel& model, const extstream& stream,
                              const JobDialect& dialect, int32_t colorMode) {
    FieldOptions options;
    options.ColorMode = colorMode;
    options.EscLabel = dialect.EscLabel();
    options.FontByName = model.GetPropertyBool(kFeatures, kFontByNameKey, false);
    options.TakesCI28 = ReadTextEncoding(dialect, model, stream.GetFirmwareVersion()).TakesCI28;
    options.ClockUpdateInterval = model.SupportsClockUpdateInterval();
    ZplSettings settings(model.GetRegistry());
    options.TimeMode = options.EscLabel ? 0 : settings.TimeMode();
    options.UpdateTimeInterval = settings.UpdateTimeInterval();
    options.Dpi = model.GetYResolution();
    return options;
}

void FieldJobState::Reset() {
    ForgetPrinterMemory();
    ClockInUse = false;
}

void FieldJobState::ForgetPrinterMemory() {
    CurrentCodePage = kNoCodePage;
    ClockSettingsWritten = false;
    LastBarcodeModuleWidth = 0;
    LastBarcodeRatioTenths = 0;
    m_fontAliases.clear();
    m_nextAliasSlot = 0;
    m_clockOffsets.clear();
}

char FieldJobState::AssignFontLetter(extstream& stream, const std::string& fontName) {
    for (const auto& alias : m_fontAliases)
        if (alias.first == fontName)
            return alias.second;
    char letter = 0;
    for (size_t i = 0; i < kFontLetterCount && !letter; ++i) {
        bool used = false;
        for (const auto& alias : m_fontAliases)
            used = used || alias.second == kFontLetters[i];
        if (!used)
            letter = kFontLetters[i];
    }
    if (letter) {
        m_fontAliases.emplace_back(fontName, letter);
    } else {
        // All letters taken: the oldest slots are handed on in turn.
        auto& slot = m_fontAliases[m_nextAliasSlot];
        slot.first = fontName;
        letter = slot.second;
        m_nextAliasSlot = (m_nextAliasSlot + 1) % m_fontAliases.size();
    }
    std::string command = "CW";
    command += letter;
    command += ",";
    command += fontName;
    stream.WriteFormatCommand(command.c_str());
    stream << endl;
    return letter;
}

char FieldJobState::WriteClockOffsets(extstream& stream, const std::string& offsetText) {
    for (const auto& known : m_clockOffsets)
        if (known.first == offsetText)
            return known.second;
    size_t index = m_clockOffsets.size();
    if (index >= sizeof(kClockOffsetChars))
        return 0;
    stream.WriteFormatCommand((kClockOffsetCommands[index] + offsetText).c_str());
    m_clockOffsets.emplace_back(offsetText, kClockOffsetChars[index]);
    return kClockOffsetChars[index];
}
