// The colour dialogs of ColorWorks printers on real windows under Xvfb, on the shipped
// CW-C4000 entry: colour management over the prefix's profiles, vivid colours, the
// spot-colour table list with its editor and name dialog, and the spot-colour samples with
// their job to the fake printer on loopback.
#include <winsock2.h>

#include "PageProcedure.h"
#include "PageProcedures.h"
#include "PrinterActions.h"
#include "SpotColorSampleControls.h"
#include "UserData.h"
#include "extui_test_support.h"
#include "ppEpsonCreateSpotColor.h"
#include "ppEpsonPrintSpotColorSamples.h"

#include "ColorPageIds.h"
#include "ColorProfilesMap.h"
#include "ColorUtility.h"
#include "FrameworkStrings.h"
#include "SpotColorSamples.h"
#include "extconfig.h"
#include "extmodel.h"
#include "fake_printer_log.h"
#include "installed_profile.h"
#include "page_harness.h"
#include "prtconfig.h"
#include "test_env.h"
#include "window_shot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Each dialog test prepares a ColorUi, opens one dialog inside a UiThread and drives it by control
// id from the test's own thread, while a Script answers the message boxes and nested dialogs.
// Snapshots taken before and after show whether a cancelled dialog left the stored settings alone.
// What an accepted dialog stored is read back from the record, the model or the registry. Values
// handed to a dialog by address are declared before its UiThread, so they outlive it. Two tests
// need no window and check the colour text and the page estimate directly.
const wchar_t kModel[] = L"Epson CW-C4000";
const wchar_t kIcm[] = L"DLG_EPSON_ICM";
const wchar_t kVivid[] = L"DLG_EPSON_VIVID_COLORS";
const wchar_t kSpotList[] = L"DLG_EPSON_SPOT_COLOR";
const wchar_t kEditor[] = L"DLG_EPSON_CREATE_SPOT_COLOR_TABLE";
const wchar_t kTableName[] = L"DLG_EPSON_TABLE_NAME";
const wchar_t kSamples[] = L"DLG_EPSON_PRINT_SAMPLES";

// The shipped CW-C4000 on a port, with its controls registered; the record can be set up
// before the controls read it.
class ColorUi {
public:
    explicit ColorUi(const OString& port = OString(fakeprinter::Port("normal")))
        : t(kModel, nullptr, port) {}
    // As the framework does before it shows pages: register, attach, initialise.
    void Register() {
        t.ui->RegisterPropertyControls(0);
        t.ui->GetPropertyControlFactory().AttachControls();
        t.ui->GetPropertyControlFactory().InitializeControls();
        // Every page validates the record when it opens; what that changes is not the page's.
        ValidateDriverConfig(t.ui->GetConfig(), t.ui->GetModel());
    }
    // Refers to the live record and not to a copy: what a test sets here before Register is what
    // the controls start from, and what a dialog commits can be read here afterwards.
    extconfig& Record() { return *static_cast<extconfig*>(t.ui->GetConfig()); }
    extmodel& Model() { return *t.ui->GetExtModel(); }
    // Take the first snapshot after Register, because the validation there may change the record
    // and that change would otherwise be counted as the dialog's.
    pagetest::Snapshot Snap() {
        return pagetest::TakeSnapshot(t.ui->GetConfig(), extconfig::kRecordSize, t.printer.Name());
    }
    // Blocks until the dialog ends, so the tests call it inside a UiThread and keep their own
    // thread free to click and type.
    INT_PTR Open(const wchar_t* templateName, DLGPROC procedure) {
        return t.page->DialogModal(templateName, procedure);
    }
    uitest::TestUi t;
};

// One table entry of 8 bytes: two colours of three bytes, each followed by a zero byte. Entry(7,
// 0, 9, 0, 8, 0) gives 7, 0, 9, 0, 0, 8, 0, 0.
std::vector<uint8_t> Entry(uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2) {
    return {r1, g1, b1, 0, r2, g2, b2, 0};
}

struct StoredTable {
    bool present = false;
    std::string name;
    std::vector<uint8_t> data;
};
// Reads the table in slot index into types that compare directly. The buffer has the model's
// maximum table size, and just the reported number of bytes is kept, so a table of two entries
// compares equal to a vector of 16 bytes.
StoredTable Stored(const extmodel& model, int index) {
    StoredTable table;
    OString name;
    uint32_t size = 0;
    uint8_t data[extmodel::kSpotColorTableMaxBytes] = {};
    table.present = model.ReadSpotColorTable(index, &name, &size, data);
    table.name = name.ToUtf8();
    table.data.assign(data, data + size);
    return table;
}

// The centre of an item, in the coordinates of a shot of its dialog.
POINT ItemCentre(HWND dialog, int id) {
    // Both rectangles are in screen coordinates, and the window's corner, frame and caption
    // included, is the origin of the shot. With the window at 100 and an item from 130 to 170, the
    // centre is 150 - 100 = 50.
    RECT window = {}, item = {};
    GetWindowRect(dialog, &window);
    GetWindowRect(GetDlgItem(dialog, id), &item);
    return {(item.left + item.right) / 2 - window.left, (item.top + item.bottom) / 2 - window.top};
}

