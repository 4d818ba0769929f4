// The framework's windows under Xvfb: pages in real modal dialogs and sheets on a UI thread
// of their own, the item wrappers, message boxes, and the framework's own dialogs, driven
// through the page harness.
#include "DialogService.h"
#include "FrameworkDialogIds.h"
#include "FrameworkDialogs.h"
#include "FrameworkStrings.h"
#include "UControl.h"
#include "ppInformation.h"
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
const wchar_t kModelKey[] = L"CONFIG_ZPL:PrinterModel";
const char kModels[] = R"({"format": 1, "models": {"Plain": {"Model": {}}}})";
// Framework templates the test pages borrow: one with edits, one with a list.
const wchar_t* const kEditsTemplate = ppHeatRateAdjustment::kTemplate;
const wchar_t* const kListTemplate = ppSetCutterType::kTemplate;

void* CreatePlainModel() {
    return new PrinterModel();
}

// A UI object bound to a printer of its own (registry removed at the end) that records
// the heat-rate records it is asked to send.
class TestUi : public prtui {
public:
    explicit TestUi(bool directThermalOnly = false) : m_directThermalOnly(directThermalOnly) {
        if (!DriverFactory::IsRegistered(kModelKey))
            DriverFactory::Register(kModelKey, &CreatePlainModel);
        m_printer = testenv::UniqueName(L"pages");
        PrinterInfo info;
        info.PrinterName = m_printer;
        info.ModelName = L"Plain";
        info.PortName = L"USB001";
        info.Database = ModelDatabase::FromJson(kModels);
        init(&info, nullptr, 0, 0);
    }
    ~TestUi() override {
        const std::wstring key = std::wstring(ORegistry::kDefaultBase) + L"\\" + m_printer;
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
    }
    bool IsDirectThermalOnly() const override { return m_directThermalOnly; }
    bool SendHeatRateAdjustment(const HeatRateAdjustment& record) override {
        std::string line = record.Name.ToUtf8();
        for (int value : record.Values)
            line += " " + std::to_string(value);
        sent.push_back(line);
        return acceptHeatRates;
    }
    std::vector<std::string> Events() {
        OStringArray events;
        GetPrtUILog()->GetEvents(events);
        std::vector<std::string> out;
        for (const OString& e : events)
            out.push_back(e.ToUtf8());
        return out;
    }

    std::vector<std::string> sent;  // written on the UI thread, read after it ended
    bool acceptHeatRates = true;

private:
    bool m_directThermalOnly;
    std::wstring m_printer;
};

// --- a page that records its calls ----------------------------------------------------------

struct Behaviour {
    bool verify = true;         // what VerifyOkay answers
    bool applyBase = true;      // whether Apply reaches prtpage::Apply
    bool throwInInit = false;
    const wchar_t* nested = nullptr;  // opened by a click on IDOK's neighbour... see Command
};

std::vector<std::string> g_calls;  // the UI thread writes while the test thread waits
int g_pagesAlive = 0;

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
        m_name.Bind(this, IDC_HEATRATE_NAME);
    }
    void Refresh(bool full) override { g_calls.push_back(full ? "refresh full" : "refresh"); }
    bool Command(uint16_t id, uint16_t code, uint32_t /*value*/) override {
        g_calls.push_back("command " + std::to_string(id) + " " + std::to_string(code));
        if (id == IDC_HEATRATE_NAME && code == EN_UPDATE && m_name.GetText() == L"nested" &&
            behaviour().nested) {
            const INT_PTR result = DialogModal(behaviour().nested, &Procedure, GetParam());
            g_calls.push_back("nested " + std::to_string(result));
        }
        if (id == IDC_HEATRATE_NAME && code == EN_UPDATE && m_name.GetText() == L"ask") {
            const int answer = Message(IDS_SENSOR_LEVEL_INVALID, IDS_SENSOR_ADJUSTMENT,
                                       MB_YESNO | MB_ICONQUESTION);
            g_calls.push_back("answer " + std::to_string(answer));
        }
        return false;
    }
    bool VerifyOkay() override {
        g_calls.push_back("verify");
        return behaviour().verify;
    }
    void Apply() override {
        g_calls.push_back("apply");
        if (behaviour().applyBase)
            prtpage::Apply();
    }
    void Cancel() override { g_calls.push_back("cancel"); }
    bool SetActive() override {
        g_calls.push_back("set active");
        return true;
    }

    static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return Dispatch(hwnd, message, wParam, lParam, &MakePage<RecordingPage>);
    }

