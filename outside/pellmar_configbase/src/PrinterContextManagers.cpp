// The context managers: handle tables, features, print tickets, text sizes, status polls and
// command scripts. Binding a UI object and finding a spooled printer are device access's
// (DeviceAccess.h), which calls nothing of these.
#include "PrinterContextManagers.h"

#include "CommunicationLayer/PortMonitor.h"
#include "DeviceAccess.h"
#include "PrinterActions.h"
#include "prtpage.h"
#include "prtui.h"

#include "SpoolerInterface.h"

#include <climits>
#include <cstring>
#include <vector>

// What one handle stands for: the UI object, the printer's names, the status connection and the
// last answer. It owns the UI object from construction on, so a create call that fails after
// building a context deletes the object by dropping the context. Copying is barred because two
// copies would delete the same object.
class PrinterContext {
public:
    PrinterContext(prtui* ui, const PrinterInfo& info) : Info(info), m_ui(ui) {}
    ~PrinterContext() { delete m_ui; }
    PrinterContext(const PrinterContext&) = delete;
    PrinterContext& operator=(const PrinterContext&) = delete;

    prtui* Ui() const { return m_ui; }
    // Ends ownership: with m_ui null, the destructor deletes nothing. The caller has to delete the
    // returned object.
    prtui* Release() {
        prtui* ui = m_ui;
        m_ui = nullptr;
        return ui;
    }
    // The bytes of the last answer, handed out until the next call.
    uint8_t* SetOutput(std::string bytes) {
        m_output = std::move(bytes);
        // Indexing element 0 is valid for an empty string too, where it yields the terminator, so
        // the pointer is never null. It dies with the context or at the next SetOutput.
        return reinterpret_cast<uint8_t*>(&m_output[0]);
    }

    PrinterInfo Info;
    std::unique_ptr<CommunicationLayer::PortMonitor> Monitor;  // instances, made at first poll

private:
    prtui* m_ui;  // owned until Release
    std::string m_output;
};

namespace {

HANDLE ToHandle(uintptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

// Common end of the calls that return bytes. The context keeps the bytes and the caller borrows a
// pointer, which it must not free. Either out parameter may be null.
int32_t Answer(PrinterContext& context, std::string bytes, uint8_t** output, uint32_t* outputSize) {
    // Taken before the move, which leaves bytes without a dependable size.
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    uint8_t* data = context.SetOutput(std::move(bytes));
    if (output)
        *output = data;
    if (outputSize)
        *outputSize = size;
    return ContextOk;
}

}  // namespace

// --- table ------------------------------------------------------------------------------

PrinterContextTable::PrinterContextTable() = default;
// Defined here, where PrinterContext is a complete type, because destroying the table deletes its
// contexts.
PrinterContextTable::~PrinterContextTable() = default;

// Takes no lock itself: the caller must hold m_lock, as both create methods do. The handle is a
// running number in the form of a HANDLE, not a system handle or an address. Numbers are not
// reused, short of the counter wrapping, so the handle of a removed context finds nothing.
HANDLE PrinterContextTable::Add(std::unique_ptr<PrinterContext> context) {
    const uintptr_t handle = m_nextHandle++;
    m_contexts[handle] = std::move(context);
    return ToHandle(handle);
}

// Drops the context with its monitor and last answer, and returns the UI object to the caller, who
// owns it from then on. An unknown or already removed handle gives null.
prtui* PrinterContextTable::Remove(HANDLE handle) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_contexts.find(reinterpret_cast<uintptr_t>(handle));
    if (it == m_contexts.end())
        return nullptr;
    // Release has to come before erase, since erasing destroys the context and would delete the UI
    // object with it.
    prtui* ui = it->second->Release();
    m_contexts.erase(it);
    return ui;
}

// The caller must hold m_lock and may use the result just as long as it does, since Remove can
// destroy the context afterwards. Locking here would deadlock, because std::mutex is not recursive
// and the callers already hold it.
PrinterContext* PrinterContextTable::Find(HANDLE handle) {
    auto it = m_contexts.find(reinterpret_cast<uintptr_t>(handle));
    return it == m_contexts.end() ? nullptr : it->second.get();
}

size_t PrinterContextTable::GetContextCount() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_contexts.size();
}

