// The framework's windows under Xvfb: pages in real modal dialogs and sheets on a UI thread
// of their own, the item wrappers, message boxes, and the framework's own dialogs, driven
// through the page harness.
#include "DialogService.h"
#include "FrameworkDialogIds.h"
#include "FrameworkDialogs.h"
#include "FrameworkStrings.h"
#include "PageSheet.h"
#include "UControl.h"
#include "ppInformation.h"
#include "prtPropSheet.h"
#include "prtpage.h"
#include "prtui.h"

#include "DriverFactory.h"
#include "ModelDatabase.h"
#include "page_harness.h"
#include "test_env.h"
#include "window_shot.h"

#include <commctrl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {
// TestUi registers CreatePlainModel under this key in DriverFactory before it sets up its printer.
const wchar_t kModelKey[] = L"CONFIG_ZPL:PrinterModel";
// The single model, Plain, has an empty Model section. Its name has to match the ModelName that
// TestUi puts into its PrinterInfo.
const char kModels[] = R"({"format": 1, "models": {"Plain": {"Model": {}}}})";
// Framework templates the test pages borrow: one with edits, one with a list.
const wchar_t* const kEditsTemplate = ppHeatRateAdjustment::kTemplate;
// Serves twice: as the dialog opened from inside another one, and as the page on which the wrapper
// test binds IDC_CUTTER_TYPE, IDOK and IDCANCEL.
const wchar_t* const kListTemplate = ppSetCutterType::kTemplate;

void* CreatePlainModel() {
    return new PrinterModel();
}

// A UI object bound to a printer of its own (registry removed at the end) that records
// the heat-rate records it is asked to send.
class TestUi : public prtui {
public:
    // A driver record of a few bytes, made and copied through the callbacks.
    struct Record {
        // The sheet tests look at the first byte alone, where CommittingPage stores a text length.
        uint8_t Bytes[16];
    };
    void InitConfigFunctions() override {
        // A second call keeps the callbacks already set, so a record made by them still meets its
        // matching delete.
        if (m_configFunctions)
            return;
        // The lambdas capture nothing, which lets them convert to plain function pointers. The
        // first makes a record, the second deletes one and the last reports its size, 16 bytes.
        m_configFunctions = new DriverConfigCallbacks{
            [](const PrinterModel*, const void* from) -> void* {
                // The parentheses zero the bytes. The sheet tests rely on this when they expect 0
                // in the first byte of a record nothing has been written to.
                Record* record = new Record();
                if (from)
                    *record = *static_cast<const Record*>(from);
                return record;
            },
            [](void* record) { delete static_cast<Record*>(record); }, nullptr, nullptr,
            []() -> uint32_t { return sizeof(Record); }};
    }
    // The cast holds because the callbacks above make the configuration as a Record. The reference
    // is to the UI object's own record, not to the working copy a sheet's page sees.
    Record& record() { return *static_cast<Record*>(GetConfig()); }

    explicit TestUi(bool directThermalOnly = false) : m_directThermalOnly(directThermalOnly) {
        // Many tests make a TestUi in the same process, so the model is registered by the first
        // one and found by those after it.
        if (!DriverFactory::IsRegistered(kModelKey))
            DriverFactory::Register(kModelKey, &CreatePlainModel);
        // A name of its own gives the printer its own registry key, so levels stored in one case
        // cannot show up in the next, and the destructor can delete the key whole.
        m_printer = testenv::UniqueName(L"pages");
        PrinterInfo info;
        info.PrinterName = m_printer;
        info.ModelName = L"Plain";
        info.PortName = L"USB001";
        info.Database = ModelDatabase::FromJson(kModels);
        // This comes last because virtual calls made from init already reach the overrides of this
        // class, and by now the members they read are set. The model name, the database and the
        // registration above must be in place too.
        init(&info, nullptr, 0, 0);
    }
    ~TestUi() override {
        // The path is the registry's default base, a backslash and the printer name. Both results
        // below are ignored, so a printer whose key was never written ends without complaint.
        const std::wstring key = std::wstring(ORegistry::kDefaultBase) + L"\\" + m_printer;
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
    }
    bool IsDirectThermalOnly() const override { return m_directThermalOnly; }
    // Writes the record as its name followed by the values, split by blanks, as in "Labels 12 -3 7
    // 0". The line is kept before the answer is given, so a refused record is in the list as well.
    bool SendHeatRateAdjustment(const HeatRateAdjustment& record) override {
        std::string line = record.Name.ToUtf8();
        for (int value : record.Values)
            line += " " + std::to_string(value);
        sent.push_back(line);
        // False plays a printer that refuses the record; the heat-rate dialog then has to show its
        // box and stay open.
        return acceptHeatRates;
    }

    std::vector<std::string> sent;  // written on the UI thread, read after it ended
    bool acceptHeatRates = true;

private:
    bool m_directThermalOnly;
    std::wstring m_printer;
};

// --- a page that records its calls ----------------------------------------------------------

struct Behaviour {
    // Tests fill the first two fields by position, so their order matters: {false, true} refuses
    // in VerifyOkay, {true, false} passes it but holds Apply back from the base class. The page
    // gets the address of the struct, which must therefore outlive the dialog.
    bool verify = true;     // what VerifyOkay answers
    bool applyBase = true;  // whether Apply reaches prtpage::Apply
    // Init throws after the page object exists, which is the case where somebody still has to free
    // it.
    bool throwInInit = false;
    // Names the template that Command opens as soon as the name box reads "nested"; null turns
    // this off.
    const wchar_t* nested = nullptr;  // opened by a click on IDOK's neighbour... see Command
    bool refill = false;              // Refresh(false) fills a typed name box with "filled"
};

// SetUp empties the list before a test, and a test that loops over cases and compares the whole
// list empties it again itself.
std::vector<std::string> g_calls;  // the UI thread writes while the test thread waits
// Counts RecordingPage objects alone, up in the constructor and down in the destructor; back at
// zero, it shows that a page whose Init threw was freed.
int g_pagesAlive = 0;