private:
    const Behaviour& behaviour() const { return *reinterpret_cast<const Behaviour*>(GetParam()); }
    UEdit m_name;
};

class ThrowingPage : public prtpage {
public:
    ThrowingPage() { throw std::runtime_error("no memory for the page"); }
    static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return Dispatch(hwnd, message, wParam, lParam, &MakePage<ThrowingPage>);
    }
};

std::string Shot(HWND window, const char* name) {
    const std::wstring path =
        testenv::ArtifactsDir() + L"\\pages_" + OString::FromUtf8(name).str() + L".bmp";
    // The harness's calls reach the window synchronously; a paint pass makes the shot whole.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendMessageW(window, WM_NULL, 0, 0);
    if (!testshot::SaveWindowShot(window, path))
        return "shot not saved";
    return testshot::IsBlank(path) ? "blank" : "";
}

// The calls with every command paired with the refresh after it ("command+refresh"), and
// only the commands of the given notification code kept.
std::vector<std::string> Paired(const std::vector<std::string>& calls, int keptCode) {
    std::vector<std::string> out;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].rfind("command ", 0) != 0) {
            out.push_back(calls[i]);
            continue;
        }
        const bool refreshed = i + 1 < calls.size() && calls[i + 1] == "refresh";
        const bool kept = calls[i].size() > 5 &&
                          calls[i].substr(calls[i].rfind(' ') + 1) == std::to_string(keptCode);
        if (kept)
            out.push_back(calls[i] + (refreshed ? "+refresh" : " without refresh"));
        if (refreshed)
            ++i;
    }
    return out;
}

class Windows : public testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_pagesAlive = 0;
    }
};
}  // namespace

TEST_F(Windows, APageSeesInitAFullRefreshCommandsWithRefreshesThenVerifyAndApplyOnOk) {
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
        prtpage opener(&ui);
        pagetest::UiThread thread([&] {
            return opener.DialogModal(kEditsTemplate, &RecordingPage::Procedure,
                                      reinterpret_cast<LPARAM>(&c.behaviour));
        });
        pagetest::Script script(thread, ui.GetLocale());
        HWND dialog = thread.WaitDialog(kEditsTemplate);
        ASSERT_TRUE(dialog);
        pagetest::Type(dialog, IDC_HEATRATE_NAME, L"ab");
        pagetest::Ok(dialog);
        if (!c.closesOnOk) {
            EXPECT_FALSE(thread.Wait(500)) << "the dialog closed";
            pagetest::Cancel(dialog);
        }
        ASSERT_TRUE(thread.Wait());
        EXPECT_EQ(c.closesOnOk ? IDOK : IDCANCEL, thread.Result());
        std::vector<std::string> expected = {"construct", "init", "refresh full",
                                             "command 3101 1024+refresh",
                                             "command 3101 1024+refresh", "verify"};
        if (c.behaviour.verify)
            expected.push_back("apply");
        if (!c.closesOnOk)
            expected.push_back("cancel");
        expected.push_back("destroy");
        EXPECT_EQ(expected, Paired(g_calls, EN_UPDATE));
        EXPECT_THAT(script.Failures(), IsEmpty());
    }
}

