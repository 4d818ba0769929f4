// CacheEngineBase: decides, page by page, which formats and graphics are stored in the
// printer's memory, recalled from there or deleted, and has the module's engine write the
// commands through its slots. The policy (outside/README.md says it in full):
// - a "format only" page stores its format (the page's fields, captured) in a record of its
//   own; a "recall" page recalls the record of the job's template name; other pages write
//   their fields in full. In a prompted template job the record carries the template's name.
// - a bitmap drawn again (same checksum and size) is recalled through the record of the first
//   one and not downloaded again; inline graphics are never stored.
// - what is stored stays within the memory budget: the record used longest ago is deleted
//   first (never one the current page uses, nor a graphic that a stored format recalls); a
//   format that cannot fit is numbered -1 and sent inline whenever it is recalled.
// - a recall names a template: the record stored under that name, or, in a prompted
//   template job, the template's own name on the printer. A numbered name the printer was
//   never given is refused (GetRefusal), never guessed: its number may hold another format.
// Records live as long as the engine (its device), across jobs; Reset with another model
// forgets them. With a printer named (KeepTableFor) the table of what is stored on it lives
// in that printer's registry (<base>\<printer>\Cache, one binary value), so every device
// and job for the printer numbers and recalls alike: a name keeps its number until it is
// deleted. The framework writes the table back at the end of a job that went out whole,
// leaves it after one that failed before any of it went out, and drops it when part of a job
// that stored or deleted may have reached the printer. A table that cannot be
// read, or was kept for another model, is dropped, not guessed from. No threads: one engine
// per device, on the device's thread.
#pragma once

#include "PellmarPrintBaseApi.h"
#include "OString.h"
#include "prtcachegfx.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class PrinterModel;
class prtdev;
class prtstream;
class prtfield_image;

struct PELLMAR_PRINT_API CacheRecord {
    enum Kind { Format, Graphic };
    explicit CacheRecord(Kind kind) : RecordKind(kind) {}
    virtual ~CacheRecord();
    Kind RecordKind;
    char Drive = 'R';
    int32_t Number = -1;  // -1: not stored on the printer
    uint32_t Size = 0;    // bytes of printer memory it takes
    uint64_t LastUse = 0;
};

struct PELLMAR_PRINT_API CacheRecord_Format : CacheRecord {
    CacheRecord_Format() : CacheRecord(Format) {}
    void Send(prtstream& stream) const;  // the captured bytes, unchanged
    OString TemplateName;                // the job's template the format belongs to
    OString StoredName;                  // set in a prompted template job: the template's name
    ByteBuffer Content;                  // the format's fields as the page wrote them
    bool Stored = false;                 // the store was written (or a kept table says so)
    std::vector<const CacheRecord*> Graphics;  // graphics its fields recall
};

struct PELLMAR_PRINT_API CacheRecord_Graphic : CacheRecord {
    CacheRecord_Graphic() : CacheRecord(Graphic) {}
    uint32_t Checksum = 0;
    bool Downloaded = false;  // the download was written
    int32_t Caching = 0;      // the device's caching value when it was drawn
};

class PELLMAR_PRINT_API CacheEngineBase {
public:
    enum : int32_t { kRecordNumbers = 1000 };  // three digits

    CacheEngineBase() = default;
    virtual ~CacheEngineBase();
    CacheEngineBase(const CacheEngineBase&) = delete;
    CacheEngineBase& operator=(const CacheEngineBase&) = delete;

    void Attach(prtdev* device) { m_device = device; }
    prtdev* GetDevice() const { return m_device; }

    // The model's drive, budget and names; another model forgets every record (and takes
    // the kept table of the printer, when one is named).
    virtual void Reset(const PrinterModel* model);
    // The printer whose registry keeps the table (empty: none); reads the table when the
    // model is known.
    void KeepTableFor(const OString& printerName);
    // Writes the table to the printer's registry; false when it could not be written (true
    // when no printer is named). DropTable forgets every record; the kept table then holds
    // only the names it forgot, so that a recall of one says why it is refused.
    bool SaveTable() const;
    void DropTable();
    // Whether a store or delete was written since the table was taken (KeepTableFor): a job
    // that failed without one left the printer's memory as the table says.
    bool HasChangedPrinter() const { return m_changedPrinter; }
    // Writes the store (or nothing) that the page needs before its format.
    void OutputFormat(prtstream& stream);
    // Writes the body of the page's format: its fields, or the recall of a stored format.
    void SelectFormat(prtstream& stream);
    void Recall(prtstream& stream, CacheRecord_Format& record) { Format_Recall(stream, record); }
    // Whether a recall page can fetch the template of that name (before anything of the page
    // is written); why says what is missing.
    bool CanRecall(const OString& templateName, std::string& why) const;
    virtual void RecallCurrent(prtstream& stream);