// Logs a line at the start of each override, so g_calls holds the order in which the framework
// drives a page. What the overrides then do is steered by the Behaviour whose address came as the
// dialog's parameter.
class RecordingPage : public prtpage {
public:
    RecordingPage() {
        ++g_pagesAlive;
        g_calls.push_back("construct");
    }
    ~RecordingPage() override {
        --g_pagesAlive;
        g_calls.push_back("destroy");
    }
    void Init() override {
        g_calls.push_back("init");
        if (behaviour().throwInInit)
            throw std::runtime_error("page could not be built");
        // The box is bound here and not in the constructor, since an item can be found only once
        // the dialog window exists.
        m_name.Bind(this, IDC_HEATRATE_NAME);
    }
    // With refill set, the fill sends an EN_UPDATE of its own back into Command while this call is
    // still running. Leaving the text alone once it reads "filled" makes a later refresh quiet,
    // and the full refresh at the start fills nothing.
    void Refresh(bool full) override {
        g_calls.push_back(full ? "refresh full" : "refresh");
        const OString typed = m_name.GetText();
        if (!full && behaviour().refill && !typed.IsEmpty() && typed != L"filled")
            m_name.SetText(L"filled");
    }
    // Logs the item id and the notification code, so typing one letter into the name box gives
    // "command 3101 1024", 1024 being EN_UPDATE. The log line comes first, which puts whatever a
    // nested dialog logs after the command that opened it.
    bool Command(uint16_t id, uint16_t code, uint32_t /*value*/) override {
        g_calls.push_back("command " + std::to_string(id) + " " + std::to_string(code));
        // EN_UPDATE comes for every change of the text, so the comparison fails for "n" to "neste"
        // and holds once, at the last letter.
        if (id == IDC_HEATRATE_NAME && code == EN_UPDATE && m_name.GetText() == L"nested" &&
            behaviour().nested) {
            // The nested page is another RecordingPage with the same Behaviour, and its calls go
            // to the same list. DialogModal returns when that dialog has closed, so "nested 1" or
            // "nested 2" follows everything the inner page logged.
            const INT_PTR result = DialogModal(behaviour().nested, &Procedure, GetParam());
            g_calls.push_back("nested " + std::to_string(result));
        }
        if (id == IDC_HEATRATE_NAME && code == EN_UPDATE && m_name.GetText() == L"ask") {
            // The first id is the text and the second the caption. The call holds up this command
            // until the box is answered, and the button's id is then logged.
            const int answer = Message(IDS_SENSOR_LEVEL_INVALID, IDS_SENSOR_ADJUSTMENT,
                                       MB_YESNO | MB_ICONQUESTION);
            g_calls.push_back("answer " + std::to_string(answer));
        }
        // False is returned even for the texts acted on above, and the tests expect a refresh to
        // follow such a command.
        return false;
    }
    bool VerifyOkay() override {
        g_calls.push_back("verify");
        return behaviour().verify;
    }
    void Apply() override {
        g_calls.push_back("apply");
        // Reaching the base class is what lets the dialog accept OK. When it is skipped, "apply"
        // is still logged but the dialog stays open, as the "apply declines" case expects.
        if (behaviour().applyBase)
            prtpage::Apply();
    }
    void Cancel() override { g_calls.push_back("cancel"); }
    bool SetActive() override {
        g_calls.push_back("set active");
        return true;
    }

    static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // Dispatch does the work of the dialog procedure; the template argument tells it which
        // page class to build for the window.
        return Dispatch(hwnd, message, wParam, lParam, &MakePage<RecordingPage>);
    }

private:
    // A sheet's pages get no parameter: they behave as by default.
    const Behaviour& behaviour() const {
        // The default is static because a reference to it is returned. A parameter of 0, as in a
        // sheet, picks it; otherwise the parameter is read back as the address the test passed in.
        static const Behaviour s_default;
        return GetParam() ? *reinterpret_cast<const Behaviour*>(GetParam()) : s_default;
    }
    UEdit m_name;
};

// Fails before any page object exists, unlike RecordingPage with throwInInit, so the two cover
// both moments at which building a page can go wrong.
class ThrowingPage : public prtpage {
public:
    ThrowingPage() { throw std::runtime_error("no memory for the page"); }
    static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return Dispatch(hwnd, message, wParam, lParam, &MakePage<ThrowingPage>);
    }
};

// The calls with every command paired with the refresh after it ("command+refresh"), and
// only the commands of the given notification code kept.
std::vector<std::string> Paired(const std::vector<std::string>& calls, int keptCode) {
    // With 1024 kept, "command 3101 1024", "refresh", "command 3101 768", "refresh", "verify"
    // becomes "command 3101 1024+refresh", "verify". The tests can then state one line per typed
    // letter, whatever other notifications the box sends.
    std::vector<std::string> out;
    for (size_t i = 0; i < calls.size(); ++i) {
        // A search that may match at position 0 only is a test for the prefix; lines that are no
        // commands pass through unchanged.
        if (calls[i].rfind("command ", 0) != 0) {
            out.push_back(calls[i]);
            continue;
        }
        // Only the very next line counts, and "refresh full" does not match. A command that
        // arrives inside a running refresh is followed by something else and so reads "without
        // refresh".
        const bool refreshed = i + 1 < calls.size() && calls[i + 1] == "refresh";
        // The code is what follows the last blank: "command 3101 1024" gives "1024".
        const bool kept = calls[i].size() > 5 &&
                          calls[i].substr(calls[i].rfind(' ') + 1) == std::to_string(keptCode);
        if (kept)
            out.push_back(calls[i] + (refreshed ? "+refresh" : " without refresh"));
        // The refresh belongs to the command before it and is skipped even when that command was
        // dropped; otherwise it would stand alone in the result.
        if (refreshed)
            ++i;
    }
    return out;
}

// Resets the globals the recording pages write to, so a test does not see calls left by the one
// before.
class Windows : public testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_pagesAlive = 0;
    }
};
}  // namespace

