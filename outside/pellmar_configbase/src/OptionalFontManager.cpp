// OptionalFontManager: the list, and its copy under "Settings:Optional Fonts/<index>/...".
#include "OptionalFontManager.h"

#include "ORegistry.h"
#include "PrinterModel.h"

namespace {
// Keeps an owned list of fonts, unique by name without regard to case, and copies it to and from a
// printer's registry. Save writes a count and then each font's values under an indexed key. Load
// empties the list, reads the count and rebuilds the fonts through Add, so stored duplicates
// collapse by the same rule. Pointers from GetAt and Find last only until that font is replaced or
// the list is reloaded.
const wchar_t kCountKey[] = L"Settings:Optional Fonts/Count";

OString EntryKey(size_t index, const wchar_t* value) {
    // Index 3 with "Name" gives "Settings:Optional Fonts/0003/Name".
    return OString::Format(L"Settings:Optional Fonts/%04u/%ls", static_cast<unsigned>(index),
                           value);
}
}  // namespace

OptionalFontManager::OptionalFontManager() = default;
OptionalFontManager::~OptionalFontManager() = default;

void OptionalFontManager::Add(OptionalFontInfo* info) {
    if (!info)
        return;
    std::unique_ptr<OptionalFontInfo> owned(info);
    for (auto& font : m_fonts)
        if (font->GetName().EqualsNoCase(info->GetName())) {
            // The newcomer takes the old entry's place in the order, and the old object is
            // deleted.
            font = std::move(owned);
            return;
        }
    m_fonts.push_back(std::move(owned));
}

const OptionalFontInfo* OptionalFontManager::GetAt(size_t index) const {
    return index < m_fonts.size() ? m_fonts[index].get() : nullptr;
}

const OptionalFontInfo* OptionalFontManager::Find(const OString& name) const {
    for (const auto& font : m_fonts)
        if (font->GetName().EqualsNoCase(name))
            return font.get();
    return nullptr;
}

bool OptionalFontManager::Save(const PrinterModel* model) const {
    if (!model)
        return false;
    PrinterRegistry registry = model->GetRegistry();
    // Entries left over from a longer list stay in the registry, but Load stops at this count and
    // does not read them.
    bool ok = registry.SetDWORD(kCountKey, static_cast<uint32_t>(m_fonts.size()));
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        const OptionalFontInfo& f = *m_fonts[i];
        // The call stands to the left of "&& ok", so each value is still written after an earlier
        // failure, while ok stays false.
        ok = registry.SetString(EntryKey(i, L"Name"), f.GetName()) && ok;
        ok = registry.SetString(EntryKey(i, L"Font Group"), f.GetFontGroup()) && ok;
        ok = registry.SetString(EntryKey(i, L"Description"), f.GetDescription()) && ok;
        ok = registry.SetString(EntryKey(i, L"Type"), f.GetType()) && ok;
        ok = registry.SetString(EntryKey(i, L"Character Set"), f.GetCharacterSet()) && ok;
        ok = registry.SetString(EntryKey(i, L"File Name"), f.GetFileName()) && ok;
        ok =
            registry.SetString(EntryKey(i, L"Optional Font Group"), f.GetOptionalFontGroup()) && ok;
        // The location is a single character, stored as a string of length one; Load takes
        // character 0 back.
        ok = registry.SetString(EntryKey(i, L"Location"), OString(1, f.GetLocation())) && ok;
    }
    return ok;
}

bool OptionalFontManager::Load(const PrinterModel* model) {
    if (!model)
        return false;
    PrinterRegistry registry = model->GetRegistry();
    m_fonts.clear();
    const uint32_t count = registry.GetDWORD(kCountKey, 0);
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<OptionalFontInfo> f(new OptionalFontInfo);
        f->SetName(registry.GetString(EntryKey(i, L"Name"), OString()));
        // An entry without a name is skipped, so the list can end up shorter than the count.
        if (f->GetName().IsEmpty())
            continue;
        f->SetFontGroup(registry.GetString(EntryKey(i, L"Font Group"), OString()));
        f->SetDescription(registry.GetString(EntryKey(i, L"Description"), OString()));
        f->SetType(registry.GetString(EntryKey(i, L"Type"), OString()));
        f->SetCharacterSet(registry.GetString(EntryKey(i, L"Character Set"), OString()));
        f->SetFileName(registry.GetString(EntryKey(i, L"File Name"), OString()));
        f->SetOptionalFontGroup(registry.GetString(EntryKey(i, L"Optional Font Group"), OString()));
        f->SetLocation(registry.GetString(EntryKey(i, L"Location"), OString())[0]);
        Add(f.release());
    }
    return true;
}