// Made to be called twice: first with a null buffer to learn the size from needed, then with a
// buffer of at least that size. The result is a count followed by one record per supported action,
// in the order of kPrinterActions.
int32_t PrinterContextTable::GetSupportedPrinterFeatures(HANDLE handle, uint8_t* buffer,
                                                         uint32_t size, uint32_t* needed) {
    std::lock_guard<std::mutex> hold(m_lock);
    PrinterContext* context = Find(handle);
    if (!context)
        return ContextInvalidHandle;
    if (!needed)
        return ContextInvalidArgument;
    prtpage page(context->Ui());
    std::vector<PrinterFeatureRecord> features;
    for (uint32_t action : kPrinterActions) {
        // Zero flags mean the action is not supported, and it is left out. Other values are passed
        // on unchanged in the record.
        const uint32_t flags = context->Ui()->PrinterActionSupported(&page, action);
        if (flags)
            features.push_back(PrinterFeatureRecord{action, flags});
    }
    const uint32_t count = static_cast<uint32_t>(features.size());
    *needed = kFeatureListHeaderSize + count * static_cast<uint32_t>(sizeof(PrinterFeatureRecord));
    // The needed size is already stored at this point, so a caller told that the buffer is too
    // small knows how much to bring. Nothing has been written to the buffer.
    if (!buffer || size < *needed)
        return ContextBufferTooSmall;
    std::memcpy(buffer, &count, sizeof(count));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count)
        std::memcpy(buffer + kFeatureListHeaderSize, features.data(),
                    count * sizeof(PrinterFeatureRecord));
    return ContextOk;
}

// Reads or replaces the driver's configuration record as raw bytes. Both requests answer with a
// copy of the record, so a caller that writes gets back what the driver holds after validation,
// which need not equal what was sent.
int32_t PrinterContextTable::ExecutePrintTicketRequest(HANDLE handle, uint16_t request,
                                                       uint32_t* value, const wchar_t* /*text*/,
                                                       wchar_t** textOut, const uint8_t* input,
                                                       uint32_t inputSize, uint8_t** output,
                                                       uint32_t* outputSize) {
    std::lock_guard<std::mutex> hold(m_lock);
    PrinterContext* context = Find(handle);
    if (!context)
        return ContextInvalidHandle;
    // Cleared before the later checks, so a caller finds null here after a failed request too,
    // except when the handle was unknown.
    if (textOut)
        *textOut = nullptr;
    prtui& ui = *context->Ui();
    const DriverConfigCallbacks* callbacks = ui.GetConfigFunctions();
    uint8_t* record = static_cast<uint8_t*>(ui.GetConfig());
    if (!callbacks || !callbacks->GetSize || !callbacks->Validate || !record)
        return ContextFailed;
    const uint32_t recordSize = callbacks->GetSize();
    switch (request) {
    case TicketReadConfiguration:
        break;
    case TicketWriteConfiguration:
        // The size must match exactly. A shorter input would leave part of the old record in
        // place, and a longer one would run past its end.
        if (!input || inputSize != recordSize)
            return ContextInvalidArgument;
        std::memcpy(record, input, recordSize);
        // Works on the live record in place and against the current model, so it has to run after
        // the copy and before the answer is taken.
        callbacks->Validate(record, ui.GetModel());
        break;
    default:
        return ContextNotSupported;
    }
    if (value)
        *value = recordSize;
    return Answer(*context, std::string(reinterpret_cast<const char*>(record), recordSize), output,
                  outputSize);
}

// --- model contexts -----------------------------------------------------------------------

PrinterModelContextManager& PrinterModelContextManager::GetInstance() {
    // Built on the first call; the language guarantees a single construction even when threads
    // arrive together.
    static PrinterModelContextManager manager;
    return manager;
}

// Takes over ui as soon as it is not null, whether or not the call succeeds: after a null result
// the caller must not delete it or use it again. Null names are stored as empty strings.
HANDLE PrinterModelContextManager::CreatePrinterModelContext(const wchar_t* modelName,
                                                             const wchar_t* printerName,
                                                             const wchar_t* portName, prtui* ui) {
    if (!ui)
        return nullptr;
    PrinterInfo info;
    info.ModelName = modelName ? modelName : L"";
    info.PrinterName = printerName ? printerName : L"";
    info.PortName = portName ? portName : L"";
    auto context = std::make_unique<PrinterContext>(ui, info);
    if (!BindPrinterUi(ui, &info, false))
        return nullptr;  // the context deletes ui
    // The lock is taken after binding, so a slow bind does not hold up calls on other contexts.
    std::lock_guard<std::mutex> hold(m_lock);
    return Add(std::move(context));
}

prtui* PrinterModelContextManager::DestroyPrinterModelContext(HANDLE context) {
    return Remove(context);
}

