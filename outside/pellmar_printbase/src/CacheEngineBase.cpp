// The framework's cache policy over the module's slots: stores, recalls and deletes kept
// within the memory budget (CacheEngineBase.h says the rules).
#include "CacheEngineBase.h"

#include "prtdev.h"
#include "prtstream.h"

#include <algorithm>
#include <limits>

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
        if (f->Number >= 0 && !f->Content.empty())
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
    if (oldest->RecordKind == CacheRecord::Format) {
        auto& format = static_cast<CacheRecord_Format&>(*oldest);
        Format_Delete(stream, format);
        format.Number = -1;  // kept: a later recall sends it inline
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
        if (record.Number >= 0)
            Format_Delete(stream, record);  // the old body must not be recalled for the new
        record.Number = -1;
        record.Size = size;
        return;
    }
    if (record.Number < 0)
        record.Number = FreeNumber(CacheRecord::Format);
    record.Size = size;
    if (record.Number >= 0)
        Format_Store(stream, record);
}

void CacheEngineBase::SelectFormat(prtstream& stream) {
    if (!m_device || m_device->page_type() != prtdev::PageRecall) {
        Format_WriteSetup(stream);
        return;
    }
    const OString& name = m_device->GetTemplateName();
    const bool known = FindFormat(name) != nullptr;
    CacheRecord_Format& record = FormatRecord(name);
    if (!known)  // stored by an earlier engine, if at all: the printer answers for it
        record.Number = FreeNumber(CacheRecord::Format);
    m_currentRecord = &record;
    Format_Recall(stream, record);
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
