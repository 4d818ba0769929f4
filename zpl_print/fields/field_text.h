// field_text: a text object of a page as a ZPL text field: origin (^FT), font (a printer
// font by letter, a font by name with ^A@, or a downloaded font under a ^CW alias), character
// set (^CI), vertical printing (^FPV), reverse printing (^FR over a black box) or the
// ESC/Label field colour, and text printed by the printer's real-time clock (^SL, ^SO, ^FC).
// Construction prepares font, size, code page and origin; Phase(-1) writes the field.
#pragma once

#include "FieldContext.h"
#include "field_box.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class extstream;

// A real-time-clock sub-string's clock: Windows-style "%" format, language code, offsets.
struct ClockInfo {
  std::string Format;
  std::string Language;
  bool IsOffset = false;
  int32_t Years = 0, Months = 0, Days = 0, Hours = 0, Minutes = 0, Seconds = 0;
};

// One sub-string of the text (UTF-8); clock sub-strings carry their clock.
struct TextPart {
  std::string Text;
  bool IsClock = false;
  ClockInfo Clock;
};

// The framework's text field, in dots.
struct TextFieldInfo {
  int32_t X = 0, Y = 0;
  int32_t Rotation = 0;          // tenths of a degree
  int32_t TextWidth = 0;
  int32_t CellHeight = 0, CellWidth = 0;  // character cell
  int32_t FontHeight = 0, Ascent = 0, Descent = 0;
  int32_t PointSize = 0;         // 1/256 points
  bool Reverse = false, Vertical = false, Scalable = false, FontFile = false;
  bool BaselineDrop = false;
  bool ClockTemplateOption = false;  // first option bit: skipped on template-image pages
  std::string FontSelect;        // "name[,height[,width]]", "#" optional font, "@" by name
  std::string CodePageSelect;    // "page[;encoding]"
  std::string FilePath;          // font files
  uint32_t WindowsCodePage = 0;
  uint32_t Color = 0;
  uint32_t Background = 0xFFFFFF;  // as the framework's text data holds it
  int32_t BestXMagnification = 1, BestYMagnification = 1;
  std::vector<TextPart> Parts;
};

// Clock helpers of the text road.
std::string ClockModeCommand(uint32_t mode, uint32_t interval, const std::string& format,
                             bool supportsUpdateInterval);
std::string ClockLanguageParameter(const std::string& language);
std::string TranslateClockFormat(const std::string& format, char clockChar);

class field_text {
public:
  static constexpr int32_t kCodePageNone = 0;
  static constexpr int32_t kCodePageUnicode = 17;
  static constexpr int32_t kCodePageUtf8 = 28;
  static constexpr int32_t kCodePageEscLabelNative = -2;

  field_text(const TextFieldInfo& info, const extstream& stream, const FieldOptions& options);
  virtual ~field_text() = default;

  // -200: clock settings; -41: clock texts in printer form, no output; -1: the whole field;
  // other phases write nothing here.
  virtual void Phase(int32_t phase, extstream& stream, FieldJobState& job, const FieldOptions& options);

  // The black box under reverse text (models other than ESC/Label); the device writes it
  // before the text.
  std::optional<field_box> ReverseBox() const;

  bool Skipped() const { return m_skipped; }
  int32_t CodePage() const { return m_codePage; }
  uint16_t WriterFlags() const { return m_writerFlags; }
  int32_t OriginX() const { return m_originX; }
  int32_t OriginY() const { return m_originY; }
  int32_t CharHeight() const { return m_height; }
  int32_t CharWidth() const { return m_width; }
  const std::string& FontName() const { return m_fontName; }
  std::string Data() const;  // the text as it stands

private:
  struct Part {
    TextPart Source;
    char ClockChar = '%';
    bool ClockDone = false;
  };
  void WriteClockSettings(extstream& stream, FieldJobState& job, const FieldOptions& options);
  void WriteFont(extstream& stream, FieldJobState& job, const FieldOptions& options) const;
  uint16_t DataFlags() const;

  TextFieldInfo m_info;
  int32_t m_xMag = 1, m_yMag = 1;
  bool m_hashFont = false, m_byName = false;
  std::string m_fontName;
  int32_t m_height = 0, m_width = 0;
  int32_t m_pointSize = 0;
  int32_t m_originX = 0, m_originY = 0;
  int32_t m_codePage = kCodePageNone;
  uint16_t m_writerFlags = 4;
  bool m_escLabel = false;
  uint32_t m_background = 0xFFFFFF;
  std::vector<Part> m_parts;
  bool m_skipped = false;
};