// Where pagetest::Shot saved the shot of that name.
std::wstring ShotPath(const std::string& name) {
    return testenv::ArtifactsDir() + L"\\" + OString::FromUtf8(name).str() + L".bmp";
}

// A loopback port nobody listens on: one the system just handed out and took back.
OString ClosedPort() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays 0 here, which makes bind choose a free one; getsockname then tells which it
    // was.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    // The socket never listened and is closed before the address is returned, so a connection to
    // that port finds nobody there.
    closesocket(s);
    return OString::Format(L"127.0.0.1:%u", static_cast<unsigned>(ntohs(address.sin_port)));
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
int Occurrences(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Waits until the script has seen what (a "box ..." or "dialog ..." line), as long as the
// harness waits for a window.
bool WaitSeen(pagetest::Script& script, const std::string& what) {
    // Looks every 25 ms and returns as soon as the line is there. A dialog handler uses it to hold
    // back its next input until the box raised by the previous one has been recorded.
    for (DWORD waited = 0; waited < pagetest::kWaitMs; waited += 25) {
        const std::vector<std::string> seen = script.Seen();
        if (std::find(seen.begin(), seen.end(), what) != seen.end())
            return true;
        Sleep(25);
    }
    return false;
}

}  // namespace

TEST(ColorPages, ColorManagementRefillsBothProfileListsAndCommitsOnlyAtOk) {
    testenv::InstalledProfile profile(L"Color Page Profile");
    // The profile has to be installed before the map below is built, or the map would not list it.
    ASSERT_TRUE(profile.Installed()) << GetLastError();
    // Where the fixture profile sits among every installed profile.
    ColorProfilesMap map(0, true);
    // Stays -1 when the profile is not in the map, which stops the test before -1 could be used as
    // a list position.
    int listed = -1;
    for (int i = 0; i < map.GetCount(); ++i)
        if (map.GetProfile(i).name.EqualsNoCase(profile.Name()))
            listed = i;
    ASSERT_GE(listed, 0);
    // The same edits are made twice. Ended with OK they must reach the record; ended with Cancel
    // they must leave the snapshot unchanged.
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        ColorUi c;
        c.Record().ColorCorrectionMode = 1;  // the profiles are chosen only in this mode
        // Cleared so that the dialog opens with the short lists whatever the shipped entry holds.
        // The complement is computed as an int, hence the cast back to 16 bits.
        c.Record().Flags &= static_cast<uint16_t>(~extconfig::kFlagAllProfiles);
        c.Register();
        const pagetest::Snapshot before = c.Snap();
        pagetest::UiThread ui([&] { return c.Open(kIcm, pageprocs::ppEpsonColorManagement()); });
        HWND dialog = ui.WaitDialog(kIcm);
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(pagetest::Checked(dialog, IDC_ICM_ENUMERATE_ALL));
        const int inputs = pagetest::ItemCount(dialog, IDC_ICM_INPUT_PROFILE);
        const int printers = pagetest::ItemCount(dialog, IDC_ICM_PRINTER_PROFILE);
        EXPECT_LE(inputs, 1);
        EXPECT_EQ(1, printers);  // "Automatic Selection" alone

        pagetest::Click(dialog, IDC_ICM_ENUMERATE_ALL);
        EXPECT_EQ(map.GetCount(), pagetest::ItemCount(dialog, IDC_ICM_INPUT_PROFILE));
        // The printer list keeps its automatic entry on top of the profiles. It is therefore one
        // longer than the input list, and a profile at position 3 there is at position 4 here,
        // which is why the selection below adds 1.
        EXPECT_EQ(map.GetCount() + 1, pagetest::ItemCount(dialog, IDC_ICM_PRINTER_PROFILE));
        pagetest::Select(dialog, IDC_ICM_INPUT_PROFILE, listed);
        pagetest::Select(dialog, IDC_ICM_PRINTER_PROFILE, listed + 1);
        pagetest::Select(dialog, IDC_ICM_INTENT, 1);  // items 0, 2, 1, 3
        EXPECT_EQ("", pagetest::Shot(dialog, ok ? "color_icm" : "color_icm_cancel"));
        if (ok)
            EXPECT_TRUE(pagetest::OkCloses(dialog));
        else
            pagetest::Cancel(dialog);
        ASSERT_TRUE(ui.Wait());
        EXPECT_EQ("", ui.Error());
        if (!ok) {
            EXPECT_EQ("", pagetest::Differences(before, c.Snap()));
            continue;
        }
        EXPECT_NE(0, c.Record().Flags & extconfig::kFlagAllProfiles);
        EXPECT_TRUE(OString(c.Record().InputProfile).EqualsNoCase(profile.Name()));
        EXPECT_TRUE(OString(c.Record().PrinterProfile).EqualsNoCase(profile.Name()));
        // Item 1 was selected and 2 is expected: the record takes the value belonging to the item,
        // not its position in the list.
        EXPECT_EQ(2, c.Record().Intent);
    }
}

