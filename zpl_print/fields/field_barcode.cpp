// Barcode field construction, data preparation and output.
#include "field_barcode.h"

#include "ExtStreamWriters.h"
#include "field_text.h"

#include "CommandRanges.h"
#include "extmodel.h"
#include "extstream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char kRotationLetters[] = "NBIR";
const int32_t kRatioRoundUp = 9;  // hundredths: the ratio is written rounded up to tenths
const int32_t kSecurityAutomatic = 0xFFFF, kSecurityDefault = 2;
const int32_t kDataMatrixEcc200 = 200;
const int32_t kDataBarSegmentsDefault = 22;
const int32_t kQRModelEscLabel = 0;
const int32_t kQRMagnificationMaxEscLabel = 20, kQRMagnificationMaxKorrand = 10;
const int32_t kAztecCompact = 100, kAztecFullRange = 200, kAztecRune = 300;
const char kDataMatrixEscape = '_';
const char kAustralia4State[] = ",4";
const char kMaxiCodeCarrierFormat[] = "%cs%cc%p%h%sm";

// Code 128 invocation codes of the printer.
struct InvocationCode {
    FormatCode128::Invocation Which;
    const char* Code;
    bool OnArgox;  // Argox PPLZ takes only the starts and FNC1
};
const InvocationCode kInvocationCodes[] = {
    {FormatCode128::StartA, ">9", true},   {FormatCode128::StartB, ">:", true},
    {FormatCode128::StartC, ">;", true},   {FormatCode128::FNC1, ">8", true},
    {FormatCode128::SwitchA, ">7", false}, {FormatCode128::SwitchB, ">6", false},
    {FormatCode128::SwitchC, ">5", false}, {FormatCode128::FNC2, ">3", false},
    {FormatCode128::FNC3, ">2", false},    {FormatCode128::FNC4InA, ">7", false},
    {FormatCode128::FNC4InB, ">6", false}, {FormatCode128::Shift, ">4", false},
};
const char* const kStartCodes[] = {">9", ">:", ">;"};  // start bytes 231, 232, 233
const char kFNC1Code[] = ">8";

struct SymbologyEntry {
    int32_t Number;
    const char* Letter;
    bool FixedRatio;
};
const SymbologyEntry kLinear[] = {
    {Symbology::Code39, "3", false},
    {Symbology::Code39FullAscii, "3", false},
    {Symbology::Code93, "A", true},
    {Symbology::Code128, "C", true},
    {Symbology::Codabar, "K", false},
    {Symbology::Interleaved2of5, "2", false},
    {Symbology::MSI, "M", false},
    {Symbology::UPCA, "U", true},
    {Symbology::UPCE, "9", true},
    {Symbology::EAN13, "E", true},
    {Symbology::EAN8, "8", true},
    {Symbology::UPCEANExtension2, "S", true},
    {Symbology::UPCEANExtension5, "S", true},
    {Symbology::Postnet, "Z", true},
    {Symbology::Australia4State, "Z", true},
    {Symbology::Code11, "1", false},
    {Symbology::Planet, "5", true},
    {Symbology::Industrial2of5, "I", false},
};
const SymbologyEntry kTwoDimensional[] = {
    {Symbology::PDF417, "7", true},          {Symbology::DataMatrix, "X", true},
    {Symbology::MaxiCode, "D", true},        {Symbology::QRCode, "Q", true},
    {Symbology::QRCodeAlternate, "Q", true}, {Symbology::Code49, "4", true},
    {Symbology::MicroPDF417, "F", true},     {Symbology::Aztec, "0", true},
    {Symbology::DataBar, "R", true},         {Symbology::DataBarComposite, "R", true},
};

const SymbologyEntry* Find(const SymbologyEntry* begin, const SymbologyEntry* end, int32_t number) {
    const SymbologyEntry* found = std::find_if(
        begin, end, [number](const SymbologyEntry& entry) { return entry.Number == number; });
    return found == end ? nullptr : found;
}

