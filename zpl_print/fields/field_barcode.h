// field_barcode: a linear or two-dimensional barcode of a page as a ZPL barcode field: ^FO,
// ^BY (module width and ratio, only when they change in the job), ^B with the symbology
// letter, the rotation and the symbology's parameters, and the data through the field data.
// Construction maps the framework's options to the command; phase -2 numbers the field and
// prepares the data (Code 128 subsets and invocation codes, DataMatrix escapes, Code 11 check
// digits); phase -1 writes the field. Barcode data never goes out raw: it is written by the
// field-data writer, which escapes prefixes under ^FH.
#pragma once

#include "ExtFieldData.h"
#include "FieldContext.h"

#include "BarcodeFormatters.h"
#include "PrintData.h"
#include "prtfield_barcode.h"

#include <cstdint>
#include <string>
#include <vector>

class extmodel;
class extstream;

// The model's answers that change barcode commands, asked once per job.
struct BarcodeModelAnswers {
    bool ArgoxPPLZ = false;
    bool CPLZ = false;
    bool NativeZPL = true;
    bool GZPL = false;
    bool KorrandZPL = false;
    bool EscLabel = false;
    bool GprinterZPL = false;
    bool DataMatrixAutoRowsColumns = false;
    int32_t QRCodeOffsetY = 10;         // dots the QR Code moves up
    int32_t AztecMagnificationMax = 0;  // positive: upper bound
};
BarcodeModelAnswers ReadBarcodeModelAnswers(const extmodel& model);

// The ZPL letter of a framework symbology; empty for a number the printer has no command for.
std::string SymbologyLetter(int32_t symbology);
bool IsTwoDimensional(int32_t symbology);
// Code 128 per-character rule: subset A as the value's two decimal digits; elsewhere control
// bytes are refused and > ^ ~ DEL become their invocation pairs.
bool Code128Char(uint32_t codeSet, uint8_t character, std::string& out);
// "B", "C" or "D" for that letter in either case, "A" for anything else.
std::string CodabarStartStop(char letter);
// The MicroPDF417 mode (1 to 33) of a column and row count; 0 when there is none.
int32_t MicroPDF417Mode(int32_t columns, int32_t rows);

class field_barcode : public prtfield_barcode {
public:
    // fields: the device's field numbers; labelDesignCompat: the device's compatibility flag.
    field_barcode(const BarcodeData1D& data, FieldNumbering& fields,
                  const BarcodeModelAnswers& model, bool labelDesignCompat);
    field_barcode(const BarcodeData2D& data, FieldNumbering& fields,
                  const BarcodeModelAnswers& model, bool labelDesignCompat);
    ~field_barcode() override;
    field_barcode(const field_barcode&) = delete;
    field_barcode& operator=(const field_barcode&) = delete;

    // -2: field numbers and data preparation; -1: the whole field; other phases go to the
    // field data.
    void Phase(int32_t phase, extstream& stream, FieldJobState& job, const FieldOptions& options);

    // The data's texts as phase -2 left them: each sub-string (or the data when none) through
    // EncodeBarcodeData, Code 128 setup and the external-data prompt.
    void PrepareCode128Data();
    // The replacement of one sub-string, or false to keep it.
    bool EncodeBarcodeData(const std::string& text, std::string& out) const;

    ExtFieldData& Data() { return m_data; }
    const std::string& Letter() const { return m_letter; }
    bool Skipped() const { return m_skipped; }
    bool AutomaticMode() const { return m_code128Automatic != 0; }
    // Why the field cannot be written (its data does not fit its command); empty when it can.
    const std::string& Refusal() const { return m_refusal; }

private:
    // The model's answers and the data; the texts as they came, once construction changed them.
    void Begin(const BarcodeObject& data, const BarcodeModelAnswers& model);
    void KeepSourceTexts();
    void Construct1D(const BarcodeOptions1D& options);
    void Construct2D(const BarcodeOptions2D& options);
    void ConstructDataBar(const BarcodeOptions2D& options);
    void SetupCode128();
    void WriteModuleWidth(extstream& stream, FieldJobState& job) const;
    void WriteParameters2D(extstream& stream) const;
    void WriteParameters1D(extstream& stream) const;
    bool IsQRCode() const;

    ExtFieldData m_data;
    // Model answers.
    uint8_t m_argoxPPLZ = 0, m_cplz = 0, m_nativeZPL = 0, m_gzpl = 0, m_korrandZPL = 0;
    uint8_t m_escLabel = 0, m_gprinterZPL = 0, m_dataMatrixAutoRowsColumns = 0;
    std::string m_letter;
    std::string m_codabarStart, m_codabarStop;
    std::string m_refusal;
    int32_t m_height = 0, m_moduleWidth = 0, m_ratio = 0;  // ratio x 100
    // Two-dimensional parameters.
    int32_t m_security = 0;  // PDF417 security, DataMatrix quality, MaxiCode mode
    int32_t m_columns = 0, m_rows = 0;
    int32_t m_formatId = 0;
    int32_t m_aztecCode = 0;  // Aztec error correction and size
    int32_t m_magnification = 0;
    int32_t m_qrModel = 0;
    int32_t m_dataBarType = 0, m_dataBarSegments = 0, m_separatorHeight = 0;
    int32_t m_rowHeight = 0;  // PDF417 and MicroPDF417 rows
    // Flags.
    uint8_t m_interpretation = 0, m_above = 0, m_truncate = 0, m_checkDigit = 0;
    uint8_t m_printCheckDigit = 0, m_fixedRatio = 1;
    int32_t m_code11CheckDigits = 1;
    // Code 128.
    FormatCode128 m_code128;
    uint8_t m_code128StartByte = 0;
    int32_t m_code128Automatic = 0;

    // Of our own: the compatibility flag, the QR offset and the data as it came, so every
    // preparation starts from the framework's texts.
    bool m_labelDesignCompat;
    int32_t m_qrOffsetY = 0;
    std::vector<std::string> m_sourceTexts;
    bool m_prepared = false;
    bool m_skipped = false;
};
