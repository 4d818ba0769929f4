// The framework's two context managers: a model context (a printer model the framework asks
// questions about, named by model, printer and port) and a printer-instance context (an
// installed printer, found through the spooler). Each is a singleton that owns its handle
// table and the driver's UI object of every context: the object is the manager's from the
// create call until the destroy call hands it back for the caller to delete.
//
// A context binds its UI object when it is made, with BindPrinterUi (DeviceAccess.h): for an
// instance with InitializePrinterInstance. A UI object that cannot be bound (no such model,
// no such printer) is deleted there and the handle is null.
//
// Answers whose bytes go back to the caller (features, print-ticket records, status texts,
// command replies) stay with the context until its next call or its destroy.
//
// Threads: a call may come from any framework thread; one mutex per manager guards its
// table and is held for the whole call, so calls on one manager run one at a time.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"
#include "PrinterModel.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class prtui;

// Results of the managers' calls.
enum PrinterContextResult : int32_t {
    ContextOk = 0,
    ContextInvalidHandle = 1,
    ContextBufferTooSmall = 2,  // the needed size was set
    ContextInvalidArgument = 3,
    ContextFailed = 4,
    ContextNotSupported = 5,
};

// One printer action the driver offers and its flag word, as the feature list holds it:
// a 32-bit count, then that many records.
struct PrinterFeatureRecord {
    uint32_t Action;
    uint32_t Flags;
};
static_assert(sizeof(PrinterFeatureRecord) == 8, "feature record layout");
enum : uint32_t { kFeatureListHeaderSize = 4 };

// Print-ticket requests of ExecutePrintTicketRequest.
enum PrintTicketRequest : uint16_t {
    // The context's configuration record: its bytes as output, its size in the value.
    TicketReadConfiguration = 1,
    // A whole record as input (its size as the driver reports it): stored, run through the
    // driver's validate callback and handed back as output.
    TicketWriteConfiguration = 2,
};

// The arguments of one text measurement, as the manager received them.
struct TextSizeRequest {
    HANDLE Context;
    const wchar_t* Text;
    bool Bold;
    uint32_t ResolutionX;  // dots per inch; 0 and 0: the model's
    uint32_t ResolutionY;
    const wchar_t* FontFace;
    uint32_t HeightPoints;  // font height
    uint32_t WidthPoints;   // 0: the face's own width
    uint32_t* Width;        // out, dots
    uint32_t* Height;       // out, dots
};

class PrinterContext;

// What both managers share: the handle table and the calls on a bound UI object.
class PELLMAR_CONFIGBASE_API PrinterContextTable {
public:
    PrinterContextTable(const PrinterContextTable&) = delete;
    PrinterContextTable& operator=(const PrinterContextTable&) = delete;

    // Needed-size protocol: *needed always gets the list's size; the list is written when
    // buffer holds it, else ContextBufferTooSmall.
    int32_t GetSupportedPrinterFeatures(HANDLE context, uint8_t* buffer, uint32_t size,
                                        uint32_t* needed);
    // value, text and textOut are the framework's (value gets the record size on a read;
    // *textOut is set to null).
    int32_t ExecutePrintTicketRequest(HANDLE context, uint16_t request, uint32_t* value,
                                      const wchar_t* text, wchar_t** textOut, const uint8_t* input,
                                      uint32_t inputSize, uint8_t** output, uint32_t* outputSize);
    // Contexts alive in this table.
    size_t GetContextCount();

protected:
    PrinterContextTable();
    ~PrinterContextTable();
    HANDLE Add(std::unique_ptr<PrinterContext> context);
    prtui* Remove(HANDLE handle);
    PrinterContext* Find(HANDLE handle);  // with m_lock held

    std::mutex m_lock;

private:
    std::map<uintptr_t, std::unique_ptr<PrinterContext>> m_contexts;
    uintptr_t m_nextHandle = 1;
};

class PELLMAR_CONFIGBASE_API PrinterModelContextManager : public PrinterContextTable {
public:
    static PrinterModelContextManager& GetInstance();

    // ui becomes the manager's; null handle (ui deleted) when it cannot be bound.
    HANDLE CreatePrinterModelContext(const wchar_t* modelName, const wchar_t* printerName,
                                     const wchar_t* portName, prtui* ui);
    // The context's UI object, for the caller to delete; null for an unknown handle.
    prtui* DestroyPrinterModelContext(HANDLE context);
    // Measures text with GDI at the given resolution (0, 0: the model's), in dots.
    int32_t ComputeTextSize(HANDLE context, const wchar_t* text, bool bold, uint32_t resolutionX,
                            uint32_t resolutionY, const wchar_t* fontFace, uint32_t heightPoints,
                            uint32_t widthPoints, uint32_t* width, uint32_t* height);

    // Told of every measurement's arguments as they arrive (a test's recorder); empty: none.
    using TextSizeObserver = std::function<void(const TextSizeRequest&)>;
    void SetTextSizeObserver(TextSizeObserver observer);

private:
    PrinterModelContextManager() = default;
    TextSizeObserver m_textSizeObserver;
};

class PELLMAR_CONFIGBASE_API PrinterInstanceContextManager : public PrinterContextTable {
public:
    static PrinterInstanceContextManager& GetInstance();

    // Model and port come from the spooler (FindSpooledPrinter, DeviceAccess.h); null handle
    // (ui deleted) when the printer is unknown or cannot be bound.
    HANDLE CreatePrinterInstanceContext(const OString& printerName, prtui* ui);
    prtui* DestroyPrinterInstanceContext(HANDLE context);
    // One poll of the port monitor; output is a text "state=0x1 conditions=0x10001,...
    // labels=n". query and flags are the framework's (not read).
    int32_t GetPrinterStatus(HANDLE context, const wchar_t* query, uint8_t** output,
                             uint32_t* outputSize, uint32_t flags);
    // The script's bytes to the printer as they are; output is the reply. timeoutMs 0: the
    // default wait. A printer that stays silent, closes inside its reply or answers beyond
    // the reply limit fails the call (ContextFailed): no reply is no empty reply.
    int32_t ExecuteCommandScript(HANDLE context, const uint8_t* script, uint32_t scriptSize,
                                 uint8_t** output, uint32_t* outputSize, uint32_t timeoutMs);
    // The exchange of ExecuteCommandScript on a bound UI object's port.
    static int32_t RunCommandScript(prtui& ui, const std::string& script, uint32_t timeoutMs,
                                    std::string& reply);

    enum : uint32_t { kDefaultScriptWaitMs = 5000 };

private:
    PrinterInstanceContextManager() = default;
};