// Framework DataBar types to the printer's ^BR types.
int32_t ZplDataBarType(int32_t type) {
    switch (type) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    case 5:
    case 6:
        return 6;
    case 16:
        return 10;
    case 17:
        return 9;
    case 18:
        return 7;
    case 19:
        return 8;
    case 20:
        return 11;
    case 21:
        return 12;
    default:
        return 1;
    }
}
const int32_t kZplDataBarExpanded = 6;
const int32_t kDataBarUpcEComposite = 19;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// DataMatrix ECC 200 data with the printer's escape character: "^^" a caret, "^x" the escape
// and x, a trailing caret dropped, the escape doubled, high bytes as "_d" and three digits.
std::string DataMatrixEscapes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c == '^') {
            if (i + 1 >= text.size())
                break;
            if (text[i + 1] == '^')
                out += '^';
            else
                out += std::string(1, kDataMatrixEscape) + text[i + 1];
            ++i;
        } else if (c == kDataMatrixEscape) {
            out += std::string(2, kDataMatrixEscape);
        } else if (c >= 128) {
            char code[8];
            std::snprintf(code, sizeof(code), "%cd%03u", kDataMatrixEscape, c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return std::min(std::max(value, low), high);
}

}  // namespace

BarcodeModelAnswers ReadBarcodeModelAnswers(const extmodel& model) {
    BarcodeModelAnswers answers;
    answers.ArgoxPPLZ = model.IsArgoxPPLZ();
    answers.CPLZ = model.IsCPLZLanguage();
    answers.NativeZPL = model.IsNativeZPL();
    answers.GZPL = model.IsGZPLLanguage();
    answers.KorrandZPL = model.IsKorrandZPLLanguage();
    answers.EscLabel = model.IsESCLabelLanguage();
    answers.GprinterZPL = model.IsGprinterZPLLanguage();
    answers.DataMatrixAutoRowsColumns = model.SupportsDataMatrixAutoRowsColumns();
    answers.QRCodeOffsetY = model.GetQRCodePositionOffsetY();
    answers.AztecMagnificationMax = model.GetAztecMagnificationMax();
    return answers;
}

std::string SymbologyLetter(int32_t symbology) {
    const SymbologyEntry* entry = Find(std::begin(kLinear), std::end(kLinear), symbology);
    if (!entry)
        entry = Find(std::begin(kTwoDimensional), std::end(kTwoDimensional), symbology);
    return entry ? entry->Letter : std::string();
}

bool IsTwoDimensional(int32_t symbology) {
    return Find(std::begin(kTwoDimensional), std::end(kTwoDimensional), symbology) != nullptr;
}

bool Code128Char(uint32_t codeSet, uint8_t character, std::string& out) {
    if (codeSet == FormatCode128::CodeSetA) {
        const unsigned value = (character >= 32 ? character - 32u : character + 64u) % 256u;
        char digits[8];
        std::snprintf(digits, sizeof(digits), "%02u", value);
        out = digits;
        return true;
    }
    if (character < 32)
        return false;
    switch (character) {
    case '>':
        out = ">0";
        break;
    case '^':
        out = "><";
        break;
    case '~':
        out = ">=";
        break;
    case 127:
        out = ">1";
        break;
    default:
        out = std::string(1, static_cast<char>(character));
        break;
    }
    return true;
}

std::string CodabarStartStop(char letter) {
    switch (letter) {
    case 'B':
    case 'b':
        return "B";
    case 'C':
    case 'c':
        return "C";
    case 'D':
    case 'd':
        return "D";
    default:
        return "A";
    }
}

int32_t MicroPDF417Mode(int32_t columns, int32_t rows) {
    static const int32_t kRows1[] = {14, 17, 20, 24, 28};
    static const int32_t kRows2[] = {8, 11, 14, 17, 20, 23, 26};
    static const int32_t kRows34[] = {6, 8, 10, 12, 15, 20, 26, 32, 38, 44};
    const int32_t kFourColumnsFourRows = 33;
    if (columns <= 0)
        columns = 4;
    if (columns > 4)
        return 0;
    if (rows <= 0)
        rows = columns == 1 ? 28 : columns == 2 ? 26 : 44;
    const int32_t* table = kRows34;
    size_t count = 10;
    int32_t first = columns == 3 ? 13 : 23;
    if (columns == 1) {
        table = kRows1;
        count = 5;
        first = 1;
    } else if (columns == 2) {
        table = kRows2;
        count = 7;
        first = 6;
    } else if (columns == 4 && rows == 4) {
        return kFourColumnsFourRows;
    }
    for (size_t i = 0; i < count; ++i)
        if (table[i] == rows)
            return first + static_cast<int32_t>(i);
    return 0;
}

