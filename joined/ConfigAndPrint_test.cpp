// The two plug-ins meeting through what the framework keeps for a printer: a record saved
// through the configuration module's exports is the record of that printer's next print job
// (the print host, naming the printer), and the print module's real RFID read-back lines,
// answered by the fake printer, come back whole through the configuration module's protocol
// object.
#include "ConfigModuleHost.h"

#include "CommunicationLayer/MonitorEntryPoints.h"
#include "KestrionSpool.h"
#include "prtui.h"

#include "ExtConfigFields.h"
#include "ORegistry.h"
#include "PrinterModel.h"
#include "PrinterStore.h"
#include "extconfig.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

ConfigModuleHost& Host() {
    static ConfigModuleHost host;
    return host;
}

std::wstring FakePort(const char* set) {
    const char* port = std::getenv((std::string("FAKE_PRINTER_PORT_") + set).c_str());
    return L"127.0.0.1:" + std::to_wstring(port ? std::atoi(port) : 0);
}

// Runs the print host on a description; the job's bytes, or empty with the host's words in
// output when it fails.
std::string PrintJob(const std::wstring& stem, const std::string& description,
                     std::string& output) {
    const std::wstring json = testenv::ArtifactsDir() + L"\\" + stem + L".json";
    const std::wstring out = testenv::ArtifactsDir() + L"\\" + stem + L".zpl";
    std::ofstream(json.c_str(), std::ios::binary) << description;
    DeleteFileW(out.c_str());
    const DWORD code =
        testenv::RunProgram(L"PrintHost.exe", L"--out \"" + out + L"\" \"" + json + L"\"", output);
    DeleteFileW(json.c_str());
    return code == 0 ? testenv::ReadFileBytes(out) : std::string();
}

// A printer of the run's spooler on a fake printer's port, with its registry removed again.
struct InstalledPrinter {
    InstalledPrinter(const wchar_t* model, const char* set)
        : name(testenv::UniqueName(L"Joined printer")) {
        EXPECT_EQ(0u, kestrion::InstallPrinter(name, model, FakePort(set), false));
    }
    ~InstalledPrinter() {
        kestrion::RemovePrinter(name);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                       (std::wstring(ORegistry::kDefaultBase) + L"\\" + name).c_str());
    }
    std::string Name() const { return OString(name).ToUtf8(); }
    std::wstring name;
};

using Values = std::vector<std::pair<std::string, int32_t>>;

std::string RecordJson(const Values& values) {
    std::string json;
    for (const auto& v : values)
        json += (json.empty() ? "" : ", ") + ("\"" + v.first + "\": " + std::to_string(v.second));
    return "{" + json + "}";
}

std::string Description(const std::string& model, const std::string& printer,
                        const Values& record) {
    return "{\"model\": \"" + model + "\", " +
           (printer.empty() ? "" : "\"printer\": \"" + printer + "\", ") +
           "\"record\": " + RecordJson(record) +
           ", \"pages\": [{\"objects\": [{\"kind\": \"text\", \"x\": 40, \"y\": 45, "
           "\"font\": \"0\", \"height\": 40, \"text\": \"Saved\"}]}]}";
}

}  // namespace

// What a user saves for a printer through the configuration module is what that printer's
// next job prints with: the job naming the printer equals the job that carries the same
// values in its description, and each saved value shows in the job on its own.
TEST(ConfigAndPrint, TheRecordSavedForAPrinterIsTheRecordOfItsNextJob) {
    const int32_t ownDarknessAndSpeeds =
        extconfig::kFlagOwnSpeeds | extconfig::kFlagOwnDarkness | extconfig::kFlagDarknessAbsolute;
    const struct {
        const wchar_t* model;
        // darkness, speed (print quality on the ESC/Label series, which takes no speed), media
        // type, print mode (media handling) and width
        Values values;
        std::vector<std::string> shown;
    } cases[] = {
        {L"QZ Default ZPL",
         {{"DarknessLevelAbsolute", 25},
          {"SpeedPrint", 50800},
          {"MediaType", extconfig::kMediaContinuous},
          {"FeedMode", extconfig::kFeedPeel},
          {"PaperWidth", 76200}},
         {"~SD25", "^PR2", "^MNN", "^MMP", "^PW609"}},
        {L"QZ Industrial 300 RFID",
         {{"DarknessLevelAbsolute", 25},
          {"SpeedPrint", 203200},
          {"MediaType", extconfig::kMediaMark},
          {"FeedMode", extconfig::kFeedCut},
          {"PaperWidth", 76200}},
         {"~SD25", "^PR8", "^MNM", "^MMC", "^PW900"}},
        {L"Epson CW-C6000",
         {{"DarknessLevelRelative", -3},
          {"PrintQuality", 4},
          // Continuous and gap media both detect the web here (the fresh record's choice);
          // the printer's own setting leaves the detection out.
          {"MediaType", extconfig::kMediaPrinter},
          {"FeedMode", extconfig::kFeedTear},
          {"PaperWidth", 76200}},
         {"^S(CPC,D,-3", "^S(CPC,Q,Q", "^S(CMP,M,T", "^S(CLS,P,3600"}},
    };
    for (const auto& c : cases) {
        const std::string model = OString(c.model).ToUtf8();
        InstalledPrinter printer(c.model, "host");
        prtui* ui = nullptr;
        {
            PrinterInfo info;
            info.PrinterName = printer.name;
            ui = Host().DAL_Printer_Open(&info);
        }
        ASSERT_NE(nullptr, ui) << model;
        ASSERT_NE(nullptr, ui->GetConfig()) << model;
        extconfig& record = *static_cast<extconfig*>(ui->GetConfig());
        Values all = c.values;
        all.emplace_back("Flags", ownDarknessAndSpeeds);
        for (const auto& v : all)
            ASSERT_TRUE(ExtConfigFields::Find(v.first)->SetInteger(record, v.second)) << v.first;
        // The pages' controls were initialised at the bind: the interval they show (at least 1
        // label) is part of what the user saves.
        all.emplace_back("Interval", record.Interval);
        Host().DAL_Settings_Save(ui);
        Host().DAL_Printer_Close(ui);

        std::string output;
        const std::string saved =
            PrintJob(L"saved_record", Description(model, printer.Name(), {}), output);
        ASSERT_FALSE(saved.empty()) << model << ": " << output;
        const std::string described =
            PrintJob(L"described_record", Description(model, "", all), output);
        ASSERT_FALSE(described.empty()) << model << ": " << output;
        EXPECT_EQ(described, saved) << model << ": the saved record is the job's record";
        for (const std::string& command : c.shown)
            EXPECT_NE(std::string::npos, saved.find(command)) << model << ": " << command;

        // Each value on its own changes the job: none is lost on the way.
        const Values flagsOnly = {{"Flags", ownDarknessAndSpeeds}};
        const std::string plain =
            PrintJob(L"flags_only", Description(model, "", flagsOnly), output);
        ASSERT_FALSE(plain.empty()) << model << ": " << output;
        for (const auto& v : c.values) {
            Values one = flagsOnly;
            one.push_back(v);
            EXPECT_NE(plain, PrintJob(L"one_value", Description(model, "", one), output))
                << model << ": " << v.first << " shows in the job";
        }

        // The description's record members change that job only, on top of the saved record.
        const std::string changed =
            PrintJob(L"saved_and_changed",
                     Description(model, printer.Name(), {{"PaperWidth", 50800}}), output);
        EXPECT_NE(saved, changed) << model;
        EXPECT_EQ(saved, PrintJob(L"saved_again", Description(model, printer.Name(), {}), output))
            << model << ": the saved record stays as saved";
    }
}