TEST(ColorPages, VividColoursMoveByFiveWithinTheirRangeAndCommitOnlyAtOk) {
    // Runs parallel to values below and has the order of the record's fields in the final check,
    // so all three have to be changed together.
    const int sliders[] = {IDC_VIVID_BRIGHTNESS, IDC_VIVID_CONTRAST, IDC_VIVID_SATURATION,
                           IDC_VIVID_CYAN,       IDC_VIVID_MAGENTA,  IDC_VIVID_YELLOW};
    const int values[] = {IDC_VIVID_BRIGHTNESS_VALUE, IDC_VIVID_CONTRAST_VALUE,
                          IDC_VIVID_SATURATION_VALUE, IDC_VIVID_CYAN_VALUE,
                          IDC_VIVID_MAGENTA_VALUE,    IDC_VIVID_YELLOW_VALUE};
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        ColorUi c;
        c.Record().ColorCorrectionMode = 0;  // the adjustments work only in this mode
        c.Register();
        const pagetest::Snapshot before = c.Snap();
        pagetest::UiThread ui([&] { return c.Open(kVivid, pageprocs::ppEpsonVividColors()); });
        HWND dialog = ui.WaitDialog(kVivid);
        ASSERT_TRUE(dialog);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            HWND slider = GetDlgItem(dialog, sliders[i]);
            EXPECT_EQ(-25, SendMessageW(slider, TBM_GETRANGEMIN, 0, 0));
            EXPECT_EQ(25, SendMessageW(slider, TBM_GETRANGEMAX, 0, 0));
            // End and Home prove that both ends of the range can be reached by keyboard. Home
            // comes last because the arrow steps below count from -25.
            pagetest::Key(dialog, sliders[i], VK_END);
            EXPECT_EQ(25, SendMessageW(slider, TBM_GETPOS, 0, 0));
            pagetest::Key(dialog, sliders[i], VK_HOME);
            EXPECT_EQ(-25, SendMessageW(slider, TBM_GETPOS, 0, 0));
            // Slider i ends at -25 + 5 i, one arrow key at a time.
            for (int step = 0; step < i; ++step)
                pagetest::Key(dialog, sliders[i], VK_RIGHT);
            // Slider 0 gets no arrow key and stays at -25, slider 3 gets three and ends at -10,
            // slider 5 ends at 0. The text beside the slider must have followed.
            EXPECT_EQ(-25 + 5 * i, SendMessageW(slider, TBM_GETPOS, 0, 0));
            EXPECT_EQ(OString::FromInt(-25 + 5 * i), pagetest::Text(dialog, values[i]));
        }
        EXPECT_EQ("", pagetest::Shot(dialog, ok ? "color_vivid" : "color_vivid_cancel"));
        if (ok)
            EXPECT_TRUE(pagetest::OkCloses(dialog));
        else
            pagetest::Cancel(dialog);
        ASSERT_TRUE(ui.Wait());
        if (!ok) {
            EXPECT_EQ("", pagetest::Differences(before, c.Snap()));
            continue;
        }
        const extconfig& r = c.Record();
        // Six different values are expected, so two fields swapped on commit would be noticed.
        EXPECT_THAT(
            (std::vector<int>{r.Brightness, r.Contrast, r.Saturation, r.Cyan, r.Magenta, r.Yellow}),
            ElementsAre(-25, -20, -15, -10, -5, 0));
    }
}

