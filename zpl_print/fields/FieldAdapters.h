// The box, line, text and barcode fields as the printing base's page fields (prtfield), and the
// conversions from the base's draw data. The device makes one per Draw call and keeps it on
// its page; every field writes to the job stream it was made with (a phase run on any other
// stream writes nothing). The text field's reverse box is written just before its text.
#pragma once

#include "FieldContext.h"
#include "field_barcode.h"
#include "field_box.h"
#include "field_line.h"
#include "field_text.h"

#include "PrintData.h"
#include "prtfield.h"

class extstream;

BoxShape BoxShapeFrom(const UTBoxData& data);     // Rounding > 0: corner radius in dots
LineShape LineShapeFrom(const UTLineData& data);  // neither level nor upright: diagonal

class ZplBoxField : public prtfield {
public:
    ZplBoxField(extstream& stream, const BoxShape& shape, const FieldOptions& options)
        : m_stream(stream), m_field(shape, options.EscLabel), m_options(options) {}
    void Phase(prtstream& stream, int phase) override;

private:
    extstream& m_stream;
    field_box m_field;
    FieldOptions m_options;
};

class ZplLineField : public prtfield {
public:
    ZplLineField(extstream& stream, const LineShape& shape, const FieldOptions& options)
        : m_stream(stream), m_field(shape, options.EscLabel), m_options(options) {}
    void Phase(prtstream& stream, int phase) override;

private:
    extstream& m_stream;
    field_line m_field;
    FieldOptions m_options;
};

// job: the device's per-job field state, which outlives the page; fields: its ^FN numbers.
class ZplTextField : public prtfield {
public:
    ZplTextField(extstream& stream, FieldJobState& job, FieldNumbering& fields,
                 const TextData& text, const FieldOptions& options)
        : m_stream(stream), m_job(job), m_field(text, fields, stream, options), m_options(options) {
    }
    void Phase(prtstream& stream, int phase) override;
    FieldData* GetFieldData() override { return &m_field.Data(); }
    const field_text& Text() const { return m_field; }

private:
    extstream& m_stream;
    FieldJobState& m_job;
    field_text m_field;
    FieldOptions m_options;
};

// A linear or two-dimensional barcode; job and fields as for the text field.
class ZplBarcodeField : public prtfield {
public:
    template <class Data>
    ZplBarcodeField(extstream& stream, FieldJobState& job, FieldNumbering& fields, const Data& data,
                    const BarcodeModelAnswers& model, bool labelDesignCompat,
                    const FieldOptions& options)
        : m_stream(stream), m_job(job), m_field(data, fields, model, labelDesignCompat),
          m_options(options) {}
    void Phase(prtstream& stream, int phase) override;
    FieldData* GetFieldData() override { return &m_field.Data(); }
    const field_barcode& Barcode() const { return m_field; }

private:
    extstream& m_stream;
    FieldJobState& m_job;
    field_barcode m_field;
    FieldOptions m_options;
};
