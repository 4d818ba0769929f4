// The configuration module as the framework meets it: loaded by name, every export reached
// by name and by ordinal, and driven against the fake printer's "host" status set on
// loopback (a paper-out ~HS, the ~HI template, an RFID read-back) with a printer added to
// the run's spooler on that port. Every object the exports make is gone after its destroy
// call: the base counts UI objects, models and contexts. Device access against printers
// that refuse, stay silent or close says why each job did not go.
#include <winsock2.h>

#include "ConfigModuleHost.h"

#include "CommunicationLayer/MonitorEntryPoints.h"
#include "DeviceAccess.h"
#include "FileSystem.h"
#include "KestrionSpool.h"
#include "PrinterContextManagers.h"
#include "SettingsFile.h"
#include "prtui.h"

#include "ORegistry.h"
#include "PrinterModel.h"
#include "PrinterStore.h"
#include "locked_key.h"
#include "prtconfig.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A model without RFID: action 13 gets the flags 0 for it below. Its resolution of 203 dots per
// inch is what the text size test reckons with.
const wchar_t kPlainModel[] = L"QZ RV100";

// The module is loaded at the first call and the one host then serves every test, so objects a
// test leaves behind would show in the counts of the process.
ConfigModuleHost& Host() {
    static ConfigModuleHost host;
    return host;
}

