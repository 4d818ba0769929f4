// PrinterQuery: one batch of host queries chosen by a bit mask (identification, status,
// memory, stored files, configuration listing, and on ESC/Label printers the media
// configuration and the ink model), sent through the stream's query batch and parsed into
// named fields and text lists for the pages. Configuration wraps the two ESC/Label queries
// for the UI and throws PrinterQueryException when the printer cannot be asked.
//
// Every parser takes the reply bytes as they came (pointer and length) and reads nothing
// outside them; a reply that is short or not in shape leaves its fields as they were.
// Used by one thread at a time, the stream's.
#pragma once

#include "OPropertySet.h"
#include "OString.h"

#include <cstddef>
#include <cstdint>
#include <string>

class extstream;
class extmodel;
class prtpage;
class ULocale;

// The ESC/Label media configuration query sets (the status object knows their replies).
const size_t kEscLabelMediaQuerySets = 3;
extern const char* const kEscLabelMediaQueries[kEscLabelMediaQuerySets];

class PrinterQueryException {
public:
    const wchar_t* GetMessage() const { return L"Printer query failed"; }
};

// Rewrites buffer in place: each run of control characters (below 0x20) becomes one ";" and
// the freed tail is zero-filled. Answers the new length.
size_t CollapseControlCharacters(char* buffer, size_t length);

// The entries of a ^HW listing ("R:NAME.EXT;size;attributes"), appended to entries; a
// name listed on Z: and on another drive is kept once, as the Z: entry.
void ParseDirectoryEntries(const char* data, size_t length, OStringArray& entries);

class PrinterQuery {
public:
    // Query mask bits, in the order the queries are sent and parsed.
    enum Mask : uint32_t {
        HostIdentification = 0x01,
        HostStatus = 0x02,
        HostMemory = 0x04,
        Directory = 0x08,
        FontFiles = 0x10,
        ConfigurationListing = 0x20,
        MediaConfiguration = 0x40,  // ESC/Label printers only
        InkModel = 0x80,            // ESC/Label printers only
    };

    // Texts come from the page, else from locale, else from the framework's table.
    PrinterQuery(prtpage* page, extstream* stream, const ULocale* locale = nullptr);
    ~PrinterQuery();
    PrinterQuery(const PrinterQuery&) = delete;
    PrinterQuery& operator=(const PrinterQuery&) = delete;

    // False for mask 0, when the batch fails (the printer cannot be reached or written) or
    // when a request asked got no whole reply; the replies that came are parsed either way.
    bool Execute(uint32_t mask);

    const OStringArray& GetDirectoryList() const { return m_directory; }
    const OStringArray& GetFontFileList() const { return m_fontFiles; }
    const OStringArray& GetConfigurationList() const { return m_configuration; }
    const OStringArray& GetOptionsList() const { return m_options; }
    const std::string& GetRawReply() const { return m_raw; }
    const OPropertySet& GetFields() const { return m_fields; }
    uint8_t GetInkModel() const { return m_inkModel; }
    // Whether the last ink-model reply held its key and both letters after it.
    bool HasInkModelKey() const { return m_inkModelKey; }

    // --- parsers of the replies -----------------------------------------------------------
    void ParseHostIdentification(const char* data, size_t length);
    void ParseHostStatus(const char* data, size_t length);
    void ParseHostMemory(const char* data, size_t length);
    void ParseDirectoryListing(const char* data, size_t length);
    void FilterFontFiles();
    void ParseHostConfiguration(const char* data, size_t length);
    void ParseInkModel(const char* data, size_t length);

private:
    OString Text(uint32_t id) const;
    void SetText(const wchar_t* key, uint32_t id) { m_fields.SetString(key, Text(id)); }
    void ParseStatusString1(const OStringArray& f);
    void ParseStatusString2(const OStringArray& f);
    bool IsKorrandZPL() const;
    bool IsInkjet() const;

    OStringArray m_directory;
    OStringArray m_fontFiles;
    OStringArray m_configuration;
    OStringArray m_options;
    std::string m_raw;
    OPropertySet m_fields;
    prtpage* m_page;
    extstream* m_stream;
    const ULocale* m_locale;
    uint8_t m_inkModel = 0;
    bool m_inkModelKey = false;
};

// The last ESC/Label media configuration and ink-model replies of a UI object.
class Configuration {
public:
    Configuration(extstream* stream, prtpage* page, const ULocale* locale);
    virtual ~Configuration();
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    void SetPage(prtpage* page) { m_page = page; }
    // Both throw PrinterQueryException when the query batch fails.
    void QueryPrinterConfiguration();
    void QueryInkModel();
    const std::string& GetReply() const { return m_reply; }
    uint8_t GetInkModel() const { return m_inkModel; }
    // Whether the last ink-model reply held its key and both letters (else the ink model
    // reads 0 without the printer having said so).
    bool HasInkModel() const { return m_inkModelKey; }

private:
    std::string m_reply;
    extstream* m_stream;
    prtpage* m_page;
    const ULocale* m_locale;
    uint8_t m_inkModel = 0;
    bool m_inkModelKey = false;
};
