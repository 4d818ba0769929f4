// prtfield_barcode: the framework's barcode field, made from a linear or two-dimensional
// barcode object; it answers the questions a print module asks about the barcode. Plain
// object on the device's thread.
#pragma once

#include "PellmarPrintBaseApi.h"
#include "PrintData.h"

#include <cstddef>
#include <cstdint>
#include <string>

class PELLMAR_PRINT_API prtfield_barcode {
public:
    explicit prtfield_barcode(const BarcodeData1D& data);
    explicit prtfield_barcode(const BarcodeData2D& data);
    virtual ~prtfield_barcode();

    int32_t GetX() const { return m_object.X; }
    int32_t GetY() const { return m_object.Y; }
    // Index into "NBIR": the rotation rounded to quarter turns.
    int32_t GetRotation() const;
    int32_t GetSymbology() const { return m_object.Symbology; }
    bool Is2D() const { return m_is2D; }
    int32_t GetHeight() const { return m_object.Height; }
    int32_t GetModuleWidth() const { return m_object.ModuleWidth; }
    uint32_t GetOptions() const { return m_object.Options; }
    std::string GetData() const { return m_object.Data(); }
    const BarcodeObject& GetObject() const { return m_object; }
    const BarcodeOptions1D& Options1D() const { return m_options1D; }
    const BarcodeOptions2D& Options2D() const { return m_options2D; }

    bool IsCode128() const { return m_object.Symbology == Symbology::Code128; }
    int32_t Code128_GetMode() const { return m_options1D.Code128Mode; }
    uint8_t Code128_GetStartingByte() const { return m_options1D.Code128StartingByte; }
    bool Code128_IsUCCEAN() const { return m_options1D.Code128UccEan; }
    bool IsFormatMode() const { return m_options1D.FormatMode; }
    bool IsCode11() const { return m_object.Symbology == Symbology::Code11; }
    bool Is_DataMatrix() const { return m_object.Symbology == Symbology::DataMatrix; }
    int32_t DataMatrix_GetECC() const { return m_options2D.Quality; }
    bool DataMatrix_Rectangle() const { return m_options2D.Rectangle; }
    bool IsSerialized() const { return m_object.Serialized; }
    bool IsAustralia4State() const { return m_object.Symbology == Symbology::Australia4State; }
    // Whether a piece of the data comes from outside when printed.
    bool HasExternalData() const;

    int32_t RSS_GetType() const { return m_options2D.DataBarType; }
    int32_t RSS_GetRowHeight() const { return m_options2D.RowHeight; }
    int32_t RSS_GetStackedRowsSpaceHeight() const { return m_options2D.StackedRowsSpaceHeight; }
    int32_t GetNarrowBar() const { return m_options2D.NarrowBar; }
    int32_t Composite_GetType() const { return m_options2D.CompositeType; }
    int32_t Composite_GetRowSegments() const { return m_options2D.CompositeRowSegments; }
    int32_t Composite_GetRowHeight() const { return m_options2D.CompositeRowHeight; }
    int32_t Composite_GetPrimaryHeight() const { return m_options2D.CompositePrimaryHeight; }
    int32_t Composite_GetPrimaryLen() const { return m_options2D.CompositePrimaryLength; }
    int32_t Composite_GetSecondaryLen() const { return m_options2D.CompositeSecondaryLength; }
    int32_t Composite_GetSeparatorHeight() const { return m_options2D.CompositeSeparatorHeight; }

    // QR Code manual input: the data in one character mode, the narrowest that holds all of
    // it (N digits, A alphanumeric, B with a four-digit count and bytes; the separator would
    // join further segments, which the printer's normal manual mode does not take), with a
    // terminating zero in buffer. False, with buffer emptied, when the text does not fit size
    // bytes or has more bytes than the count takes.
    static bool QRCodeManual(const std::string& data, char* buffer, size_t size, char separator);
    // The buffer QRCodeManual needs for the data, terminator included; 0 when no buffer does
    // (a run of bytes longer than a four-digit count).
    static size_t QRCodeManualSize(const std::string& data, char separator);

private:
    BarcodeObject m_object;
    BarcodeOptions1D m_options1D;
    BarcodeOptions2D m_options2D;
    bool m_is2D;
};
