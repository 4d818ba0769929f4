// CacheEngineBase: decides, page by page, whether a page's format is written out, stored on
// the printer, or recalled from there, and has the module's cache engine write it.
//
// Policy (the framework's own): only pages that ask for it use the printer's memory. A
// "format only" page stores its format under the job's template name; a "recall" page
// recalls the format of that name; every other page writes its fields in full. A name that
// was stored in this job is remembered, so a recall of a name never stored is still written
// (the printer reports a missing format itself), and nothing else is ever deleted.
// No threads: one engine per device.
#pragma once

#include "PellmarPrintBaseApi.h"
#include "OString.h"

#include <set>

class prtdev;
class prtstream;

class PELLMAR_PRINT_API CacheEngineBase {
public:
    CacheEngineBase() = default;
    virtual ~CacheEngineBase();
    CacheEngineBase(const CacheEngineBase&) = delete;
    CacheEngineBase& operator=(const CacheEngineBase&) = delete;

    void Attach(prtdev* device) { m_device = device; }
    prtdev* GetDevice() const { return m_device; }

    // Writes the store (or nothing) that the page needs before its format.
    void OutputFormat(prtstream& stream);
    // Writes the body of the page's format: its fields, or the recall of a stored format.
    void SelectFormat(prtstream& stream);

    // Format caching switch of the current page, and the record of the current template.
    void SetFormatCaching(bool on) { m_formatCaching = on; }
    bool IsFormatCaching() const { return m_formatCaching; }
    void ResetCurrentRecord() { m_currentRecord = nullptr; }
    const void* GetCurrentRecord() const { return m_currentRecord; }
    // Names stored on the printer by this job (job-long; cleared by ResetJob).
    bool WasStored(const OString& name) const { return m_stored.count(name) != 0; }
    void ResetJob() { m_stored.clear(); }

    OString m_formatExtension;   // e.g. ".ZPL"
    OString m_graphicExtension;  // e.g. ".GRF"

protected:
    // Slots of the module's engine.
    virtual void Format_Store(prtstream& stream, const OString& name) = 0;
    virtual void Format_WriteSetup(prtstream& stream) = 0;
    virtual void Format_Recall(prtstream& stream, const OString& name) = 0;

private:
    prtdev* m_device = nullptr;
    bool m_formatCaching = false;
    const void* m_currentRecord = nullptr;
    std::set<OString> m_stored;
};