field_barcode::field_barcode(const BarcodeData1D& data, FieldNumbering& fields,
                             const BarcodeModelAnswers& model, bool labelDesignCompat)
    : prtfield_barcode(data), m_data(fields), m_labelDesignCompat(labelDesignCompat) {
    Begin(data, model);
    Construct1D(data.GetBarcode());
    KeepSourceTexts();
}

field_barcode::field_barcode(const BarcodeData2D& data, FieldNumbering& fields,
                             const BarcodeModelAnswers& model, bool labelDesignCompat)
    : prtfield_barcode(data), m_data(fields), m_labelDesignCompat(labelDesignCompat) {
    Begin(data, model);
    m_magnification = data.GetBarcode().Magnification;
    if (GetSymbology() == Symbology::Aztec && model.AztecMagnificationMax > 0)
        m_magnification = std::min(m_magnification, model.AztecMagnificationMax);
    Construct2D(data.GetBarcode());
    KeepSourceTexts();
}

void field_barcode::Begin(const BarcodeObject& data, const BarcodeModelAnswers& model) {
    m_argoxPPLZ = model.ArgoxPPLZ;
    m_cplz = model.CPLZ;
    m_nativeZPL = model.NativeZPL;
    m_gzpl = model.GZPL;
    m_korrandZPL = model.KorrandZPL;
    m_escLabel = model.EscLabel;
    m_gprinterZPL = model.GprinterZPL;
    m_dataMatrixAutoRowsColumns = model.DataMatrixAutoRowsColumns;
    m_qrOffsetY = model.QRCodeOffsetY;
    m_data.Set(data);
}

void field_barcode::KeepSourceTexts() {
    for (const auto& piece : m_data.m_subStrings)
        m_sourceTexts.push_back(piece->m_text);
}

field_barcode::~field_barcode() = default;

bool field_barcode::IsQRCode() const {
    return GetSymbology() == Symbology::QRCode || GetSymbology() == Symbology::QRCodeAlternate;
}

void field_barcode::Construct1D(const BarcodeOptions1D& options) {
    const SymbologyEntry* entry = Find(std::begin(kLinear), std::end(kLinear), GetSymbology());
    m_letter = entry ? entry->Letter : "";
    m_fixedRatio = entry ? entry->FixedRatio : 1;
    m_height = GetHeight();
    m_interpretation = options.Interpretation;
    m_above = options.Above;
    m_code11CheckDigits = options.Code11CheckDigits;
    m_checkDigit = options.CheckDigit;
    m_printCheckDigit = options.PrintCheckDigit;
    m_moduleWidth = GetModuleWidth();
    m_ratio = options.Ratio;
    m_truncate = options.Truncate;
    if (m_letter == "K") {
        m_codabarStart = CodabarStartStop(options.CodabarStart);
        m_codabarStop = CodabarStartStop(options.CodabarStop);
    } else if (m_letter == "9") {
        const std::string data = m_data.NewGetPrintData();
        std::vector<char> expanded(25);
        if (UPCE_Expand(data.c_str(), expanded.data(), expanded.size()))
            m_data.ResetPrintData(expanded.data());
    } else if (m_letter == "A" && m_escLabel) {
        // ESC/Label Code 93 takes lower case as ")" and the upper-case letter.
        for (auto& piece : m_data.m_subStrings) {
            std::string out;
            for (char c : piece->m_text) {
                if (c >= 'a' && c <= 'z') {
                    out += ')';
                    out += static_cast<char>(c - 'a' + 'A');
                } else {
                    out += c;
                }
            }
            piece->m_text = out;
        }
    }
}

