// The framework's cache policy over the module's slots: stores, recalls and deletes kept
// within the memory budget (CacheEngineBase.h says the rules).
#include "CacheEngineBase.h"

#include "prtdev.h"
#include "prtstream.h"

#include "ORegistry.h"
#include "PrinterModel.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <set>
#include <sstream>

namespace {

const wchar_t kTableKey[] = L"Cache";
const wchar_t kTableValue[] = L"Table";
const char kTableHeader[] = "cache-table 1";
const DWORD kMaxTableBytes = 1u << 20;

std::wstring TableKey(const OString& printer) {
    return std::wstring(ORegistry::kDefaultBase) + L"\\" + printer.str() + L"\\" + kTableKey;
}

// Texts in the table as hexadecimal UTF-8 ("-" when empty), so no byte of a name is a
// separator.
std::string Hex(const OString& text) {
    const std::string bytes = text.ToUtf8();
    if (bytes.empty())
        return "-";
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

bool FromHex(const std::string& hex, OString& text) {
    if (hex == "-") {
        text = OString();
        return true;
    }
    if (hex.empty() || hex.size() % 2)
        return false;
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (size_t j = i; j < i + 2; ++j) {
            const char c = hex[j];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            value = value * 16 + digit;
        }
        bytes += static_cast<char>(value);
    }
    text = OString::FromUtf8(bytes);
    return true;
}

bool ValidRecord(int32_t number, int drive) {
    return number >= 0 && number < CacheEngineBase::kRecordNumbers && drive >= 'A' && drive <= 'Z';
}

}  // namespace

CacheRecord::~CacheRecord() = default;

void CacheRecord_Format::Send(prtstream& stream) const {
    if (!Content.empty())
        stream.write_raw(Content.data(), Content.size());
}

CacheEngineBase::~CacheEngineBase() = default;

void CacheEngineBase::Reset(const PrinterModel* model) {
    if (model == m_model)
        return;
    m_model = model;
    m_currentRecord = nullptr;
    m_formats.clear();
    m_graphics.clear();
    m_gone.clear();
    LoadTable();
}

void CacheEngineBase::KeepTableFor(const OString& printerName) {
    // Kept under the name by the registry's rule, as the printer's settings are, or not at all.
    m_tablePrinter =
        ORegistry::CheckPrinterName(printerName) == ORegistry::NameKept ? printerName : OString();
    m_changedPrinter = false;
    m_currentRecord = nullptr;
    m_formats.clear();
    m_graphics.clear();
    m_gone.clear();
    LoadTable();
}

std::string CacheEngineBase::SerialiseTable() const {
    std::ostringstream out;
    out << kTableHeader << "\n";
    out << "model " << Hex(m_model ? m_model->GetModelName() : OString()) << "\n";
    out << "clock " << m_clock << "\n";
    for (const auto& g : m_graphics)
        if (g->Number >= 0 && g->Downloaded)
            out << "G " << g->Number << " " << static_cast<int>(g->Drive) << " " << g->Size << " "
                << g->Checksum << " " << g->Caching << " " << g->LastUse << "\n";
    for (const auto& f : m_formats) {
        if (f->Number < 0 || !f->Stored)
            continue;
        out << "F " << f->Number << " " << static_cast<int>(f->Drive) << " " << f->Size << " "
            << f->LastUse << " " << Hex(f->TemplateName) << " " << Hex(f->StoredName) << " ";
        std::string links;
        for (const CacheRecord* g : f->Graphics)
            if (g->Number >= 0)
                links += (links.empty() ? "" : ",") + std::to_string(g->Number);
        out << (links.empty() ? "-" : links) << "\n";
    }
    for (const auto& gone : m_gone)
        out << (gone.second == RemovedForRoom ? "R " : "X ") << Hex(OString::FromUtf8(gone.first))
            << "\n";
    return out.str();
}