// A saved value the print module's record cannot be is refused by name, not printed with.
TEST(ConfigAndPrint, ASavedRecordOfAnotherSizeIsRefused) {
    InstalledPrinter printer(L"QZ RV100", "host");
    PrinterRegistry registry{OString(printer.name)};
    ASSERT_TRUE(PrinterStore::WriteSavedRecord(registry, "short", 5));
    std::string output;
    EXPECT_TRUE(
        PrintJob(L"short_record", Description("QZ RV100", printer.Name(), {}), output).empty());
    EXPECT_NE(std::string::npos, output.find("the record saved for printer " + printer.Name()))
        << output;
}

// The print module's read-back of EPC, TID and user memory, sent through the protocol object
// to the fake printer that answers each ^HV line with its header and the bank's digits: every
// value comes back whole.
TEST(ConfigAndPrint, EveryRfidBankThePageReadsComesBackWhole) {
    std::string output;
    const std::string job = PrintJob(
        L"rfid_banks",
        "{\"model\": \"QZ Industrial 300 RFID\", "
        "\"settings\": {\"Logging/Audit/RFID TID Log ID\": \"TIDLOG\"}, "
        "\"record\": {\"PaperWidth\": 101600, \"PaperLength\": 50800, \"MediaType\": 2}, "
        "\"pages\": [{\"objects\": ["
        "{\"kind\": \"rfid\", \"action\": \"read\", \"data\": \"[EPC]\", \"segment\": \"epc\", "
        "\"epcGen2\": true, \"startingBlock\": 2, \"bytesToRead\": 12},"
        "{\"kind\": \"rfid\", \"action\": \"read\", \"data\": \"[TID]\", \"segment\": \"tid\", "
        "\"epcGen2\": true, \"startingBlock\": 0, \"bytesToRead\": 8},"
        "{\"kind\": \"rfid\", \"action\": \"read\", \"data\": \"[USER]\", \"segment\": \"user\", "
        "\"epcGen2\": true, \"startingBlock\": 0, \"bytesToRead\": 16}]}]}",
        output);
    ASSERT_FALSE(job.empty()) << output;
    for (const char* line : {"^HV1,,EPC 2-12:^FS", "^HV2,,TID 0-8:^FS", "^HV3,,User 0-16:^FS"})
        EXPECT_NE(std::string::npos, job.find(line)) << line << " in\n" << job;

    PrinterInfo info;
    info.ModelName = L"QZ Industrial 300 RFID";
    info.PortName = FakePort("rfidbanks");
    PROTOCOL_INTERFACE protocol = {};
    ASSERT_TRUE(Host().InitializeProtocolInterface(CommunicationLayer::kMonitorInterfaceVersion,
                                                   &protocol));
    void* port = protocol.Open(&info);
    ASSERT_NE(nullptr, port);
    uint32_t written = 0;
    ASSERT_TRUE(protocol.SendData(port, job.data(), static_cast<uint32_t>(job.size()), &written));
    EXPECT_EQ(job.size(), written);
    const struct {
        const wchar_t* command;
        const char* value;
    } banks[] = {{L"RFIDEPCData", "3034257BF7194E4000001A85"},
                 {L"RFIDTIDData", "E2801160200074CF"},
                 {L"RFIDUserData", "00112233445566778899AABBCCDDEEFF"}};
    for (const auto& bank : banks) {
        char value[64] = {};
        const uint32_t n = protocol.DriverCommand(port, bank.command, value, sizeof(value));
        EXPECT_EQ(bank.value, std::string(value, n)) << OString(bank.command).ToUtf8();
    }
    protocol.Close(port);
}