void field_barcode::Construct2D(const BarcodeOptions2D& options) {
    const SymbologyEntry* entry =
        Find(std::begin(kTwoDimensional), std::end(kTwoDimensional), GetSymbology());
    m_letter = entry ? entry->Letter : "";
    m_fixedRatio = 1;
    const std::string data = m_data.NewGetPrintData();
    switch (GetSymbology()) {
    case Symbology::PDF417:
        m_moduleWidth = GetModuleWidth();
        m_rowHeight = CommandRanges::PDF417RowHeight.Clamp(static_cast<int64_t>(m_moduleWidth) *
                                                           options.RowHeightFactor);
        m_security =
            options.SecurityLevel == kSecurityAutomatic ? kSecurityDefault : options.SecurityLevel;
        m_columns = options.Columns;
        m_rows = options.Rows;
        m_truncate = options.Truncate;
        break;
    case Symbology::DataMatrix:
        m_moduleWidth = GetModuleWidth();
        m_height = m_moduleWidth;
        m_security = std::find(std::begin(CommandRanges::kDataMatrixQualities),
                               std::end(CommandRanges::kDataMatrixQualities),
                               options.Quality) != std::end(CommandRanges::kDataMatrixQualities)
                         ? options.Quality
                         : kDataMatrixEcc200;
        m_columns = options.Columns;
        m_rows = options.Rows;
        m_formatId = options.FormatId;
        break;
    case Symbology::MaxiCode:
        m_security = options.MaxiCodeMode;
        if (m_security == 2 || m_security == 3)
            m_data.ResetPrintData(FormatMaxiCode(data, m_security).Format(kMaxiCodeCarrierFormat));
        break;
    case Symbology::QRCode:
    case Symbology::QRCodeAlternate: {
        if (GetSymbology() == Symbology::QRCodeAlternate && m_escLabel) {
            m_qrModel = kQRModelEscLabel;
            m_magnification = std::min(m_magnification, kQRMagnificationMaxEscLabel);
        } else {
            m_qrModel = options.Model;
            if (m_korrandZPL)
                m_magnification = std::min(m_magnification, kQRMagnificationMaxKorrand);
        }
        // A letter the printer lacks would start the data: the default level in its place.
        const char level = options.ErrorCorrection;
        std::string text(1, level != '\0' && std::strchr(CommandRanges::kQRErrorCorrection, level)
                                ? level
                                : 'Q');
        text += options.ManualInput ? "M," : "A,";
        if (options.ManualInput) {
            // The buffer the character mode and its count need, not a guess from the data.
            std::vector<char> buffer(std::max<size_t>(QRCodeManualSize(data, ','), 1));
            if (QRCodeManual(data, buffer.data(), buffer.size(), ','))
                text += buffer.data();
            else
                m_refusal = "the QR Code data cannot be written in manual mode (more than 9999 "
                            "bytes)";
        } else {
            text += data;
        }
        m_data.ResetPrintData(text);
        break;
    }
    case Symbology::Code49:
        m_height = options.RowHeightFactor;
        m_interpretation = options.Interpretation;
        m_above = options.Above;
        break;
    case Symbology::MicroPDF417:
        m_moduleWidth = GetModuleWidth();
        m_rowHeight = CommandRanges::MicroPDF417RowHeight.Clamp(
            static_cast<int64_t>(m_moduleWidth) * options.RowHeightFactor);
        m_columns = options.Columns;
        m_rows = options.Rows;
        break;
    case Symbology::Aztec:
        // The size code is the kind's base plus the layers, each within what the kind takes.
        if (options.AztecErrorCorrection != 0)
            m_aztecCode = CommandRanges::AztecErrorCorrection.Clamp(options.AztecErrorCorrection);
        else if (options.AztecSymbol == BarcodeOptions2D::AztecCompact)
            m_aztecCode =
                kAztecCompact + CommandRanges::AztecCompactLayers.Clamp(options.AztecLayers);
        else if (options.AztecSymbol == BarcodeOptions2D::AztecFullRange)
            m_aztecCode =
                kAztecFullRange + CommandRanges::AztecFullLayers.Clamp(options.AztecLayers);
        else if (options.AztecSymbol == BarcodeOptions2D::AztecRune)
            m_aztecCode = kAztecRune;
        break;
    case Symbology::DataBar:
    case Symbology::DataBarComposite:
        ConstructDataBar(options);
        break;
    default:
        break;
    }
}