// An empty observer switches the notification off. The lock keeps the exchange from happening
// during a ComputeTextSize call.
void PrinterModelContextManager::SetTextSizeObserver(TextSizeObserver observer) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_textSizeObserver = std::move(observer);
}

// Measures the text with GDI on a memory device context and returns its size in printer dots.
// Width and height are written on success and left alone on every failure.
int32_t PrinterModelContextManager::ComputeTextSize(HANDLE handle, const wchar_t* text, bool bold,
                                                    uint32_t resolutionX, uint32_t resolutionY,
                                                    const wchar_t* fontFace, uint32_t heightPoints,
                                                    uint32_t widthPoints, uint32_t* width,
                                                    uint32_t* height) {
    std::lock_guard<std::mutex> hold(m_lock);
    // The observer sees the request as it came in, before any check, so the handle may be unknown,
    // pointers null and resolutions zero. It runs under the lock and must not call back into this
    // manager, which would deadlock.
    if (m_textSizeObserver)
        m_textSizeObserver(TextSizeRequest{handle, text, bold, resolutionX, resolutionY, fontFace,
                                           heightPoints, widthPoints, width, height});
    PrinterContext* context = Find(handle);
    if (!context)
        return ContextInvalidHandle;
    if (!text || !width || !height || heightPoints == 0)
        return ContextInvalidArgument;
    PrinterModel* model = context->Ui()->GetModel();
    // The model's resolution steps in when both values are zero. If one alone is zero, the call is
    // refused below.
    if (resolutionX == 0 && resolutionY == 0 && model) {
        resolutionX = static_cast<uint32_t>(model->GetXResolution());
        resolutionY = static_cast<uint32_t>(model->GetYResolution());
    }
    if (resolutionX == 0 || resolutionY == 0)
        return ContextInvalidArgument;
    // Sizes and resolutions go into signed GDI arithmetic: a value beyond its range would
    // wrap into a small or negative size.
    const uint32_t kLargest = static_cast<uint32_t>(INT_MAX);
    if (heightPoints > kLargest || widthPoints > kLargest || resolutionX > kLargest ||
        resolutionY > kLargest)
        return ContextInvalidArgument;
    const int faceHeight =
        MulDiv(static_cast<int>(heightPoints), static_cast<int>(resolutionY), 72);
    // A point is 1/72 inch, so 12 points at 300 dots per inch give MulDiv(12, 300, 72) = 50 dots.
    // The width uses the vertical resolution as well, to keep both font axes on one scale until
    // the text is measured.
    const int faceWidth = MulDiv(static_cast<int>(widthPoints), static_cast<int>(resolutionY), 72);
    // MulDiv answers -1 on overflow; GDI takes no font taller than a LONG can hold either.
    if (faceHeight < 0 || faceWidth < 0)
        return ContextInvalidArgument;

    LOGFONTW face = {};
    // A negative height asks GDI for the character height without internal leading; a positive one
    // would mean the cell height. A width of 0 lets GDI choose it from the font's proportions.
    face.lfHeight = -faceHeight;
    face.lfWidth = faceWidth;
    face.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    face.lfCharSet = DEFAULT_CHARSET;
    // Longer names are cut to 31 characters plus the terminator. Without a name the field stays
    // empty and GDI chooses by the other attributes.
    if (fontFace)
        lstrcpynW(face.lfFaceName, fontFace, LF_FACESIZE);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = dc ? CreateFontIndirectW(&face) : nullptr;
    SIZE extent = {};
    bool measured = false;
    if (font) {
        HGDIOBJ previous = SelectObject(dc, font);
        measured = GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent) != 0;
        // The old font goes back in first, because a font must not be deleted while it is selected
        // into a device context.
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    if (dc)
        DeleteDC(dc);
    if (!measured)
        return ContextFailed;
    // The font was made square in vertical dots; horizontal dots follow the X resolution.
    const int measuredWidth =
        MulDiv(extent.cx, static_cast<int>(resolutionX), static_cast<int>(resolutionY));
    // With 600 by 300 dots per inch, a measured 200 becomes 200 * 600 / 300 = 400 horizontal dots.
    // An overflow shows up as -1 and is refused here.
    if (measuredWidth < 0 || extent.cy < 0)
        return ContextFailed;
    *width = static_cast<uint32_t>(measuredWidth);
    *height = static_cast<uint32_t>(extent.cy);
    return ContextOk;
}

// --- printer-instance contexts --------------------------------------------------------------

PrinterInstanceContextManager& PrinterInstanceContextManager::GetInstance() {
    static PrinterInstanceContextManager manager;
    return manager;
}