// The whole table or nothing: a line that does not read drops it.
bool CacheEngineBase::ParseTable(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kTableHeader)
        return false;
    std::vector<std::unique_ptr<CacheRecord_Format>> formats;
    std::vector<std::unique_ptr<CacheRecord_Graphic>> graphics;
    std::set<int32_t> formatNumbers, graphicNumbers;
    std::set<std::string> names;
    std::map<std::string, Gone> gone;
    uint64_t clock = 0;
    bool modelSeen = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "model") {
            std::string hex;
            OString model;
            if (!(fields >> hex) || !FromHex(hex, model) || !m_model ||
                !(model == m_model->GetModelName()))
                return false;
            modelSeen = true;
        } else if (kind == "clock") {
            if (!(fields >> clock))
                return false;
        } else if (kind == "G") {
            std::unique_ptr<CacheRecord_Graphic> g(new CacheRecord_Graphic());
            int drive = 0;
            if (!(fields >> g->Number >> drive >> g->Size >> g->Checksum >> g->Caching >>
                  g->LastUse) ||
                !ValidRecord(g->Number, drive) || !graphicNumbers.insert(g->Number).second)
                return false;
            g->Drive = static_cast<char>(drive);
            g->Downloaded = true;
            graphics.push_back(std::move(g));
        } else if (kind == "F") {
            std::unique_ptr<CacheRecord_Format> f(new CacheRecord_Format());
            int drive = 0;
            std::string name, stored, links;
            if (!(fields >> f->Number >> drive >> f->Size >> f->LastUse >> name >> stored >>
                  links) ||
                !ValidRecord(f->Number, drive) || !formatNumbers.insert(f->Number).second ||
                !FromHex(name, f->TemplateName) || !FromHex(stored, f->StoredName) ||
                !names.insert(f->TemplateName.ToUtf8()).second)
                return false;
            f->Drive = static_cast<char>(drive);
            f->Stored = true;
            if (links != "-") {
                std::istringstream numbers(links);
                std::string number;
                while (std::getline(numbers, number, ',')) {
                    const CacheRecord* linked = nullptr;
                    for (const auto& g : graphics)
                        if (std::to_string(g->Number) == number)
                            linked = g.get();
                    if (!linked)
                        return false;
                    f->Graphics.push_back(linked);
                }
            }
            formats.push_back(std::move(f));
        } else if (kind == "R" || kind == "X") {
            std::string hex;
            OString name;
            if (!(fields >> hex) || !FromHex(hex, name))
                return false;
            gone[name.ToUtf8()] = kind == "R" ? RemovedForRoom : ForgottenAfterFailure;
        } else {
            return false;
        }
        std::string rest;
        if (fields >> rest)
            return false;
    }
    if (!modelSeen)
        return false;
    for (const std::string& name : names)
        gone.erase(name);  // stored again since
    m_formats = std::move(formats);
    m_graphics = std::move(graphics);
    m_gone = std::move(gone);
    m_clock = std::max(m_clock, clock);
    return true;
}