void field_barcode::ConstructDataBar(const BarcodeOptions2D& options) {
    const bool composite = GetSymbology() == Symbology::DataBarComposite;
    m_dataBarSegments = kDataBarSegmentsDefault;
    m_magnification = GetModuleWidth();
    const int32_t narrow = std::max<int32_t>(GetNarrowBar(), 1);
    if (m_argoxPPLZ) {
        m_separatorHeight = 1;
    } else if (m_korrandZPL) {
        const int32_t type = composite ? Composite_GetType() : RSS_GetType();
        if (composite)
            m_separatorHeight = Clamp(Composite_GetSeparatorHeight() / narrow, 1, 2);
        else if (type == 2 || type == 6)
            m_separatorHeight = Clamp(RSS_GetStackedRowsSpaceHeight() / narrow, 1, 2);
        else
            m_separatorHeight = 1;
    } else {
        m_separatorHeight = 2;
    }
    std::string data = m_data.NewGetPrintData();
    if (composite) {
        m_dataBarType = Composite_GetType();
        if (m_dataBarType == 6)
            m_dataBarSegments = Composite_GetRowSegments();
        m_height = m_argoxPPLZ ? Composite_GetRowHeight() : Composite_GetPrimaryHeight();
        if ((m_dataBarType == 20 || m_dataBarType == 21) && m_magnification > 0)
            m_height /= m_magnification;
        const size_t primaryLength =
            static_cast<size_t>(std::max<int32_t>(Composite_GetPrimaryLen(), 0));
        std::string text = data.substr(0, std::min(primaryLength, data.size()));
        if (m_dataBarType == kDataBarUpcEComposite)
            text = "0" + text;
        if (Composite_GetSecondaryLen() > 0 && data.size() > primaryLength)
            text +=
                "|" + data.substr(primaryLength, static_cast<size_t>(Composite_GetSecondaryLen()));
        data = text;
    } else {
        m_dataBarType = RSS_GetType();
        m_dataBarSegments = options.Segments;
        m_height = m_argoxPPLZ ? RSS_GetRowHeight() : GetHeight();
    }
    m_data.ResetPrintData(ReplaceAll(data, "^1", "#"));
}

void field_barcode::SetupCode128() {
    m_code128.Clear();
    m_code128StartByte = 0;
    m_code128Automatic = 0;
    const int32_t mode = Code128_GetMode();
    const bool explicitStart =
        mode == Code128StartA || mode == Code128StartB || mode == Code128StartC;
    if (m_argoxPPLZ && !explicitStart) {
        if (IsFormatMode() && !Code128_IsUCCEAN()) {
            m_code128Automatic = 1;
        } else if (!IsFormatMode() && !Code128_IsUCCEAN()) {
            // Switches that the printer cannot take from this start.
            const uint8_t start = Code128_GetStartingByte();
            const std::string data = m_data.NewGetPrintData();
            for (char ch : data) {
                const uint8_t b = static_cast<uint8_t>(ch);
                bool conflict = b == FormatCode128::kShift;
                if (start == FormatCode128::kStartA)
                    conflict = conflict || b == FormatCode128::kCodeC || b == FormatCode128::kCodeB;
                else if (start == FormatCode128::kStartB)
                    conflict = conflict || b == FormatCode128::kCodeC || b == FormatCode128::kCodeA;
                else if (start == FormatCode128::kStartC)
                    conflict = conflict || b == FormatCode128::kCodeB || b == FormatCode128::kCodeA;
                else
                    conflict = false;
                if (conflict)
                    m_code128Automatic = 1;
            }
        }
    }
    if (HasExternalData()) {
        if (mode == Code128Automatic && !Code128_IsUCCEAN())
            m_code128Automatic = 1;
        if (explicitStart) {
            const int32_t index = mode - Code128StartA;
            m_code128StartByte = static_cast<uint8_t>(FormatCode128::kStartA + index);
            m_code128.SetStartingCodeSet(FormatCode128::CodeSetA + 0x1000u * index);
        }
    }
    if (!m_code128Automatic) {
        for (const InvocationCode& code : kInvocationCodes)
            if (code.OnArgox || !m_argoxPPLZ)
                m_code128.SetInvocation(code.Which, code.Code);
        m_code128.SetCharRule(Code128Char);
    }
}