TEST_F(Windows, APageSeesInitAFullRefreshCommandsWithRefreshesThenVerifyAndApplyOnOk) {
    // In the second case verify is refused and apply is never reached; in the third apply is
    // reached but does not go through to the base class. Both leave the dialog open after OK.
    const struct {
        const char* what;
        Behaviour behaviour;
        bool closesOnOk;
    } cases[] = {
        {"accepted", {}, true},
        {"verify refuses", {false, true}, false},
        {"apply declines", {true, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_calls.clear();
        TestUi ui;
        // This page gets no window of its own. It lends its owner, the UI object, to DialogModal,
        // which passes it on to the page that opens.
        prtpage opener(&ui);
        // The lambda holds references to ui, opener and c. The thread is declared after them and
        // so is destroyed before they are.
        pagetest::UiThread thread([&] {
            return opener.DialogModal(kEditsTemplate, &RecordingPage::Procedure,
                                      reinterpret_cast<LPARAM>(&c.behaviour));
        });
        pagetest::Script script(thread, ui.GetLocale());
        HWND dialog = thread.WaitDialog(kEditsTemplate);
        ASSERT_TRUE(dialog);
        // Two letters make two changes of the text, hence the two "command 3101 1024+refresh"
        // lines expected below.
        pagetest::Type(dialog, IDC_HEATRATE_NAME, L"ab");
        // The test sends no cancel of its own after a refused OK, yet expects IDCANCEL and a
        // "cancel" call below: it relies on OkCloses not to leave a dialog standing.
        EXPECT_EQ(c.closesOnOk, pagetest::OkCloses(dialog));
        ASSERT_TRUE(thread.Wait());
        EXPECT_EQ(c.closesOnOk ? IDOK : IDCANCEL, thread.Result());
        std::vector<std::string> expected = {"construct",
                                             "init",
                                             "refresh full",
                                             "command 3101 1024+refresh",
                                             "command 3101 1024+refresh",
                                             "verify"};
        // Depends on verify alone, because the page logs "apply" before it decides whether to call
        // the base class. The "apply declines" case thus ends in verify, apply, cancel, destroy.
        if (c.behaviour.verify)
            expected.push_back("apply");
        if (!c.closesOnOk)
            expected.push_back("cancel");
        expected.push_back("destroy");
        EXPECT_EQ(expected, Paired(g_calls, EN_UPDATE));
        EXPECT_THAT(script.Failures(), IsEmpty());
    }
}

TEST_F(Windows, ARefreshStartsNoRefreshFromTheNotificationsOfItsOwnFills) {
    TestUi ui;
    prtpage opener(&ui);
    Behaviour behaviour;
    behaviour.refill = true;
    pagetest::UiThread thread([&] {
        return opener.DialogModal(kEditsTemplate, &RecordingPage::Procedure,
                                  reinterpret_cast<LPARAM>(&behaviour));
    });
    HWND dialog = thread.WaitDialog(kEditsTemplate);
    ASSERT_TRUE(dialog);
    pagetest::Type(dialog, IDC_HEATRATE_NAME, L"a");
    // One typed letter is replaced at once by the refresh that its own notification started.
    EXPECT_EQ("filled", pagetest::Text(dialog, IDC_HEATRATE_NAME).ToUtf8());
    pagetest::Cancel(dialog);
    ASSERT_TRUE(thread.Wait());
    // The typed key's notification refreshes; the fill's own, inside that refresh, does not.
    EXPECT_EQ(
        (std::vector<std::string>{"construct", "init", "refresh full", "command 3101 1024+refresh",
                                  "command 3101 1024 without refresh", "cancel", "destroy"}),
        Paired(g_calls, EN_UPDATE));
}

TEST_F(Windows, AnErrorWhileBuildingAPageEndsItsDialogAndReachesTheOpener) {
    // ThrowingPage ignores the Behaviour and throws earlier, so throwInInit can be set for both
    // cases alike.
    const struct {
        const char* what;
        DLGPROC procedure;
        const char* message;
    } cases[] = {
        {"constructor", &ThrowingPage::Procedure, "no memory for the page"},
        {"init", &RecordingPage::Procedure, "page could not be built"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestUi ui;
        prtpage opener(&ui);
        Behaviour behaviour;
        behaviour.throwInInit = true;
        std::string caught;
        // The return type is spelled out because the two returns differ, an INT_PTR from
        // DialogModal and a plain int, and could not be deduced together.
        pagetest::UiThread thread([&]() -> INT_PTR {
            // The error arises while a window message is being handled, but it has to come out of
            // DialogModal on the thread that called it, with its type and text intact.
            try {
                return opener.DialogModal(kEditsTemplate, c.procedure,
                                          reinterpret_cast<LPARAM>(&behaviour));
            } catch (const std::runtime_error& e) {
                caught = e.what();
                // A value apart from IDOK, IDCANCEL and the -1 of a missing template, so the
                // result proves that the catch was taken.
                return -7;
            }
        });
        // There is no dialog to wait for or to close here: the failure has to end it without help.
        ASSERT_TRUE(thread.Wait());
        EXPECT_EQ(-7, thread.Result());
        EXPECT_EQ(c.message, caught);
        EXPECT_EQ(0, g_pagesAlive) << "the page was not freed";
    }
}

TEST_F(Windows, ANestedDialogSharesItsOpenersObjectsAndAnswersOneForOkAndTwoForCancel) {
    TestUi ui;
    prtpage opener(&ui);
    Behaviour behaviour;
    behaviour.nested = kListTemplate;
    pagetest::UiThread thread([&] {
        return opener.DialogModal(kEditsTemplate, &RecordingPage::Procedure,
                                  reinterpret_cast<LPARAM>(&behaviour));
    });
    pagetest::Script script(thread, ui.GetLocale());
    // One button for each nested dialog, in order of opening. Typing "nested" more often than
    // there are entries would read past the end.
    std::vector<int> buttons = {IDOK, IDCANCEL};
    std::vector<prtui*> owners;
    // Runs for each dialog opened from the list template. The owner is added first, so size minus
    // one is the number of the current dialog: the first gets IDOK, the second IDCANCEL.
    script.Dialog(kListTemplate, [&](HWND nested) {
        owners.push_back(prtpage::FromWindow(nested)->GetOwner());
        const int button = buttons[owners.size() - 1];
        return button;
    });
    HWND dialog = thread.WaitDialog(kEditsTemplate);
    ASSERT_TRUE(dialog);
    // Each "nested" typed opens the nested dialog from the page's command.
    pagetest::Type(dialog, IDC_HEATRATE_NAME, L"nested");
    pagetest::Type(dialog, IDC_HEATRATE_NAME, L"nested");
    pagetest::Cancel(dialog);
    ASSERT_TRUE(thread.Wait());
    EXPECT_THAT(script.Failures(), IsEmpty());
    EXPECT_THAT(script.Seen(), ElementsAre("dialog " + OString(kListTemplate).ToUtf8(),
                                           "dialog " + OString(kListTemplate).ToUtf8()));
    EXPECT_THAT(owners, ElementsAre(&ui, &ui));
    std::vector<std::string> nested;
    // The nested pages log their own construct, init and so on into the same list, so the results
    // are picked out by their prefix.
    for (const std::string& call : g_calls)
        if (call.rfind("nested", 0) == 0)
            nested.push_back(call);
    EXPECT_THAT(nested, ElementsAre("nested 1", "nested 2"));
}

TEST_F(Windows, BoxesAreRealMessageBoxesLoggedWithCaptionTextFlagsAndOwner) {
    TestUi ui;
    prtpage opener(&ui);
    Behaviour behaviour;
    pagetest::UiThread thread([&] {
        return opener.DialogModal(kEditsTemplate, &RecordingPage::Procedure,
                                  reinterpret_cast<LPARAM>(&behaviour));
    });
    pagetest::Script script(thread, ui.GetLocale());
    // Names the box by the id of its text and gives the button to press; the page must then log
    // IDNO as its answer.
    script.Box(IDS_SENSOR_LEVEL_INVALID, IDNO);
    HWND dialog = thread.WaitDialog(kEditsTemplate);
    ASSERT_TRUE(dialog);
    pagetest::Type(dialog, IDC_HEATRATE_NAME, L"ask");
    pagetest::Cancel(dialog);
    ASSERT_TRUE(thread.Wait());
    EXPECT_THAT(script.Seen(), ElementsAre("box " + std::to_string(IDS_SENSOR_LEVEL_INVALID)));
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "answer " + std::to_string(IDNO)),
              g_calls.end());
    // The expected line comes from the formatter the service itself offers, so the test checks the
    // request's text, caption, flags and owner and not how a line is laid out. The owner is the
    // page's dialog, not null.
    const std::string expected =
        DialogService::BoxLogLine(DialogService::BoxRequest{ui.GetString(IDS_SENSOR_LEVEL_INVALID),
                                                            ui.GetString(IDS_SENSOR_ADJUSTMENT),
                                                            MB_YESNO | MB_ICONQUESTION, dialog})
            .ToUtf8();
    EXPECT_THAT(pagetest::UiLog(ui), ElementsAre(expected));
}

namespace {
// The owner of the box that became active on the hooking thread, and whether it was visible.
HWND g_boxOwner = nullptr;
// Has to be noted while the box is up, since a hidden owner made for the box no longer exists when
// the test looks.
bool g_boxOwnerVisible = false;
// For HCBT_ACTIVATE, wParam is the window about to be activated. Windows without a box text are
// passed over, so activating the host window is not taken for the box.
LRESULT CALLBACK NoteBoxOwner(int code, WPARAM wParam, LPARAM lParam) {
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && !pagetest::BoxText(window).IsEmpty()) {
        g_boxOwner = GetWindow(window, GW_OWNER);
        g_boxOwnerVisible = g_boxOwner && IsWindowVisible(g_boxOwner);
    }
    // Passing the call on lets the activation go ahead; a nonzero result from a CBT hook would
    // prevent it.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

// A device-access caller has no window: its box shows all the same, over the host's window
// where the host set one, else over a hidden window made for it.
TEST_F(Windows, ABoxAskedWithoutAWindowShowsOverTheHostsWindowOrAHiddenOneOfItsOwn) {
    const OString text = L"The printer did not answer.";
    // The case without a host window runs first, then the one with it. The thread clears the host
    // window again at its end, so neither case leaves one set.
    for (const bool hostWindow : {false, true}) {
        SCOPED_TRACE(hostWindow ? "host window" : "none");
        TestUi ui;
        HWND host = nullptr;  // written on the UI thread before the box shows
        g_boxOwner = nullptr;
        pagetest::UiThread thread([&] {
            if (hostWindow) {
                // The window is made on the UI thread, which is also the one that shows the box
                // and carries the hook.
                host = CreateWindowExW(0, L"STATIC", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                                       40, 300, 200, nullptr, nullptr, nullptr, nullptr);
                DialogService::SetHostWindow(host);
            }
            // The hook covers this thread alone and is set before the box is asked for, as the
            // activation comes while ShowMessageBox is still running.
            HHOOK hook = SetWindowsHookExW(WH_CBT, NoteBoxOwner, nullptr, GetCurrentThreadId());
            prtpage page(&ui);
            // This page was never opened as a dialog, so it has no window to offer as the box's
            // owner.
            const int answer = page.ShowMessageBox(text, L"Device access", MB_OK | MB_ICONERROR);
            UnhookWindowsHookEx(hook);
            // The service lets go of the window before it is destroyed, so it is not left holding
            // a dead handle.
            DialogService::SetHostWindow(nullptr);
            if (host)
                DestroyWindow(host);
            return INT_PTR(answer);
        });
        pagetest::Script script(thread, ui.GetLocale());
        // The text is given as a plain string with no id, so the script has to know the box by its
        // words, and Seen lists it in quotes.
        script.BoxSaying(text, IDOK);
        ASSERT_TRUE(thread.Wait());
        EXPECT_EQ(IDOK, thread.Result());
        EXPECT_THAT(script.Failures(), IsEmpty());
        EXPECT_THAT(script.Seen(), ElementsAre("box \"" + text.ToUtf8() + "\""));
        // Null would mean the hook saw no box or the box had no owner; the checks below need a
        // real handle.
        ASSERT_NE(nullptr, g_boxOwner);
        if (hostWindow) {
            // Reading host here is in order because the UI thread that wrote it has ended.
            EXPECT_EQ(host, g_boxOwner);
        } else {
            EXPECT_FALSE(g_boxOwnerVisible);
            EXPECT_FALSE(IsWindow(g_boxOwner)) << "made for the box, gone with it";
        }
    }
}

TEST_F(Windows, AnUnexpectedBoxFailsTheScriptAtOnceAndIsClosed) {
    TestUi ui;
    prtpage opener(&ui);
    Behaviour behaviour;
    pagetest::UiThread thread([&] {
        return opener.DialogModal(kEditsTemplate, &RecordingPage::Procedure,
                                  reinterpret_cast<LPARAM>(&behaviour));
    });
    // Declared outside the block so that the messages outlast the script that collected them.
    std::vector<std::string> failures;
    {
        pagetest::Script script(thread, ui.GetLocale());
        HWND dialog = thread.WaitDialog(kEditsTemplate);
        ASSERT_TRUE(dialog);
        // No answer was set up for this box, which is what makes it unexpected.
        pagetest::Type(dialog, IDC_HEATRATE_NAME, L"ask");
        // Read right after typing and before the dialog is cancelled: the failure must be noted
        // when the box appears, not when the script ends.
        failures = script.Failures();
        pagetest::Cancel(dialog);
        ASSERT_TRUE(thread.Wait());
    }
    ASSERT_EQ(1u, failures.size());
    // The message has to quote the box's text, so that whoever reads a failed test knows which box
    // came up.
    EXPECT_NE(std::string::npos, failures[0].find(ui.GetString(IDS_SENSOR_LEVEL_INVALID).ToUtf8()));
}

TEST_F(Windows, ATemplateNotThereYetOpensNothingAndNamesItself) {
    TestUi ui;
    prtpage opener(&ui);
    pagetest::UiThread thread(
        [&] { return opener.DialogModal(L"DLG_NOT_THERE_YET", &RecordingPage::Procedure, 0); });
    // No window appears, so the test waits for the thread alone.
    ASSERT_TRUE(thread.Wait());
    // -1 keeps a missing template apart from the IDOK and IDCANCEL of a dialog that did open.
    EXPECT_EQ(-1, thread.Result());
    // Not even "construct" is logged: the template is looked for before a page is made.
    EXPECT_TRUE(g_calls.empty());
    EXPECT_THAT(pagetest::UiLog(ui),
                ElementsAre("The page DLG_NOT_THERE_YET is not part of this build yet"));
    EXPECT_EQ("DLG_NOT_THERE_YET", DialogService::LastMissingTemplate().ToUtf8());
}

namespace {
// A page that binds the wrappers of the list template (and an id it lacks) and hands them
// to the test's function on the UI thread, during Init.
std::function<void(prtpage&)> g_onInit;

class WrapperPage : public prtpage {
public:
    // g_onInit must hold a function before such a page opens, as calling an empty std::function
    // throws.
    void Init() override { g_onInit(*this); }
    static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return Dispatch(hwnd, message, wParam, lParam, &MakePage<WrapperPage>);
    }
};

// Opens the page, cancels it and waits for the thread. The test's function runs during Init, so
// its work is finished when this returns and the caller can read the results without a lock.
INT_PTR RunWrapperPage(TestUi& ui, const wchar_t* templateName) {
    prtpage opener(&ui);
    pagetest::UiThread thread(
        [&] { return opener.DialogModal(templateName, &WrapperPage::Procedure, 0); });
    HWND dialog = thread.WaitDialog(templateName);
    // If no dialog came up there is nothing to cancel, but the thread is still waited for because
    // it uses opener.
    if (dialog)
        pagetest::Cancel(dialog);
    thread.Wait();
    return thread.Result();
}
}  // namespace

TEST_F(Windows, WrappersReadAndWriteTheirItemsAndThoseOfMissingIdsDoNothing) {
    TestUi ui;
    std::vector<std::string> seen;
    g_onInit = [&](prtpage& page) {
        // Each row carries an int of its own: rows 0 and 1 stand for 10 and 20 here.
        UComboBox_Data<int> list;
        EXPECT_TRUE(list.Bind(&page, IDC_CUTTER_TYPE));
        list.Add(L"one", 10);
        list.Add(L"two", 20);
        EXPECT_TRUE(list.SelectData(20));
        // A value that no row carries is refused and the selection stays, which is why the next
        // line still reads 20.
        EXPECT_FALSE(list.SelectData(30));
        // Gives "list 20 two of 2": the selected value, the text of row 1 counted from zero, and
        // the number of rows. The -1 would be returned if nothing were selected.
        seen.push_back("list " + std::to_string(list.GetSelectedData(-1)) + " " +
                       list.GetItemText(1).ToUtf8() + " of " + std::to_string(list.GetCount()));

        UEdit missing;
        // Bind reports the missing item, and the wrapper can still be used: text set on it is kept
        // and can be read back, while it counts as disabled.
        EXPECT_FALSE(missing.Bind(&page, 4711));
        missing.Enable(false);
        missing.Show(false);
        missing.SetText(L"kept");
        seen.push_back("missing edit " + missing.GetText().ToUtf8() + " " +
                       (missing.IsEnabled() ? "enabled" : "disabled"));
        UComboBox missingList;
        missingList.Bind(&page, 4712);
        // With no list behind the wrapper, both adding a row and asking for the selection give -1.
        seen.push_back("missing list " + std::to_string(missingList.Add(L"x")) + " " +
                       std::to_string(missingList.GetSelection()));

        UButton ok;
        UButton cancel;
        ok.Bind(&page, IDOK);
        cancel.Bind(&page, IDCANCEL);
        // Lines the list up with the OK button by its top edge. This is checked before OK itself
        // is moved further down.
        list.MoveToRow(ok);
        seen.push_back(std::string("row ") +
                       (list.GetBounds().top == ok.GetBounds().top ? "same" : "other"));
        const RECT before = cancel.GetBounds();
        // Right by 5 and up by 3, as y grows downwards; the differences of left and top must come
        // out as "5,-3".
        cancel.MoveBy(5, -3);
        const RECT after = cancel.GetBounds();
        seen.push_back("moved " + std::to_string(after.left - before.left) + "," +
                       std::to_string(after.top - before.top));
        // OK is put exactly over Cancel where that now stands, so it is compared with the bounds
        // taken after the move.
        ok.MoveToBounds(cancel);
        const RECT okBounds = ok.GetBounds();
        seen.push_back(std::string("bounds ") + (EqualRect(&okBounds, &after) ? "same" : "other"));
        ok.Enable(false);
        // The same effect by id through the page, without a wrapper; the wrapper bound to that id
        // must see it.
        page.WM_Enable(IDCANCEL, false);
        page.WM_Show(4711, false);  // an id the template lacks is left alone
        seen.push_back(std::string("ok ") + (ok.IsEnabled() ? "enabled" : "disabled") +
                       ", cancel " + (cancel.IsEnabled() ? "enabled" : "disabled"));
        // Both buttons were disabled just before, one through its wrapper and one through the
        // page, and both must come back.
        page.WM_EnableAll(true);
        seen.push_back(std::string("all ") +
                       (ok.IsEnabled() && cancel.IsEnabled() ? "enabled" : "not"));
    };
    RunWrapperPage(ui, kListTemplate);
    // The function refers to locals of this test and must not outlive them.
    g_onInit = nullptr;
    EXPECT_THAT(seen, ElementsAre("list 20 two of 2", "missing edit kept disabled",
                                  "missing list -1 -1", "row same", "moved 5,-3", "bounds same",
                                  "ok disabled, cancel disabled", "all enabled"));
}

TEST_F(Windows, EditsReadNumbersAndLengthsAndRefuseOtherText) {
    // -1 is the fallback passed in and so means "not a number" here. Whole numbers are read as
    // millimetres too, 42 giving 42000 microns, while "25.4" is a length but no integer. Blanks
    // around a number are accepted; an empty text, a lone sign or anything after the number is
    // not.
    const struct {
        const wchar_t* text;
        int number;   // GetInt(-1)
        int microns;  // GetMicrons(-1)
    } cases[] = {
        {L"42", 42, 42000},   {L"-7", -7, -7000},    {L" 12 ", 12, 12000},
        {L"25.4", -1, 25400}, {L"1\r\nEND", -1, -1}, {L"", -1, -1},
        {L"+", -1, -1},       {L"0.125", -1, 125},   {L"1.2.3", -1, -1},
    };
    for (const auto& c : cases) {
        UEdit_Measurement edit;  // without a window: the text is kept
        edit.SetText(c.text);
        EXPECT_EQ(c.number, edit.GetInt(-1)) << OString(c.text).ToUtf8();
        EXPECT_EQ(c.microns, edit.GetMicrons(-1)) << OString(c.text).ToUtf8();
    }
    // At most two decimals are written and trailing zeros go: 25400 gives "25.4", and 125 is
    // rounded to "0.13". A length with three decimals therefore does not survive being written and
    // read back.
    const struct {
        int microns;
        const char* text;
    } lengths[] = {{25400, "25.4"}, {1000, "1"}, {125, "0.13"}, {-500, "-0.5"}, {0, "0"}};
    for (const auto& l : lengths)
        EXPECT_EQ(l.text, UEdit_Measurement::MicronsText(l.microns).ToUtf8()) << l.microns;
    // The speed is given in microns per second: 101600 / 25400 = 4 inches, and 63500 / 25400 =
    // 2.5.
    EXPECT_EQ("4 in/s", UComboBox_Speed::SpeedText(101600).ToUtf8());
    EXPECT_EQ("2.5 in/s", UComboBox_Speed::SpeedText(63500).ToUtf8());
}

// Needs neither a window nor the fixture, hence the plain TEST.
TEST(Triggers, SettingATriggerSetsTheChainedOnesAndClearingClearsOnlyItself) {
    UTrigger a, b, c;
    a.Chain(b);
    b.Chain(c);
    c.Chain(a);  // a loop ends where it began
    // Runs from b to c to a and stops on coming back to b, so one call sets the whole ring.
    b.Set();
    EXPECT_TRUE(a.IsSet());
    EXPECT_TRUE(b.IsSet());
    EXPECT_TRUE(c.IsSet());
    // Take answers whether the trigger was set and clears it in the same step; the others stay
    // set.
    EXPECT_TRUE(c.Take());
    EXPECT_FALSE(c.IsSet());
    EXPECT_TRUE(a.IsSet());
    // Both a and b are still set, yet the call must pass through them to reach c, which Take
    // cleared. A trigger that stopped at one already set would fail here.
    a.Set();  // set again: the chain hears it again
    EXPECT_TRUE(c.IsSet());
    UTrigger alone;
    EXPECT_FALSE(alone.Take());
    // Assigning true sets and passes it on; false clears only the one assigned.
    a = false;
    EXPECT_FALSE(a.Get());
    // b comes right after a in the chain, so it would be the first to go if clearing were passed
    // on.
    EXPECT_TRUE(b.Get());
    c.Clear();
    a = true;
    EXPECT_TRUE(c.Get());
}

// --- the framework's dialogs -------------------------------------------------------------------

TEST_F(Windows, TheFrameworkDialogsOpenByNameWithTheirItemsAndPaint) {
    const struct {
        const char* name;
        const wchar_t* templateName;
        DLGPROC procedure;
        // Items that must be visible as soon as the dialog opens.
        std::vector<int> items;
    } cases[] = {
        {"heat_rate",
         ppHeatRateAdjustment::kTemplate,
         &ppHeatRateAdjustment::WinProc,
         {IDC_HEATRATE_NAME, IDC_HEATRATE_DT_HOT, IDC_HEATRATE_DT_COLD, IDC_HEATRATE_TT_HOT,
          IDC_HEATRATE_TT_COLD}},
        {"sensor",
         ppSensorAdjustment::kTemplate,
         &ppSensorAdjustment::WinProc,
         {IDC_SENSOR_SEE_THROUGH, IDC_SENSOR_REFLECT}},
        {"cutter_type", ppSetCutterType::kTemplate, &ppSetCutterType::WinProc, {IDC_CUTTER_TYPE}},
        {"argox_cutter",
         ppCutterSetup_Argox::kTemplate,
         &ppCutterSetup_Argox::WinProc,
         {IDC_ARGOX_GUILLOTINE, IDC_ARGOX_ROTARY}},
        // The base page reads nothing: its panel shows alone.
        {"information", ppInformation::kTemplate, &ppInformation::WinProc, {IDC_INFO_PANEL}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestUi ui;
        prtpage opener(&ui);
        pagetest::UiThread thread(
            [&] { return opener.DialogModal(c.templateName, c.procedure, 0); });
        HWND dialog = thread.WaitDialog(c.templateName);
        ASSERT_TRUE(dialog);
        for (int id : c.items)
            EXPECT_TRUE(pagetest::Visible(dialog, id)) << id;
        // Shot answers with an empty string when it has nothing to report, and with a message
        // otherwise.
        EXPECT_EQ("", pagetest::Shot(dialog, "pages_" + std::string(c.name)));
        pagetest::Cancel(dialog);
        ASSERT_TRUE(thread.Wait());
        EXPECT_EQ(IDCANCEL, thread.Result());
    }
}

TEST_F(Windows, HeatRateOkHandsTheRatesToTheUiObjectAndARefusedRecordKeepsTheDialogOpen) {
    // The refused record must leave the dialog open after OK. With direct thermal only, the two
    // thermal transfer boxes are disabled and their rates go out as 0.
    const struct {
        const char* what;
        bool directThermalOnly;
        bool accepted;
    } cases[] = {
        {"sent", false, true},
        {"refused", false, false},
        {"direct thermal only", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestUi ui(c.directThermalOnly);
        ui.acceptHeatRates = c.accepted;
        prtpage opener(&ui);
        pagetest::UiThread thread([&] {
            return opener.DialogModal(ppHeatRateAdjustment::kTemplate,
                                      &ppHeatRateAdjustment::WinProc, 0);
        });
        pagetest::Script script(thread, ui.GetLocale());
        // Set up in every case though only the refused one shows the box; an answer that goes
        // unused is no failure, and Seen below tells the cases apart.
        script.Box(IDS_HEAT_RATE_NOT_SENT, IDOK);
        HWND dialog = thread.WaitDialog(ppHeatRateAdjustment::kTemplate);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(!c.directThermalOnly, pagetest::Enabled(dialog, IDC_HEATRATE_TT_HOT));
        EXPECT_EQ(!c.directThermalOnly, pagetest::Enabled(dialog, IDC_HEATRATE_TT_COLD));
        pagetest::Type(dialog, IDC_HEATRATE_NAME, L"Labels");
        pagetest::Type(dialog, IDC_HEATRATE_DT_HOT, L"12");
        pagetest::Type(dialog, IDC_HEATRATE_DT_COLD, L"-3");
        // The two boxes are disabled for a printer with direct thermal only, so nothing is typed
        // there and the expected record ends in "0 0".
        if (!c.directThermalOnly) {
            pagetest::Type(dialog, IDC_HEATRATE_TT_HOT, L"7");
            pagetest::Type(dialog, IDC_HEATRATE_TT_COLD, L"0");
        }
        EXPECT_EQ(c.accepted, pagetest::OkCloses(dialog));
        ASSERT_TRUE(thread.Wait());
        EXPECT_EQ(c.accepted ? IDOK : IDCANCEL, thread.Result());
        // Exactly one record, also when it was refused: the cancel that ends that case must not
        // send it again.
        EXPECT_THAT(ui.sent,
                    ElementsAre(c.directThermalOnly ? "Labels 12 -3 0 0" : "Labels 12 -3 7 0"));
        EXPECT_THAT(
            script.Seen(),
            c.accepted ? std::vector<std::string>{}
                       : std::vector<std::string>{"box " + std::to_string(IDS_HEAT_RATE_NOT_SENT)});
        EXPECT_THAT(script.Failures(), IsEmpty());
    }
}

TEST_F(Windows, SensorAdjustmentShowsTheStoredLevelsAndStoresOnlyNumbers) {
    // The typed text goes into the reflect box. "1;X" and an empty text must bring up the box and
    // keep the dialog open.
    const struct {
        const wchar_t* typed;
        bool stored;
    } cases[] = {{L"2.5", true}, {L"1;X", false}, {L"", false}, {L"3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(OString(c.typed).ToUtf8());
        TestUi ui;
        // The levels are written to this printer's own key before the dialog opens, because the
        // page shows what it finds there at the start.
        PrinterRegistry registry = ui.GetPrinterRegistry();
        registry.SetString(ppSensorAdjustment::kSeeThroughLevel, L"1.5");
        registry.SetString(ppSensorAdjustment::kReflectLevel, L"0.8");
        prtpage opener(&ui);
        pagetest::UiThread thread([&] {
            return opener.DialogModal(ppSensorAdjustment::kTemplate, &ppSensorAdjustment::WinProc,
                                      0);
        });
        pagetest::Script script(thread, ui.GetLocale());
        script.Box(IDS_SENSOR_LEVEL_INVALID, IDOK);
        HWND dialog = thread.WaitDialog(ppSensorAdjustment::kTemplate);
        ASSERT_TRUE(dialog);
        EXPECT_EQ("1.5", pagetest::Text(dialog, IDC_SENSOR_SEE_THROUGH).ToUtf8());
        EXPECT_EQ("0.8", pagetest::Text(dialog, IDC_SENSOR_REFLECT).ToUtf8());
        pagetest::Type(dialog, IDC_SENSOR_REFLECT, c.typed);
        EXPECT_EQ(c.stored, pagetest::OkCloses(dialog));
        ASSERT_TRUE(thread.Wait());
        // The text is stored just as typed, "3" staying "3". After a refusal the old 0.8 must
        // still be there, and "?" would show that the value had vanished.
        EXPECT_EQ(c.stored ? OString(c.typed) : OString(L"0.8"),
                  registry.GetString(ppSensorAdjustment::kReflectLevel, L"?"));
        // The level that was not touched has to come through in both outcomes.
        EXPECT_EQ("1.5", registry.GetString(ppSensorAdjustment::kSeeThroughLevel, L"?").ToUtf8());
        EXPECT_THAT(script.Failures(), IsEmpty());
    }
}

namespace {
// An information page with two tabs, or one whose printer does not answer.
bool g_informationAnswers = true;
class TwoTabInformation : public ppInformation {
public:
    // Info_Tab starts a tab, and the lines after it belong to that tab until the next one starts.
    // Returning false before anything is added makes the page show its message about the silent
    // printer, without tabs.
    bool RefreshInformation() override {
        if (!g_informationAnswers)
            return false;
        Info_Tab(L"Printer");
        Info_TabStops(60, 100);
        Info_Header(L"Identification");
        Info_Item(L"Model", L"ZT411");
        Info_Tab(IDS_QUERY_MEMORY_STATUS);
        Info_TabStops(90, 130);
        Info_Item(IDS_LOCATION_RAM, L"512 KB");
        // An empty line leaves a gap, seen in the expected text as two line breaks before
        // "Installed".
        Info_Line(L"");
        Info_Line(IDS_INSTALLED);
        return true;
    }
    static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return Dispatch(hwnd, message, wParam, lParam, &MakePage<TwoTabInformation>);
    }
};
}  // namespace

TEST_F(Windows, TheInformationPageShowsOneTabAtATimeOrSaysAloneThatThePrinterDidNotAnswer) {
    const struct {
        bool answers;
        // An item is its label and value with a tab character between them; lines are joined by a
        // line break, with none at the end. A silent printer leaves a single text.
        std::vector<std::string> tabs;  // panel text per tab
    } cases[] = {
        {true, {"Identification\r\nModel\tZT411", "RAM\t512 KB\r\n\r\nInstalled"}},
        {false, {"The printer did not answer."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers ? "answers" : "silent");
        // Set before the thread starts, since the page reads it on the UI thread as it fills
        // itself.
        g_informationAnswers = c.answers;
        TestUi ui;
        prtpage opener(&ui);
        pagetest::UiThread thread([&] {
            return opener.DialogModal(ppInformation::kTemplate, &TwoTabInformation::Procedure, 0);
        });
        HWND dialog = thread.WaitDialog(ppInformation::kTemplate);
        ASSERT_TRUE(dialog);
        HWND tabs = GetDlgItem(dialog, IDC_INFO_TABS);
        // Without tabs there is no strip to choose from: the panel stands in its place.
        EXPECT_EQ(c.answers, pagetest::Visible(dialog, IDC_INFO_TABS));
        RECT strip = {}, panel = {};
        GetWindowRect(tabs, &strip);
        GetWindowRect(GetDlgItem(dialog, IDC_INFO_PANEL), &panel);
        // With tabs the panel begins below the top of the strip; without them it moves up to the
        // same top. A hidden strip still has a rectangle to compare with.
        EXPECT_EQ(!c.answers, panel.top == strip.top);
        std::vector<std::string> shown;
        // Without tabs the count is 0, so the loop is skipped and the one text read next is all
        // there is.
        const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        shown.push_back(pagetest::Text(dialog, IDC_INFO_PANEL).ToUtf8());
        // Starts at 1 because the first tab is showing when the dialog opens and has been read
        // already.
        for (int i = 1; i < count; ++i) {
            // Selecting a tab by message sends no TCN_SELCHANGE, so the notification a click would
            // cause is built and sent by hand; without it the panel would keep the old text.
            SendMessageW(tabs, TCM_SETCURSEL, i, 0);
            NMHDR header = {tabs, IDC_INFO_TABS, static_cast<UINT>(TCN_SELCHANGE)};
            SendMessageW(dialog, WM_NOTIFY, IDC_INFO_TABS, reinterpret_cast<LPARAM>(&header));
            shown.push_back(pagetest::Text(dialog, IDC_INFO_PANEL).ToUtf8());
        }
        EXPECT_EQ(c.tabs, shown);
        EXPECT_EQ("",
                  pagetest::Shot(dialog, "pages_" + std::string(c.answers ? "information"
                                                                          : "information_silent")));
        pagetest::Ok(dialog);
        ASSERT_TRUE(thread.Wait());
    }
}

namespace {
// A sheet page that writes how many characters were typed into its record's first byte at
// once (an immediate commit), and refuses OK while g_refuse is set.
bool g_refuse = false;
// The record the page saw in Init, kept so that a test can compare it with the UI object's own and
// look into it while the sheet is open.
void* g_pageRecord = nullptr;
// Changes its record with each typed letter, without waiting for Apply. This lets a test see
// whether such a change stays inside the sheet until Apply or OK.
class CommittingPage : public prtpage {
public:
    void Init() override {
        m_name.Bind(this, IDC_HEATRATE_NAME);
        g_pageRecord = GetConfig();
    }
    bool Command(uint16_t id, uint16_t code, uint32_t /*value*/) override {
        if (id == IDC_HEATRATE_NAME && code == EN_UPDATE) {
            // "ab" stores 2 and "abcd" stores 4, so the byte tells which text was last committed.
            // The record is asked for anew at each change, not taken from g_pageRecord.
            static_cast<uint8_t*>(GetConfig())[0] =
                static_cast<uint8_t>(m_name.GetText().GetLength());
            return true;
        }
        return false;
    }
    bool VerifyOkay() override { return !g_refuse; }
    static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return Dispatch(hwnd, message, wParam, lParam, &MakePage<CommittingPage>);
    }

private:
    UEdit m_name;
};
}  // namespace

TEST_F(Windows, ASheetsPagesEditAWorkingCopyThatApplyAndOkHandBackAndCancelDrops) {
    // The accepted case must show 2 after Apply and 4 after OK. In the refused case neither step
    // hands the copy back, so the record keeps its 0.
    const struct {
        const char* what;
        bool refuse;      // the page refuses OK
        uint8_t applied;  // the record after Apply of "ab"
        uint8_t final;    // after "abcd" in its place, then OK (or Cancel when OK is refused)
        bool okCloses;
    } cases[] = {
        {"ok", false, 2, 4, true},
        {"refused", true, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_refuse = c.refuse;
        // Forgets the record of the case before, which went with its sheet.
        g_pageRecord = nullptr;
        TestUi ui;
        pagetest::UiThread thread([&] {
            return PageSheet::Run(ui, L"Test Sheet",
                                  {{kEditsTemplate, &CommittingPage::Procedure},
                                   {ppEPCGen2::kTemplate, &ppEPCGen2::WinProc}},
                                  nullptr, true);
        });
        pagetest::Script script(thread, ui.GetLocale());
        HWND sheet = thread.WaitSheet();
        ASSERT_TRUE(sheet);
        HWND page = pagetest::SheetCurrentPage(sheet);
        ASSERT_TRUE(page);
        EXPECT_NE(g_pageRecord, &ui.record()) << "the page works on the record itself";
        pagetest::Type(page, IDC_HEATRATE_NAME, L"ab");
        // The page has put 2 into its copy by now; the UI object's record must not show it yet.
        EXPECT_EQ(0, ui.record().Bytes[0]) << "typing reached the record before Apply";
        pagetest::SheetApply(sheet);
        EXPECT_EQ(c.applied, ui.record().Bytes[0]);
        // Typing goes on after Apply in the same page. The working copy has to stay in use and be
        // handed back a second time on OK.
        pagetest::Type(page, IDC_HEATRATE_NAME, L"abcd");
        EXPECT_EQ(c.okCloses, pagetest::SheetOkCloses(thread, sheet));
        ASSERT_TRUE(thread.Wait());
        EXPECT_EQ(c.final, ui.record().Bytes[0]);
        EXPECT_EQ("", thread.Error());
        EXPECT_THAT(script.Failures(), IsEmpty());
    }
    // The tests after this one use the same page and expect it to accept.
    g_refuse = false;
}

TEST_F(Windows, CancelOfASheetDropsWhatItsPagesCommitted) {
    TestUi ui;
    pagetest::UiThread thread([&] {
        return PageSheet::Run(ui, L"Test Sheet", {{kEditsTemplate, &CommittingPage::Procedure}},
                              nullptr, true);
    });
    HWND sheet = thread.WaitSheet();
    ASSERT_TRUE(sheet);
    pagetest::Type(pagetest::SheetCurrentPage(sheet), IDC_HEATRATE_NAME, L"abc");
    // Proves that the page did commit, so the 0 below means the change was dropped and not that it
    // never happened. It is read while the sheet is open, as the copy goes with the sheet.
    EXPECT_EQ(3, static_cast<uint8_t*>(g_pageRecord)[0]);
    pagetest::SheetCancel(sheet);
    ASSERT_TRUE(thread.Wait());
    EXPECT_EQ(0, ui.record().Bytes[0]);
}

TEST_F(Windows, ASheetPageSeesSetActiveAndVerifiesAndAppliesOnApply) {
    TestUi ui;
    // Built here and shown on the UI thread; it is declared before the thread so that it is still
    // there while the thread runs.
    prtPropSheet sheet;
    ASSERT_TRUE(sheet.Init(&ui, 1));
    sheet.SetCaption(L"Recorded");
    ASSERT_TRUE(sheet.AddPage(kEditsTemplate, &RecordingPage::Procedure));
    ASSERT_TRUE(sheet.AddPage(ppEPCGen2::kTemplate, &ppEPCGen2::WinProc));
    // Adding a page whose template is missing succeeds all the same. It is left out when the sheet
    // is shown and costs the other pages nothing.
    ASSERT_TRUE(sheet.AddPage(L"RFIDOPTIONS_NOT_THERE_YET", &RecordingPage::Procedure));
    // Cleared after the pages were added, so the name found at the end must have been noted by
    // Display.
    DialogService::ClearMissingTemplate();
    pagetest::UiThread thread([&] { return sheet.Display(nullptr); });
    HWND window = thread.WaitSheet();
    ASSERT_TRUE(window);
    // Three pages were added and two have a template.
    EXPECT_EQ(2, TabCtrl_GetItemCount(PropSheet_GetTabControl(window)));
    pagetest::SheetApply(window);
    pagetest::SheetCancel(window);
    ASSERT_TRUE(thread.Wait());
    // The sheet activates its current page again after Apply.
    EXPECT_EQ((std::vector<std::string>{"construct", "init", "refresh full", "set active", "verify",
                                        "apply", "set active", "cancel", "destroy"}),
              Paired(g_calls, EN_UPDATE));
    EXPECT_THAT(pagetest::UiLog(ui),
                ElementsAre("The page RFIDOPTIONS_NOT_THERE_YET is not part of this build yet"));
    EXPECT_EQ("RFIDOPTIONS_NOT_THERE_YET", DialogService::LastMissingTemplate().ToUtf8());
}
