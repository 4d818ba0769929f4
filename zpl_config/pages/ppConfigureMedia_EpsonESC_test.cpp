// The ESC/Label media configuration dialog on real windows under Xvfb, opened by the
// configure action over the fake printer's media replies on loopback: what the dialog shows
// of each reply, and the one format its OK writes into the action's job (the two
// configuration queries come first, each on a connection of its own).
#include "EscLabelMedia.h"
#include "extui_test_support.h"

#include "EscLabelStrings.h"
#include "FrameworkStrings.h"
#include "MediaPageIds.h"
#include "PrinterActions.h"
#include "fake_printer_log.h"
#include "page_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {
const wchar_t kCwc4[] = L"Epson CW-C4000";
const wchar_t kCwc6[] = L"Epson CW-C6000";
const wchar_t kOther[] = L"QZ ESC Label";
// An ESC/Label model outside CW, with label-top limits, LED notification and colour reduction.
const char kOtherModel[] = R"({"QZ ESC Label": {
    "Model": {"ResolutionX": 300, "ResolutionY": 300, "~LabelTop.Min": -60, "~LabelTop.Max": 60},
    "Features": {"~Language.ESCLabel": true, "~LED.Notification": true,
                 "~Color.Reduction.Min": 0, "~Color.Reduction.Max": 4,
                 "~Media.Settings.Source": ["IR:Internal", "ER:External"],
                 "~Media.Settings.Shape": ["RP:Roll", "FP:Fanfold"],
                 "~Media.Settings.LeftAdjust.Min": -20, "~Media.Settings.LeftAdjust.Max": 20}}})";
const wchar_t kTemplate[] = L"DLG_EPSON_CONFIGURE_MEDIA";
const wchar_t kTemplateCwc4[] = L"DLG_EPSON_CONFIGURE_MEDIA_CWC4XXX";
const size_t kQueries = 2;  // the action asks twice

// The texts of a combo box's items.
std::vector<std::string> Items(HWND dialog, int id) {
    std::vector<std::string> items;
    for (int i = 0; i < pagetest::ItemCount(dialog, id); ++i)
        items.push_back(pagetest::ItemText(dialog, id, i).ToUtf8());
    return items;
}
std::string Selected(HWND dialog, int id) {
    const int index = pagetest::Selection(dialog, id);
    return index < 0 ? "" : pagetest::ItemText(dialog, id, index).ToUtf8();
}

// The configure action with its dialog: drive reads and changes the dialog, which then ends
// with OK or Cancel. Answers the connections the printer saw meanwhile.
struct MediaRun {
    const char* shot;
    const wchar_t* model;
    const char* replySet;
    std::function<void(HWND, const prtpage&)> drive;
    bool ok;
    bool enter = false;  // OK by the Enter key in the item that has the focus
};
std::vector<std::string> RunConfigure(const MediaRun& run) {
    const bool other = OString(run.model) == kOther;
    uitest::TestUi t(run.model, nullptr, OString(fakeprinter::Port(run.replySet)),
                     other ? uitest::Inline(kOtherModel) : nullptr);
    const size_t before = fakeprinter::Connections(run.replySet).size();
    pagetest::UiThread thread([&]() -> INT_PTR {
        t.ui->PrinterAction(t.page.get(), PA_CONFIGURE);
        return 0;
    });
    pagetest::Script script(thread, t.ui->GetLocale());
    HWND dialog = thread.WaitDialog(OString(run.model) == kCwc4 ? kTemplateCwc4 : kTemplate);
    if (!dialog) {
        ADD_FAILURE() << "no dialog";
        return {};
    }
    if (run.drive)
        run.drive(dialog, *t.page);
    EXPECT_EQ("", pagetest::Shot(dialog, std::string("zplmedia_") + run.shot));
    if (run.enter)
        pagetest::Press(dialog, VK_RETURN);
    else if (run.ok)
        pagetest::Ok(dialog);
    else
        pagetest::Cancel(dialog);
    EXPECT_TRUE(thread.Wait());
    EXPECT_EQ("", thread.Error());
    EXPECT_THAT(script.Failures(), IsEmpty());
    const std::vector<std::string> all = fakeprinter::Connections(run.replySet);
    return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
}

// Lines of a format, each with its end of line.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string bytes;
    for (const char* line : lines)
        bytes += std::string(line) + "\r\n";
    return bytes;
}

