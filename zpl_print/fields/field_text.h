// field_text: a text object of a page as a ZPL text field: origin (^FT), font (a printer
// font by letter, a font by name with ^A@, or a downloaded font under a ^CW alias), character
// set (^CI), vertical printing (^FPV), reverse printing (^FR over a black box) or the
// ESC/Label field colour, and text printed by the printer's real-time clock (^SL, ^SO, ^FC).
// Construction prepares font, size, code page and origin; Phase(-1) writes the field and
// its data (^FD, ^FN, ^SN) through the field data.
#pragma once

#include "ExtFieldData.h"
#include "FieldContext.h"
#include "field_box.h"

#include "PrintData.h"

#include <cstdint>
#include <optional>
#include <string>

class extstream;

// Clock helpers of the text road (TranslateClockFormat is the field data's).
std::string ClockModeCommand(uint32_t mode, uint32_t interval, const std::string& format,
                             bool supportsUpdateInterval);
std::string ClockLanguageParameter(const std::string& language);
// The clock road's phase -200 over the clock pieces of a text's or barcode's data: ^SL once
// per job, ^SO for offsets, and the clock-in-use flag.
void WriteClockSettings(ExtFieldData& data, extstream& stream, FieldJobState& job,
                        const FieldOptions& options);

class field_text {
public:
    static constexpr int32_t kCodePageNone = 0;
    static constexpr int32_t kCodePageUnicode = 17;
    static constexpr int32_t kCodePageUtf8 = 28;
    static constexpr int32_t kCodePageEscLabelNative = -2;

    // fields: the device's field numbers (the text's ^FN).
    field_text(const TextData& text, FieldNumbering& fields, const extstream& stream,
               const FieldOptions& options);
    virtual ~field_text() = default;
    field_text(const field_text&) = delete;
    field_text& operator=(const field_text&) = delete;

    // ClockSettings: clock settings; ClockTexts: clock texts in printer form, no output;
    // Numbering: field numbers and writer flags; Write: the whole field; other phases go to
    // the field data (PromptedValues: prompted values of a recalled format).
    virtual void Phase(int32_t phase, extstream& stream, FieldJobState& job,
                       const FieldOptions& options);

    // The black box under reverse text (models other than ESC/Label); the device writes it
    // before the text.
    std::optional<field_box> ReverseBox() const;

    ExtFieldData& Data() { return m_data; }
    bool Skipped() const { return m_skipped; }
    int32_t CodePage() const { return m_codePage; }
    uint16_t WriterFlags() const { return m_writerFlags; }
    int32_t OriginX() const { return m_originX; }
    int32_t OriginY() const { return m_originY; }
    int32_t CharHeight() const { return m_height; }
    int32_t CharWidth() const { return m_width; }
    const std::string& FontName() const { return m_fontName; }
    std::string PrintData() const { return m_data.NewGetPrintData(); }  // the text as it stands

private:
    void WriteClockSettings(extstream& stream, FieldJobState& job, const FieldOptions& options);
    void WriteFont(extstream& stream, FieldJobState& job, const FieldOptions& options) const;
    void ApplyDataFlags();

    TextData m_text;
    ExtFieldData m_data;
    int32_t m_xMag = 1, m_yMag = 1;
    bool m_hashFont = false, m_byName = false;
    std::string m_fontName;
    int32_t m_height = 0, m_width = 0;
    int32_t m_pointSize = 0;
    int32_t m_originX = 0, m_originY = 0;
    int64_t m_wideOriginX = 0, m_wideOriginY = 0;  // before clamping, for the reverse box
    int32_t m_codePage = kCodePageNone;
    uint16_t m_writerFlags = 4;
    bool m_escLabel = false;
    uint32_t m_background = 0xFFFFFF;
    bool m_skipped = false;
};
