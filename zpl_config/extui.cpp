// extui: construction and teardown, the pages, the file system, memory locations, the
// configuration callbacks, control registration and the stream helpers of the actions.
#include "extui.h"

#include "FileSystem_ZPL.h"
#include "PageProcedures.h"
#include "PrinterQuery.h"
#include "extconfig.h"
#include "extmodel.h"

#include "FrameworkStrings.h"
#include "SpoolerInterface_UI.h"

namespace {
const char kLanguageSetvar[] = "! U1 setvar \"device.languages\" \"zpl\"";

// The framework's memory-location record starts with these five numbers.
const int32_t kMemoryLocationValues[5] = {8192, 0, 999, 0, 999};
}  // namespace

extui::extui()
    : m_stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_streamLock(CreateMutexW(nullptr, FALSE, nullptr)) {}

extui::~extui() {
    if (m_inkThread) {
        // The stop event ends the thread's waits and its query at once; ending the thread by
        // force is the last resort, as it may hold heap or stream locks.
        SetEvent(m_stopEvent);
        if (m_inkThreadRunning.load() &&
            WaitForSingleObject(m_inkThread, kInkThreadWaitMs) == WAIT_TIMEOUT) {
            DWORD code = 0;
            GetExitCodeThread(m_inkThread, &code);
            TerminateThread(m_inkThread, code);
        }
        CloseHandle(m_inkThread);
        m_inkThread = nullptr;
    }
    // The base deletes the spooler interface later; it must not keep the event closed here.
    if (m_spoolerInterface)
        m_spoolerInterface->SetCancelEvent(nullptr);
    CloseHandle(m_streamLock);
    CloseHandle(m_stopEvent);
}

void extui::LockStream() {
    // A mutex abandoned by an ended thread is owned all the same.
    WaitForSingleObject(m_streamLock, INFINITE);
}

void extui::UnlockStream() {
    ReleaseMutex(m_streamLock);
}

extmodel* extui::GetExtModel() const {
    return dynamic_cast<extmodel*>(m_model);
}

extconfig* extui::GetRecord() const {
    return static_cast<extconfig*>(GetConfig());
}

bool extui::RunStreamJob(const OString& jobName, const std::function<void(extstream&)>& build) {
    StreamGuard guard(*this);
    m_stream.SetModel(GetModel());
    m_stream.LoadSettings();
    m_stream.StartJob(jobName, 0);
    build(m_stream);
    return m_stream.EndJob();
}

void extui::InitEx() {
    // An ink-model thread of an earlier start-up may still use the stream and its sink.
    StreamGuard guard(*this);
    prtui::InitEx();
    // The thread handle and running flag stay as they are: such a thread is still waited for.
    prtui::m_stream = &m_stream;
    m_stream.SetModel(m_model);
    // The printer's own prefixes from the start: the file system writes without an action's
    // reload.
    if (m_model)
        m_stream.LoadSettings();
    m_stream.SetEventLog(GetPrtUILog());
    delete m_spoolerInterface;
    m_spoolerInterface = new SpoolerInterface_UI(this);
    // Queries end at once when the object goes (the ink-model thread's in particular).
    m_spoolerInterface->SetCancelEvent(m_stopEvent);
    m_stream.Init(m_spoolerInterface);
    m_initExDone = 1;
}

void extui::OnConfigurationChanged(uint32_t /*what*/) {}

bool extui::IsDirectThermalOnly() const {
    const extmodel* model = GetExtModel();
    return model && model->SupportsDirectThermal() && !model->SupportsThermalTransfer();
}

bool extui::CanRefreshDownloadedFonts() const {
    return true;
}

bool extui::CanBrowsePrinterFiles() const {
    return true;
}