// Lines of a format replaced by none, one or more lines.
using Edits = std::map<std::string, std::vector<const char*>>;
std::string Edited(std::initializer_list<const char*> lines, const Edits& edits) {
    std::string bytes;
    for (const char* line : lines) {
        const auto edit = edits.find(line);
        if (edit == edits.end())
            bytes += Lines({line});
        else
            for (const char* replacement : edit->second)
                bytes += Lines({replacement});
    }
    return bytes;
}

// What OK sends back for the CW-C4xxx reply as reported, edited.
std::string Cwc4Format(const Edits& edits = {}) {
    return Edited({"^XA", "^S(CLM,D,M", "^S(CLM,F,CL", "^S(CLS,G,48", "^S(CLM,P,ER", "^S(CLM,S,RP",
                   "^S(CMV,S,E", "^S(CMV,C,5", "^S(CMV,O,C", "^S(CMV,I,100", "^S(CMV,A,E",
                   "^S(CMN,S,E", "^S(CLE,T,0", "^S(CLE,M,12", "^S(CLP,O,10", "^S(CWR,P,Y", "^MFN,C",
                   "^JUS", "^XZ"},
                  edits);
}

// What OK sends back for the other model's reply as reported, edited.
std::string OtherFormat(const Edits& edits = {}) {
    return Edited({"^XA", "^S(CLM,D,W", "^S(CLM,F,DL", "^S(CLM,P,ER", "^S(CLM,S,FP", "^S(CMV,S,D",
                   "^S(CLE,T,60", "^S(CLE,M,5", "^S(CWR,P,Y", "^S(CSL,N,E", "^S(CPC,B,2", "^JUS",
                   "^XZ"},
                  edits);
}
}  // namespace