// Looks up model and port from the printer's name, then binds the UI object. As with model
// contexts, ui belongs to this call once it is not null, on failure too.
HANDLE PrinterInstanceContextManager::CreatePrinterInstanceContext(const OString& printerName,
                                                                   prtui* ui) {
    if (!ui)
        return nullptr;
    PrinterInfo info;
    info.PrinterName = printerName;
    auto context = std::make_unique<PrinterContext>(ui, info);
    if (!FindSpooledPrinter(printerName, info.ModelName, info.PortName) ||
        !BindPrinterUi(ui, &info, true))
        return nullptr;  // the context deletes ui
    // The context was built with the printer name alone. Copying info back gives it the model and
    // port found since, which GetPrinterStatus needs to open its monitor.
    context->Info = info;
    std::lock_guard<std::mutex> hold(m_lock);
    return Add(std::move(context));
}

prtui* PrinterInstanceContextManager::DestroyPrinterInstanceContext(HANDLE context) {
    return Remove(context);
}

int32_t PrinterInstanceContextManager::GetPrinterStatus(HANDLE handle, const wchar_t* /*query*/,
                                                        uint8_t** output, uint32_t* outputSize,
                                                        uint32_t /*flags*/) {
    std::lock_guard<std::mutex> hold(m_lock);
    PrinterContext* context = Find(handle);
    if (!context)
        return ContextInvalidHandle;
    // The connection is opened by the first poll and kept for later ones. The lock is held
    // throughout, so the context cannot be removed during a poll, and other calls on this manager
    // wait.
    if (!context->Monitor) {
        context->Monitor = std::make_unique<CommunicationLayer::PortMonitor>(
            context->Info, CommunicationLayer::PortMonitor::ConfigModule());
        if (!context->Monitor->Open()) {
            // A monitor that did not open is dropped, or the next call would take it for a working
            // connection and skip Open.
            context->Monitor.reset();
            return ContextFailed;
        }
    }
    CommunicationLayer::StatusResponse status;
    if (!context->Monitor->Poll(status)) {
        context->Monitor.reset();  // the next poll connects afresh
        return ContextFailed;
    }
    OString text = OString::Format(L"state=0x%X conditions=", status.GetStatus());
    const std::vector<uint32_t>& conditions = status.GetConditions();
    // The comma goes before each condition but the first. State 3 with conditions 0x10 and 0x2A
    // and 5 labels left gives "state=0x3 conditions=0x10,0x2A labels=5".
    for (size_t i = 0; i < conditions.size(); ++i)
        text += OString::Format(i ? L",0x%X" : L"0x%X", conditions[i]);
    text += OString::Format(L" labels=%d", status.GetLabelsRemaining());
    return Answer(*context, text.ToLatin1(), output, outputSize);
}

int32_t PrinterInstanceContextManager::ExecuteCommandScript(HANDLE handle, const uint8_t* script,
                                                            uint32_t scriptSize, uint8_t** output,
                                                            uint32_t* outputSize,
                                                            uint32_t timeoutMs) {
    std::lock_guard<std::mutex> hold(m_lock);
    PrinterContext* context = Find(handle);
    if (!context)
        return ContextInvalidHandle;
    if (!script || scriptSize == 0)
        return ContextInvalidArgument;
    std::string reply;
    // The script is built from pointer and length, so zero bytes in it are kept. On failure the
    // output parameters and the context's last answer stay as they were.
    const int32_t result = RunCommandScript(
        *context->Ui(), std::string(reinterpret_cast<const char*>(script), scriptSize), timeoutMs,
        reply);
    if (result != ContextOk)
        return result;
    return Answer(*context, std::move(reply), output, outputSize);
}

// Needs no handle and takes no lock itself, working directly on the UI object given. A timeout of
// 0 stands for kDefaultScriptWaitMs, not for an endless or missing wait.
int32_t PrinterInstanceContextManager::RunCommandScript(prtui& ui, const std::string& script,
                                                        uint32_t timeoutMs, std::string& reply) {
    reply.clear();
    SpoolerInterface* spooler = ui.GetSpoolerInterface();
    if (!spooler)
        return ContextFailed;
    bool answered = false;
    if (!spooler->Transact(script, std::string(), true,
                           timeoutMs ? timeoutMs : kDefaultScriptWaitMs, reply, answered))
        return ContextFailed;
    // Silence, a reply cut by the printer's close and one too long to keep are no answer.
    return answered ? ContextOk : ContextFailed;
}