TEST(ColorPages, DeletingTheFirstOfThreeTablesMovesTheOthersDownByIndexOnlyWhenConfirmed) {
    // The second case has two names that differ only in case. A delete that looked up the
    // remaining tables by name could mix them up, while moving them by index keeps each name with
    // its data.
    const struct {
        const char* what;
        const wchar_t* names[3];
        int answer;
    } cases[] = {
        {"distinct names", {L"Alpha", L"Beta", L"Gamma"}, IDYES},
        {"two names alike", {L"Alpha", L"Beta", L"BETA"}, IDYES},
        {"answered no", {L"Alpha", L"Beta", L"Gamma"}, IDNO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ColorUi u;
        u.Register();
        for (int i = 0; i < 3; ++i) {
            // The first red is the slot number plus 1 and marks the table: after slot 0 is
            // deleted, slot 0 must hold the entry with 2 and slot 1 the one with 3.
            const std::vector<uint8_t> data = Entry(static_cast<uint8_t>(i + 1), 0, 0, 0, 0, 9);
            ASSERT_TRUE(u.Model().SaveSpotColorTable(i, c.names[i], 8, data.data()));
        }
        const pagetest::Snapshot before = u.Snap();
        // This value counts from 1, with 0 for no table, while the list counts from 0: 1 here
        // means that row 0 is selected on opening.
        int fromOptions = 1;  // the options list's first table
        pages::ScopedUserData chosen(*u.t.ui, pages::kSPIndexFromOptions, &fromOptions);
        pagetest::UiThread ui([&] { return u.Open(kSpotList, pageprocs::ppEpsonSpotColor()); });
        pagetest::Script script(ui, u.t.ui->GetLocale());
        // The answer is registered before the click that raises the box, so it is ready when the
        // box appears.
        script.Box(IDS_SPOT_DELETE_TABLE, c.answer);
        HWND dialog = ui.WaitDialog(kSpotList);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(0, pagetest::Selection(dialog, IDC_SPOT_TABLES));
        EXPECT_EQ("", pagetest::Shot(dialog, std::string("color_spot_list")));
        pagetest::Click(dialog, IDC_SPOT_DELETE);
        EXPECT_TRUE(pagetest::OkCloses(dialog));
        ASSERT_TRUE(ui.Wait());
        EXPECT_THAT(script.Seen(), ElementsAre("box " + std::to_string(IDS_SPOT_DELETE_TABLE)));
        EXPECT_THAT(script.Failures(), IsEmpty());
        if (c.answer == IDNO) {
            EXPECT_EQ("", pagetest::Differences(before, u.Snap()));
            continue;
        }
        const StoredTable first = Stored(u.Model(), 0), second = Stored(u.Model(), 1);
        EXPECT_EQ(OString(c.names[1]).ToUtf8(), first.name);
        EXPECT_EQ(Entry(2, 0, 0, 0, 0, 9), first.data);
        EXPECT_EQ(OString(c.names[2]).ToUtf8(), second.name);
        EXPECT_EQ(Entry(3, 0, 0, 0, 0, 9), second.data);
        // The last slot must be emptied as well, or the third table would be stored twice after
        // the move.
        EXPECT_FALSE(Stored(u.Model(), 2).present);
    }
}

TEST(ColorPages, TheTableListNeedsASelectionForEditAndDeleteAndLeavesNoAddressBehind) {
    ColorUi u;
    u.Register();
    const std::vector<uint8_t> data = Entry(1, 2, 3, 4, 5, 6);
    ASSERT_TRUE(u.Model().SaveSpotColorTable(0, L"Alpha", 8, data.data()));
    ASSERT_TRUE(u.Model().SaveSpotColorTable(1, L"Beta", 8, data.data()));
    // Both rounds share one ColorUi. That works because the editor is cancelled each time, so the
    // two tables are still there in the second round.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        int fromOptions = 0;  // the options page chose no table
        pages::ScopedUserData chosen(*u.t.ui, pages::kSPIndexFromOptions, &fromOptions);
        pagetest::UiThread ui([&] { return u.Open(kSpotList, pageprocs::ppEpsonSpotColor()); });
        pagetest::Script script(ui, u.t.ui->GetLocale());
        // The editor opens from "new" and "edit" and is left with Cancel.
        script.Dialog(kEditor, [](HWND) { return IDCANCEL; });
        HWND dialog = ui.WaitDialog(kSpotList);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(-1, pagetest::Selection(dialog, IDC_SPOT_TABLES));
        EXPECT_FALSE(pagetest::Enabled(dialog, IDC_SPOT_EDIT));
        EXPECT_FALSE(pagetest::Enabled(dialog, IDC_SPOT_DELETE));
        // Clicked while nothing is selected: a new table needs no selection, unlike edit and
        // delete.
        pagetest::Click(dialog, IDC_SPOT_NEW);
        pagetest::Select(dialog, IDC_SPOT_TABLES, 1);
        EXPECT_TRUE(pagetest::Enabled(dialog, IDC_SPOT_EDIT));
        EXPECT_TRUE(pagetest::Enabled(dialog, IDC_SPOT_DELETE));
        pagetest::Click(dialog, IDC_SPOT_EDIT);
        if (ok)
            EXPECT_TRUE(pagetest::OkCloses(dialog));
        else
            pagetest::Cancel(dialog);
        ASSERT_TRUE(ui.Wait());
        EXPECT_THAT(script.Seen(), ElementsAre("dialog DLG_EPSON_CREATE_SPOT_COLOR_TABLE",
                                               "dialog DLG_EPSON_CREATE_SPOT_COLOR_TABLE"));
        EXPECT_THAT(script.Failures(), IsEmpty());
        uintptr_t index = 0;
        ASSERT_TRUE(u.t.ui->GetUserData(pages::kSPIndex, index));
        // The index is stored as the value itself, not as an address. OK hands back the selected
        // row 1, Cancel hands back -1, and the cast through intptr_t restores the sign of the -1.
        EXPECT_EQ(ok ? 1 : -1, static_cast<int>(static_cast<intptr_t>(index)));
        // These keys carry values for nested dialogs, some of them addresses. Once the list has
        // closed none may be left, since a later dialog would find a stale one.
        for (const wchar_t* key : {pages::kCreateSpotColor, pages::kSpotColorIndex,
                                   pages::kTableName, pages::kReferenceColor}) {
            uintptr_t value = 0;
            EXPECT_FALSE(u.t.ui->GetUserData(key, value)) << OString(key).ToUtf8();
        }
    }
}

