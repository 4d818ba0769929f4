// The framework's barcode data formatters: Code 128 subsets and invocation codes, the MaxiCode
// carrier message, and UPC-E expansion. Plain objects on the caller's thread.
//
// The framework's Code 128 bytes are the symbol values 96 to 105 plus 128: 224 FNC3, 225 FNC2,
// 226 Shift, 227 Code C, 228 Code B (FNC4 in subset B), 229 Code A (FNC4 in subset A),
// 230 FNC1, 231 Start A, 232 Start B, 233 Start C. Every other byte is a data character.
#pragma once

#include "PellmarPrintBaseApi.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class PELLMAR_PRINT_API FormatCode128 {
public:
    enum CodeSet : uint32_t { CodeSetA = 0x1000, CodeSetB = 0x2000, CodeSetC = 0x3000 };
    enum : uint8_t {
        kFNC3 = 224,
        kFNC2 = 225,
        kShift = 226,
        kCodeC = 227,
        kCodeB = 228,
        kCodeA = 229,
        kFNC1 = 230,
        kStartA = 231,
        kStartB = 232,
        kStartC = 233,
    };
    // What the formatter writes for each framework byte (empty: nothing).
    enum Invocation {
        StartA,
        StartB,
        StartC,
        FNC1,
        SwitchA,
        SwitchB,
        SwitchC,
        FNC2,
        FNC3,
        FNC4InA,
        FNC4InB,
        Shift,
        kInvocationCount
    };
    // The text of one data character in a code set; false: the character cannot stand in
    // that set (the formatter switches to subset A and asks again).
    using CharRule = std::function<bool(uint32_t codeSet, uint8_t character, std::string& out)>;

    void SetStartingCodeSet(uint32_t codeSet) { m_startingCodeSet = codeSet; }
    uint32_t GetStartingCodeSet() const { return m_startingCodeSet; }
    void SetInvocation(Invocation which, const std::string& text);
    const std::string& GetInvocation(Invocation which) const;
    void SetCharRule(CharRule rule) { m_rule = std::move(rule); }
    void Clear();

    // The text in printer form: framework bytes become their invocation codes, characters go
    // through the rule (unchanged without one); digit pairs in subset C pass as they are. False
    // for an empty text.
    bool Encode(const std::string& text, std::string& out) const;

private:
    uint32_t m_startingCodeSet = 0;  // 0: none (the printer starts in subset B)
    std::string m_invocations[kInvocationCount];
    CharRule m_rule;
};

// MaxiCode modes 2 and 3: the data holds the carrier fields "postal code", "country code",
// "class of service" and the message, each ended by GS (0x1D) but the last; the message may
// begin with the header "[)>" RS "01" GS and two digits.
class PELLMAR_PRINT_API FormatMaxiCode {
public:
    FormatMaxiCode(const std::string& data, int32_t mode);
    // Format letters: %cs class of service (3 digits), %cc country code (3 digits), %p postal
    // code (mode 2: 9 digits, zeros added; mode 3: 6 characters, spaces added), %h the message
    // header, %sm the rest of the message, %% a percent sign.
    std::string Format(const char* format) const;

private:
    std::string m_postal, m_country, m_class, m_header, m_message;
    int32_t m_mode;
};

// UPC-E data (6 digits, or number system 0 or 1 with 6 digits and an optional check digit)
// in its UPC-A form; false, with out untouched, when the text is not UPC-E or the form with
// its terminating zero does not fit size bytes.
PELLMAR_PRINT_API bool UPCE_Expand(const char* upce, char* out, size_t size);
