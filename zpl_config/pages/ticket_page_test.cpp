// A page of the module's base over the real media controls in a real sheet under Xvfb: the
// framework's call order, a refresh that commits nothing it fills, a list filled again when
// its control's options change, a nested dialog's OK and Cancel, a refused OK, and Cancel
// after immediate commits leaving record and settings as they were; and a page's job on the
// UI object's stream.
#include "ExtPrintTicketDialogPage.h"
#include "MediaControls.h"
#include "PageProcedure.h"
#include "extui_test_support.h"
#include "ticket_page_test_ids.h"

#include "SpoolerInterface.h"
#include "ZplSettings.h"
#include "extstream.h"

#include "FrameworkStrings.h"
#include "PageSheet.h"
#include "extconfig.h"
#include "page_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

const wchar_t kPageTemplate[] = L"TEST_TICKET_PAGE";
const wchar_t kNestedTemplate[] = L"TEST_TICKET_NESTED";
const wchar_t kCutterModel[] = L"Cutter ZPL";
const char kCutterModels[] = R"({"Cutter ZPL": {"Model": {"~Cutter": true}, "Features": {}}})";

// What the pages did, in order (written on the UI thread, read by the test's).
class CallLog {
public:
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> lines;
        lines.swap(m_lines);
        return lines;
    }

private:
    std::mutex m_mutex;  // guards m_lines
    std::vector<std::string> m_lines;
};
CallLog g_log;
bool g_refuseOk = false;  // set by the test's thread while the UI thread waits for input

// The nested dialog: the interval kept in its control until OK commits it; Cancel reloads.
class IntervalDialog : public ExtPrintTicketDialogPage {
public:
    void Init() override {
        ExtPrintTicketDialogPage::Init();
        m_interval.Bind(this, IDC_TEST_NESTED_INTERVAL);
    }
    void Refresh(bool full) override {
        if (!full)
            return;
        m_refreshing = true;
        m_ticketDialogPage->InitializeDialogControl(m_interval, m_controls->Interval);
        m_refreshing = false;
    }
    bool Command(uint16_t id, uint16_t code, uint32_t) override {
        if (id != IDC_TEST_NESTED_INTERVAL || code != EN_UPDATE || m_refreshing)
            return false;
        m_ticketDialogPage->SetFromDialog(m_interval, m_controls->Interval);
        return true;
    }
    void Apply() override {
        m_ticketDialogPage->CommitFromDialog(m_interval, m_controls->Interval);
        prtpage::Apply();
    }
    void Cancel() override {
        prtpage::Cancel();
        m_controls->Interval->Initialize();
    }

private:
    UEdit m_interval;
    bool m_refreshing = false;
};

// The sheet's page: every change committed at once, the interval edit's EN_UPDATE too, with
// no refreshing check of its own (the framework drops what its refresh raises).
class MediaPage : public ExtPrintTicketDialogPage {
public:
    void Init() override {
        ExtPrintTicketDialogPage::Init();
        g_log.Add("Init");
        m_feedMode.Bind(this, IDC_TEST_FEED_MODE);
        m_pause.Bind(this, IDC_TEST_PAUSE);
        m_pauseLabel.Bind(this, IDC_TEST_PAUSE_LABEL);
        m_interval.Bind(this, IDC_TEST_INTERVAL);
    }
    void Refresh(bool full) override {
        g_log.Add(full ? "Refresh full" : "Refresh");
        m_ticketDialogPage->DisableCommits(GetGroup());
        if (full)
            m_ticketDialogPage->InitializeDialogControl(m_feedMode, m_controls->FeedMode);
        if (full || m_pauseGroup.Take()) {
            m_ticketDialogPage->InitializeDialogControl(m_pause, m_controls->CutPause, false);
            m_ticketDialogPage->InitializeDialogControl(m_pauseLabel, m_controls->CutPause);
            m_ticketDialogPage->InitializeDialogControl(m_interval, m_controls->Interval);
        }
        m_ticketDialogPage->EnableCommits(GetGroup());
    }
    bool Command(uint16_t id, uint16_t code, uint32_t) override {
        g_log.Add("Command " + std::to_string(id));
        switch (id) {
        case IDC_TEST_FEED_MODE:
            if (code == CBN_SELCHANGE &&
                m_ticketDialogPage->CommitFromDialog(m_feedMode, m_controls->FeedMode))
                m_pauseGroup.Set();
            return true;
        case IDC_TEST_PAUSE:
            if (code == CBN_SELCHANGE)
                m_ticketDialogPage->CommitFromDialog(m_pause, m_controls->CutPause);
            return true;
        case IDC_TEST_INTERVAL:
            if (code == EN_UPDATE &&
                m_ticketDialogPage->CommitFromDialog(m_interval, m_controls->Interval))
                g_log.Add("interval committed");
            return true;
        case IDC_TEST_NESTED:
            if (code == BN_CLICKED) {
                g_log.Add("nested " + std::to_string(DialogModal(kNestedTemplate,
                                                                 &PageProcedure<IntervalDialog>)));
                m_pauseGroup.Set();
            }
            return true;
        default:
            return false;
        }
    }
    bool VerifyOkay() override {
        g_log.Add("VerifyOkay");
        return !g_refuseOk;
    }
    void Apply() override {
        g_log.Add("Apply");
        prtpage::Apply();
    }
    void Cancel() override {
        g_log.Add("Cancel");
        prtpage::Cancel();
    }

private:
    UComboBox_Data<int> m_feedMode;
    UComboBox_Data<short> m_pause;
    UText m_pauseLabel;
    UEdit m_interval;
    UTrigger m_pauseGroup;
};