TEST(ColorPages, TheTableEditorAddsTypedEntriesUpToThirtyTwoAndRenumbersAfterDelete) {
    ColorUi u;
    u.Register();
    // The editor gets the address of this record through the user data, so the record is declared
    // before the UiThread and lives until the dialog has ended.
    SpotColorEditRecord record;
    record.Edit = SpotColorEditRecord::kNewTable;
    record.Index = 0;
    pages::ScopedUserData edit(*u.t.ui, pages::kCreateSpotColor, &record);
    const pagetest::Snapshot before = u.Snap();
    pagetest::UiThread ui([&] { return u.Open(kEditor, &PageProcedure<ppEpsonCreateSpotColor>); });
    HWND dialog = ui.WaitDialog(kEditor);
    ASSERT_TRUE(dialog);
    const int edits[] = {IDC_SPOT_FIRST_RED,  IDC_SPOT_FIRST_GREEN,  IDC_SPOT_FIRST_BLUE,
                         IDC_SPOT_SECOND_RED, IDC_SPOT_SECOND_GREEN, IDC_SPOT_SECOND_BLUE};
    auto typeAll = [&](const std::vector<std::wstring>& texts) {
        for (int i = 0; i < 6; ++i)
            pagetest::Type(dialog, edits[i], texts[i]);
        // Without the move of the focus the last edit would still show what was typed; the check
        // for 255 after typing 999 depends on it.
        pagetest::Focus(dialog, IDC_SPOT_ADD);  // leaving an edit shows its stored value
    };
    EXPECT_FALSE(pagetest::Enabled(dialog, IDC_SPOT_REMOVE));
    EXPECT_FALSE(pagetest::Enabled(dialog, IDOK));

    typeAll({L"0", L"0", L"0", L"0", L"0", L"0"});
    pagetest::Click(dialog, IDC_SPOT_ADD);
    EXPECT_EQ(0, ListView_GetItemCount(GetDlgItem(dialog, IDC_SPOT_ENTRIES)))
        << "an all-zero entry is ignored";

    typeAll({L"10", L"20", L"30", L"200", L"100", L"999"});
    EXPECT_EQ(L"255", pagetest::Text(dialog, IDC_SPOT_SECOND_BLUE).str()) << "capped at 255";
    pagetest::Click(dialog, IDC_SPOT_ADD);
    ASSERT_EQ("", pagetest::Shot(dialog, "color_spot_editor"));
    const std::wstring shot = ShotPath("color_spot_editor");
    const POINT first = ItemCentre(dialog, IDC_SPOT_FIRST_SWATCH);
    const POINT second = ItemCentre(dialog, IDC_SPOT_SECOND_SWATCH);
    // The swatches have no text to read, so their colour is taken from the saved picture. The blue
    // of 255 in the second one shows that the capped value is used for drawing too.
    EXPECT_EQ(RGB(10, 20, 30), testshot::Pixel(shot, first.x, first.y));
    EXPECT_EQ(RGB(200, 100, 255), testshot::Pixel(shot, second.x, second.y));

    HWND list = GetDlgItem(dialog, IDC_SPOT_ENTRIES);
    RECT inside = {};
    GetClientRect(list, &inside);
    const int width = inside.right - inside.left;
    // The shares add up to 98 percent of the inner width, which keeps the columns inside the list.
    // Whole-number division rounds down: a width of 305 gives 54, 122 and 122.
    EXPECT_EQ(width * 18 / 100, ListView_GetColumnWidth(list, 0));
    EXPECT_EQ(width * 40 / 100, ListView_GetColumnWidth(list, 1));
    EXPECT_EQ(width * 40 / 100, ListView_GetColumnWidth(list, 2));

    // Up to 32 entries: the second one differs in its first red.
    for (int k = 2; k <= 32; ++k) {
        // One entry is already there, so k from 2 to 32 adds 31 more. The first red equals the row
        // number shown, which identifies the rows after the delete. Add must still be enabled
        // before the 32nd entry and disabled after it.
        typeAll({std::to_wstring(k), L"0", L"0", L"0", L"0", L"1"});
        EXPECT_TRUE(pagetest::Enabled(dialog, IDC_SPOT_ADD)) << k;
        pagetest::Click(dialog, IDC_SPOT_ADD);
    }
    EXPECT_EQ(32, ListView_GetItemCount(list));
    EXPECT_FALSE(pagetest::Enabled(dialog, IDC_SPOT_ADD));

    // Rows 1 and 3 go; the rest are numbered 1, 2, ... and keep their colours.
    ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
    // List positions count from 0, so 0 and 2 are the rows shown as 1 and 3. Both are selected
    // before the single click, which checks that a delete takes several rows.
    ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
    pagetest::Click(dialog, IDC_SPOT_REMOVE);
    ASSERT_EQ(30, ListView_GetItemCount(list));
    EXPECT_TRUE(pagetest::Enabled(dialog, IDC_SPOT_ADD));
    auto cell = [&](int row, int column) {
        wchar_t text[64] = {};
        ListView_GetItemText(list, row, column, text, 64);
        return std::wstring(text);
    };
    // Old rows 2 and 4 move up to positions 0 and 1, and old row 32 ends at position 29. The
    // number column is renewed, while the colour still tells the old row.
    EXPECT_EQ(L"1", cell(0, 0));
    EXPECT_EQ(L"2,0,0", cell(0, 1));
    EXPECT_EQ(L"2", cell(1, 0));
    EXPECT_EQ(L"4,0,0", cell(1, 1));
    EXPECT_EQ(L"30", cell(29, 0));
    EXPECT_EQ(L"32,0,0", cell(29, 1));

    pagetest::Cancel(dialog);
    ASSERT_TRUE(ui.Wait());
    EXPECT_EQ("", pagetest::Differences(before, u.Snap()));
}