// A file that cannot be opened gives an empty string and no error, so a wrong SUITE_FIXTURES shows
// up as a failed comparison in the test that uses the bytes.
std::string FixtureBytes(const std::string& relative) {
    const char* root = std::getenv("SUITE_FIXTURES");
    std::ifstream in(std::string(root ? root : ".") + "/" + relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Everything the fake's "host" set received so far.
std::string FakeLog() {
    const char* dir = std::getenv("FAKE_PRINTER_LOG_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/host.log", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Waits until the fake's log holds text (its logger runs on its own thread), for 30 s at
// most: long enough for a busy machine.
bool FakeLogGets(const std::string& text) {
    for (int i = 0; i < 600; ++i) {
        if (FakeLog().find(text) != std::string::npos)
            return true;
        Sleep(50);
    }
    return false;
}

std::wstring HostPort() {
    const char* port = std::getenv("FAKE_PRINTER_PORT_HOST");
    return L"127.0.0.1:" + std::to_wstring(port ? std::atoi(port) : 0);
}

// A printer of the run's spooler on the fake's port (or another), removed again at the end.
struct SpooledPrinter {
    explicit SpooledPrinter(const wchar_t* model, const std::wstring& port = HostPort())
        : name(testenv::UniqueName(L"Host printer")), registry(OString(name)) {
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor. The member name is declared before registry, which is built from
        // it.
        EXPECT_EQ(0u, kestrion::InstallPrinter(name, model, port, false));
    }
    ~SpooledPrinter() {
        // The stored settings are deleted while the printer is still installed, so a run leaves
        // neither values nor a queue behind.
        registry.DeletePattern(L"Settings:");
        kestrion::RemovePrinter(name);
    }
    // A UI object through device access, opened by the printer's name alone.
    prtui* Open() const {
        PrinterInfo info;
        info.PrinterName = name;
        return Host().DAL_Printer_Open(&info);
    }
    std::wstring name;
    PrinterRegistry registry;
};

// What the base counts, taken before a test and compared after it.
struct LiveObjects {
    // The initialisers read the counters at the moment the object is made, so it has to be
    // declared before the first object a test creates, and ExpectNoneLeft called after the last
    // one is destroyed.
    long ui = prtui::LiveCount();
    long models = PrinterModel::LiveCount();
    size_t modelContexts = PrinterModelContextManager::GetInstance().GetContextCount();
    size_t instanceContexts = PrinterInstanceContextManager::GetInstance().GetContextCount();
    void ExpectNoneLeft() const {
        EXPECT_EQ(ui, prtui::LiveCount()) << "UI objects";
        EXPECT_EQ(models, PrinterModel::LiveCount()) << "models";
        EXPECT_EQ(modelContexts, PrinterModelContextManager::GetInstance().GetContextCount());
        EXPECT_EQ(instanceContexts, PrinterInstanceContextManager::GetInstance().GetContextCount());
    }
};

// A printer on 127.0.0.1 that takes each connection and resets it at once, before reading
// a byte.
class ClosingPrinter {
public:
    ClosingPrinter() {
        // The listener and its port are set before the thread starts, so the thread never sees
        // them unset and Port() is valid once the constructor returns.
        m_listener = static_cast<SOCKET>(testenv::ListenOnLoopback(4, m_port));
        m_thread = std::thread([this] {
            for (SOCKET c; (c = accept(m_listener, nullptr, nullptr)) != INVALID_SOCKET;) {
                // Lingering switched on with a time of 0 makes closesocket drop the connection
                // with a reset; a plain close would end it in the orderly way and the client would
                // see a different failure.
                const linger reset{1, 0};
                setsockopt(c, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset),
                           sizeof(reset));
                closesocket(c);
            }
        });
    }
    ~ClosingPrinter() {
        closesocket(m_listener);  // ends the accept
        // The thread uses m_listener through this object and a std::thread must not be destroyed
        // while joinable, so the destructor waits for it after the closed listener has ended its
        // loop.
        m_thread.join();
        WSACleanup();
    }
    unsigned short Port() const { return m_port; }

private:
    SOCKET m_listener;
    unsigned short m_port = 0;
    std::thread m_thread;
};

// The UI object's log lines from the first'th on.
std::vector<std::wstring> LogFrom(prtui* ui, int first) {
    // GetEvents fills a list of the whole log, so callers note the count before an action and pass
    // it as first; a count with nothing after it gives an empty vector.
    OStringArray events;
    ui->GetPrtUILog()->GetEvents(events);
    std::vector<std::wstring> lines;
    for (int i = first; i < events.GetCount(); ++i)
        lines.push_back(events[i].str());
    return lines;
}

// The reference goes to the UI object's own record, so a write through it changes what the next
// save stores. The record may be longer than prtconfig, which is only its beginning.
prtconfig& Record(prtui* ui) {
    return *static_cast<prtconfig*>(ui->GetConfig());
}

}  // namespace

TEST(ConfigHost, LoadsTheModuleByNameAndReachesEveryExportByNameAndOrdinalAlike) {
    ASSERT_NE(nullptr, Host().Module());
    // Each mismatch is a failure of its own and does not stop the test, so one run lists all the
    // exports that differ.
    for (const std::string& mismatch : Host().Mismatches())
        ADD_FAILURE() << mismatch;
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(Host().Module(), path, MAX_PATH);
    // Compared without regard to case, as Windows paths are; a module of the same name loaded from
    // another folder fails here.
    EXPECT_EQ(0,
              _wcsicmp((testenv::ProgramDir() + L"\\Pellmar_ConfigModule_ZPL.dll").c_str(), path))
        << "the module beside the host";
}

TEST(ConfigHost, HandsOutTheFiveRecordCallbacksWithTheSizeLast) {
    DriverConfigCallbacks table;
    // The table starts as 0xA5 bytes, so the callbacks called below work only if the export has
    // written them.
    std::memset(&table, 0xA5, sizeof(table));
    Host().GetDriverConfigDependencies(&table);
    ASSERT_TRUE(table.Create && table.Free && table.Reset && table.Validate && table.GetSize);
    EXPECT_GE(table.GetSize(), static_cast<uint32_t>(prtconfig::kSize)) << "the size comes last";

    PrinterInfo info;
    info.ModelName = kPlainModel;
    PrinterModel* model = Host().CreatePrinterModel(&info);
    ASSERT_NE(nullptr, model);
    auto* record = static_cast<prtconfig*>(table.Create(model, nullptr));
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(1, record->Copies) << "made with the model's defaults";
    // A count of 0 is below the range, and Validate has to put back 1 in the same record without
    // making a new one.
    record->Copies = 0;
    table.Validate(record, model);
    EXPECT_EQ(1, record->Copies);
    // The record goes through the module's own Free, since its Create made it, and before the
    // model it was made for.
    table.Free(record);
    Host().DestroyPrinterModel(&model);
}

TEST(ConfigHost, UiDataAndModelsLiveOnlyUntilTheirDestroyCall) {
    const LiveObjects before;
    prtui* none = nullptr;
    // Both kinds of null are allowed: a pointer that holds null and no pointer at all.
    Host().DestroyPrinterUiData(&none);
    Host().DestroyPrinterUiData(nullptr);
    EXPECT_EQ(nullptr, none);

    prtui* ui = Host().CreatePrinterUiData();
    ASSERT_NE(nullptr, ui);
    EXPECT_EQ(before.ui + 1, prtui::LiveCount());
    EXPECT_EQ(nullptr, ui->GetModel()) << "nothing is initialised";
    // The destroy call takes the address of the caller's pointer and sets it to null, so a second
    // call with the same variable would be harmless.
    Host().DestroyPrinterUiData(&ui);
    EXPECT_EQ(nullptr, ui);

    PrinterInfo info;
    info.ModelName = kPlainModel;
    PrinterModel* model = Host().CreatePrinterModel(&info);
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(OString(kPlainModel).ToUtf8(), model->GetModelName().ToUtf8());
    Host().DestroyPrinterModel(&model);
    EXPECT_EQ(nullptr, model);
    // An unknown name gives null, and the count of models afterwards shows that the failed attempt
    // left nothing half made.
    info.ModelName = L"No such model";
    EXPECT_EQ(nullptr, Host().CreatePrinterModel(&info));
    before.ExpectNoneLeft();
}

TEST(ConfigHost, AModelContextAnswersFeaturesAndValidatesAWrittenTicket) {
    const LiveObjects before;
    HANDLE context = Host().CreatePrinterModelContext(kPlainModel, L"", L"USB001");
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(nullptr, Host().CreatePrinterModelContext(L"No such model", L"", L""))
        << "a model that cannot be bound gives no context and leaves no UI object";
    EXPECT_EQ(before.ui + 1, prtui::LiveCount());

    // The size is asked for first: with no buffer the call answers ContextBufferTooSmall and puts
    // the bytes it needs into needed, and the second call gets a buffer of just that size.
    uint32_t needed = 0;
    ASSERT_EQ(ContextBufferTooSmall,
              Host().GetSupportedPrinterFeatures(context, nullptr, 0, &needed));
    ASSERT_GE(needed, static_cast<uint32_t>(kFeatureListHeaderSize));
    std::vector<uint8_t> features(needed);
    uint32_t again = 0;
    ASSERT_EQ(ContextOk,
              Host().GetSupportedPrinterFeatures(context, features.data(), needed, &again));
    EXPECT_EQ(needed, again);
    uint32_t count = 0;
    // The list begins with the number of its records, so its length can be worked out and has to
    // match: the header plus count records, with no bytes to spare.
    std::memcpy(&count, features.data(), sizeof(count));
    EXPECT_EQ(needed, kFeatureListHeaderSize + count * sizeof(PrinterFeatureRecord));
    // A handle that was never given out is looked up and refused with an error code; it is not
    // followed as a pointer.
    EXPECT_EQ(ContextInvalidHandle, Host().GetSupportedPrinterFeatures(
                                        reinterpret_cast<HANDLE>(999999), nullptr, 0, &needed));

    uint32_t size = 0;
    uint8_t* bytes = nullptr;
    uint32_t outSize = 0;
    ASSERT_EQ(ContextOk, Host().ExecutePrinterModelPrintTicketRequest(
                             context, TicketReadConfiguration, &size, nullptr, nullptr, nullptr, 0,
                             &bytes, &outSize));
    ASSERT_EQ(size, outSize);
    // Copied out because bytes and outSize are reused by the write requests below.
    std::vector<uint8_t> record(bytes, bytes + outSize);
    // Only the prtconfig at the head is taken out, changed and put back. Whatever the module keeps
    // behind it in the record travels on untouched, which keeps the size right.
    prtconfig framework;
    std::memcpy(&framework, record.data(), sizeof(framework));
    framework.Copies = -5;  // out of range
    std::memcpy(record.data(), &framework, sizeof(framework));
    // One byte short is enough to be refused as an invalid argument, before the same record at its
    // full size is accepted.
    EXPECT_EQ(ContextInvalidArgument,
              Host().ExecutePrinterModelPrintTicketRequest(
                  context, TicketWriteConfiguration, &size, nullptr, nullptr, record.data(),
                  static_cast<uint32_t>(record.size() - 1), &bytes, &outSize))
        << "a record of another size";
    // A value out of range is no reason to refuse a record of the right size: the request
    // succeeds, and the copies of -5 come back as 1.
    ASSERT_EQ(ContextOk,
              Host().ExecutePrinterModelPrintTicketRequest(
                  context, TicketWriteConfiguration, &size, nullptr, nullptr, record.data(),
                  static_cast<uint32_t>(record.size()), &bytes, &outSize));
    std::memcpy(&framework, bytes, sizeof(framework));
    EXPECT_EQ(1, framework.Copies) << "the written record came back validated";

    Host().DestroyPrinterModelContext(context);
    Host().DestroyPrinterModelContext(context);  // a handle that is gone
    Host().DestroyPrinterModelContext(nullptr);
    before.ExpectNoneLeft();
}

TEST(ConfigHost, TextSizesWithTheModelsResolutionReachTheManagerAlike) {
    HANDLE context = Host().CreatePrinterModelContext(kPlainModel, L"", L"");
    ASSERT_NE(nullptr, context);
    std::vector<std::string> calls;
    // The observer turns each request that reaches the manager into one line of text, so comparing
    // two strings compares context, text, face, resolution and sizes together.
    PrinterModelContextManager::GetInstance().SetTextSizeObserver([&](const TextSizeRequest& r) {
        std::ostringstream call;
        call << r.Context << " " << OString(r.Text).ToUtf8() << " " << r.Bold << " "
             << r.ResolutionX << "x" << r.ResolutionY << " " << OString(r.FontFace).ToUtf8() << " "
             << r.HeightPoints << "/" << r.WidthPoints << " " << r.Width << " " << r.Height;
        calls.push_back(call.str());
    });
    uint32_t width = 0, height = 0, dpiWidth = 0, dpiHeight = 0;
    EXPECT_EQ(ContextOk, Host().ComputeTextSize(context, L"Label 123", true, L"Arial", 12, 0,
                                                &width, &height));
    // A resolution of 0 by 0 stands for the model's own, so this request has to arrive just like
    // the one from ComputeTextSize above, which names no resolution.
    EXPECT_EQ(ContextOk, Host().ComputeTextSizeDPI(context, L"Label 123", true, 0, 0, L"Arial", 12,
                                                   0, &width, &height));
    EXPECT_EQ(ContextOk, Host().ComputeTextSizeDPI(context, L"Label 123", true, 0, 0, L"Arial", 12,
                                                   0, &dpiWidth, &dpiHeight));
    // The observer holds a reference to the local calls, so it has to be taken away before the
    // test ends. The request at 406 dots further down is therefore not counted among the three.
    PrinterModelContextManager::GetInstance().SetTextSizeObserver(nullptr);
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(calls[0], calls[1]);
    EXPECT_EQ(width, dpiWidth);
    EXPECT_EQ(height, dpiHeight);
    EXPECT_GT(width, 0u);

    // 12 points at the model's 203 dots per inch, and at twice that.
    EXPECT_NEAR(height, 12 * 203 / 72, 12) << "a line of a 12-point face";
    uint32_t doubleWidth = 0, doubleHeight = 0;
    EXPECT_EQ(ContextOk, Host().ComputeTextSizeDPI(context, L"Label 123", true, 406, 406, L"Arial",
                                                   12, 0, &doubleWidth, &doubleHeight));
    // Glyphs are fitted to whole dots at each resolution, so twice the dots gives only about twice
    // the size: 4 dots of play in height and a tenth of the first width.
    EXPECT_NEAR(doubleHeight, 2.0 * height, 4.0);
    EXPECT_NEAR(doubleWidth, 2.0 * width, 0.1 * width);
    Host().DestroyPrinterModelContext(context);
}

TEST(ConfigHost, AnInstanceContextPollsStatusAndRunsScriptsOnThePrintersPort) {
    const LiveObjects before;
    SpooledPrinter printer(kPlainModel);
    // A name the spooler does not know gives no context, and the comparison at the end shows that
    // nothing stayed behind from the attempt.
    EXPECT_EQ(nullptr, Host().CreatePrinterInstanceContext(L"No such printer"));
    HANDLE context = Host().CreatePrinterInstanceContext(printer.name.c_str());
    ASSERT_NE(nullptr, context);

    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ContextOk, Host().GetPrinterStatus(context, nullptr, &bytes, &size, 0));
    // The answer is bytes with a length, so the string is built from both and does not count on a
    // terminating zero.
    const std::string status(reinterpret_cast<char*>(bytes), size);
    EXPECT_NE(std::string::npos, status.find("conditions=0x10001")) << status;

    const std::string script = "~HI";
    ASSERT_EQ(ContextOk,
              Host().ExecuteCommandScript(context, reinterpret_cast<const uint8_t*>(script.data()),
                                          static_cast<uint32_t>(script.size()), &bytes, &size, 0));
    // The script's answer must be the printer's reply byte for byte, with nothing trimmed or added
    // on the way back.
    EXPECT_EQ(FixtureBytes("replies/normal/HI.bin"),
              std::string(reinterpret_cast<char*>(bytes), size));

    // An instance context follows the same rules as a model context: the size first for the
    // features, and a configuration record whose two reported sizes agree.
    uint32_t needed = 0;
    EXPECT_EQ(ContextBufferTooSmall,
              Host().GetSupportedPrinterInstanceFeatures(context, nullptr, 0, &needed));
    uint32_t recordSize = 0;
    EXPECT_EQ(ContextOk, Host().ExecutePrinterInstancePrintTicketRequest(
                             context, TicketReadConfiguration, &recordSize, nullptr, nullptr,
                             nullptr, 0, &bytes, &size));
    EXPECT_EQ(recordSize, size);
    Host().DestroyPrinterInstanceContext(context);
    before.ExpectNoneLeft();
}

TEST(ConfigHost, ThePortMonitorsEntryPointsPollAndReadRfidDataBack) {
    // Cleared first, so that a null Open after the refused version shows that the table was not
    // written.
    MONITOR_INTERFACE monitor = {};
    EXPECT_FALSE(
        Host().MonitorInterface(CommunicationLayer::kMonitorInterfaceVersion + 1, &monitor));
    EXPECT_EQ(nullptr, monitor.Open) << "another version leaves the table alone";
    ASSERT_TRUE(Host().MonitorInterface(CommunicationLayer::kMonitorInterfaceVersion, &monitor));
    PrinterInfo info;
    // No printer name is given: the entry points work from a model and a port alone, without a
    // queue in the spooler.
    info.ModelName = kPlainModel;
    info.PortName = HostPort();
    void* status = monitor.Open(&info);
    ASSERT_NE(nullptr, status);
    CommunicationLayer::StatusResponse response;
    ASSERT_TRUE(monitor.Poll(status, &response));
    ASSERT_FALSE(response.GetConditions().empty());
    // The same value as the instance context reports in its status text, here read from the
    // response object.
    EXPECT_EQ(0x10001u, response.GetConditions()[0]);
    monitor.Close(status);

    PROTOCOL_INTERFACE protocol = {};
    ASSERT_TRUE(Host().InitializeProtocolInterface(CommunicationLayer::kMonitorInterfaceVersion,
                                                   &protocol));
    void* job = protocol.Open(&info);
    ASSERT_NE(nullptr, job);
    const std::string page = "^XA^RFR,A,0,12,2^FN1^FS^HV1,,TID-12:^FS^XZ";  // 12 characters
    uint32_t written = 0;
    ASSERT_TRUE(protocol.SendData(job, page.data(), static_cast<uint32_t>(page.size()), &written));
    EXPECT_EQ(page.size(), written);
    char tag[32] = {};
    const uint32_t n = protocol.DriverCommand(job, L"RFIDTIDData", tag, sizeof(tag));
    // DriverCommand returns the number of bytes it put into tag. The string is cut to that length,
    // so the header "TID-12:" or a counted terminator in the answer would fail the comparison.
    EXPECT_EQ("E28011606000", std::string(tag, n));
    protocol.Close(job);

    // Open connects to the port, so an address where nobody listens gives null at once and not a
    // handle that fails later.
    info.PortName = L"127.0.0.1:" + std::to_wstring(testenv::UnusedLoopbackPort());
    EXPECT_EQ(nullptr, monitor.Open(&info)) << "nobody listens there";
}

TEST(ConfigHost, SettingsRoundTripThroughTheRegistryAndAFile) {
    const LiveObjects before;
    SpooledPrinter printer(kPlainModel);
    prtui* ui = printer.Open();
    ASSERT_NE(nullptr, ui);
    ASSERT_NE(nullptr, ui->GetModel()) << "model and port came from the spooler";
    EXPECT_EQ(OString(kPlainModel).ToUtf8(), ui->GetModel()->GetModelName().ToUtf8());
    EXPECT_EQ(OString(HostPort()).ToUtf8(), ui->GetPrinterInfo().PortName.ToUtf8());

    Record(ui).Copies = 7;
    Host().DAL_Settings_Save(ui);
    // The 3 is only in memory. Getting 7 back shows that the load replaced the record with the
    // stored one and did not just keep what was there.
    Record(ui).Copies = 3;
    Host().DAL_Settings_Load(ui);
    EXPECT_EQ(7, Record(ui).Copies) << "loaded as saved";
    prtui* reopened = printer.Open();
    ASSERT_NE(nullptr, reopened);
    EXPECT_EQ(7, Record(reopened).Copies) << "a new UI object shows what the printer saved";
    Host().DAL_Printer_Close(reopened);

    // These two are stored beside the record as values of their own, one directly under the
    // settings and one in a key below them, so the export has to collect from both levels.
    printer.registry.SetByte(L"Settings:Control Instruction Prefix", 36);
    printer.registry.SetString(L"Settings:RFID/Tag Type Name", L"Gen 2");
    const std::wstring file = testenv::ArtifactsDir() + L"\\" + printer.name + L".settings";
    Host().DAL_Settings_Export(ui, file.c_str(), SDSettingsAll);

    // A reset of everything covers the record in the UI object and the stored values; the file is
    // then the only place that still holds the 7, the 36 and the tag type.
    Host().DAL_Settings_Reset(ui, SDSettingsAll);
    EXPECT_EQ(1, Record(ui).Copies) << "the model's default";
    EXPECT_FALSE(printer.registry.ValueExists(L"Settings:Control Instruction Prefix"));
    EXPECT_FALSE(printer.registry.ValueExists(L"Settings:RFID/Tag Type Name"));

    Host().DAL_Settings_Import(ui, file.c_str(), SDSettingsAll);
    EXPECT_EQ(7, Record(ui).Copies);
    EXPECT_EQ(36, printer.registry.GetByte(L"Settings:Control Instruction Prefix", 0));
    EXPECT_EQ("Gen 2", printer.registry.GetString(L"Settings:RFID/Tag Type Name", L"").ToUtf8());

    // The stored values are removed again first, so a prefix found after the next import could
    // only have come from the file.
    Host().DAL_Settings_Reset(ui, SDSettingsPrinter);
    Host().DAL_Settings_Import(ui, file.c_str(), SDSettingsRecord);
    EXPECT_FALSE(printer.registry.ValueExists(L"Settings:Control Instruction Prefix"))
        << "an import of the record alone stores no values";
    Host().DAL_Printer_Close(ui);
    DeleteFileW(file.c_str());
    before.ExpectNoneLeft();
}

// Reset and export say which of the printer's settings they could not read or remove; an
// export that could not read them all writes no file, which would pass for the whole.
TEST(ConfigHost, ResetAndExportReportTheSettingsTheyCouldNotReadOrRemove) {
    SpooledPrinter printer(kPlainModel);
    prtui* ui = printer.Open();
    ASSERT_NE(nullptr, ui);
    // The same key that the registry object reaches as "Settings:", spelled out in full because
    // the lock below is taken on the key itself.
    const std::wstring settings =
        std::wstring(ORegistry::kDefaultBase) + L"\\" + printer.name + L"\\Settings";
    const std::wstring file = testenv::ArtifactsDir() + L"\\" + printer.name + L".settings";
    const auto logged = [ui] {
        OStringArray events;
        ui->GetPrtUILog()->GetEvents(events);
        return events.GetCount();
    };
    const std::wstring noFile = L"export: nothing was written to " + file;
    const struct {
        const char* what;
        std::wstring locked;
        // The log lines expected from the export and from the reset, complete and in order.
        // prefixGoes tells whether the reset could still remove the prefix, which lies directly in
        // the settings' key.
        std::vector<std::wstring> exported, reset;
        bool prefixGoes;
    } cases[] = {
        {"a key below the settings",
         settings + L"\\RFID",
         {L"export: the printer's registry could not read \"RFID\"", noFile},
         {L"reset: the printer's registry did not remove \"RFID\""},
         true},
        {"the settings' own key",
         settings,
         {L"export: the printer's registry could not read the printer's settings", noFile},
         {L"reset: the printer's registry could not read the printer's settings"},
         false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(printer.registry.SetByte(L"Settings:Control Instruction Prefix", 36));
        ASSERT_TRUE(printer.registry.SetString(L"Settings:RFID/Tag Type Name", L"Gen 2"));
        // A file left by the case before would hide whether this export wrote one.
        DeleteFileW(file.c_str());
        {
            // The lock lasts to the end of this block. The checks after it read the registry again
            // and need the key free.
            testenv::LockedKey locked(HKEY_LOCAL_MACHINE, c.locked);
            ASSERT_TRUE(locked.Locked()) << c.what;
            int first = logged();
            Host().DAL_Settings_Export(ui, file.c_str(), SDSettingsAll);
            EXPECT_EQ(c.exported, LogFrom(ui, first)) << c.what;
            EXPECT_FALSE(testenv::FileExists(file)) << c.what;
            first = logged();
            Host().DAL_Settings_Reset(ui, SDSettingsPrinter);
            EXPECT_EQ(c.reset, LogFrom(ui, first)) << c.what;
        }
        // With only the RFID key locked the reset goes on and removes the prefix beside it; with
        // the settings' own key locked it can list nothing and removes nothing.
        EXPECT_EQ(c.prefixGoes,
                  !printer.registry.ValueExists(L"Settings:Control Instruction Prefix"))
            << c.what;
        EXPECT_EQ("Gen 2", printer.registry.GetString(L"Settings:RFID/Tag Type Name", L"").ToUtf8())
            << c.what << ": what could not be removed stays";
    }
    // Readable again: both go through without a word.
    const int first = logged();
    Host().DAL_Settings_Export(ui, file.c_str(), SDSettingsAll);
    EXPECT_TRUE(testenv::FileExists(file));
    Host().DAL_Settings_Reset(ui, SDSettingsPrinter);
    EXPECT_TRUE(LogFrom(ui, first).empty());
    // Not just the value but its key is gone, so a reset leaves no empty RFID key behind.
    EXPECT_FALSE(printer.registry.KeyExists(L"Settings:RFID"));
    Host().DAL_Printer_Close(ui);
    DeleteFileW(file.c_str());
}

TEST(ConfigHost, AHostileImportStoresNothing) {
    SpooledPrinter printer(kPlainModel);
    prtui* ui = printer.Open();
    ASSERT_NE(nullptr, ui);
    ASSERT_NE(nullptr, ui->GetConfigFunctions());
    const uint32_t recordSize = ui->GetConfigFunctions()->GetSize();
    std::string good(static_cast<const char*>(ui->GetConfig()), recordSize);
    prtconfig copies;
    std::memcpy(&copies, good.data(), sizeof(copies));
    // A count that differs from the one in the UI object, so if a bad file's record got through,
    // the comparison with before would show it.
    copies.Copies = 9;
    std::memcpy(&good[0], &copies, sizeof(copies));
    // The four bytes of a number as a REG_DWORD value holds them, in the machine's own order.
    auto dword = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };

    const struct {
        const char* what;
        uint32_t contents;
        std::string record;
        std::vector<SettingsFile::Value> values;
        size_t cut;           // bytes cut off the end
        std::string trailer;  // bytes added at the end
    } cases[] = {
        {"a prefix beyond a byte",
         3,
         good,
         {{L"Format Instruction Prefix", REG_DWORD, dword(300)}},
         0,
         ""},
        {"a prefix as text",
         3,
         good,
         {{L"Control Instruction Prefix", REG_SZ, std::string("$\0\0\0", 4)}},
         0,
         ""},
        {"a path that climbs out", 3, good, {{L"../../Evil", REG_DWORD, dword(1)}}, 0, ""},
        {"a path with a backslash", 3, good, {{L"RFID\\Tag Type", REG_DWORD, dword(1)}}, 0, ""},
        {"the saved record among the values",
         3,
         good,
         {{PrinterStore::kSavedRecordName, REG_BINARY, good}},
         0,
         ""},
        {"a record one byte short", 3, good.substr(1), {}, 0, ""},
        {"a cut file", 3, good, {{L"Time Mode", REG_DWORD, dword(2)}}, 3, ""},
        {"bytes after the last value", 3, good, {{L"Time Mode", REG_DWORD, dword(2)}}, 0, "x"},
        {"a value of an unknown type",
         3,
         good,
         {{L"Time Mode", REG_MULTI_SZ, std::string(4, '\0')}},
         0,
         ""},
        {"the same value twice",
         3,
         good,
         {{L"Time Mode", REG_DWORD, dword(2)}, {L"time mode", REG_DWORD, dword(1)}},
         0,
         ""},
        {"unknown contents", 7, good, {}, 0, ""},
    };
    const std::wstring file = testenv::ArtifactsDir() + L"\\" + printer.name + L".hostile";
    // The record before the first import. Each case has to leave it as it is, so the imports can
    // share one UI object and no state has to be put back between them.
    const std::string before(static_cast<const char*>(ui->GetConfig()), recordSize);
    for (const auto& c : cases) {
        SettingsFile settings;
        settings.Contents = c.contents;
        settings.Record = c.record;
        settings.Values = c.values;
        std::string bytes = settings.Serialise();
        // The damage is done after serialising: a cut of 3 drops the last three bytes, and a
        // trailer of "x" adds one behind a file that is otherwise complete.
        bytes = bytes.substr(0, bytes.size() - c.cut) + c.trailer;
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // the import opens it.
        std::ofstream(OString(file).ToUtf8().c_str(), std::ios::binary) << bytes;
        Host().DAL_Settings_Import(ui, file.c_str(), SDSettingsAll);
        // An import is all or nothing: most cases carry a sound record with one bad value, and
        // still not a byte of the record may change.
        EXPECT_EQ(before, std::string(static_cast<const char*>(ui->GetConfig()), recordSize))
            << c.what;
        OStringArray names;
        // The values directly under the settings are counted here; the RFID key is checked on its
        // own below, since a value stored in it would create that key.
        printer.registry.EnumValues(L"Settings:", names);
        EXPECT_EQ(0, names.GetCount()) << c.what;
        EXPECT_FALSE(printer.registry.KeyExists(L"Settings:RFID")) << c.what;
    }

    // A prefix of 0 stands for the default; the record comes in validated.
    SettingsFile settings;
    settings.Contents = SettingsFileRecord | SettingsFilePrinter;
    copies.Copies = 0;
    std::memcpy(&good[0], &copies, sizeof(copies));
    settings.Record = good;
    settings.Values = {{L"Format Instruction Prefix", REG_DWORD, dword(0)}};
    std::ofstream(OString(file).ToUtf8().c_str(), std::ios::binary) << settings.Serialise();
    Host().DAL_Settings_Import(ui, file.c_str(), SDSettingsAll);
    // The 0 in the file becomes 94, the code of the caret, in the registry, and the record's 0
    // copies become 1. Unlike the cases above, both are put right and stored.
    EXPECT_EQ(94, printer.registry.GetByte(L"Settings:Format Instruction Prefix", 0));
    EXPECT_EQ(1, Record(ui).Copies);
    Host().DAL_Printer_Close(ui);
    DeleteFileW(file.c_str());
}

TEST(ConfigHost, AUiObjectOpenedByDeviceAccessSendsWithThePrintersOwnPrefixes) {
    SpooledPrinter printer(kPlainModel);
    // Stored before the printer is opened, because opening is what loads the prefixes into the UI
    // object.
    printer.registry.SetByte(L"Settings:Format Instruction Prefix", '_');
    printer.registry.SetByte(L"Settings:Control Instruction Prefix", '#');
    prtui* ui = printer.Open();
    ASSERT_NE(nullptr, ui);
    FileSystem* files = ui->GetPrinterFileSystem();
    ASSERT_NE(nullptr, files);
    // The file system writes without an action's reload: the bind loaded the prefixes.
    EXPECT_EQ(FS_OK, files->DeleteFileW(L"E:PREFIXED.ZPL"));
    // The delete command in full with the underscore in each place where the caret would stand, so
    // a prefix left out in one place is noticed.
    EXPECT_TRUE(FakeLogGets("_XA_IDE:PREFIXED.ZPL_XZ")) << FakeLog().substr(0, 400);
    EXPECT_TRUE(Host().DAL_Printer_Action(ui, 9));
    EXPECT_TRUE(FakeLogGets("#JC")) << "calibrate with the stored control prefix";
    Host().DAL_Printer_Close(ui);
}

TEST(ConfigHost, SendFileSendsTheFilesBytesAsOneJob) {
    SpooledPrinter printer(kPlainModel);
    prtui* ui = printer.Open();
    ASSERT_NE(nullptr, ui);
    const std::wstring file = testenv::ArtifactsDir() + L"\\" + printer.name + L".zpl";
    // The text is used by this test alone, so finding the whole label in the log, which holds the
    // jobs of other tests too, proves that this file arrived unbroken.
    const std::string label = "^XA^FO20,20^A0N,30,30^FDSent as a file^FS^XZ";
    std::ofstream(OString(file).ToUtf8().c_str(), std::ios::binary) << label;
    Host().DAL_Printer_SendFile(ui, file.c_str());
    EXPECT_TRUE(FakeLogGets(label));
    Host().DAL_Printer_Close(ui);
    DeleteFileW(file.c_str());
}

// A file sent and a job of an action, to a printer that refuses, one that is silent and one
// that resets each connection at once after the accept: every failure is logged with the
// port's own reason, and an action whose job failed is false. The reset races the job's
// bytes, so it is tried many times: the verdict is a reset every time.
TEST(ConfigHost, DeviceAccessSaysWhyThePrinterDidNotTakeAFileOrAnActionsJob) {
    // Both printers are made before the table that reads their ports and live until the test ends,
    // so every try meets the same behaviour.
    testenv::SilentLoopbackPort silent;
    ClosingPrinter closing;
    const struct {
        const char* what;
        unsigned short port;
        const wchar_t* reason;  // in the port's words
        int tries;
    } cases[] = {
        {"refusing", testenv::UnusedLoopbackPort(), L": refused (error 10061)", 1},
        {"silent", silent.Port(), L": no answer within 5000 ms", 1},
        {"resetting", closing.Port(), L" reset the connection after 0 of 10 bytes", 20},
    };
    // Three bytes, four and three make the 10 that the expected reset message counts.
    const std::string file10 = "^XA^FD1^XZ";
    for (const auto& c : cases) {
        const std::wstring address = L"127.0.0.1:" + std::to_wstring(c.port);
        SpooledPrinter printer(kPlainModel, address);
        prtui* ui = printer.Open();
        ASSERT_NE(nullptr, ui) << c.what;
        const std::wstring file = testenv::ArtifactsDir() + L"\\" + printer.name + L".zpl";
        std::ofstream(OString(file).ToUtf8().c_str(), std::ios::binary) << file10;
        // The start each log line must have, up to the port's own words. The action's line also
        // carries its number and name, so the name is asked from the UI object and not written out
        // here.
        const std::wstring sendFile = L"send file: the printer did not take " + file + L": ";
        const std::wstring action = L"printer action 9 (" + ui->PrinterActionName(9).str() +
                                    L"): the printer did not take the job \"";
        for (int i = 0; i < c.tries; ++i) {
            OStringArray events;
            ui->GetPrtUILog()->GetEvents(events);
            // Counted anew for each try, because the log of the UI object keeps growing over the
            // 20 tries.
            const int before = events.GetCount();
            Host().DAL_Printer_SendFile(ui, file.c_str());
            const std::vector<std::wstring> sent = LogFrom(ui, before);
            const bool calibrated = Host().DAL_Printer_Action(ui, 9);
            // The lines of the action begin where those of the file ended: with 4 events before
            // and one line for the file, this reads from index 5.
            const std::vector<std::wstring> acted = LogFrom(ui, before + sent.size());
            // Exactly one line for each failure: none would hide it from the user and two would
            // report it twice.
            ASSERT_EQ(1u, sent.size()) << c.what << " try " << i;
            ASSERT_FALSE(calibrated) << c.what << " try " << i << ": calibrate was not taken";
            ASSERT_EQ(1u, acted.size()) << c.what << " try " << i;
            // Each line is paired with the start expected of it, so the file's line and the
            // action's go through the same three checks.
            for (const auto& [line, start] :
                 {std::make_pair(&sent[0], &sendFile), std::make_pair(&acted[0], &action)}) {
                if (i == 0)
                    std::cout << c.what << ": " << OString(*line).ToUtf8() << "\n";
                EXPECT_EQ(*start, line->substr(0, start->size())) << c.what;
                EXPECT_NE(std::wstring::npos, line->find(address)) << c.what << ": the printer";
                // The action's job has a size of its own.
                const std::wstring reason = c.tries > 1 && line != &sent[0]
                                                ? L" reset the connection after 0 of "
                                                : c.reason;
                EXPECT_NE(std::wstring::npos, line->find(reason)) << OString(*line).ToUtf8();
            }
        }
        Host().DAL_Printer_Close(ui);
        DeleteFileW(file.c_str());
    }
}

TEST(ConfigHost, TheProxyRefusesEveryCommandLineButAQuotedNameAndANumber) {
    SpooledPrinter printer(kPlainModel);
    const LiveObjects before;
    const std::wstring name = printer.name;
    // Each line breaks the form of a quoted name, a blank and a plain number in one way: no
    // quotes, no number, text after the number, no blank, a sign, hexadecimal, a number too large,
    // a line break or a quote within the name, and a name that is empty or 300 characters long.
    const std::wstring hostile[] = {
        L"",
        L"9",
        name + L" 9",
        L"\"" + name + L"\"",
        L"\"" + name + L"\" 9 & calc.exe",
        L"\"" + name + L"\" 9;del *",
        L"\"" + name + L"\"9",
        L"\"" + name + L"\" -9",
        L"\"" + name + L"\" 0x9",
        L"\"" + name + L"\" 999999",
        L"\"" + name + L"\" 9 9",
        L"\"" + name + L"\" \"9\"",
        L"\"" + name + L"\n\" 9",
        L"\"\" 9",
        L"\"" + std::wstring(300, L'a') + L"\" 9",
        L"\"a\"b\" 9",
    };
    // Refusals go to the log of device access as a whole, since a refused line has no UI object
    // with a log of its own. It may hold earlier entries, so only the growth is compared: one for
    // each of the 16 lines.
    OStringArray events;
    DeviceAccessLog().GetEvents(events);
    const int logged = events.GetCount();
    for (const std::wstring& line : hostile)
        Host().DAL_ProxyW(nullptr, nullptr, line.c_str(), SW_SHOWNORMAL);
    DeviceAccessLog().GetEvents(events);
    EXPECT_EQ(logged + static_cast<int>(sizeof(hostile) / sizeof(hostile[0])), events.GetCount())
        << "each line refused in the log";
    // Looks for a piece of one of the refused lines in what the printer received; the log of
    // refusals alone would not show that nothing was sent.
    EXPECT_EQ(std::string::npos, FakeLog().find("calc")) << "nothing reached the printer";
    before.ExpectNoneLeft();
}

TEST(ConfigHost, DeviceAccessRunsActionsOnThePrinterAndAnswersTheirFlags) {
    const LiveObjects before;
    SpooledPrinter printer(kPlainModel);
    // A second queue on the same port with a model that has RFID, so the two answers for action 13
    // differ by the model alone.
    SpooledPrinter rfid(L"QZ Industrial 300 RFID");
    prtui* ui = printer.Open();
    ASSERT_NE(nullptr, ui);
    EXPECT_TRUE(Host().DAL_Printer_Action(ui, 9));
    EXPECT_TRUE(FakeLogGets("~JC")) << "calibrate reached the printer";
    EXPECT_EQ(0u, Host().DAL_Printer_ActionFlag(ui, 13)) << "no RFID: the base's answer";
    // The run checks the flags itself: an action whose flags are 0 gives false even when the
    // caller did not ask for them first.
    EXPECT_FALSE(Host().DAL_Printer_Action(ui, 13)) << "an action not offered is not run";
    Host().DAL_Printer_Close(ui);

    ui = rfid.Open();
    ASSERT_NE(nullptr, ui);
    EXPECT_EQ(3u, Host().DAL_Printer_ActionFlag(ui, 13));  // dialogs open in the UI test
    Host().DAL_Printer_Close(ui);

    // The same answers come back as a context's features.
    HANDLE context = Host().CreatePrinterInstanceContext(rfid.name.c_str());
    ASSERT_NE(nullptr, context);
    // A buffer of fixed size spares the question for the length; if the list ever outgrew it, the
    // assertion below would fail with the status for a buffer that is too small.
    std::vector<uint8_t> list(4096);
    uint32_t needed = 0;
    ASSERT_EQ(ContextOk, Host().GetSupportedPrinterInstanceFeatures(
                             context, list.data(), static_cast<uint32_t>(list.size()), &needed));
    uint32_t count = 0;
    std::memcpy(&count, list.data(), sizeof(count));
    std::vector<PrinterFeatureRecord> features(count);
    // The records start behind the header and are copied into a vector of their own, which avoids
    // reading them in place from a byte buffer.
    std::memcpy(features.data(), list.data() + kFeatureListHeaderSize,
                count * sizeof(PrinterFeatureRecord));
    // An action that is not in the list gives 0, the same answer as one that is not offered, so a
    // missing record fails the comparisons below.
    auto flagsOf = [&](uint32_t action) {
        for (const PrinterFeatureRecord& f : features)
            if (f.Action == action)
                return f.Flags;
        return 0u;
    };
    // Action 13 has the same flags here as DAL_Printer_ActionFlag gave for this printer above, so
    // the two ways of asking agree.
    EXPECT_EQ(3u, flagsOf(13));
    EXPECT_EQ(1u, flagsOf(4));
    EXPECT_EQ(17u, flagsOf(9));
    Host().DestroyPrinterInstanceContext(context);
    before.ExpectNoneLeft();
}

TEST(ConfigHost, TheProxyRunsTheActionOfAGoodCommandLine) {
    SpooledPrinter printer(kPlainModel);
    const LiveObjects before;
    // The form is strict but blanks are not: spaces before the name, a tab before the number and a
    // space after it are all accepted.
    const std::wstring line = L"  \"" + printer.name + L"\"\t10 ";
    Host().DAL_ProxyW(nullptr, nullptr, line.c_str(), SW_SHOWNORMAL);
    EXPECT_TRUE(FakeLogGets("~WC")) << "print configuration reached the printer";
    // The proxy opens a UI object for the named printer on its own, with no handle for the caller
    // to close, so the counts show that it also closed it.
    before.ExpectNoneLeft();
}