TEST(MediaDialog, OkWritesTheShownConfigurationAsOneStoredFormatIntoTheActionsJob) {
    const struct {
        MediaRun run;
        std::string format;
    } cases[] = {
        {{"cwc4_as_reported", kCwc4, "media",
          [](HWND d, const prtpage& page) {
              // Form "CL" with letter "M" is continuous paper.
              EXPECT_EQ(page.GetString(IDS_MEDIA_ESC_CONTINUOUS_PAPER).ToUtf8(),
                        Selected(d, IDC_MEDIA_TYPE));
              EXPECT_EQ(page.GetString(IDS_MEDIA_EXTERNAL).ToUtf8(), Selected(d, IDC_MEDIA_SOURCE));
              EXPECT_EQ(page.GetString(IDS_MEDIA_ROLL).ToUtf8(), Selected(d, IDC_MEDIA_SHAPE));
              EXPECT_TRUE(pagetest::Checked(d, IDC_MEDIA_NOZZLE_CLEANING));
              EXPECT_TRUE(pagetest::Checked(d, IDC_MEDIA_REWIND));
              EXPECT_EQ("100", pagetest::Text(d, IDC_MEDIA_NOZZLE_INTERVAL).ToUtf8());
              // The tip position belongs to marked media only.
              EXPECT_FALSE(pagetest::Enabled(d, IDC_MEDIA_TIP_POSITION));
              EXPECT_EQ("", pagetest::Text(d, IDC_MEDIA_TIP_POSITION).ToUtf8());
          },
          true},
         Cwc4Format()},
        {{"cwc4_nozzle_check_off", kCwc4, "media",
          [](HWND d, const prtpage&) {
              pagetest::Click(d, IDC_MEDIA_NOZZLE_CHECK);
              EXPECT_FALSE(pagetest::Enabled(d, IDC_MEDIA_NOZZLE_MODE));
              EXPECT_FALSE(pagetest::Enabled(d, IDC_MEDIA_NOZZLE_INTERVAL));
          },
          true},
         Cwc4Format({{"^S(CMV,S,E", {"^S(CMV,S,D"}},
                     {"^S(CMV,C,5", {}},
                     {"^S(CMV,O,C", {}},
                     {"^S(CMV,I,100", {}},
                     {"^S(CMV,A,E", {}},
                     {"^S(CMN,S,E", {}}})},
        {{"cwc4_internal_source", kCwc4, "media",
          [](HWND d, const prtpage& page) {
              const std::string roll = page.GetString(IDS_MEDIA_ROLL).ToUtf8();
              pagetest::Select(d, IDC_MEDIA_SOURCE, 0);  // "IR" comes first
              EXPECT_EQ(page.GetString(IDS_MEDIA_INTERNAL).ToUtf8(), Selected(d, IDC_MEDIA_SOURCE));
              EXPECT_EQ(std::vector<std::string>{roll}, Items(d, IDC_MEDIA_SHAPE));
              EXPECT_EQ(roll, Selected(d, IDC_MEDIA_SHAPE));
              // Marked media has a tip position.
              pagetest::Select(d, IDC_MEDIA_TYPE, 3);  // item data 9
              EXPECT_TRUE(pagetest::Enabled(d, IDC_MEDIA_TIP_POSITION));
          },
          true},
         Cwc4Format({{"^S(CLM,D,M", {"^S(CLM,D,N"}},
                     {"^S(CLM,P,ER", {"^S(CLM,P,IR"}},
                     {"^S(CLP,O,10", {"^S(CLP,O,10", "^S(CLP,T,5"}}})},
        {{"cwc4_nozzle_typed", kCwc4, "media",
          [](HWND d, const prtpage&) {
              pagetest::Select(d, IDC_MEDIA_NOZZLE_MODE, 1);  // "N"
              pagetest::Type(d, IDC_MEDIA_NOZZLE_INTERVAL, L"9999");
              pagetest::Type(d, IDC_MEDIA_NOZZLE_THRESHOLD, L"3");
              pagetest::Focus(d, IDC_MEDIA_TOP_MARGIN);
              EXPECT_EQ("500", pagetest::Text(d, IDC_MEDIA_NOZZLE_INTERVAL).ToUtf8());
          },
          true},
         Cwc4Format({{"^S(CMV,C,5", {"^S(CMV,C,3"}},
                     {"^S(CMV,O,C", {"^S(CMV,O,N"}},
                     {"^S(CMV,I,100", {"^S(CMV,I,500"}}})},
        {{"cwc4_nozzle_defaults", kCwc4, "media",
          [](HWND d, const prtpage&) {
              pagetest::Click(d, IDC_MEDIA_NOZZLE_CHECK);
              EXPECT_FALSE(pagetest::Enabled(d, IDC_MEDIA_NOZZLE_CLEANING));
              pagetest::Click(d, IDC_MEDIA_NOZZLE_DEFAULTS);
              EXPECT_TRUE(pagetest::Checked(d, IDC_MEDIA_NOZZLE_CLEANING));
              EXPECT_TRUE(pagetest::Checked(d, IDC_MEDIA_NOZZLE_CHECK));
              EXPECT_TRUE(pagetest::Enabled(d, IDC_MEDIA_NOZZLE_INTERVAL));
              EXPECT_EQ("500", pagetest::Text(d, IDC_MEDIA_NOZZLE_INTERVAL).ToUtf8());
          },
          true},
         Cwc4Format({{"^S(CMV,C,5", {"^S(CMV,C,6"}}, {"^S(CMV,I,100", {"^S(CMV,I,500"}}})},
        {{"cwc6", kCwc6, "media",
          [](HWND d, const prtpage& page) {
              for (int id : {IDC_MEDIA_COLOR_REDUCTION, IDC_MEDIA_COLOR_REDUCTION_VALUE,
                             IDC_MEDIA_COLOR_GROUP, IDC_MEDIA_COLOR_REDUCTION_LABEL,
                             IDC_MEDIA_COLOR_REDUCTION_LOW, IDC_MEDIA_COLOR_REDUCTION_HIGH,
                             IDC_MEDIA_LED_NOTIFICATION})
                  EXPECT_FALSE(pagetest::Visible(d, id)) << id;
              EXPECT_TRUE(pagetest::Visible(d, IDC_MEDIA_AUTO_NOZZLE_CHECK));
              // An interval of 0 on a model with no nozzle check mode is mode 0.
              EXPECT_EQ(page.GetString(IDS_NOZZLE_MODE_NONE).ToUtf8(),
                        Selected(d, IDC_MEDIA_NOZZLE_MODE));
              EXPECT_FALSE(pagetest::Enabled(d, IDC_MEDIA_NOZZLE_THRESHOLD));
              // The internal source offers no fanfold shape.
              EXPECT_EQ(std::vector<std::string>{page.GetString(IDS_MEDIA_ROLL).ToUtf8()},
                        Items(d, IDC_MEDIA_SHAPE));
          },
          true},
         Lines({"^XA", "^S(CLM,D,N", "^S(CLM,P,IR", "^S(CLM,S,RP", "^S(CMV,S,E", "^S(CMV,C,3",
                "^S(CMV,I,0", "^S(CMV,A,N", "^S(CLE,T,0", "^S(CLE,M,-6", "^S(CWR,P,N", "^MFF,L",
                "^JUS", "^XZ"})},
        {{"other_model", kOther, "media",
          [](HWND d, const prtpage&) {
              EXPECT_FALSE(pagetest::Visible(d, IDC_MEDIA_AUTO_NOZZLE_CHECK));
              EXPECT_TRUE(pagetest::Visible(d, IDC_MEDIA_COLOR_REDUCTION));
              EXPECT_TRUE(pagetest::Checked(d, IDC_MEDIA_LED_NOTIFICATION));
              // 200 dots reported, 60 the model's most: 5.08 mm at 300 dpi.
              EXPECT_EQ("5.08", pagetest::Text(d, IDC_MEDIA_TOP_MARGIN).ToUtf8());
              // No action reported: nothing selected, and nothing of them sent.
              EXPECT_EQ(-1, pagetest::Selection(d, IDC_MEDIA_POWER_UP));
              EXPECT_EQ(-1, pagetest::Selection(d, IDC_MEDIA_HEAD_CLOSE));
          },
          true},
         OtherFormat()},
        {{"other_model_power_up_only", kOther, "media",
          [](HWND d, const prtpage&) { pagetest::Select(d, IDC_MEDIA_POWER_UP, 1); }, true},
         OtherFormat()},
        // Typed beyond the model's limits and confirmed with Enter at once: no refresh ran.
        {{"other_model_typed_enter", kOther, "media",
          [](HWND d, const prtpage&) {
              pagetest::Type(d, IDC_MEDIA_LEFT_MARGIN, L"5");
              pagetest::Type(d, IDC_MEDIA_TOP_MARGIN, L"9");
              EXPECT_EQ("9", pagetest::Text(d, IDC_MEDIA_TOP_MARGIN).ToUtf8());
          },
          true, true},
         OtherFormat({{"^S(CLE,M,5", {"^S(CLE,M,20"}}})},
        {{"other_model_typed", kOther, "media",
          [](HWND d, const prtpage&) {
              pagetest::Type(d, IDC_MEDIA_TOP_MARGIN, L"9");
              pagetest::Type(d, IDC_MEDIA_LEFT_MARGIN, L"1");
              EXPECT_EQ("5.08", pagetest::Text(d, IDC_MEDIA_TOP_MARGIN).ToUtf8());
              pagetest::Slide(d, IDC_MEDIA_COLOR_REDUCTION, 4);
              EXPECT_EQ("4", pagetest::Text(d, IDC_MEDIA_COLOR_REDUCTION_VALUE).ToUtf8());
              pagetest::Click(d, IDC_MEDIA_LED_NOTIFICATION);
              pagetest::Click(d, IDC_MEDIA_ACTION_DEFAULTS);
          },
          true},
         OtherFormat({{"^S(CLE,M,5", {"^S(CLE,M,12"}},
                      {"^S(CWR,P,Y", {"^S(CWR,P,Y", "^MFN,N"}},
                      {"^S(CSL,N,E", {"^S(CSL,N,D"}},
                      {"^S(CPC,B,2", {"^S(CPC,B,4"}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run.shot);
        const std::vector<std::string> sent = RunConfigure(c.run);
        ASSERT_EQ(kQueries + 1, sent.size());
        EXPECT_EQ(c.format, sent.back());
    }
}

TEST(MediaDialog, AReplyCutByThePrintersCloseShowsTheFailureInsteadOfTheDialog) {
    // The printer closes inside the last field of its reply: nothing is shown as its values.
    uitest::TestUi t(kCwc4, nullptr, OString(fakeprinter::Port("mediacut")));
    const size_t before = fakeprinter::Connections("mediacut").size();
    pagetest::UiThread thread([&]() -> INT_PTR {
        t.ui->PrinterAction(t.page.get(), PA_CONFIGURE);
        return 0;
    });
    pagetest::Script script(thread, t.ui->GetLocale());
    script.Box(IDS_MEDIA_CONFIGURATION_FAILED, IDOK);
    EXPECT_TRUE(thread.Wait());
    EXPECT_EQ("", thread.Error());
    EXPECT_THAT(script.Failures(), IsEmpty()) << "no dialog opened";
    // The page of the action has no window: its box shows all the same, and is logged.
    EXPECT_THAT(script.Seen(),
                ElementsAre("box " + std::to_string(IDS_MEDIA_CONFIGURATION_FAILED)));
    const std::vector<std::string> log = pagetest::UiLog(*t.ui);
    ASSERT_EQ(1u, log.size());
    EXPECT_NE(std::string::npos,
              log[0].find(t.ui->GetString(IDS_MEDIA_CONFIGURATION_FAILED).ToUtf8()))
        << log[0];
    EXPECT_EQ(before + 1, fakeprinter::Connections("mediacut").size()) << "asked once, no job";
}

TEST(MediaDialog, CancelSendsNothingAfterTheQueries) {
    const std::vector<std::string> sent = RunConfigure(
        {"cwc4_cancel", kCwc4, "media",
         [](HWND d, const prtpage&) { pagetest::Click(d, IDC_MEDIA_NOZZLE_CHECK); }, false});
    EXPECT_EQ(kQueries, sent.size());
}

TEST(MediaDialog, TheReplyReaderFindsValuesNineCharactersAfterTheirKeyAndNeverPastTheReply) {
    using esclabelmedia::Reply;
    const struct {
        const char* what;
        std::string reply;
        const char* key;
        bool found;
        int32_t number;
        char letter;
    } cases[] = {
        {"a letter", "\x02^S(CLM,D,M\x03\r\n", esclabelmedia::kDetection, true, 0, 'M'},
        {"a key of 8 characters and its comma", "\x02^S(CWR,P,Y\x03\r\n", esclabelmedia::kRewind,
         true, 0, 'Y'},
        {"a number runs to the ETX", "\x02^S(CLE,T,-12\x03\r\n", esclabelmedia::kTopMargin, true,
         -12, '-'},
        {"a number has at most nine characters", "\x02^S(CMV,I,1234567890\x03",
         esclabelmedia::kNozzleInterval, true, 123456789, '1'},
        {"a number at the reply's end", "\x02^S(CMV,I,42", esclabelmedia::kNozzleInterval, true, 42,
         '4'},
        {"a key at the reply's end", "\x02^S(CWR,P", esclabelmedia::kRewind, false, 0, 0},
        {"a value that would start at the end", "\x02^S(CWR,P,", esclabelmedia::kRewind, false, 0,
         0},
        {"a missing key", "\x02^S(CLM,D,M\x03", esclabelmedia::kRewind, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply(c.reply);
        char letter = 0;
        int32_t number = 0;
        EXPECT_EQ(c.found, reply.Letter(c.key, letter));
        EXPECT_EQ(c.found, reply.Number(c.key, number));
        EXPECT_EQ(c.letter, letter);
        EXPECT_EQ(c.number, number);
    }
    uint16_t code = 0;
    EXPECT_FALSE(Reply("\x02^S(CLM,P,I").Code(esclabelmedia::kSource, code)) << "one letter of two";
    EXPECT_TRUE(Reply("\x02^S(CLM,P,IR").Code(esclabelmedia::kSource, code));
    EXPECT_EQ(esclabelmedia::kSourceInternal, code);
    // Without a resolution, lengths read and go out as 0.
    EXPECT_EQ(0, esclabelmedia::DotsToMicrons(12, 0));
    EXPECT_EQ(0, esclabelmedia::MicronsToDots(508, 0));
    EXPECT_EQ(508, esclabelmedia::DotsToMicrons(12, 600));
}

TEST(MediaDialog, AReportedLetterAndFormSelectTheirMediaType) {
    const struct {
        char letter;
        const char* form;
        bool cwc4xxx;
        int32_t type;
    } cases[] = {
        {'M', nullptr, false, 3},  {'N', nullptr, false, 7}, {'W', nullptr, false, 2},
        {'X', nullptr, false, -1}, {'M', nullptr, true, -1}, {'M', "DL", true, 3},
        {'W', "DL", true, 2},      {'N', "DL", true, -1},    {'N', "CL", true, 9},
        {'M', "CL", true, 10},     {'W', "CL", true, -1},    {'N', "CP", true, 7},
        {'M', "CP", true, 8},      {'M', "WB", true, 11},    {'N', "WB", true, 255},
        {'M', "ZZ", true, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + (c.form ? c.form : "-"));
        EXPECT_EQ(c.type, esclabelmedia::MediaTypeFromReply(c.letter, c.form, c.cwc4xxx));
    }
}
