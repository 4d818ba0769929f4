// The print module's cache engine: the names of formats and graphics stored on the printer
// ("<drive>:KTFMT<nnn><ext>", "<drive>:KTGFX<nnn><ext>"), the drive and memory budget of the
// model, and the commands that store (^DF), recall (^XF), print from storage, recall a
// graphic (^XG) and delete (^ID) for the framework's decisions (CacheEngineBase).
#pragma once

#include "CacheEngineBase.h"

#include <cstdint>

class extconfig;
class extmodel;
class extstream;

// The engine's view of its device (extdev): the model, the job's stream and record, and the
// page's writes that a stored format's body is made of.
class CacheEngineDevice {
public:
    virtual const extmodel& Model() const = 0;
    virtual extstream& Stream() = 0;
    virtual extconfig& Config() = 0;
    // One of the framework's field phases over the page's fields (prtfield.h).
    virtual void WriteFieldPhase(int phase) = 0;
    virtual void WriteReversedLabel() = 0;
    virtual void ForgetWrittenFieldState() = 0;

protected:
    ~CacheEngineDevice() = default;
};

class CacheEngine : public CacheEngineBase {
public:
    static constexpr uint32_t kBudget = 0x40000;           // 256 KiB
    static constexpr uint32_t kBudgetEscLabel = 0x400000;  // 4 MiB
    static constexpr char kTemporaryDrive = 'R';
    static constexpr const char* kFormatStem = "KTFMT";
    static constexpr const char* kGraphicStem = "KTGFX";
    static constexpr const wchar_t* kPromptedDrive = L"e:";

    explicit CacheEngine(CacheEngineDevice& device);
    ~CacheEngine() override;

    void Reset(const PrinterModel* model) override;
    const OString& GetFormatExtension() const { return m_formatExtension; }
    const OString& GetGraphicExtension() const { return m_graphicExtension; }

    // The slots, public for the device and the image fields.
    OString Format_Name(const CacheRecord& record) const override;
    void Format_WriteSetup(prtstream& stream) override;
    void Format_Store(prtstream& stream, CacheRecord_Format& record) override;
    void Format_Recall(prtstream& stream, CacheRecord_Format& record) override;
    void Format_Delete(prtstream& stream, CacheRecord_Format& record) override;
    void Format_DeleteAll(prtstream& stream) override;
    void Format_Print(prtstream& stream, CacheRecord_Format& record) override;
    OString Graphic_Name(const CacheRecord& record) const override;
    void Graphic_Delete(prtstream& stream, CacheRecord_Graphic& record) override;
    void Graphic_DeleteAll(prtstream& stream) override;
    void Graphic_Print(prtstream& stream, CacheRecord_Graphic& record) override;

private:
    // False (the page refused, with the reason) for a template name that cannot stand in a
    // command; nothing of the command is written then.
    bool NameAllowed(const CacheRecord_Format& record);
    // The name after ^DF, ^XF and ^ID: in a prompted template job on native ZPL a name
    // without the format extension goes to drive "e:" with the extension in lower case.
    OString WrittenName(const CacheRecord_Format& record) const;
    void WriteDelete(const OString& name);  // ^XA ^ID name ^XZ
    OString AllNames(const char* stem, const OString& ext) const;
    OString OwnName(const CacheRecord& record, const char* stem, const OString& ext) const;

    CacheEngineDevice& m_device;
    OString m_graphicExtension = L".GRF";
    OString m_formatExtension = L".ZPL";
};