TEST(ColorPages, ANewTableNamedLikeAStoredOneReplacesItOnlyAfterTheUserAgrees) {
    ColorUi u;
    u.Register();
    const std::vector<uint8_t> old = Entry(1, 1, 1, 2, 2, 2);
    ASSERT_TRUE(u.Model().SaveSpotColorTable(0, L"Alpha", 8, old.data()));
    ASSERT_TRUE(u.Model().SaveSpotColorTable(1, L"Beta", 8, old.data()));
    SpotColorEditRecord record;
    record.Edit = SpotColorEditRecord::kNewTable;
    // Slots 0 and 1 are taken, so 2 is where a table with a new name would go. The name typed
    // below belongs to slot 1, and the editor must change this index accordingly.
    record.Index = 2;
    pages::ScopedUserData edit(*u.t.ui, pages::kCreateSpotColor, &record);
    pagetest::UiThread ui([&] { return u.Open(kEditor, &PageProcedure<ppEpsonCreateSpotColor>); });
    pagetest::Script script(ui, u.t.ui->GetLocale());
    // The box shows the name as typed, in front of the resource text, so it is recognised by its
    // whole text and not by a string id alone.
    const OString exists = L"BETA" + u.t.ui->GetString(IDS_TABLE_NAME_EXISTS);
    script.Box(IDS_TABLE_NAME_EMPTY, IDOK);
    script.BoxSaying(exists, IDCANCEL);
    bool stayedOpen = false;
    std::string nameShot = "not taken";
    // The handler runs while the name dialog is open and returns the button it is to be left with.
    // It stores its findings in locals declared above it, and the test checks them after the
    // dialogs have ended.
    script.Dialog(kTableName, [&](HWND name) {
        nameShot = pagetest::Shot(name, "color_table_name");
        pagetest::Ok(name);  // empty: refused
        WaitSeen(script, "box " + std::to_string(IDS_TABLE_NAME_EMPTY));
        pagetest::Type(name, IDC_TABLE_NAME, L"BETA");
        pagetest::Ok(name);  // a stored name, and the user cancels the replacement
        WaitSeen(script, "box \"" + exists.ToUtf8() + "\"");
        // Gives the dialog time to close, in case cancelling the replacement were to end it,
        // before its window is looked at.
        Sleep(200);
        stayedOpen = IsWindow(name) && IsWindowVisible(name);
        // The same text comes up again at the final OK. Its new answer is registered only after
        // the first box was seen, so that the first gets Cancel and the second gets OK.
        script.BoxSaying(exists, IDOK);
        return IDOK;
    });
    HWND dialog = ui.WaitDialog(kEditor);
    ASSERT_TRUE(dialog);
    pagetest::Type(dialog, IDC_SPOT_FIRST_RED, L"7");
    pagetest::Type(dialog, IDC_SPOT_SECOND_GREEN, L"8");
    pagetest::Click(dialog, IDC_SPOT_ADD);
    // Adding an entry leaves the edits filled, so this one more number makes the second entry 7,
    // 0, 9 with 0, 8, 0.
    pagetest::Type(dialog, IDC_SPOT_FIRST_BLUE, L"9");
    pagetest::Click(dialog, IDC_SPOT_ADD);
    EXPECT_TRUE(pagetest::OkCloses(dialog));
    ASSERT_TRUE(ui.Wait());
    EXPECT_EQ(IDOK, ui.Result());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ("", nameShot);
    EXPECT_THAT(script.Failures(), IsEmpty());
    EXPECT_THAT(script.Seen(), Contains("box \"" + exists.ToUtf8() + "\""));

    EXPECT_EQ(1, record.Index) << "saved where the stored table of that name was";
    const StoredTable replaced = Stored(u.Model(), 1);
    EXPECT_EQ("BETA", replaced.name);
    std::vector<uint8_t> entries = Entry(7, 0, 0, 0, 8, 0);
    const std::vector<uint8_t> next = Entry(7, 0, 9, 0, 8, 0);
    entries.insert(entries.end(), next.begin(), next.end());
    EXPECT_EQ(entries, replaced.data);
    EXPECT_EQ(old, Stored(u.Model(), 0).data);
    EXPECT_FALSE(Stored(u.Model(), 2).present);
    uintptr_t saved = 0;
    ASSERT_TRUE(u.t.ui->GetUserData(pages::kSpotColorIndex, saved));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&record.Index), saved);
    // The key holds the address of record.Index, and record is destroyed before u, so the key is
    // taken out while the address is still valid.
    u.t.ui->RemoveUserData(pages::kSpotColorIndex);
}

