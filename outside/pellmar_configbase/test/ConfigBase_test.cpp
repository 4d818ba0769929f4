// The configuration base: port names that are network addresses, the English texts of the
// string table, binding a UI object to a printer (model, registry, the record made through
// the driver's callbacks), pages, user data, dialogs and boxes through the dialog service,
// the spooler interface's sink, the file-system base and the port access of the
// communication bases.
#include "CommunicationLayer/ProtocolInterface.h"
#include "DialogService.h"
#include "DownloadedFontManager.h"
#include "DriverSettings.h"
#include "FileSystem.h"
#include "FrameworkStrings.h"
#include "LocaleInfo.h"
#include "OExceptionHandler.h"
#include "OptionalFontManager.h"
#include "SpoolerInterface_UI.h"
#include "UControl.h"
#include "prtPropSheet.h"
#include "prtpage.h"
#include "prtui.h"

#include "DriverFactory.h"
#include "ModelDatabase.h"
#include "prtstream.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <deque>

namespace {
// One model, "Plain", with an empty Model section: enough for a bind by that name to succeed and
// for a bind by another name to fail.
const char kModels[] = R"({"format": 1, "models": {"Plain": {"Model": {}}}})";
const wchar_t kModelKey[] = L"CONFIG_ZPL:PrinterModel";

// The factory deals in untyped pointers, so the object has to be exactly the type its key stands
// for: a PrinterModel under kModelKey.
void* CreatePlainModel() {
    return new PrinterModel();
}

// Registration outlives a single test, so it is done only when the key is still free. The database
// is parsed anew on each call, and PrinterName stays unset for the tests that need a registry of
// their own to fill in.
PrinterInfo Info(const wchar_t* model, const wchar_t* port) {
    if (!DriverFactory::IsRegistered(kModelKey))
        DriverFactory::Register(kModelKey, &CreatePlainModel);
    PrinterInfo info;
    info.ModelName = model;
    info.PortName = port;
    info.Database = ModelDatabase::FromJson(kModels);
    return info;
}

// A driver's UI object that publishes configuration callbacks counting their calls.
int s_created = 0;
// The callbacks below capture nothing and so can count only through variables at file scope. The
// counts carry over between tests, which is why a test sets both to zero before it uses them.
int s_freed = 0;
class CountingUi : public prtui {
public:
    // A second call leaves the table in place. Without the check, binding the same object again
    // could overwrite the pointer and lose the first table.
    void InitConfigFunctions() override {
        if (m_configFunctions)
            return;
        // The record is an int holding 42, so a test can tell it came from here. The second
        // callback must cast back to int before deleting, because deleting through void* is
        // undefined. The remaining three callbacks are null, as these tests need only creation and
        // release.
        m_configFunctions =
            new DriverConfigCallbacks{[](const PrinterModel*, const void*) -> void* {
                                          ++s_created;
                                          return new int(42);
                                      },
                                      [](void* record) {
                                          ++s_freed;
                                          delete static_cast<int*>(record);
                                      },
                                      nullptr, nullptr, nullptr};
    }
};

// Stands in wherever a page needs a procedure that is not null. Returning 0 tells Windows the
// message was not handled.
INT_PTR CALLBACK EmptyPage(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

// Copies the UI's log into UTF-8 strings, which the test framework can compare and print. Tests
// check the size first, since indexing an empty result would be undefined.
std::vector<std::string> Events(prtui& ui) {
    OStringArray events;
    ui.GetPrtUILog()->GetEvents(events);
    std::vector<std::string> out;
    for (const OString& e : events)
        out.push_back(e.ToUtf8());
    return out;
}
}  // namespace

TEST(ConfigBase, PortsNamedByAnAddressAreReachedOverTcp) {
    const struct {
        const wchar_t* port;
        bool address;
        const char* hostPort;
    } cases[] = {
        {L"10.0.0.5", true, "10.0.0.5"},
        {L"IP_10.0.0.5", true, "10.0.0.5"},
        {L"127.0.0.1:9101", true, "127.0.0.1:9101"},
        {L"USB001", false, ""},
        {L"COM1:", false, ""},
        {L"FILE:", false, ""},
        {L"10.0.0", false, ""},
        {L"10.0.0.256", false, ""},
        {L"10.0..5.1", false, ""},
        {L"10.0.0.5:0", false, ""},
        {L"10.0.0.5:65536", false, ""},
        {L"10.0.0.5:91x", false, ""},
        {L"IP_printer.example", false, ""},
    };
    for (const auto& c : cases) {
        OString address;
        EXPECT_EQ(c.address, SpoolerInterface_UI::PortAddress(c.port, address))
            << OString(c.port).ToUtf8();
        // The text is compared only for accepted names; what a refusal leaves in the output is not
        // part of the contract checked here.
        if (c.address) {
            EXPECT_EQ(c.hostPort, address.ToUtf8());
        }
    }
    // The same distinction seen through a bound UI object: with no sink set, the network port can
    // be read and the USB port cannot.
    prtui network, usb;
    PrinterInfo n = Info(L"Plain", L"IP_10.0.0.5"), u = Info(L"Plain", L"USB001");
    ASSERT_TRUE(network.init(&n, nullptr, 0, 0));
    ASSERT_TRUE(usb.init(&u, nullptr, 0, 0));
    EXPECT_TRUE(network.IsPortReadable());
    EXPECT_FALSE(usb.IsPortReadable());
    // Setting a sink changes the answer for the USB port without another init, so readability is
    // worked out from the current sink and not fixed when the object is bound.
    MemorySpooler sink;
    usb.SetPortSink(&sink);
    EXPECT_TRUE(usb.IsPortReadable());  // a sink that answers queries
}

TEST(ConfigBase, EveryTextTheDriversNameHasAnEnglishText) {
    // A new text id belongs in this list too, since an id without a text comes back as an empty
    // string and not as an error.
    const uint32_t ids[] = {IDS_QUERY_PRINTER_INFORMATION,
                            IDS_QUERY_HOST_STATUS,
                            IDS_QUERY_MEMORY_STATUS,
                            IDS_QUERY_DIRECTORY,
                            IDS_QUERY_CONFIGURATION_LISTING,
                            IDS_QUERY_MEDIA_CONFIGURATION,
                            IDS_QUERY_INK_MODEL,
                            IDS_MEDIA_CONFIGURATION_FAILED,
                            IDS_YES,
                            IDS_NO,
                            IDS_ON,
                            IDS_OFF,
                            IDS_NOT_INSTALLED,
                            IDS_INSTALLED,
                            IDS_PARITY_EVEN,
                            IDS_PARITY_ODD,
                            IDS_PARITY_NONE,
                            IDS_DIRECT_THERMAL,
                            IDS_THERMAL_TRANSFER,
                            IDS_INKJET,
                            IDS_MEDIA_CONTINUOUS,
                            IDS_MEDIA_NON_CONTINUOUS,
                            IDS_MODE_TEAR_OFF,
                            IDS_MODE_PEEL_OFF,
                            IDS_MODE_REWIND,
                            IDS_MODE_CUTTER,
                            IDS_MODE_APPLICATOR,
                            IDS_HEAD_TEMPERATURE_NORMAL,
                            IDS_HEAD_TEMPERATURE_OVER,
                            IDS_HEAD_TEMPERATURE_UNDER,
                            IDS_FS_READ_DIRECTORY,
                            IDS_FS_READ_FILE,
                            IDS_FS_STORE_FILE,
                            IDS_FS_COPY_FILE,
                            IDS_FS_DELETE_FILE,
                            IDS_LOCATION_RAM,
                            IDS_LOCATION_FLASH,
                            IDS_LOCATION_CARD_B,
                            IDS_LOCATION_CARD_A,
                            IDS_LOCATION_ROM,
                            IDS_LOCATION_ANY,
                            IDS_HEAT_RATE_ADJUSTMENT,
                            IDS_RFID_OPTIONS,
                            IDS_FONT_NAME_LENGTH,
                            IDS_FONT_NAME_CHARACTERS,
                            IDS_DOWNLOADED_FONT,
                            IDS_CONFIRM_RESET,
                            IDS_CONFIRM_FACTORY_DEFAULTS};
    ULocale locale;
    for (uint32_t id : ids)
        EXPECT_FALSE(locale.GetString(id).IsEmpty()) << id;
    // Uses the bare number so that the value itself is pinned to its text: renumbering the
    // constants would show up here. Id 1 has no text and gives an empty string.
    EXPECT_EQ("Printer Information", locale.GetString(552).ToUtf8());
    EXPECT_TRUE(locale.GetString(1).IsEmpty());

    // Job names of the printer actions.
    prtui ui;
    // Action names share the string table at an offset: action 3 is looked up as
    // IDS_ACTION_NAME_BASE + 3. The numbers have gaps, and an action in a gap has no entry.
    const uint32_t actions[] = {3,    4,    7,    8,    9,    10,   12,   13,   15,   17,   19,
                                20,   21,   22,   23,   24,   25,   26,   27,   1002, 1016, 1018,
                                1019, 1023, 1025, 1030, 1034, 1039, 1047, 1048, 1049};
    for (uint32_t action : actions)
        EXPECT_FALSE(locale.GetString(IDS_ACTION_NAME_BASE + action).IsEmpty()) << action;
    // Action 3 has an entry and gives "Cut". Action 5 is one of the gaps, so the name falls back
    // to a text built from the number and is never empty.
    EXPECT_EQ("Cut", ui.PrinterActionName(3).ToUtf8());
    EXPECT_EQ("Printer action 5", ui.PrinterActionName(5).ToUtf8());
}

TEST(ConfigBase, InitBindsModelRegistryAndARecordMadeThroughTheDriversCallbacks) {
    // Counts are compared as absolute numbers below, so anything left from earlier use has to go
    // first.
    s_created = s_freed = 0;
    {
        // The inner scope ends the object's life before the last count is read, which makes the
        // destructor's release of the record visible.
        CountingUi ui;
        PrinterInfo info = Info(L"Plain", L"USB001");
        info.PrinterName = L"Label Printer";
        // The last argument, 2, is what GetConfigurationType returns below. The record of 42 shows
        // that init went through the callbacks published by CountingUi.
        ASSERT_TRUE(ui.init(&info, nullptr, 0, 2));
        ASSERT_NE(nullptr, ui.GetModel());
        EXPECT_EQ("Plain", ui.GetModel()->GetModelName().ToUtf8());
        EXPECT_EQ("Label Printer", ui.GetPrinterRegistry().GetPrinterName().ToUtf8());
        ASSERT_NE(nullptr, ui.GetConfig());
        EXPECT_EQ(42, *static_cast<int*>(ui.GetConfig()));
        EXPECT_EQ(2, ui.GetConfigurationType());
        // The control factory must hold the very same model and record as the UI object. Pointers
        // are compared, so a factory working on copies would fail.
        EXPECT_EQ(ui.GetModel(), ui.GetPropertyControlFactory().GetModel());
        EXPECT_EQ(ui.GetConfig(), ui.GetPropertyControlFactory().GetConfig());
        // After the second init two records have been made and one freed. The destructor frees the
        // other, which brings both counts to 2; a missed release would leave s_freed behind, and a
        // double one would push it ahead.
        ASSERT_TRUE(ui.init(&info, nullptr, 0, 0));  // rebinding frees the first record
        EXPECT_EQ(2, s_created);
        EXPECT_EQ(1, s_freed);
    }
    EXPECT_EQ(2, s_freed);

    // A model missing from the database makes init return false with no model bound, and exactly
    // one event names the model that was asked for.
    prtui unknown;
    PrinterInfo info = Info(L"No Such Model", L"USB001");
    EXPECT_FALSE(unknown.init(&info, nullptr, 0, 0));
    EXPECT_EQ(nullptr, unknown.GetModel());
    ASSERT_EQ(1u, Events(unknown).size());
    EXPECT_NE(std::string::npos, Events(unknown)[0].find("No Such Model"));
}

TEST(ConfigBase, InitLoadsThePrintersStoredRfidSettings) {
    PrinterInfo info = Info(L"Plain", L"USB001");
    // Settings are stored under the printer's name, so a unique name keeps other tests and earlier
    // runs from supplying or overwriting them.
    info.PrinterName = testenv::UniqueName(L"RFID printer");
    PrinterRegistry registry(info.PrinterName);
    RFIDSettings stored;
    // 258 does not fit in one byte: cut to eight bits it would read back as 2, so the check also
    // covers the width of the stored value.
    stored.ISO15693_SetEAS(258);
    ASSERT_TRUE(stored.Save(registry));
    prtui ui;
    ASSERT_TRUE(ui.init(&info, nullptr, 0, 0));
    EXPECT_EQ(258, ui.GetRFIDSettings().ISO15693_GetEAS());
    // Removes what was saved while the UI object still holds 258. The next init must therefore go
    // back to the default of 0 and not keep the value from the previous bind.
    registry.DeletePattern(L"Settings:RFID");

    ASSERT_TRUE(ui.init(&info, nullptr, 0, 0));  // nothing stored: the defaults again
    EXPECT_EQ(0, ui.GetRFIDSettings().ISO15693_GetEAS());
}

TEST(ConfigBase, PagesUserDataAndRestriction) {
    prtui ui;
    DLGPROC proc = &EmptyPage;
    // A page needs both a template name and a procedure. The two refused calls each lack one of
    // them, and the page count of 1 shows that a refusal adds nothing.
    EXPECT_TRUE(ui.AddPage(L"PAGE_STOCK", proc));
    EXPECT_FALSE(ui.AddPage(L"", proc));
    EXPECT_FALSE(ui.AddPage(L"PAGE_OPTIONS", nullptr));
    ASSERT_EQ(1u, ui.GetPages().size());
    EXPECT_EQ("PAGE_STOCK", ui.GetPages()[0].Template.ToUtf8());

    // User data is a pointer-sized number kept by name. A get before the first set reports false,
    // and a remove reports whether there was something to remove, so the second one is false.
    uintptr_t value = 0;
    EXPECT_FALSE(ui.GetUserData(L"ReferenceColor", value));
    ui.SetUserData(L"ReferenceColor", 0x7F7F7F);
    ASSERT_TRUE(ui.GetUserData(L"ReferenceColor", value));
    EXPECT_EQ(0x7F7F7Fu, value);
    EXPECT_TRUE(ui.RemoveUserData(L"ReferenceColor"));
    EXPECT_FALSE(ui.RemoveUserData(L"ReferenceColor"));

    EXPECT_FALSE(ui.IsRestricted());
    ui.SetRestricted(true);
    EXPECT_TRUE(ui.IsRestricted());
}

TEST(ConfigBase, DialogsAndBoxesOpenOnlyThroughTheDialogService) {
    prtui ui;
    PrinterInfo info = Info(L"Plain", L"USB001");
    ASSERT_TRUE(ui.init(&info, nullptr, 0, 0));
    // The page reaches its model and texts through the UI object passed in, without having a
    // window of its own.
    prtpage page(&ui);
    EXPECT_EQ(nullptr, page.GetWindow());
    EXPECT_EQ(ui.GetModel(), page.GetModel());
    EXPECT_EQ("Yes", page.GetString(IDS_YES).ToUtf8());

    // By default a dialog without a procedure opens nothing and the UI log names it. (A box
    // always shows: the window tests answer those.)
    EXPECT_EQ(-1, page.DialogModal(L"DLG_CONFIGURE", nullptr));
    // One event in all: the earlier init succeeded and logged nothing, so the entry comes from the
    // refused dialog.
    ASSERT_EQ(1u, Events(ui).size());
    EXPECT_NE(std::string::npos, Events(ui)[0].find("DLG_CONFIGURE"));

    std::vector<std::string> asked;
    // The hosts are shared by the whole process and hold a reference to the local list. They are
    // cleared before the test ends, otherwise a later dialog would write into a list that no
    // longer exists.
    DialogService::SetDialogHost([&](const DialogService::DialogRequest& r) -> INT_PTR {
        // Only a parameter of 7 adds the suffix, so "DLG_MEMORYFORMAT 7" proves that both the
        // template and the parameter came through.
        asked.push_back(r.Template.ToUtf8() + (r.Param == 7 ? " 7" : ""));
        return IDOK;
    });
    DialogService::SetBoxHost([&](const DialogService::BoxRequest& r) {
        asked.push_back(r.Caption.ToUtf8() + ": " + r.Text.ToUtf8());
        return IDYES;
    });
    EXPECT_EQ(IDOK, page.DialogModal(L"DLG_MEMORYFORMAT", nullptr, 7));
    EXPECT_EQ(IDYES, page.ShowMessageBox(L"Sure?", L"Memory", MB_YESNO));
    // An unreadable port is reported over the page.
    EXPECT_FALSE(ui.ValidatePortReadable(&page, OString()));
    DialogService::SetDialogHost(nullptr);
    DialogService::SetBoxHost(nullptr);
    ASSERT_EQ(3u, asked.size());
    EXPECT_EQ("DLG_MEMORYFORMAT 7", asked[0]);
    EXPECT_EQ("Memory: Sure?", asked[1]);
    EXPECT_NE(std::string::npos, asked[2].find("USB001"));
}

TEST(ConfigBase, TheSpoolerInterfaceSendsJobsToTheSinkHandedIn) {
    prtui ui;
    PrinterInfo info = Info(L"Plain", L"USB001");
    ASSERT_TRUE(ui.init(&info, nullptr, 0, 0));
    MemorySpooler sink;
    // The sink is set before InitEx, and the spooler interface is fetched only after it.
    ui.SetPortSink(&sink);
    ui.InitEx();
    ASSERT_NE(nullptr, ui.GetSpoolerInterface());
    prtstream stream;
    stream.Init(ui.GetSpoolerInterface());
    // What is written between StartJob and EndJob arrives as one job under the given name, and the
    // bytes come through unchanged.
    stream.StartJob(L"Feed");
    stream << "~PH";
    ASSERT_TRUE(stream.EndJob());
    ASSERT_EQ(1u, sink.Jobs().size());
    EXPECT_EQ("~PH", sink.Jobs()[0].Bytes);
    EXPECT_EQ("Feed", sink.Jobs()[0].Name.ToUtf8());
}

// Only listing, copying and deleting are replaced; MoveFileW is the base class's own. The order of
// the recorded calls is the point of the test, since deleting the source without proof of the copy
// would lose the file.
TEST(ConfigBase, MovingAFileDeletesTheSourceOnlyOnceTheDestinationListsTheCopy) {
    // A drive whose listing shows what was copied onto it, when the copy lands.
    class Recording : public FileSystem {
    public:
        // The call is recorded before the failure is returned, so a listing that does not read
        // still shows up in the sequence.
        int32_t GetDirectory(const OString& p, FSDirectory& d) override {
            calls.push_back("list " + p.ToUtf8());
            if (!listingReads)
                return FS_FAILED;
            for (const OString& name : files)
                d.Files.push_back(FSFileEntry{name, FSFileEntry::FlagFile, 0, 0});
            return FS_OK;
        }
        int32_t CopyFileW(const OString& s, const OString& d) override {
            calls.push_back("copy " + s.ToUtf8() + " " + d.ToUtf8());
            // The copy's return value and its arrival are set separately, so a drive can report
            // success and still not list the file. The name is kept in upper case: "E:\a.grf" is
            // cut after its last backslash and stored as "A.GRF", which the move has to recognise
            // in spite of the difference in case.
            if (copyResult == FS_OK && copyLands)
                files.push_back(d.Mid(d.ReverseFind(L'\\') + 1).Upper());
            return copyResult;
        }
        int32_t DeleteFileW(const OString& p) override {
            calls.push_back("delete " + p.ToUtf8());
            return FS_OK;
        }
        std::vector<std::string> calls;
        std::vector<OString> files;
        int32_t copyResult = FS_OK;
        bool copyLands = true;
        bool listingReads = true;
    };
    // The full sequence: list the destination to see that the name is free, copy, list again to
    // find the copy, and only then delete the source. "copied" stops just before the delete and
    // serves the case where the second listing does not show the file.
    const std::vector<std::string> copied = {"list E:\\", "copy R:A.GRF E:\\a.grf", "list E:\\"};
    std::vector<std::string> moved = copied;
    moved.push_back("delete R:A.GRF");
    // Only the first row reaches the delete. An unreadable listing or a name already present stops
    // the move before the copy, and a failed copy stops it before the second listing.
    const struct {
        const char* what;
        int32_t copyResult;
        bool copyLands, listingReads;
        const wchar_t* already;
        int32_t result;
        std::vector<std::string> calls;
    } cases[] = {
        {"the copy landed", FS_OK, true, true, nullptr, FS_OK, moved},
        {"the copy did not land", FS_OK, false, true, nullptr, FS_FAILED, copied},
        {"the copy failed",
         FS_FAILED,
         true,
         true,
         nullptr,
         FS_FAILED,
         {"list E:\\", "copy R:A.GRF E:\\a.grf"}},
        {"the listing does not read", FS_OK, true, false, nullptr, FS_FAILED, {"list E:\\"}},
        {"the name is there already", FS_OK, true, true, L"A.GRF", FS_FAILED, {"list E:\\"}},
    };
    for (const auto& c : cases) {
        Recording fs;
        fs.copyResult = c.copyResult;
        fs.copyLands = c.copyLands;
        fs.listingReads = c.listingReads;
        // The existing name is "A.GRF" while the move asks for "a.grf", so the clash too must be
        // found regardless of case.
        if (c.already)
            fs.files.push_back(c.already);
        EXPECT_EQ(c.result, fs.MoveFileW(L"R:A.GRF", L"E:\\a.grf")) << c.what;
        EXPECT_EQ(c.calls, fs.calls) << c.what;
    }
    // Operations that a derived file system does not replace answer FS_NOT_SUPPORTED from the
    // base.
    Recording fs;
    std::string bytes;
    EXPECT_EQ(FS_NOT_SUPPORTED, fs.ReadFile(L"R:A.GRF", bytes));
}

namespace {
// A port that takes and gives scripted amounts.
class ScriptedPort : public CommunicationLayer::PortAccess {
public:
    std::deque<int32_t> writes;     // answers of Write
    std::deque<std::string> reads;  // chunks of Read; "!" is a port error
    int32_t Write(const void*, uint32_t length) override {
        // With no script left, the port takes everything offered, as a healthy line would.
        if (writes.empty())
            return static_cast<int32_t>(length);
        int32_t n = writes.front();
        writes.pop_front();
        return n;
    }
    int32_t Read(void* buffer, uint32_t size, uint32_t, uint32_t& flags) override {
        // Out of chunks, the port reports a timeout with no bytes. The short sleep lets real time
        // pass, so a caller that keeps reading until its time is up does not spin.
        if (reads.empty()) {
            flags = CommunicationLayer::ReadTimedOut;
            Sleep(10);
            return 0;
        }
        std::string chunk = reads.front();
        reads.pop_front();
        if (chunk == "!") {
            flags = CommunicationLayer::ReadPortError;
            return -1;
        }
        // A chunk longer than the space offered is cut, and its rest is dropped, not kept for the
        // next read.
        size_t n = std::min<size_t>(size, chunk.size());
        memcpy(buffer, chunk.data(), n);
        return static_cast<int32_t>(n);
    }
    // Doubling the argument shows that the value reached the port and that the answer came back
    // from it.
    uint32_t CheckState(uint32_t what) override { return what * 2; }
    bool IsParallel() const override { return true; }
};

// Makes the base's port functions callable from the tests, which otherwise sit behind the derived
// protocols.
class TestProtocol : public CommunicationLayer::ProtocolInterface {
public:
    using ProtocolInterface::CheckState;
    using ProtocolInterface::IsPortParallel;
    using ProtocolInterface::ReadBytes;
    using ProtocolInterface::Write;
};
}  // namespace

TEST(ConfigBase, PortAccessPassesWhatTheLineTakesAndReadsUntilFull) {
    TestProtocol protocol;
    // Without a port, a write is an error and not a count of 0, which would mean that the line is
    // merely busy.
    EXPECT_EQ(-1, protocol.Write("abc", 3));  // no port yet
    EXPECT_FALSE(protocol.IsPortParallel());

    ScriptedPort port;
    protocol.AttachPort(&port);
    // Each result is passed on as it is: 0 for nothing taken, 2 for a partial write, -1 for an
    // error. Write does not retry, so sending the rest is up to the caller.
    port.writes = {0, 2, -1};
    EXPECT_EQ(0, protocol.Write("abc", 3));  // nothing taken yet
    EXPECT_EQ(2, protocol.Write("abc", 3));
    EXPECT_EQ(-1, protocol.Write("abc", 3));
    EXPECT_EQ(4u, protocol.CheckState(2));
    EXPECT_TRUE(protocol.IsPortParallel());

    char buffer[8] = {};
    uint32_t received = 0, flags = 0;
    // Two and four bytes leave room for two more, so only "gh" of the last chunk fits and the
    // total is exactly 8.
    port.reads = {"ab", "cdef", "ghij"};
    EXPECT_TRUE(protocol.ReadBytes(buffer, 8, 2000, received, flags));
    EXPECT_EQ(8u, received);
    EXPECT_EQ("abcdefgh", std::string(buffer, 8));

    // The two bytes that came before the time ran out are still counted, even though the read as a
    // whole reports false.
    port.reads = {"ab"};
    EXPECT_FALSE(protocol.ReadBytes(buffer, 8, 200, received, flags));
    EXPECT_EQ(2u, received);
    EXPECT_TRUE(flags & CommunicationLayer::ReadTimedOut);

    // A port error ends the read with its own flag, which lets a caller tell a broken line from a
    // slow one.
    port.reads = {"a", "!"};
    EXPECT_FALSE(protocol.ReadBytes(buffer, 8, 2000, received, flags));
    EXPECT_TRUE(flags & CommunicationLayer::ReadPortError);
}

TEST(ConfigBase, SheetsRecordTheirPagesAndShowThroughTheDialogService) {
    prtui ui;
    prtPropSheet sheet;
    // The 1 passed here is the sheet's options value; it comes back in the request the host
    // receives further down.
    EXPECT_TRUE(sheet.Init(&ui, 1));
    sheet.SetCaption(L"RFID Options");
    EXPECT_TRUE(sheet.AddPage(L"GENERAL", &EmptyPage));
    EXPECT_FALSE(sheet.AddPage(L"", &EmptyPage));
    EXPECT_FALSE(sheet.AddPage(L"NONE", nullptr));
    ASSERT_EQ(1u, sheet.GetPages().size());
    // Without a host, the missing template makes Display return -1, and the UI's log names the
    // page, as with a single dialog.
    EXPECT_EQ(-1, sheet.Display(nullptr));  // its page has no template here: nothing opens
    ASSERT_EQ(1u, Events(ui).size());
    EXPECT_NE(std::string::npos, Events(ui)[0].find("GENERAL"));

    std::string shown;
    // The host builds one string from caption, options and first page, so a single comparison
    // covers everything the sheet handed over. Display then returns whatever the host returned.
    DialogService::SetSheetHost([&](const DialogService::SheetRequest& r) -> INT_PTR {
        shown = r.Caption.ToUtf8() + " " + std::to_string(r.Options) + " " +
                r.Pages[0].Template.ToUtf8();
        return IDOK;
    });
    EXPECT_EQ(IDOK, sheet.Display(nullptr));
    DialogService::SetSheetHost(nullptr);
    EXPECT_EQ("RFID Options 1 GENERAL", shown);
}

TEST(ConfigBase, EditsWithoutAWindowKeepTheirText) {
    // With no window to hold it, the text lives in the object itself, which lets the numeric tests
    // below run without any dialog.
    UEdit edit;
    EXPECT_TRUE(edit.GetText().IsEmpty());
    edit.SetText(L"-12");
    EXPECT_EQ("-12", edit.GetText().ToUtf8());
}

TEST(ConfigBase, FillingAnEditKeepsATextThatAlreadyReadsAsTheValue) {
    // The text is replaced only when it does not already read as the value: "07" stays for 7,
    // while "8" becomes "7". An empty text or a lone "-" is no number, so it becomes "0" even
    // though the value is 0. Rewriting an equal text would disturb what a user is still typing.
    const struct {
        const wchar_t* shown;
        int value;
        const char* after;
    } numbers[] = {
        {L"07", 7, "07"}, {L" 7", 7, " 7"}, {L"8", 7, "7"}, {L"", 0, "0"}, {L"-", 0, "0"}};
    for (const auto& n : numbers) {
        UEdit edit;
        edit.SetText(n.shown);
        edit.SetInt(n.value);
        EXPECT_EQ(n.after, edit.GetText().ToUtf8()) << OString(n.shown).ToUtf8();
    }
    // The same rule for lengths, shown in millimetres and set in microns: "1.50" reads as 1500 and
    // stays, whereas "1.5" set to 1600 becomes "1.6". "1." already reads as 1000, so a half-typed
    // number survives.
    const struct {
        const wchar_t* shown;
        int microns;
        const char* after;
    } lengths[] = {{L"1.", 1000, "1."},
                   {L"1.50", 1500, "1.50"},
                   {L"1.5", 1600, "1.6"},
                   {L"", 0, "0"},
                   {L".", 0, "0"}};
    for (const auto& l : lengths) {
        UEdit_Measurement edit;
        edit.SetText(l.shown);
        edit.SetMicrons(l.microns);
        EXPECT_EQ(l.after, edit.GetText().ToUtf8()) << OString(l.shown).ToUtf8();
    }
}

TEST(ConfigBase, FontListsKeepOneEntryPerNameAndFindPathsInAnyCase) {
    const OString printer = testenv::UniqueName(L"fontlist");
    PrinterModel model;
    ASSERT_TRUE(model.Bind(ModelDatabase::FromJson(kModels), L"Plain", PrinterRegistry(printer)));
    OptionalFontManager fonts;
    // The two names differ only in case, so the second entry takes the place of the first: one
    // font is left, with the later spelling and file B.TTF.
    for (const wchar_t* file : {L"A.TTF", L"B.TTF"}) {
        OptionalFontInfo* info = new OptionalFontInfo;
        info->SetName(file[0] == L'A' ? L"Swiss Unicode" : L"SWISS UNICODE");
        info->SetFileName(file);
        info->SetLocation(L'E');
        fonts.Add(info);
    }
    ASSERT_EQ(1u, fonts.GetCount());
    EXPECT_EQ("B.TTF", fonts.GetAt(0)->GetFileName().ToUtf8());
    EXPECT_TRUE(fonts.Save(&model));
    // A fresh manager reads the list back through the same model, so what it finds must have come
    // from the registry.
    OptionalFontManager loaded;
    EXPECT_TRUE(loaded.Load(&model));
    ASSERT_EQ(1u, loaded.GetCount());
    EXPECT_EQ("SWISS UNICODE", loaded.GetAt(0)->GetName().ToUtf8());
    EXPECT_EQ(L'E', loaded.GetAt(0)->GetLocation());

    DriverSettings settings;
    settings.Load(model.GetRegistry());
    EXPECT_EQ(DriverSettings::kDefaultEscapeCharacter, settings.GetEscapeCharacter());
    // 0 is a real setting and not a sign for "nothing stored": after saving, it must load as 0 and
    // not turn into the default seen just above.
    settings.SetEscapeCharacter(0);
    EXPECT_TRUE(settings.Save());
    DriverSettings again;
    again.Load(model.GetRegistry());
    EXPECT_EQ(0, again.GetEscapeCharacter());
    // The printer's key was written under HKEY_LOCAL_MACHINE with a name unique to this run, so it
    // is removed here; otherwise every run would leave one more behind.
    const std::wstring key = std::wstring(ORegistry::kDefaultBase) + L"\\" + printer.str();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());