// A UI object on the cutter model with its controls registered and initialised from a
// record that holds the given feed mode, pauses and interval.
struct MediaUi {
    MediaUi(int16_t feedMode, int32_t interval)
        : t(kCutterModel, nullptr, L"USB001", uitest::Inline(kCutterModels)) {
        extconfig& record = Record();
        record.FeedMode = feedMode;
        record.CutPause = extconfig::kPauseEachLabel;
        record.NonCutPause = extconfig::kPauseInterval;
        record.Interval = interval;
        t.ui->RegisterPropertyControls(0);
        t.ui->GetPropertyControlFactory().AttachControls();
        t.ui->GetPropertyControlFactory().InitializeControls();
        g_log.Take();
        g_refuseOk = false;
    }
    extconfig& Record() { return *static_cast<extconfig*>(t.ui->GetConfig()); }
    pagetest::Snapshot Snapshot() {
        return pagetest::TakeSnapshot(t.ui->GetConfig(), GetDriverConfigSize(), t.printer.Name());
    }
    INT_PTR Run() {
        return PageSheet::Run(*t.ui, L"Media", {{kPageTemplate, &PageProcedure<MediaPage>}},
                              nullptr, true);
    }
    uitest::TestUi t;
};

// The index of the entry carrying data in a list of a page, -1 when none does.
int IndexOf(HWND page, int id, LPARAM data) {
    for (int i = 0; i < pagetest::ItemCount(page, id); ++i)
        if (SendDlgItemMessageW(page, id, CB_GETITEMDATA, i, 0) == data)
            return i;
    return -1;
}

}  // namespace

TEST(TicketPage, WhatARefreshFillsIsNotCommittedAndThePageSeesTheFrameworksOrder) {
    MediaUi m(extconfig::kFeedTear, 40);
    const pagetest::Snapshot before = m.Snapshot();
    pagetest::UiThread thread([&] { return m.Run(); });
    HWND sheet = thread.WaitSheet();
    ASSERT_TRUE(sheet);
    HWND page = pagetest::SheetCurrentPage(sheet);
    EXPECT_EQ("40", pagetest::Text(page, IDC_TEST_INTERVAL).ToUtf8());
    EXPECT_EQ(IndexOf(page, IDC_TEST_FEED_MODE, extconfig::kFeedTear),
              pagetest::Selection(page, IDC_TEST_FEED_MODE));
    EXPECT_EQ("", pagetest::Shot(sheet, "ticket_page_media"));
    EXPECT_TRUE(pagetest::SheetOkCloses(thread, sheet));
    ASSERT_TRUE(thread.Wait());
    EXPECT_EQ("", pagetest::Differences(before, m.Snapshot()));

    const std::vector<std::string> calls = g_log.Take();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ("Init", calls[0]);
    EXPECT_EQ("Refresh full", calls[1]);
    // Filling the edit raised its notifications inside the refresh; none was committed.
    EXPECT_EQ("Command 103", calls[2]);
    EXPECT_THAT(calls, testing::Not(testing::Contains("interval committed")));
    const auto verify = std::find(calls.begin(), calls.end(), "VerifyOkay");
    ASSERT_NE(calls.end(), verify);
    ASSERT_NE(calls.end(), verify + 1);
    EXPECT_EQ("Apply", *(verify + 1));
}