TEST_F(Windows, AnErrorWhileBuildingAPageEndsItsDialogAndReachesTheOpener) {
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
        pagetest::UiThread thread([&]() -> INT_PTR {
            try {
                return opener.DialogModal(kEditsTemplate, c.procedure,
                                          reinterpret_cast<LPARAM>(&behaviour));
            } catch (const std::runtime_error& e) {
                caught = e.what();
                return -7;
            }
        });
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
    std::vector<int> buttons = {IDOK, IDCANCEL};
    std::vector<prtui*> owners;
    script.Dialog(kListTemplate, [&](HWND nested) {
        owners.push_back(prtpage::FromWindow(nested)->GetOwner());
        const int button = buttons[owners.size() - 1];
        return button;
    });
    HWND dialog = thread.WaitDialog(kEditsTemplate);
    ASSERT_TRUE(dialog);
    // Each "nested" typed opens the nested dialog from the page's command.
    pagetest::Type(dialog, IDC_HEATRATE_NAME, L"nested");
    SendDlgItemMessageW(dialog, IDC_HEATRATE_NAME, WM_SETTEXT, 0, (LPARAM)L"");
    pagetest::Type(dialog, IDC_HEATRATE_NAME, L"nested");
    pagetest::Cancel(dialog);
    ASSERT_TRUE(thread.Wait());
    EXPECT_THAT(script.Failures(), IsEmpty());
    EXPECT_THAT(script.Seen(), ElementsAre("dialog " + OString(kListTemplate).ToUtf8(),
                                           "dialog " + OString(kListTemplate).ToUtf8()));
    EXPECT_THAT(owners, ElementsAre(&ui, &ui));
    std::vector<std::string> nested;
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
    script.Box(IDS_SENSOR_LEVEL_INVALID, IDNO);
    HWND dialog = thread.WaitDialog(kEditsTemplate);
    ASSERT_TRUE(dialog);
    pagetest::Type(dialog, IDC_HEATRATE_NAME, L"ask");
    pagetest::Cancel(dialog);
    ASSERT_TRUE(thread.Wait());
    EXPECT_THAT(script.Seen(), ElementsAre("box " + std::to_string(IDS_SENSOR_LEVEL_INVALID)));
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "answer " + std::to_string(IDNO)),
              g_calls.end());
    const std::string expected =
        DialogService::BoxLogLine(DialogService::BoxRequest{
                                      ui.GetString(IDS_SENSOR_LEVEL_INVALID),
                                      ui.GetString(IDS_SENSOR_ADJUSTMENT),
                                      MB_YESNO | MB_ICONQUESTION, dialog})
            .ToUtf8();
    EXPECT_THAT(ui.Events(), ElementsAre(expected));
}

TEST_F(Windows, AnUnexpectedBoxFailsTheScriptAtOnceAndIsClosed) {
    TestUi ui;
    prtpage opener(&ui);
    Behaviour behaviour;
    pagetest::UiThread thread([&] {
        return opener.DialogModal(kEditsTemplate, &RecordingPage::Procedure,
                                  reinterpret_cast<LPARAM>(&behaviour));
    });
    std::vector<std::string> failures;
    {
        pagetest::Script script(thread, ui.GetLocale());
        HWND dialog = thread.WaitDialog(kEditsTemplate);
        ASSERT_TRUE(dialog);
        pagetest::Type(dialog, IDC_HEATRATE_NAME, L"ask");
        failures = script.Failures();
        pagetest::Cancel(dialog);
        ASSERT_TRUE(thread.Wait());
    }
    ASSERT_EQ(1u, failures.size());
    EXPECT_NE(std::string::npos, failures[0].find(ui.GetString(IDS_SENSOR_LEVEL_INVALID).ToUtf8()));
}

TEST_F(Windows, ATemplateNotThereYetOpensNothingAndNamesItself) {
    TestUi ui;
    prtpage opener(&ui);
    pagetest::UiThread thread(
        [&] { return opener.DialogModal(L"DLG_NOT_THERE_YET", &RecordingPage::Procedure, 0); });
    ASSERT_TRUE(thread.Wait());
    EXPECT_EQ(-1, thread.Result());
    EXPECT_TRUE(g_calls.empty());
    EXPECT_THAT(ui.Events(), ElementsAre("no page for dialog \"DLG_NOT_THERE_YET\""));
}