    DownloadedFontManager downloaded;
    DownloadedFont* font = new DownloadedFont;
    font->SetFilePath(L"E:ARIAL.TTF");
    downloaded.Add(font);
    // The path is matched without regard to case, but the drive letter counts: the same file name
    // on R: is a different font.
    EXPECT_EQ(font, downloaded.Find(L"e:arial.ttf"));
    EXPECT_EQ(nullptr, downloaded.Find(L"R:ARIAL.TTF"));
    EXPECT_TRUE(font->IsPresent());
    // Only the mark changes. The font object stays alive, and the pointer taken earlier can still
    // be read.
    downloaded.SetAllNotPresent();
    EXPECT_FALSE(font->IsPresent());
}

TEST(ConfigBase, TheExceptionHandlerLogsEachFailureWithItsRoutine) {
    OEventLog log;
    OExceptionHandler handler(L"Worker", 9);
    // A failure handled before a log is set is dropped without harm: "lost" is missing from the
    // expected events.
    handler.Handle(OException(L"lost"));  // no log bound yet
    handler.SetEventLog(&log);
    handler.Handle(OException(L"port closed"));
    handler.OutOfMemory();
    handler.HandleStandardException(OStdException("bad value"));
    // Bound to the same log but built with 10 where the first handler has 9, this one adds no
    // entry, so its name does not appear in the joined text.
    OExceptionHandler quiet(L"Quiet", 10);
    quiet.SetEventLog(&log);
    quiet.OutOfMemory();
    OStringArray events;
    log.GetEvents(events);
    EXPECT_EQ("Worker: port closed|Worker: out of memory|Worker: bad value",
              events.Join(L"|").ToUtf8());
}

TEST(ConfigBase, LocaleFactsComeFromTheSeamWhenOneIsSet) {
    const OString system = LocaleInfo::GetUserLocaleInfo(LOCALE_SISO3166CTRYNAME, 10);
    EXPECT_FALSE(system.IsEmpty());
    // The source ignores the length it is given and returns ten characters. "ZZL" for a limit of 3
    // therefore shows that LocaleInfo does the cutting itself.
    LocaleInfo::SetSource([](LCTYPE type, int) {
        return type == LOCALE_SISO3166CTRYNAME ? OString(L"ZZLONGCODE") : OString(L"1250");
    });
    EXPECT_EQ("ZZL", LocaleInfo::GetUserLocaleInfo(LOCALE_SISO3166CTRYNAME, 3).ToUtf8());
    EXPECT_EQ("1250", LocaleInfo::GetUserLocaleInfo(LOCALE_IDEFAULTANSICODEPAGE, 10).ToUtf8());
    // Clearing the source brings the system's own answer back, and it also keeps the made-up
    // values out of later tests.
    LocaleInfo::SetSource(nullptr);
    EXPECT_EQ(system, LocaleInfo::GetUserLocaleInfo(LOCALE_SISO3166CTRYNAME, 10));
}