TEST(ColorPages, ReferenceColoursReadAsHslText) {
    // Greys have no hue or saturation and read as 0 for both. 127 of 255 is 49.8 percent and shows
    // as 50%; for 255, 128, 0 the hue is 60 * 128 / 255, about 30 degrees.
    const struct {
        int r, g, b;
        const wchar_t* text;
    } cases[] = {
        {255, 0, 0, L"HSL(0\u00B0, 100%, 50%)"},    {0, 255, 0, L"HSL(120\u00B0, 100%, 50%)"},
        {0, 0, 255, L"HSL(240\u00B0, 100%, 50%)"},  {127, 127, 127, L"HSL(0\u00B0, 0%, 50%)"},
        {255, 255, 255, L"HSL(0\u00B0, 0%, 100%)"}, {0, 0, 0, L"HSL(0\u00B0, 0%, 0%)"},
        {255, 128, 0, L"HSL(30\u00B0, 100%, 50%)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, ppEpsonPrintSpotColorSamples::HslText(c.r, c.g, c.b).str());
        const HslColor hsl = ColorUtility::Rgb2Hsl(c.r, c.g, c.b);
        const RgbColor back = ColorUtility::Hsl2Rgb(hsl.Hue, hsl.Saturation, hsl.Luminance);
        // The conversion there and back may miss a channel by up to 2, so the check is not for
        // equality.
        EXPECT_NEAR(c.r, back.Red, 2);
        EXPECT_NEAR(c.g, back.Green, 2);
        EXPECT_NEAR(c.b, back.Blue, 2);
    }
}

TEST(ColorPages, SamplePagesFollowTheGridAndTheLabelSize) {
    // Each pair in a description is a step size and a number of steps to either side, so n steps
    // give 2n + 1 values. 5:1, 10:2 and 10:2 make 3 * 5 * 5 = 75 samples, or 2 labels of 50. The
    // largest grid has 9 * 9 * 9 = 729 samples and needs 15 labels. A label smaller than a box
    // still takes one, so 3 samples need 3 labels.
    const struct {
        const char* what;
        const wchar_t* description;
        int width, length;  // microns
        int pages;
    } cases[] = {
        {"defaults on a 4 x 2 inch label", L"hsl -h 5:1 -s 10:2 -l 10:2 127,127,127", 101600, 50800,
         2},  // 75 samples, 10 x 5 a label
        {"one sample", L"hsl -h 5:0 -s 10:0 -l 10:0 0,0,0", 101600, 50800, 1},
        {"a label smaller than a box", L"hsl -h 5:1 -s 10:0 -l 10:0 0,0,0", 5000, 5000, 3},
        {"largest grid", L"hsl -h 45:4 -s 25:4 -l 25:4 0,0,0", 101600, 50800, 15},
        {"no description", L"hsl 1 2 3", 101600, 50800, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prtconfig record = {};
        record.PaperWidth = c.width;
        record.PaperLength = c.length;
        SamplePrinterSettings settings;
        settings.Record = &record;
        EXPECT_EQ(c.pages, SpotColorSamples::EstimatePages(L"Printer", c.description, settings));
    }
}

TEST(ColorPages, TheSamplesDialogShowsTheReferenceAndRestoresDefaultStepsButCancelKeepsTheStore) {
    ColorUi u;
    u.Register();
    const pagetest::Snapshot before = u.Snap();
    // Red, green and blue in this order. The dialog gets the address of the array, which therefore
    // has to outlive it.
    uint8_t red[3] = {255, 0, 0};
    pages::ScopedUserData reference(*u.t.ui, pages::kReferenceColor, red);
    pagetest::UiThread ui(
        [&] { return u.Open(kSamples, pageprocs::ppEpsonPrintSpotColorSamples()); });
    pagetest::Script script(ui, u.t.ui->GetLocale());
    script.Box(IDS_SAMPLE_DEFAULT_STEPS, IDOK);
    HWND dialog = ui.WaitDialog(kSamples);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(L"HSL(0\u00B0, 100%, 50%)", pagetest::Text(dialog, IDC_SAMPLE_HSL).str());
    EXPECT_EQ(L"255", pagetest::Text(dialog, IDC_SAMPLE_RED).str());
    ASSERT_EQ("", pagetest::Shot(dialog, "color_samples"));
    const std::wstring shot = ShotPath("color_samples");
    const POINT swatch = ItemCentre(dialog, IDC_SAMPLE_SWATCH);
    EXPECT_EQ(RGB(255, 0, 0), testshot::Pixel(shot, swatch.x, swatch.y));

    pagetest::Type(dialog, IDC_SAMPLE_GREEN, L"255");
    // Red and green at 255 with blue at 0 is yellow, hue 60. The text is read right after typing,
    // so it has to follow the edit without the focus moving.
    EXPECT_EQ(L"HSL(60\u00B0, 100%, 50%)", pagetest::Text(dialog, IDC_SAMPLE_HSL).str());
    pagetest::Type(dialog, IDC_SAMPLE_HUE_STEP_SIZE, L"30");
    pagetest::Type(dialog, IDC_SAMPLE_LUMINANCE_STEPS, L"4");
    // The two step values typed above differ from the defaults 5 and 2, so the reset is visible.
    // It asks first, and the script answers OK.
    pagetest::Click(dialog, IDC_SAMPLE_DEFAULT_STEPS);
    EXPECT_EQ(L"5", pagetest::Text(dialog, IDC_SAMPLE_HUE_STEP_SIZE).str());
    EXPECT_EQ(L"2", pagetest::Text(dialog, IDC_SAMPLE_LUMINANCE_STEPS).str());
    pagetest::Cancel(dialog);
    ASSERT_TRUE(ui.Wait());
    EXPECT_THAT(script.Seen(), ElementsAre("box " + std::to_string(IDS_SAMPLE_DEFAULT_STEPS)));
    EXPECT_EQ("", pagetest::Differences(before, u.Snap()));
    // The controls were reloaded: what was typed is gone from them too.
    EXPECT_EQ(127, u.t.ui->GetControls().SpotColorSampleReferenceG->GetCurrentValue());
}

TEST(ColorPages, SamplesAskAboveTheThresholdThenCommitAndPrintOneBoxPerSample) {
    const struct {
        const char* what;
        bool listening;
        int answer;  // to the page-count question
    } cases[] = {
        {"answered no", true, IDNO},
        {"printed", true, IDYES},
        {"nothing listening", false, IDYES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OString port = c.listening ? OString(fakeprinter::Port("normal")) : ClosedPort();
        ColorUi u(port);
        u.Register();
        const pagetest::Snapshot before = u.Snap();
        // The fake printer's list also holds the connections of earlier tests and cases, so the
        // count before the dialog marks where this case's own begin.
        const size_t connections = fakeprinter::Connections("normal").size();
        // Goes through the printer action instead of opening the template directly, so the step
        // from the action to the dialog is tested as well. No dialog result comes back this way,
        // hence the constant 0.
        pagetest::UiThread ui([&] {
            u.t.ui->PrinterAction(u.t.page.get(), PA_PRINT_SPOT_COLOR_SAMPLES);
            return INT_PTR(0);
        });
        pagetest::Script script(ui, u.t.ui->GetLocale());
        HWND dialog = ui.WaitDialog(kSamples);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(L"HSL(0\u00B0, 0%, 50%)", pagetest::Text(dialog, IDC_SAMPLE_HSL).str());
        pagetest::Type(dialog, IDC_SAMPLE_HUE_STEPS, L"2");          // 5 hues
        pagetest::Type(dialog, IDC_SAMPLE_WARNING_THRESHOLD, L"1");  // ask from 1 label on
        const OString description = L"hsl -h 5:2 -s 10:2 -l 10:2 127,127,127";
        SamplePrinterSettings settings;
        settings.Printer = u.t.ui->GetPrinterInfo();
        settings.Record = static_cast<const prtconfig*>(u.t.ui->GetConfig());
        settings.RecordSize = GetDriverConfigSize();
        // The question names the number of labels, so the count is worked out from the same
        // description and record to get its exact text. At least 1 is needed, or the threshold of
        // 1 would raise no question.
        const int pages = SpotColorSamples::EstimatePages(L"", description, settings);
        ASSERT_GE(pages, 1);
        script.BoxSaying(
            OString::Format(u.t.ui->GetString(IDS_SAMPLE_PAGES_WARNING).c_str(), pages), c.answer);
        std::string failure;
        if (!c.listening) {
            try {
                // The wording of a failed connection is not fixed in the test. The same job is
                // sent to the same closed port first, and the dialog must then report that very
                // text.
                SpotColorSamples::Print(u.t.printer.Name(), description, settings);
            } catch (const PrinterException& e) {
                failure = e.what();
            }
            ASSERT_NE("", failure);
            script.BoxSaying(OString::FromUtf8(failure), IDOK);
        }
        const bool closed = pagetest::OkCloses(dialog);
        ASSERT_TRUE(ui.Wait());
        EXPECT_THAT(script.Failures(), IsEmpty());
        // Yes closes the dialog even when the job then fails to print; No does not count as
        // closing it.
        EXPECT_EQ(c.answer == IDYES, closed);
        const PrinterRegistry registry = u.t.Registry();
        const int hueSteps = registry.GetInt(L"Settings:Spot Color/Print Samples/Hue Steps", -1);
        const std::vector<std::string> all = fakeprinter::Connections("normal");
        // Keeps what arrived since the count above: nothing after No, exactly one connection for
        // the printed job.
        const std::vector<std::string> fresh(all.begin() + static_cast<long>(connections),
                                             all.end());
        if (c.answer == IDNO) {
            EXPECT_EQ("", pagetest::Differences(before, u.Snap()));
            EXPECT_THAT(fresh, IsEmpty());
            continue;
        }
        // Checked before the split by port, because the values must stay stored when the printer
        // could not be reached too. The default of -1 would show a value that was never written.
        EXPECT_EQ(2, hueSteps) << "the values stay committed";
        EXPECT_EQ(1, registry.GetInt(L"Settings:Spot Color/Print Samples/Warning Threshold", -1));
        if (!c.listening) {
            EXPECT_THAT(script.Seen(), Contains("box \"" + failure + "\""));
            continue;
        }
        ASSERT_EQ(1u, fresh.size());
        // Two steps to either side give 5 values each for hue, saturation and luminance, so 125
        // boxes with one ^IM apiece. On failure the start of the job is shown, cut to 400
        // characters.
        EXPECT_EQ(5 * 5 * 5, Occurrences(fresh[0], "^IM")) << fresh[0].substr(0, 400);
    }
}
