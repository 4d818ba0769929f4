// DownloadedFontManager: a list in the order the fonts were found.
#include "DownloadedFontManager.h"

// Owns the downloaded fonts added to it and finds them by path, ignoring case, or by position.
DownloadedFontManager::DownloadedFontManager() = default;
DownloadedFontManager::~DownloadedFontManager() = default;

void DownloadedFontManager::SetAllNotPresent() {
    for (auto& font : m_fonts)
        font->SetPresent(false);
}

DownloadedFont* DownloadedFontManager::Find(const OString& filePath) {
    for (auto& font : m_fonts)
        if (font->GetFilePath().EqualsNoCase(filePath))
            return font.get();
    return nullptr;
}

// Takes ownership of the font; null is ignored. Paths are not compared, so with duplicates Find
// returns the earliest.
void DownloadedFontManager::Add(DownloadedFont* font) {
    if (font)
        m_fonts.emplace_back(font);
}

const DownloadedFont* DownloadedFontManager::GetAt(size_t index) const {
    return index < m_fonts.size() ? m_fonts[index].get() : nullptr;
}