TEST(TicketPage, AListIsFilledAgainWhenItsOptionsChangeAndARefusedOkThenCancelLeavesAllAlone) {
    MediaUi m(extconfig::kFeedTear, 40);
    const pagetest::Snapshot before = m.Snapshot();
    const OString pauseText = m.t.ui->GetString(IDS_LABEL_PAUSE);
    const OString cutPauseText = m.t.ui->GetString(IDS_LABEL_CUT_PAUSE);
    pagetest::UiThread thread([&] { return m.Run(); });
    HWND sheet = thread.WaitSheet();
    ASSERT_TRUE(sheet);
    HWND page = pagetest::SheetCurrentPage(sheet);
    // Tearing off offers "never" among the pauses; cutting does not.
    EXPECT_EQ(5, pagetest::ItemCount(page, IDC_TEST_PAUSE));
    EXPECT_EQ(pauseText, pagetest::Text(page, IDC_TEST_PAUSE_LABEL));
    pagetest::Select(page, IDC_TEST_FEED_MODE,
                     IndexOf(page, IDC_TEST_FEED_MODE, extconfig::kFeedCut));
    EXPECT_EQ(4, pagetest::ItemCount(page, IDC_TEST_PAUSE));
    EXPECT_EQ(-1, IndexOf(page, IDC_TEST_PAUSE, extconfig::kPauseNone));
    EXPECT_EQ(cutPauseText, pagetest::Text(page, IDC_TEST_PAUSE_LABEL));
    pagetest::Type(page, IDC_TEST_INTERVAL, L"7");
    EXPECT_THAT(g_log.Take(), testing::Contains("interval committed"));

    g_refuseOk = true;
    EXPECT_FALSE(pagetest::SheetOkCloses(thread, sheet)) << "a refused OK keeps the sheet open";
    ASSERT_TRUE(thread.Wait());
    EXPECT_EQ("", pagetest::Differences(before, m.Snapshot()));
    // The controls read the record again: nothing of the cancelled sheet is left in them.
    EXPECT_EQ(extconfig::kFeedTear, m.t.ui->GetControls().FeedMode->GetSelectedOption());
    EXPECT_EQ(5, m.t.ui->GetControls().CutPause->GetOptions().GetCount());
    EXPECT_EQ(40, m.t.ui->GetControls().Interval->GetCurrentValue());
}

TEST(TicketPage, ANestedDialogsOkCommitsAndAnswersOneAndItsCancelReloadsTheControls) {
    MediaUi m(extconfig::kFeedTear, 40);
    pagetest::UiThread thread([&] { return m.Run(); });
    pagetest::Script script(thread, m.t.ui->GetLocale());
    int opened = 0;
    script.Dialog(kNestedTemplate, [&](HWND nested) {
        const bool ok = ++opened == 2;
        pagetest::Type(nested, IDC_TEST_NESTED_INTERVAL, ok ? L"88" : L"77");
        return ok ? IDOK : IDCANCEL;
    });
    HWND sheet = thread.WaitSheet();
    ASSERT_TRUE(sheet);
    HWND page = pagetest::SheetCurrentPage(sheet);
    g_log.Take();

    pagetest::Click(page, IDC_TEST_NESTED);
    EXPECT_THAT(g_log.Take(), testing::Contains("nested 2"));
    EXPECT_EQ(40, m.t.ui->GetControls().Interval->GetCurrentValue());
    EXPECT_EQ("40", pagetest::Text(page, IDC_TEST_INTERVAL).ToUtf8());

    pagetest::Click(page, IDC_TEST_NESTED);
    EXPECT_THAT(g_log.Take(), testing::Contains("nested 1"));
    EXPECT_EQ("88", pagetest::Text(page, IDC_TEST_INTERVAL).ToUtf8());
    EXPECT_EQ(40, m.Record().Interval) << "the sheet's copy holds it until OK";
    EXPECT_TRUE(pagetest::SheetOkCloses(thread, sheet));
    ASSERT_TRUE(thread.Wait());
    EXPECT_EQ(88, m.Record().Interval);
    EXPECT_THAT(script.Seen(),
                ElementsAre("dialog TEST_TICKET_NESTED", "dialog TEST_TICKET_NESTED"));
    EXPECT_THAT(script.Failures(), IsEmpty());
}

TEST(TicketPage, APagesJobRunsOnTheStreamUnderItsLockWithTheStoredPrefixes) {
    MemorySpooler sink;
    uitest::TestUi t(L"QZ Default ZPL", &sink);
    ZplSettings(t.Registry()).SetControlPrefix('^');
    ExtPrintTicketDialogPage page(t.ui.get());
    size_t jobsSeenByOtherUser = 0;
    std::thread other;
    EXPECT_TRUE(page.RunStreamJob(L"Head cleaning", [&](extstream& stream) {
        stream.WriteControlCommand("PH");
        // Another user of the stream gets it only once the job is out.
        other = std::thread([&] {
            extui::StreamGuard guard(*t.ui);
            jobsSeenByOtherUser = sink.Jobs().size();
        });
    }));
    other.join();
    EXPECT_EQ(1u, jobsSeenByOtherUser);
    ASSERT_EQ(1u, sink.Jobs().size());
    EXPECT_EQ("Head cleaning", sink.Jobs()[0].Name.ToUtf8());
    EXPECT_EQ("^PH", sink.Jobs()[0].Bytes.substr(0, 3));

    ExtPrintTicketDialogPage orphan;
    EXPECT_FALSE(orphan.RunStreamJob(L"nowhere", [](extstream&) { ADD_FAILURE(); }));
}