uint32_t extui::AddPages(uint32_t flags, uint32_t reserved) {
    const uint32_t result = prtui::AddPages(flags, reserved);
    const extmodel* model = GetExtModel();
    if (!(flags & kAddPagesDriverPages) || !model)
        return result;
    // The stock page, then the options page: the first row whose dialect the model speaks.
    struct PageChoice {
        bool (*Applies)(const extmodel&);
        const wchar_t* Template;
        DLGPROC (*Procedure)();
    };
    static const PageChoice kStockPages[] = {
        {[](const extmodel& m) { return m.IsESCLabelLanguage() && m.IsCWCModel(); },
         L"PAGE_STOCK_EPSON_CWC6XXX", &pageprocs::ppStockEpsonCWC6XXX},
        {[](const extmodel& m) { return m.IsESCLabelLanguage(); }, L"PAGE_STOCK_EPSON_7500",
         &pageprocs::ppStockEpsonESC},
        {[](const extmodel&) { return true; }, L"PAGE_STOCK", &pageprocs::ppStock},
    };
    static const PageChoice kOptionsPages[] = {
        {[](const extmodel& m) { return m.IsCPLZLanguage(); }, L"PAGE_OPTIONS_CITIZEN",
         &pageprocs::ppOptions_Citizen},
        {[](const extmodel& m) { return m.IsESCLabelLanguage(); }, L"PAGE_OPTIONS_EPSON_ESC",
         &pageprocs::ppOptions_EpsonESC},
        {[](const extmodel&) { return true; }, L"PAGE_OPTIONS", &pageprocs::ppOptions},
    };
    for (const auto* table : {kStockPages, kOptionsPages})
        for (const PageChoice* row = table;; ++row)
            if (row->Applies(*model)) {
                AddPage(row->Template, row->Procedure());
                break;
            }
    // Both pages count whether or not the base took them.
    return result + 2;
}

FileSystem* extui::GetPrinterFileSystem() {
    if (!m_fileSystem) {
        FileSystem_ZPL* fileSystem = new FileSystem_ZPL(this, &m_stream);
        fileSystem->SetFormatDialogProcedure(pageprocs::ppMemoryFormat());
        // Its batches share the stream with the ink-model thread.
        fileSystem->SetStreamLock(m_streamLock);
        m_fileSystem = fileSystem;
    }
    return m_fileSystem;
}

void extui::GetMemoryLocations(MemoryLocations& record) {
    for (int i = 0; i < 5; ++i)
        record.Values[i] = kMemoryLocationValues[i];
    const extmodel* model = GetExtModel();
    if (!model)
        return;
    OStringArray options;
    model->GetMemoryOptions(options);
    for (const OString& option : options) {
        const wchar_t letter = option[0];
        const OString text = GetString(MemoryLocationTextId(letter));
        record.CacheTexts.Add(text);
        record.StorageTexts.Add(text);
        record.CacheLetters.push_back(static_cast<int32_t>(letter));
        record.StorageLetters.push_back(static_cast<int32_t>(letter));
    }
}

void extui::InitConfigFunctions() {
    if (m_configFunctions)
        return;
    DriverConfigFunctions table{};
    GetDriverConfigDependencies(&table);
    m_configFunctions = new DriverConfigCallbacks{table.Create, table.Free, table.Reset,
                                                  table.Validate, table.GetSize};
}

void extui::RegisterPropertyControls(uint32_t mode) {
    PrintPropertyControlFactory& factory = GetPropertyControlFactory();
    PrinterModel* model = factory.GetModel();
    factory.SetConfigurationType(GetConfigurationType());
    m_driverObjects.SetExtModel(model);
    m_driverObjects.SetPrtUi(factory.GetPrtUi());
    m_driverObjects.SetLocale(factory.GetLocale());
    m_driverObjects.SetRegistry(factory.GetPrinterRegistry());
    m_driverObjects.SetExtConfig(factory.GetConfig());
    // A second registration replaces the holder of the first.
    prtui* owner = m_driverObjects.GetPrtUi();
    m_configuration.reset(
        new Configuration(owner ? static_cast<extstream*>(owner->GetStream()) : &m_stream, nullptr,
                          factory.GetLocale()));
    m_configurationMade = true;
    if (mode == kRegisterResetRecord && model) {
        if (extconfig* record = static_cast<extconfig*>(factory.GetConfig())) {
            record->Reset(*model);
            record->Validate(*model);
        }
    }
    if (const extmodel* ext = dynamic_cast<const extmodel*>(model))
        RegisterModelControls(*ext);
}

void extui::SendLanguageSetvar() {
    const extmodel* model = GetExtModel();
    if (model && model->IsNativeZPL() && model->NeedsLanguageInitialize())
        m_stream << kLanguageSetvar << endl;
}

void extui::SendCacheAction(uint32_t code) {
    m_stream.CacheAction(CacheActionRecord{kCacheActionClearDrive, code});
}