bool field_barcode::EncodeBarcodeData(const std::string& text, std::string& out) const {
    if (IsCode128())
        return m_code128.Encode(text, out);
    if (IsCode11()) {
        out = text;
        if (m_labelDesignCompat)
            out.erase(out.size() - std::min<size_t>(out.size(), m_code11CheckDigits == 2 ? 2 : 1));
        return true;
    }
    if (Is_DataMatrix() && DataMatrix_GetECC() == kDataMatrixEcc200 && !text.empty()) {
        out = DataMatrixEscapes(text);
        return true;
    }
    return false;
}

void field_barcode::PrepareCode128Data() {
    // Every preparation starts from the framework's texts: a page may be written many times.
    for (size_t i = 0; i < m_data.m_subStrings.size() && i < m_sourceTexts.size(); ++i)
        m_data.m_subStrings[i]->m_text = m_sourceTexts[i];
    m_prepared = true;
    if (IsCode128())
        SetupCode128();
    for (auto& piece : m_data.m_subStrings) {
        if (piece->m_external)
            continue;
        std::string out;
        if (EncodeBarcodeData(piece->m_text, out))
            piece->m_text = out;
    }
    m_data.m_prompt.clear();
    if (IsCode128() && HasExternalData()) {
        if (m_code128StartByte >= FormatCode128::kStartA &&
            m_code128StartByte <= FormatCode128::kStartC)
            m_data.m_prompt = kStartCodes[m_code128StartByte - FormatCode128::kStartA];
        if (Code128_IsUCCEAN() && Code128_GetMode() != Code128AsGiven) {
            if (m_data.m_prompt.empty())
                m_data.m_prompt = kStartCodes[2];
            m_data.m_prompt += kFNC1Code;
        }
    }
}

void field_barcode::WriteModuleWidth(extstream& stream, FieldJobState& job) const {
    if (m_moduleWidth <= 0)
        return;
    // DataMatrix takes its module in ^BX; ^BY takes 1 to 10 dots and a ratio of 2.0 to 3.0.
    const int32_t module = CommandRanges::ModuleWidth.Clamp(m_moduleWidth);
    if (!m_fixedRatio) {
        const int32_t r = CommandRanges::RatioHundredths.Clamp(m_ratio + kRatioRoundUp);
        if (module == job.LastBarcodeModuleWidth && r / 10 == job.LastBarcodeRatioTenths)
            return;
        stream.WriteFormatCommand("BY");
        stream << module << "," << r / 100 << "." << (r / 10) % 10;
        job.LastBarcodeModuleWidth = module;
        job.LastBarcodeRatioTenths = r / 10;
    } else {
        if (module == job.LastBarcodeModuleWidth)
            return;
        stream.WriteFormatCommand("BY");
        stream << module;
        job.LastBarcodeModuleWidth = module;
    }
}

void field_barcode::WriteParameters2D(extstream& stream) const {
    namespace R = CommandRanges;
    switch (GetSymbology()) {
    case Symbology::Aztec:
        // ESC/Label's own command set takes larger magnifications than ZPL's.
        stream << (m_escLabel ? m_magnification : R::AztecMagnification.Clamp(m_magnification))
               << ",," << m_aztecCode;
        break;
    case Symbology::Code49:
        stream << R::Code49RowHeight.Clamp(m_height) << ","
               << (!m_interpretation ? "N"
                   : m_above         ? "A"
                                     : "B")
               << ",0";
        break;
    case Symbology::PDF417:
        stream << m_rowHeight << "," << R::PDF417Security.Clamp(m_security) << ","
               << R::PDF417Columns.Clamp(m_columns) << ",," << (m_truncate ? "Y" : "N");
        break;
    case Symbology::MaxiCode:
        stream << R::MaxiCodeMode.Clamp(m_security);
        break;
    case Symbology::MicroPDF417:
        stream << m_rowHeight << "," << MicroPDF417Mode(m_columns, m_rows);
        break;
    case Symbology::QRCode:
    case Symbology::QRCodeAlternate:
        // ESC/Label's own command set takes model 0 and larger magnifications.
        if (m_escLabel)
            stream << m_qrModel << "," << m_magnification;
        else
            stream << R::QRModel.Clamp(m_qrModel) << ","
                   << R::QRMagnification.Clamp(m_magnification);
        break;
    case Symbology::DataBar:
    case Symbology::DataBarComposite: {
        const int32_t type = ZplDataBarType(m_dataBarType);
        stream << type << "," << R::DataBarMagnification.Clamp(m_magnification) << ","
               << R::DataBarSeparator.Clamp(m_separatorHeight) << ","
               << R::DataBarHeight.Clamp(m_height);
        if (type == kZplDataBarExpanded)
            stream << "," << (R::DataBarSegments.Clamp(m_dataBarSegments) & ~1);
        break;
    }
    case Symbology::DataMatrix: {
        stream << R::DataMatrixModule.Clamp(m_height) << "," << m_security;
        if (m_dataMatrixAutoRowsColumns) {
            stream << ",,";
        } else {
            const bool serialEcc200 = IsSerialized() && m_security == kDataMatrixEcc200;
            stream << "," << (serialEcc200 ? 0 : R::DataMatrixSize.Clamp(m_columns)) << ","
                   << (serialEcc200 ? 0 : R::DataMatrixSize.Clamp(m_rows));
        }
        stream << "," << R::DataMatrixFormat.Clamp(m_formatId);
        const bool escape =
            m_security == kDataMatrixEcc200 && (m_nativeZPL || m_korrandZPL || m_gprinterZPL);
        if (escape)
            stream << "," << kDataMatrixEscape;
        if (DataMatrix_Rectangle())
            stream << (escape ? ",2" : ",,2");
        break;
    }
    default:
        break;
    }
}