void CacheEngineBase::LoadTable() {
    if (m_tablePrinter.IsEmpty() || !m_model)
        return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, TableKey(m_tablePrinter).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    DWORD type = 0, size = 0;
    std::string text;
    bool ok = RegQueryValueExW(key, kTableValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              type == REG_BINARY && size <= kMaxTableBytes;
    if (ok) {
        text.resize(size);
        ok = size == 0 ||
             RegQueryValueExW(key, kTableValue, nullptr, &type, reinterpret_cast<BYTE*>(&text[0]),
                              &size) == ERROR_SUCCESS;
        text.resize(size);
    }
    RegCloseKey(key);
    if (!ok || !ParseTable(text)) {
        // Kept for another model or unreadable: nothing of it is trusted.
        m_formats.clear();
        m_graphics.clear();
        m_gone.clear();
    }
}

bool CacheEngineBase::SaveTable() const {
    if (m_tablePrinter.IsEmpty())
        return true;
    return WriteTable(SerialiseTable());
}

bool CacheEngineBase::WriteTable(const std::string& text) const {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, TableKey(m_tablePrinter).c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok =
        RegSetValueExW(key, kTableValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(text.data()),
                       static_cast<DWORD>(text.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

void CacheEngineBase::DropTable() {
    // Every name the table knew is forgotten; only the names stay, to say so.
    for (const auto& f : m_formats)
        m_gone[f->TemplateName.ToUtf8()] = ForgottenAfterFailure;
    for (auto& gone : m_gone)
        gone.second = ForgottenAfterFailure;
    m_currentRecord = nullptr;
    m_formats.clear();
    m_graphics.clear();
    if (!m_tablePrinter.IsEmpty() && !WriteTable(SerialiseTable()))
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, TableKey(m_tablePrinter).c_str());
}

OString CacheEngineBase::Name(const CacheRecord& record) const {
    if (record.RecordKind == CacheRecord::Format) {
        const auto& format = static_cast<const CacheRecord_Format&>(record);
        if (!format.StoredName.IsEmpty())
            return format.StoredName;
        return Format_Name(record);
    }
    return Graphic_Name(record);
}

uint32_t CacheEngineBase::GetUsedMemory() const {
    uint64_t used = 0;
    for (const auto& f : m_formats)
        if (f->Number >= 0)
            used += f->Size;
    for (const auto& g : m_graphics)
        if (g->Number >= 0)
            used += g->Size;
    return static_cast<uint32_t>(std::min<uint64_t>(used, std::numeric_limits<uint32_t>::max()));
}

std::vector<OString> CacheEngineBase::StoredNames() const {
    std::vector<const CacheRecord*> stored;
    for (const auto& f : m_formats)
        if (f->Number >= 0 && (f->Stored || !f->Content.empty()))
            stored.push_back(f.get());
    for (const auto& g : m_graphics)
        if (g->Number >= 0 && g->Downloaded)
            stored.push_back(g.get());
    std::vector<OString> names;
    for (const CacheRecord* r : stored)
        names.push_back(Name(*r));
    return names;
}

CacheRecord_Format* CacheEngineBase::FindFormat(const OString& templateName) const {
    for (const auto& f : m_formats)
        if (f->TemplateName == templateName)
            return f.get();
    return nullptr;
}

CacheRecord_Format& CacheEngineBase::FormatRecord(const OString& templateName) {
    CacheRecord_Format* record = FindFormat(templateName);
    if (!record) {
        m_formats.emplace_back(new CacheRecord_Format());
        record = m_formats.back().get();
        record->TemplateName = templateName;
        record->Drive = m_drive;
    }
    const TemplateParameters* parameters = m_device ? m_device->GetTemplateParameters() : nullptr;
    record->StoredName = parameters && parameters->Mode == 1 ? templateName : OString();
    record->LastUse = ++m_clock;
    return *record;
}

int32_t CacheEngineBase::FreeNumber(CacheRecord::Kind kind) const {
    std::vector<bool> used(kRecordNumbers, false);
    auto mark = [&used](const CacheRecord& r) {
        if (r.Number >= 0 && r.Number < kRecordNumbers)
            used[r.Number] = true;
    };
    if (kind == CacheRecord::Format)
        for (const auto& f : m_formats)
            mark(*f);
    else
        for (const auto& g : m_graphics)
            mark(*g);
    for (int32_t n = 0; n < kRecordNumbers; ++n)
        if (!used[n])
            return n;
    return -1;
}

bool CacheEngineBase::Pinned(const CacheRecord& record) const {
    if (record.LastUse >= m_pageStart || &record == m_currentRecord)
        return true;
    if (record.RecordKind == CacheRecord::Graphic)
        for (const auto& f : m_formats)
            if (f->Number >= 0 &&
                std::find(f->Graphics.begin(), f->Graphics.end(), &record) != f->Graphics.end())
                return true;
    return false;
}

bool CacheEngineBase::DeleteOldest(prtstream& stream, const CacheRecord* keep, bool graphicsOnly) {
    CacheRecord* oldest = nullptr;
    auto consider = [&](CacheRecord& r) {
        if (r.Number >= 0 && &r != keep && !Pinned(r) && (!oldest || r.LastUse < oldest->LastUse))
            oldest = &r;
    };
    if (!graphicsOnly)
        for (auto& f : m_formats)
            consider(*f);
    for (auto& g : m_graphics)
        consider(*g);
    if (!oldest)
        return false;
    m_changedPrinter = true;
    if (oldest->RecordKind == CacheRecord::Format) {
        auto& format = static_cast<CacheRecord_Format&>(*oldest);
        Format_Delete(stream, format);
        m_gone[format.TemplateName.ToUtf8()] = RemovedForRoom;
        format.Number = -1;  // kept: a later recall in this job sends it inline
        format.Stored = false;
        format.Graphics.clear();
    } else {
        Graphic_Delete(stream, static_cast<CacheRecord_Graphic&>(*oldest));
        Forget(oldest);
    }
    return true;
}

bool CacheEngineBase::MakeRoom(prtstream& stream, uint32_t size, const CacheRecord* keep) {
    for (;;) {
        uint64_t used = GetUsedMemory();
        if (keep && keep->Number >= 0)
            used -= keep->Size;
        if (used + size <= m_budget)
            return true;
        if (!DeleteOldest(stream, keep, false))
            return false;
    }
}

void CacheEngineBase::Forget(const CacheRecord* record) {
    for (auto& f : m_formats)
        f->Graphics.erase(std::remove(f->Graphics.begin(), f->Graphics.end(), record),
                          f->Graphics.end());
    m_graphics.erase(std::remove_if(m_graphics.begin(), m_graphics.end(),
                                    [record](const auto& g) { return g.get() == record; }),
                     m_graphics.end());
}

void CacheEngineBase::OutputFormat(prtstream& stream) {
    if (!m_device || m_device->page_type() != prtdev::PageFormatOnly)
        return;
    CacheRecord_Format& record = FormatRecord(m_device->GetTemplateName());
    m_currentRecord = &record;
    stream.CacheStart();
    Format_WriteSetup(stream);
    stream.CacheStop();
    record.Content = stream.GetCachedMemory();
    record.Graphics.clear();
    for (const auto& g : m_graphics)
        if (g->LastUse >= m_pageStart)
            record.Graphics.push_back(g.get());
    const uint32_t size = static_cast<uint32_t>(record.Content.size());
    if (!MakeRoom(stream, size, &record)) {
        m_changedPrinter = m_changedPrinter || record.Number >= 0;
        if (record.Number >= 0) {
            Format_Delete(stream, record);  // the old body must not be recalled for the new
            m_gone[record.TemplateName.ToUtf8()] = RemovedForRoom;
        }
        record.Number = -1;
        record.Stored = false;
        record.Size = size;
        return;
    }
    if (record.Number < 0)
        record.Number = FreeNumber(CacheRecord::Format);
    record.Size = size;
    record.Stored = false;
    if (record.Number >= 0) {
        m_changedPrinter = true;
        Format_Store(stream, record);
        record.Stored = m_refusal.empty();
        if (record.Stored)
            m_gone.erase(record.TemplateName.ToUtf8());
    }
}

void CacheEngineBase::SelectFormat(prtstream& stream) {
    if (!m_device || m_device->page_type() != prtdev::PageRecall) {
        Format_WriteSetup(stream);
        return;
    }
    const OString& name = m_device->GetTemplateName();
    CacheRecord_Format* known = FindFormat(name);
    if (!known) {
        std::string why;
        if (!CanRecall(name, why)) {
            Refuse(why);
            return;
        }
        known = &FormatRecord(name);
        known->Number = FreeNumber(CacheRecord::Format);
    } else {
        known->LastUse = ++m_clock;  // recalled as it was stored, under the name it has
    }
    m_currentRecord = known;
    Format_Recall(stream, *known);
}

bool CacheEngineBase::CanRecall(const OString& templateName, std::string& why) const {
    // Only the template's own name is safe to recall unseen: a number of ours may hold
    // another format.
    const TemplateParameters* parameters = m_device ? m_device->GetTemplateParameters() : nullptr;
    if (FindFormat(templateName) || (parameters && parameters->Mode == 1))
        return true;
    const auto gone = m_gone.find(templateName.ToUtf8());
    why = "recall of template \"" + templateName.ToUtf8() + "\": ";
    if (gone == m_gone.end())
        why += "the printer was never given a format of that name";
    else if (gone->second == RemovedForRoom)
        why += "this host removed that format from the printer to make room";
    else
        why += "the printer's table was forgotten after a send that failed, so what it holds "
               "under that name is not known";
    return false;
}

void CacheEngineBase::RecallCurrent(prtstream& stream) {
    if (m_currentRecord)
        Recall(stream, *m_currentRecord);
}

void CacheEngineBase::UseGraphic(prtstream& stream, prtfield_image& image, int32_t caching) {
    if (!image.IsStoredGraphic()) {
        image.UpdateCacheEngine(this, nullptr);
        return;
    }
    const uint32_t size = image.GetDataSize();
    const uint32_t checksum = image.GetChecksum();
    for (const auto& g : m_graphics) {
        if (g->Number >= 0 && g->Size == size && g->Checksum == checksum) {
            g->LastUse = ++m_clock;
            image.UpdateCacheEngine(this, g.get());
            return;
        }
    }
    // A graphic larger than the budget is still stored: the page needs it.
    MakeRoom(stream, size, nullptr);
    if (FreeNumber(CacheRecord::Graphic) < 0)
        DeleteOldest(stream, nullptr, true);
    m_changedPrinter = true;  // the field downloads it
    std::unique_ptr<CacheRecord_Graphic> record(new CacheRecord_Graphic());
    record->Drive = m_drive;
    record->Number = FreeNumber(CacheRecord::Graphic);
    record->Size = size;
    record->Checksum = checksum;
    record->Caching = caching;
    record->LastUse = ++m_clock;
    image.UpdateCacheEngine(this, record.get());
    m_graphics.push_back(std::move(record));
}

void CacheEngineBase::AddPendingGraphic(std::unique_ptr<prtcachegfx> graphic, int32_t x,
                                        int32_t y) {
    if (graphic)
        m_pending.push_back(Pending{std::move(graphic), x, y});
}

void CacheEngineBase::SendPendingGraphics(prtdev& device) {
    std::vector<Pending> pending;
    pending.swap(m_pending);
    for (Pending& p : pending)
        p.Graphic->Send(device, p.X, p.Y);
}