    // Links an image field to the record of its graphic (made, or found by checksum and
    // size); writes the deletes that make room for a new one.
    void UseGraphic(prtstream& stream, prtfield_image& image, int32_t caching);
    // Bitmaps kept until the page's draws end; the framework sends them before
    // PrepareFormatCaching.
    void AddPendingGraphic(std::unique_ptr<prtcachegfx> graphic, int32_t x, int32_t y);
    void SendPendingGraphics(prtdev& device);
    size_t GetPendingCount() const { return m_pending.size(); }

    // The page's start (records the page uses are not deleted for room) and the job's.
    void BeginPage() {
        m_pageStart = ++m_clock;
        m_refusal.clear();
    }
    void ResetJob() { m_pending.clear(); }

    // Format caching switch of the current page, and the current format record.
    void SetFormatCaching(bool on) { m_formatCaching = on; }
    bool IsFormatCaching() const { return m_formatCaching; }
    void ResetCurrentRecord() { m_currentRecord = nullptr; }
    CacheRecord_Format* GetCurrentRecord() const { return m_currentRecord; }

    // The name a record has on the printer.
    OString Name(const CacheRecord& record) const;
    char GetDrive() const { return m_drive; }
    char GetTemporaryDrive() const { return m_temporaryDrive; }
    uint32_t GetBudget() const { return m_budget; }
    uint32_t GetUsedMemory() const;
    // What is stored now, by name in the order stored (for diagnostics and tests).
    std::vector<OString> StoredNames() const;
    // Why the last page's store or recall was refused (empty: it was not).
    const std::string& GetRefusal() const { return m_refusal; }

protected:
    // Slots of the module's engine.
    virtual OString Format_Name(const CacheRecord& record) const = 0;
    virtual void Format_WriteSetup(prtstream& stream) = 0;
    virtual void Format_Store(prtstream& stream, CacheRecord_Format& record) = 0;
    virtual void Format_Recall(prtstream& stream, CacheRecord_Format& record) = 0;
    virtual void Format_Delete(prtstream& stream, CacheRecord_Format& record) = 0;
    virtual void Format_DeleteAll(prtstream& stream) = 0;
    virtual void Format_Print(prtstream& stream, CacheRecord_Format& record) = 0;
    virtual OString Graphic_Name(const CacheRecord& record) const = 0;
    virtual void Graphic_Delete(prtstream& stream, CacheRecord_Graphic& record) = 0;
    virtual void Graphic_DeleteAll(prtstream& stream) = 0;
    virtual void Graphic_Print(prtstream& stream, CacheRecord_Graphic& record) = 0;

    void Refuse(const std::string& why) { m_refusal = why; }

    char m_drive = 'R';
    char m_temporaryDrive = 'R';
    uint32_t m_budget = 0;

private:
    struct Pending {
        std::unique_ptr<prtcachegfx> Graphic;
        int32_t X, Y;
    };
    CacheRecord_Format* FindFormat(const OString& templateName) const;
    CacheRecord_Format& FormatRecord(const OString& templateName);
    int32_t FreeNumber(CacheRecord::Kind kind) const;
    bool Pinned(const CacheRecord& record) const;
    // Deletes records used longest ago until size more bytes fit; false when they cannot.
    bool MakeRoom(prtstream& stream, uint32_t size, const CacheRecord* keep);
    bool DeleteOldest(prtstream& stream, const CacheRecord* keep, bool graphicsOnly);
    void Forget(const CacheRecord* record);
    void LoadTable();
    std::string SerialiseTable() const;
    bool WriteTable(const std::string& text) const;
    bool ParseTable(const std::string& text);

    prtdev* m_device = nullptr;
    const PrinterModel* m_model = nullptr;
    bool m_formatCaching = false;
    CacheRecord_Format* m_currentRecord = nullptr;
    std::vector<std::unique_ptr<CacheRecord_Format>> m_formats;
    std::vector<std::unique_ptr<CacheRecord_Graphic>> m_graphics;
    std::vector<Pending> m_pending;
    uint64_t m_clock = 0;
    uint64_t m_pageStart = 0;
    std::string m_refusal;
    OString m_tablePrinter;
    bool m_changedPrinter = false;
    // Templates no longer on the printer as far as the table knows, by name, and why.
    enum Gone { RemovedForRoom, ForgottenAfterFailure };
    std::map<std::string, Gone> m_gone;
};