void field_barcode::WriteParameters1D(extstream& stream) const {
    const auto yn = [](uint8_t flag) { return flag ? "Y" : "N"; };
    const int32_t symbology = GetSymbology();
    if (symbology == Symbology::Code11)
        stream << (m_code11CheckDigits == 1 ? "Y," : m_code11CheckDigits == 2 ? "N," : ",");
    else if (m_letter == "3" || m_letter == "K")
        stream << yn(m_checkDigit) << ",";
    else if (m_letter == "M")
        stream << (m_checkDigit ? "C," : "B,");
    stream << CommandRanges::BarcodeHeight.Clamp(m_height) << "," << yn(m_interpretation) << ","
           << yn(m_above);
    if (m_letter == "2")
        stream << "," << yn(m_checkDigit);
    else if (m_letter == "9" || m_letter == "A" || m_letter == "M" || m_letter == "U")
        stream << "," << yn(m_printCheckDigit);
    else if (m_letter == "C" && m_code128Automatic)
        stream << ",,A";
    else if (m_letter == "K")
        stream << "," << m_codabarStart << "," << m_codabarStop;
    else if (m_letter == "Z" && IsAustralia4State())
        stream << kAustralia4State;
}

void field_barcode::Phase(int32_t phase, extstream& stream, FieldJobState& job,
                          const FieldOptions& options) {
    switch (phase) {
    case -2:
        m_data.WritePhase(stream, -2);
        PrepareCode128Data();
        return;
    case -1:
        break;
    default:
        m_data.WritePhase(stream, phase);
        return;
    }
    if (LeavesClockOutOfTemplateImage(m_data.NewIsRTCData(),
                                      GetOptions() & BarcodeObject::OptionClockLeftOutOfTemplate,
                                      options)) {
        m_skipped = true;
        return;
    }
    // Pages printed over a stored template image come without the numbering phase.
    if (!m_prepared)
        PrepareCode128Data();
    WriteClockSettings(m_data, stream, job, options);
    int32_t y = GetY();
    if (IsQRCode())
        y = std::max(0, y - m_qrOffsetY);
    ExtStreamWriters::WriteFieldOrigin(stream, GetX(), y);
    if (Is2D()) {
        job.LastBarcodeModuleWidth = 0;
        job.LastBarcodeRatioTenths = 0;
    }
    WriteModuleWidth(stream, job);
    const bool escLabelQR = GetSymbology() == Symbology::QRCodeAlternate && m_escLabel;
    stream.WriteFormatCommand(escLabelQR ? "B(" : "B");
    stream << m_letter;
    if (IsQRCode())
        stream << "N,";
    else if (GetSymbology() != Symbology::MaxiCode)
        stream << kRotationLetters[GetRotation()] << ",";
    if (Is2D())
        WriteParameters2D(stream);
    else
        WriteParameters1D(stream);
    m_data.WritePhase(stream, -1);
}
