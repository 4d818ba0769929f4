// Optional fonts of a printer: fonts the user may have installed on the printer, which the
// framework offers beside its resident fonts. OptionalFontManager keeps them by name (an
// entry of the same name is replaced, so a driver's start-up adding its default font again
// keeps one) and stores them under the printer's "Settings:" key. Used on the UI thread.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <cstdint>
#include <memory>
#include <vector>

class PrinterModel;

class PELLMAR_CONFIGBASE_API OptionalFontInfo {
public:
    void SetName(const OString& v) { m_name = v; }
    void SetFontGroup(const OString& v) { m_fontGroup = v; }
    void SetDescription(const OString& v) { m_description = v; }
    void SetType(const OString& v) { m_type = v; }
    void SetCharacterSet(const OString& v) { m_characterSet = v; }
    void SetFileName(const OString& v) { m_fileName = v; }
    void SetOptionalFontGroup(const OString& v) { m_optionalFontGroup = v; }
    void SetLocation(wchar_t v) { m_location = v; }
    const OString& GetName() const { return m_name; }
    const OString& GetFontGroup() const { return m_fontGroup; }
    const OString& GetDescription() const { return m_description; }
    const OString& GetType() const { return m_type; }
    const OString& GetCharacterSet() const { return m_characterSet; }
    const OString& GetFileName() const { return m_fileName; }
    const OString& GetOptionalFontGroup() const { return m_optionalFontGroup; }
    wchar_t GetLocation() const { return m_location; }

private:
    OString m_name;
    OString m_fontGroup;
    OString m_description;
    OString m_type;
    OString m_characterSet;
    OString m_fileName;
    OString m_optionalFontGroup;  // the model's "~FontGroup" of the font
    wchar_t m_location = 0;
};

class PELLMAR_CONFIGBASE_API OptionalFontManager {
public:
    OptionalFontManager();
    ~OptionalFontManager();
    OptionalFontManager(const OptionalFontManager&) = delete;
    OptionalFontManager& operator=(const OptionalFontManager&) = delete;

    // Takes info (null is ignored); an entry of the same name (any case) is replaced.
    void Add(OptionalFontInfo* info);
    size_t GetCount() const { return m_fonts.size(); }
    const OptionalFontInfo* GetAt(size_t index) const;
    const OptionalFontInfo* Find(const OString& name) const;
    void RemoveAll() { m_fonts.clear(); }
    // The list under the model's printer registry; Load replaces the list with what is stored.
    bool Save(const PrinterModel* model) const;
    bool Load(const PrinterModel* model);

private:
    std::vector<std::unique_ptr<OptionalFontInfo>> m_fonts;
};
