// Fonts downloaded to a printer, as the framework lists them on its pages: each with its
// printer path ("E:NAME.TTF"), location letter, file name, display name and size, and
// whether the last look at the printer found it. Used on the UI thread.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <cstdint>
#include <memory>
#include <vector>

class PELLMAR_CONFIGBASE_API DownloadedFont {
public:
    enum : uint16_t { FlagDownloadPending = 0x0001 };

    void SetFilePath(const OString& v) { m_filePath = v; }
    void SetLocation(wchar_t v) { m_location = v; }
    void SetFileName(const OString& v) { m_fileName = v; }
    void SetFullName(const OString& v) { m_fullName = v; }
    void SetSize(int64_t v) { m_size = v; }
    void SetFlags(uint16_t v) { m_flags = v; }
    void SetPresent(bool v) { m_present = v; }
    const OString& GetFilePath() const { return m_filePath; }
    wchar_t GetLocation() const { return m_location; }
    const OString& GetFileName() const { return m_fileName; }
    const OString& GetFullName() const { return m_fullName; }
    int64_t GetSize() const { return m_size; }
    uint16_t GetFlags() const { return m_flags; }
    bool IsPresent() const { return m_present; }

private:
    OString m_filePath;
    wchar_t m_location = 0;
    OString m_fileName;
    OString m_fullName;
    int64_t m_size = 0;
    uint16_t m_flags = FlagDownloadPending;
    bool m_present = true;
};

class PELLMAR_CONFIGBASE_API DownloadedFontManager {
public:
    DownloadedFontManager();
    ~DownloadedFontManager();
    DownloadedFontManager(const DownloadedFontManager&) = delete;
    DownloadedFontManager& operator=(const DownloadedFontManager&) = delete;

    void SetAllNotPresent();
    // The font of that printer path (any case), or null.
    DownloadedFont* Find(const OString& filePath);
    // Takes font (null is ignored), at the end of the list.
    void Add(DownloadedFont* font);
    size_t GetCount() const { return m_fonts.size(); }
    const DownloadedFont* GetAt(size_t index) const;

private:
    std::vector<std::unique_ptr<DownloadedFont>> m_fonts;
};
