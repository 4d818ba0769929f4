// Golden job streams of the print device: the job order, every page type, copies and
// serialisation, variable page length, framing off, the job end and the cut settings.
#include "print_test_support.h"

#include "PageRunner.h"

#include <gtest/gtest.h>

using printtest::DeviceFixture;

namespace {

// Pieces of a job, built from the framing rules.
// The printer setup of the fixture's record: the printer's media (the inline model takes no
// gap media), tear-off, reprint after errors.
const std::string kPrinterSetup = "^SZ2^JMA\r\n^MCY^PMN\r\n^PW812\r\n^MMT\r\n^JZY\r\n";
// The setup block is a complete format of its own, closed by ^XZ before the page's format opens.
// Expected streams therefore put it in front of each page's ^XA, and a job of two pages contains
// it twice.
const std::string kSetup = "^XA\r\n" + kPrinterSetup + "^LH0,0^LRN\r\n^XZ\r\n";
// A page on which nothing was drawn still prints: it gets this one field with a single blank as
// data, so ^PQ has a label to count.
const std::string kFiller = "^FO0,0\r\n^AA,N,9,5^FD ^FS\r\n";
// Model description with a cutter that can also cut partially. Tests that set a cutting feed mode
// pass it to the fixture, so that the setup block answers with ^MMC instead of the tear-off ^MMT.
const char kCutter[] = "\"Model\":{\"~Cutter\":true,\"~Cutter.PartialCut\":true},\"Features\":{}";
// What AddData("Hello") turns into: the fixture places the field at 10,20 and no font command is
// written for it.
const std::string kField = "^FO10,20\r\n^FDHello^FS\r\n";

// Runs one page without drawing anything, so a normal page comes out as the filler label. The
// geometry goes in before StartPage, because StartPage writes the setup block from it.
std::string RunPage(DeviceFixture& f, int32_t type, int32_t copies = 1) {
    PageDescription page;
    page.Type = type;
    page.Copies = copies;
    PageRunner::SetPageGeometry(f.device, page);
    f.device.StartPage();
    f.device.PrepareFormatCaching();
    f.device.EndPage();
    return std::string();
}

// A page of the type with one data field; EndPage's answer.
bool RunPageWithField(DeviceFixture& f, int32_t type) {
    PageDescription page;
    page.Type = type;
    PageRunner::SetPageGeometry(f.device, page);
    f.device.StartPage();
    f.AddData("Hello");
    // Preparing the cache comes after the fields are drawn and before EndPage writes them. The
    // stored and recalled pages of these tests rely on this order to get their ^DF and ^XF names.
    f.device.PrepareFormatCaching();
    return f.device.EndPage();
}

// The order follows the framework: the reset clears field numbers and names of an earlier job,
// BeginJob reads the model's dialect and the compatibility flag, and StartDoc follows. Tests that
// need a user text, an encoding or a registry value at the start of the stream set it before this
// runs.
void StartJob(DeviceFixture& f) {
    PageRunner::SetPageGeometry(f.device, PageDescription());
    f.device.ResetJobState();
    f.device.BeginJob();
    f.device.StartDoc();
}

TEST(ExtDev, EmptyNormalPagePrintsOneFillerLabel) {
    DeviceFixture f;
    StartJob(f);
    RunPage(f, prtdev::PageNormal);
    f.device.EndDoc();
    EXPECT_EQ(f.Bytes(), kSetup + "^XA\r\n" + kFiller + "^PQ1,0,1,Y\r\n^XZ\r\n");
    // The number after StartPage is the quantity reported to the monitor. The first two pairs
    // report 0 labels, and only the third carries the 1 that also stands in ^PQ1.
    const std::vector<std::string> events = {"StartPage 0", "EndPage", "StartPage 0", "EndPage",
                                             "StartPage 1", "EndPage", "EndJob"};
    EXPECT_EQ(f.device.GetEvents(), events);
}

// Each row runs in a fresh job, so the stored format is always numbered KTFMT000. PageNothing and
// the unlisted type 3 write no page format, yet their setup block is still expected.
TEST(ExtDev, EveryPageTypeWritesItsOwnRoad) {
    struct Case {
        int32_t type;
        std::string page;  // after the setup block
        std::string end;   // EndDoc
        // Fields the device still holds after EndPage. Only PageNothing leaves its field in place;
        // type 3 prints nothing either, but its field is gone.
        size_t fieldsLeft;
    } cases[] = {
        {prtdev::PageNormal, "^XA\r\n" + kField + "^PQ1,0,1,Y\r\n^XZ\r\n", "", 0},
        {prtdev::PageTemplateSerial, "^XA\r\n" + kField + "^PQ1,0,1,Y\r\n^XZ\r\n", "", 0},
        {prtdev::PageFormatOnly, "^XA\r\n^DFR:KTFMT000.ZPL^FS\r\n" + kField + "^XZ\r\n", "", 0},
        // A recall fetches what the job stored before it (a name never stored is refused).
        {prtdev::PageRecall,
         "^XA\r\n^DFR:KTFMT000.ZPL^FS\r\n" + kField + "^XZ\r\n" + kSetup +
             "^XA\r\n^XFR:KTFMT000.ZPL^FS\r\n^FN1^FDHello^FS\r\n^PQ1,0,1,Y\r\n^XZ\r\n",
         "", 0},
        {prtdev::PageStoreTemplate, "^XA\r\n" + kField + "^ISR:KT_TEMP.GRF,N^XZ\r\n",
         "^XA\r\n^IDR:KT_TEMP.GRF^XZ\r\n", 0},
        {prtdev::PageNothing, "", "", 1},
        {prtdev::PageOverTemplate,
         "^XA\r\n^ILR:KT_TEMP.GRF^FS\r\n" + kField + "^PQ1,0,1,Y\r\n^XZ\r\n", "", 0},
        {3, "", "", 0},
    };
    for (const Case& c : cases) {
        DeviceFixture f;
        StartJob(f);
        // The recall row needs a format stored earlier in the same job. Its expected text
        // therefore holds both pages, with a second setup block between them, while the leading
        // kSetup belongs to the storing page.
        if (c.type == prtdev::PageRecall)
            RunPageWithField(f, prtdev::PageFormatOnly);
        RunPageWithField(f, c.type);
        EXPECT_EQ(f.device.GetFieldCount(), c.fieldsLeft) << c.type;
        // EndDoc adds text in one row only: after PageStoreTemplate it deletes the stored image
        // with ^ID, in a format of its own.
        f.device.EndDoc();
        EXPECT_EQ(f.Bytes(), kSetup + c.page + c.end) << "page type " << c.type;
    }
}

// Three copies of two serial labels give a total of 3 x 2 = 6. ^PQ6,0,3 asks for six labels with
// three replicates of each serial number, so the printer steps the ^SN value once after every
// third label.
TEST(ExtDev, CopiesAndSerialisation) {
    DeviceFixture f;
    StartJob(f);
    PageDescription page;
    page.Type = prtdev::PageTemplateSerial;
    page.Copies = 3;
    page.SerialCount = 2;
    page.Serialized = true;
    PageRunner::SetPageGeometry(f.device, page);
    f.device.StartPage();
    f.AddData("A001", FieldData::FlagSerialized);
    f.device.PrepareFormatCaching();
    f.device.EndPage();
    EXPECT_EQ(f.Bytes(), kSetup + "^XA\r\n^FO10,20\r\n^SNA001,1,Y^FS\r\n^PQ6,0,3,Y\r\n^XZ\r\n");
    // Events 0 and 1 are the setup block's own pair, so index 2 is the printed page, and it
    // reports the full quantity of 6 rather than the 3 copies.
    EXPECT_EQ(f.device.GetEvents()[2], "StartPage 6");
}

// 65536 copies of 65536 serial labels wrapped to "^PQ0" in 32 bits; the printer takes no
// more than the model's maximum quantity.
TEST(ExtDev, CopiesTimesSerialCountNeverWrapsAndIsCapped) {
    // The total and the replicates are limited separately. In the first row the product 65536 x
    // 65536 is cut to 99999999 while the replicates stay 65536, which is below the limit; in the
    // second row both values are cut.
    struct Case {
        int32_t copies, serialCount;
        bool serialized;
        const char* trailer;
    } cases[] = {
        {65536, 65536, true, "^PQ99999999,0,65536,Y\r\n"},
        // Replicates too stay within what ^PQ takes.
        {2147483647, 2147483647, true, "^PQ99999999,0,99999999,Y\r\n"},
        {2147483647, 1, false, "^PQ99999999,0,99999999,Y\r\n"},
        {3, 2, true, "^PQ6,0,3,Y\r\n"},
    };
    for (const Case& c : cases) {
        DeviceFixture f;
        StartJob(f);
        PageDescription page;
        page.Type = prtdev::PageTemplateSerial;
        page.Copies = c.copies;
        page.SerialCount = c.serialCount;
        page.Serialized = c.serialized;
        PageRunner::SetPageGeometry(f.device, page);
        f.device.StartPage();
        f.device.PrepareFormatCaching();
        f.device.EndPage();
        const std::string job = f.Bytes();
        // Only the trailer is searched for, because the rows differ in nothing else of the stream.
        EXPECT_NE(job.find(c.trailer), std::string::npos)
            << c.copies << "x" << c.serialCount << "\n"
            << job;
    }
}

// A stored or recalled format's name enters ^DF or ^XF: a name that would end the command, or
// that the printer does not store, fails the page, and nothing of the page is written.
TEST(ExtDev, ATemplateNameThatCouldEndTheCommandFailsThePage) {
    // The rows mix both page types, since storing and recalling check the name by the same rule.
    // The two rows of repeated L differ by one letter and pin the length limit: 17 is refused, 16
    // passes.
    struct Case {
        int32_t type;
        const char* name;
        bool refused;
    } cases[] = {
        {prtdev::PageFormatOnly, "Q^XZ~JR", true},
        {prtdev::PageRecall, "Q^XZ~JR", true},
        {prtdev::PageFormatOnly, "A,B", true},
        {prtdev::PageRecall, "*", true},
        {prtdev::PageFormatOnly, "SHIP\x81", true},
        {prtdev::PageFormatOnly, "SHIPPING_2", false},
        // Only names the printer stores: 1 to 16 letters, digits or _, a drive, an extension.
        {prtdev::PageFormatOnly, "SHIPPING-2", true},
        {prtdev::PageFormatOnly, "LLLLLLLLLLLLLLLLL", true},
        {prtdev::PageFormatOnly, "LLLLLLLLLLLLLLLL", false},
        {prtdev::PageRecall, "../../X", true},
        {prtdev::PageRecall, "..", true},
        {prtdev::PageFormatOnly, "R:", true},
        {prtdev::PageFormatOnly, "A B", true},
        {prtdev::PageFormatOnly, "E:SHIP.ZPL", false},
        {prtdev::PageFormatOnly, "E:SHIP.ZPLX", true},
    };
    for (const Case& c : cases) {
        DeviceFixture f;
        StartJob(f);
        f.device.SetTemplateName(OString::FromUtf8(c.name));
        // EndPage carries the refusal: it answers false for a bad name, and the reason is then
        // read from the page error.
        EXPECT_EQ(RunPageWithField(f, c.type), !c.refused) << c.name;
        const std::string job = f.Bytes();
        if (c.refused) {
            // Looking for pieces instead of an empty stream leaves the setup block out of the
            // question. "Hello" shows that no field got out, and the other pieces that neither the
            // command nor any part of the name did.
            for (const char* piece : {"Hello", "^DF", "^XF", "~JR", "Q^"})
                EXPECT_EQ(job.find(piece), std::string::npos) << c.name << ": " << job;
            EXPECT_NE(f.device.GetPageError().find("template name: Name"), std::string::npos)
                << f.device.GetPageError();
        } else {
            // A good name passes; the format is stored under the cache engine's own name.
            EXPECT_NE(job.find("^DFR:KTFMT000.ZPL"), std::string::npos) << job;
        }
    }
}

// With MaxQuantity set, the page's 4 copies no longer appear: the maximum takes the place of both
// the total and the replicates in ^PQ.
TEST(ExtDev, CopiesOfANormalPageAndTheMaximumQuantity) {
    DeviceFixture f;
    StartJob(f);
    PageDescription page;
    page.Copies = 4;
    PageRunner::SetPageGeometry(f.device, page);
    f.device.Page().MaxQuantity = true;
    f.device.StartPage();
    f.device.EndPage();
    // 99999999 is the framework's default maximum of extended copies.
    EXPECT_EQ(f.Bytes(), kSetup + "^XA\r\n" + kFiller + "^PQ99999999,0,99999999,Y\r\n^XZ\r\n");
}

// The label length of such a page is settled only when its fields are known, so the setup block
// has to wait for EndPage. It must still reach the printer before the page's own format, which the
// expected text checks by its order.
TEST(ExtDev, VariableLengthDefersTheSetupToEndPage) {
    DeviceFixture f;
    f.device.Config().MediaType = 0;
    StartJob(f);
    PageDescription page;
    page.VariableLength = true;
    page.VariableLengthDots = 300;
    // The second round shows that the deferral is set up again for each page, and that an
    // unchanged length still gets its setup block again.
    for (int i = 0; i < 2; ++i) {
        PageRunner::SetPageGeometry(f.device, page);
        // The event count is taken before StartPage, so an unchanged count afterwards proves that
        // the setup block has not been started yet.
        const size_t events = f.device.GetEvents().size();
        f.device.StartPage();
        EXPECT_EQ(f.device.GetEvents().size(), events);  // nothing of the setup yet
        f.AddData("Hello");
        f.device.EndPage();
        EXPECT_EQ(f.device.GetLastLabelLength(), 300);
    }
    const std::string printed = "^XA\r\n" + kField + "^PQ1,0,1,Y\r\n^XZ\r\n";
    // Media type 0 adds ^MNN, continuous media, and the 300 dots arrive as ^LL300. Both stand
    // after the print width and before the print mode.
    const std::string setup = "^XA\r\n^SZ2^JMA\r\n^MCY^PMN\r\n^PW812\r\n^MNN^LL300\r\n^MMT\r\n^"
                              "JZY\r\n^LH0,0^LRN\r\n^XZ\r\n";
    EXPECT_EQ(f.Bytes(), setup + printed + setup + printed);
}

TEST(ExtDev, WithoutZplFramingTheJobUsesControlBytesOnly) {
    DeviceFixture f;
    StartJob(f);
    // Framing is switched off after the job start and before the first page, so it covers the
    // setup block as well as the label.
    f.device.Stream().SetZPLFraming(false);
    RunPage(f, prtdev::PageNormal);
    const std::string bytes = f.Bytes();
    // STX (0x02) stands for ^XA, ETX (0x03) for ^XZ and SI (0x0F) for ^FS. The line breaks that
    // follow those commands disappear with them, while the commands in between keep theirs.
    EXPECT_EQ(bytes, "\x02" + kPrinterSetup +
                         "^LH0,0^LRN\r\n\x03\x02^FO0,0\r\n^AA,N,9,5^FD \x0F^PQ1,0,1,Y\r\n\x03");
    EXPECT_EQ(bytes.find("^XA"), std::string::npos);
    EXPECT_EQ(bytes.find("^XZ"), std::string::npos);
}

// The setup block switches the cutter mode on; the trailer switches it off for a page that
// does not pause, and keeps it otherwise.
TEST(ExtDev, CuttingPagesSwitchCutterModeAndPauseOverride) {
    // CutPause chooses how Interval is read. With 2 the interval becomes the second value of ^PQ,
    // so 5 gives ^PQ1,5; with 4 the interval is ignored and the quantity stands there. The last
    // ^PQ value is Y to cut without pausing, and N when the record asks for a pause after the cut.
    struct Case {
        uint16_t flags;
        int16_t cutPause;
        int32_t interval;
        std::string trailer;
    } cases[] = {
        {0, 2, 5, "^PQ1,5,1,Y\r\n"},
        {extconfig::kFlagPauseAfterCut, 2, 5, "^PQ1,5,1,N\r\n"},
        {0, 4, 0, "^PQ1,1,1,Y\r\n"},  // end of job: the pause count is the quantity
        {0, 2, 0, "^MMT^JSB\r\n^PQ1,0,1,Y\r\n"},
    };
    for (const Case& c : cases) {
        DeviceFixture f(kCutter);
        extconfig& record = f.device.Config();
        // The same feed mode is used in all rows, so the setup block with ^MMC is the same for
        // each. Only the trailer shows the difference, and with interval 0 it returns to tear-off
        // by ^MMT^JSB.
        record.FeedMode = extconfig::kFeedCut;
        record.Flags = c.flags;
        record.CutPause = c.cutPause;
        record.Interval = c.interval;
        StartJob(f);
        PageRunner::SetPageGeometry(f.device, PageDescription());
        f.device.StartPage();
        f.AddData("Hello");
        f.device.EndPage();
        const std::string setup = "^XA\r\n^SZ2^JMA\r\n^MCY^PMN\r\n^PW812\r\n^MMC\r\n^"
                                  "JZY\r\n^LH0,0^LRN\r\n^XZ\r\n";
        EXPECT_EQ(f.Bytes(), setup + "^XA\r\n" + kField + c.trailer + "^XZ\r\n")
            << c.flags << " " << c.cutPause << " " << c.interval;
    }
}

// Every page writes the setup block of its own record and size, page after page: the same
// block again for an unchanged record, a new one after any change, and the cutter mode that
// the block switches on each time, so that each trailer switches it off again.
TEST(ExtDev, EachPageWritesTheSetupOfItsOwnRecord) {
    // The device may reuse the text of its last setup block when record and geometry are
    // unchanged. Each change below would show a stale text: a missing ^MD7, an ^MMT in place of
    // ^MMC, or the old ^PW.
    DeviceFixture f(kCutter);
    StartJob(f);
    extconfig& record = f.device.Config();
    // Sets the paper width on the record before the geometry and StartPage, so the block is built
    // from the new width. 101600 is 4 in, which at 203 dpi is 812 dots.
    auto page = [&f](int32_t paperWidth) {
        f.device.Config().Framework.PaperWidth = paperWidth;
        PageRunner::SetPageGeometry(f.device, PageDescription());
        f.device.StartPage();
        f.AddData("Hello");
        f.device.PrepareFormatCaching();
        f.device.EndPage();
    };
    const std::string label = "^XA\r\n" + kField + "^PQ1,0,1,Y\r\n^XZ\r\n";
    const std::string cutLabel = "^XA\r\n" + kField + "^MMT^JSB\r\n^PQ1,0,1,Y\r\n^XZ\r\n";
    // Takes only the commands that change from page to page, from the print width to the darkness;
    // everything around them is fixed.
    auto setup = [](const std::string& printer) {
        return "^XA\r\n^SZ2^JMA\r\n^MCY^PMN\r\n" + printer + "^JZY\r\n^LH0,0^LRN\r\n^XZ\r\n";
    };
    std::string expected;
    page(101600);
    page(101600);
    expected += setup("^PW812\r\n^MMT\r\n") + label + setup("^PW812\r\n^MMT\r\n") + label;
    // The flag and the level go together: with the record's own darkness switched on, the level 7
    // appears as ^MD7 after the print mode.
    record.Flags |= extconfig::kFlagOwnDarkness;
    record.DarknessLevelRelative = 7;
    page(101600);
    expected += setup("^PW812\r\n^MMT\r\n^MD7\r\n") + label;
    // Clearing the flags also takes ^MD out of the following blocks, although
    // DarknessLevelRelative still holds 7.
    record.Flags = 0;
    record.FeedMode = extconfig::kFeedCut;
    record.CutPause = 2;
    page(101600);
    page(101600);
    // Two equal cutting pages both carry ^MMC, because the first page's trailer has put the
    // printer back to tear-off. Leaving the second block out would print that page without the
    // cutter mode.
    expected += setup("^PW812\r\n^MMC\r\n") + cutLabel + setup("^PW812\r\n^MMC\r\n") + cutLabel;
    page(50800);  // 2 in wide
    expected += setup("^PW406\r\n^MMC\r\n") + cutLabel;
    EXPECT_EQ(f.Bytes(), expected);
}

TEST(ExtDev, JobEndPausesAndUserTexts) {
    DeviceFixture f;
    extconfig& record = f.device.Config();
    // The index decides the place: text 0 opens the job, text 1 closes it, text 2 follows the
    // page's ^XA ahead of the fields, and text 3 follows the page's ^XZ.
    record.Framework.SetUserCommand(0, L"<start>");
    record.Framework.SetUserCommand(1, L"<end>");
    record.Framework.SetUserCommand(2, L"<fields>");
    record.Framework.SetUserCommand(3, L"<page>");
    StartJob(f);
    // Set after the job start, which is early enough because the pause is written at the job end.
    // Value 4 gives a separate ^PP format after the last page, still ahead of the closing user
    // text.
    f.device.Config().NonCutPause = 4;
    RunPage(f, prtdev::PageNormal);
    f.device.EndDoc();
    EXPECT_EQ(f.Bytes(), "<start>" + kSetup + "^XA\r\n<fields>" + kFiller +
                             "^PQ1,0,1,Y\r\n^XZ\r\n<page>" + "^XA\r\n^PP^XZ\r\n<end>");
}

TEST(ExtDev, Utf8JobsBeginWithAByteOrderMark) {
    DeviceFixture f;
    // The encoding must be chosen before the job starts: the mark is the first thing in the
    // stream, and nothing else has been written when the check is made.
    f.device.GetCodePageMapper().SetPreferredEncoding(L"utf-8");
    StartJob(f);
    EXPECT_EQ(f.Bytes(), "\xEF\xBB\xBF");
}

TEST(ExtDev, RightTrackedModelsGetTheComputedLabelHome) {
    DeviceFixture f("\"Model\":{\"RightTracked\":true},\"Features\":{}");
    StartJob(f);
    PageDescription page;
    PageRunner::SetPageGeometry(f.device, page);
    // The printable width is changed after the geometry and before StartPage, which writes the
    // block. Compared with the other setup blocks only the home position differs, ^LH-406,0 in
    // place of ^LH0,0.
    f.device.Page().PrintableWidth = 50800;  // 2 in at 203 dpi = 406 dots, page 812 dots
    f.device.StartPage();
    EXPECT_EQ(f.Bytes(), "^XA\r\n" + kPrinterSetup + "^LH-406,0^LRN\r\n^XZ\r\n");
}

TEST(ExtDev, CancelAllAndOptimizations) {
    DeviceFixture f;
    // No job has been started, so the immediate command ~JA has to go out alone, without a setup
    // block or ^XA around it.
    f.device.CancelAll();
    EXPECT_EQ(f.Bytes(), "~JA");
    // Bit 2 survives only when it is asked for alone. Together with another bit it is dropped: 3
    // is 1 + 2 and gives 1, 6 is 4 + 2 and gives 4. On a page of variable length it is dropped
    // even alone, so 2 gives 0.
    EXPECT_EQ(f.device.VerifyOptimizations(2), 2u);
    EXPECT_EQ(f.device.VerifyOptimizations(3), 1u);
    EXPECT_EQ(f.device.VerifyOptimizations(6), 4u);
    f.device.Page().VariableLength = true;
    EXPECT_EQ(f.device.VerifyOptimizations(2), 0u);
}

TEST(ExtDev, CutSettingsTravelBothWays) {
    // Count carries two meanings. A positive value is the interval, as in the rows with 7 and 9,
    // while -1 stands for CutPause 4 and -2 for CutPause 3. CutType is 1 for a cut, 2 for a pause
    // without a cut and 3 for a cut followed by a pause.
    struct Get {
        int16_t feed, cutPause, nonCutPause;
        uint16_t flags;
        int32_t interval;
        uint32_t wantFlags;
        int32_t type, count;
    } gets[] = {
        {3, 2, 0, 0, 7, 1, 1, 7},  {3, 3, 0, extconfig::kFlagPauseAfterCut, 0, 1, 3, -2},
        {3, 4, 0, 0, 0, 1, 1, -1}, {0, 0, 2, 0, 9, 1, 2, 9},
        {0, 0, 0, 0, 0, 1, 0, 0},
    };
    size_t checked = 0;
    for (const Get& g : gets) {
        DeviceFixture f(kCutter);
        f.device.Config().FeedMode = g.feed;
        f.device.Config().CutPause = g.cutPause;
        f.device.Config().NonCutPause = g.nonCutPause;
        f.device.Config().Flags = g.flags;
        f.device.Config().Interval = g.interval;
        UTPrinterConfiguration config;
        f.device.GetConfiguration(config);
        // Validate may move settings the model lacks; a cut model keeps all of these.
        if (f.device.Config().FeedMode != g.feed)
            continue;
        // Rows skipped by the continue above are not counted, so the comparison after the loop
        // fails if any row went unchecked.
        ++checked;
        EXPECT_EQ(config.Flags, g.wantFlags) << g.feed;
        EXPECT_EQ(config.CutType, g.type) << g.feed;
        EXPECT_EQ(config.Count, g.count) << g.feed;
    }
    EXPECT_EQ(checked, sizeof(gets) / sizeof(gets[0]));
    DeviceFixture f;
    UTPrinterConfiguration config;
    config.Flags = UTPrinterConfiguration::FlagCutSettings;
    // The way back uses the same type values, with 4 for a partial cut: 6 is 4 + 2, a partial cut
    // with a pause after it. The positive count 12 becomes the interval and sets CutPause to 2.
    config.CutType = 6;
    config.Count = 12;
    f.device.UpdateConfiguration(config);
    EXPECT_EQ(f.device.Config().FeedMode, extconfig::kFeedPartialCut);
    EXPECT_TRUE(f.device.Config().Flags & extconfig::kFlagPauseAfterCut);
    EXPECT_EQ(f.device.Config().CutPause, 2);
    EXPECT_EQ(f.device.Config().Interval, 12);
    // Type 2 has no cut in it, so the feed mode goes back to 0 and the count of -1 lands in
    // NonCutPause as 4, the value that pauses at the job end.
    config.CutType = 2;
    config.Count = -1;
    f.device.UpdateConfiguration(config);
    EXPECT_EQ(f.device.Config().FeedMode, 0);
    EXPECT_EQ(f.device.Config().NonCutPause, 4);
    // Type 9 is none of the types used above. Though the count is still -1, the update clears the
    // pause set just before and leaves the interval at 0.
    config.CutType = 9;
    f.device.UpdateConfiguration(config);
    EXPECT_EQ(f.device.Config().NonCutPause, 0);
    EXPECT_EQ(f.device.Config().Interval, 0);
}

TEST(ExtDev, FieldNumbersRunToNineThousandNineHundredNinetyNineAndWrap) {
    DeviceFixture f;
    f.device.ResetJobState();
    for (int32_t i = 1; i <= 9999; ++i)
        ASSERT_EQ(f.device.FieldNumberForName("name" + std::to_string(i)), i);
    // The counter has run through 9999 and starts again at 1, so this name now shares its number
    // with "name1". Numbers are therefore unique only up to 9999 names in a job.
    EXPECT_EQ(f.device.FieldNumberForName("one more"), 1);
    EXPECT_EQ(f.device.FieldNumberForName("name17"), 17);  // a known name keeps its number
    f.device.ResetJobState();
    // The reset drops the names and the counter together: the same name that had 17 is now the
    // first of a new job and gets 1.
    EXPECT_EQ(f.device.FieldNumberForName("name17"), 1);
}

TEST(ExtDev, PromptedFieldsOfOneNameShareANumber) {
    DeviceFixture f;
    StartJob(f);
    PageRunner::SetPageGeometry(f.device, PageDescription());
    f.device.StartPage();
    // The mark is set on the field after it was added and still takes effect, because the field is
    // written at EndPage and not when it is added.
    f.AddData("Name")->m_data.m_isPCT = true;
    f.AddData("Other")->m_data.m_isPCT = true;
    f.AddData("Name")->m_data.m_isPCT = true;
    f.device.EndPage();
    const std::string fields =
        "^FO10,20\r\n^FN1^FH\\^FDName^FS\r\n^FO10,20\r\n^FN2^FH\\^FDOther^FS\r\n"
        "^FO10,20\r\n^FN1^FH\\^FDName^FS\r\n";
    EXPECT_EQ(f.Bytes(), kSetup + "^XA\r\n" + fields + "^PQ1,0,1,Y\r\n^XZ\r\n");
}

// Builds a text at 10,20 in font 0, which is written as ^FT10,20 and ^A0N,30,30. The flags for
// prompting, numbering or serialisation are left for the test to set.
TextData Text(const std::string& data) {
    TextData t;
    t.X = 10;
    t.Y = 20;
    t.FontSelect = "0,30,30";
    t.SetText(data);
    return t;
}

// A clock piece holds the text for now and the format side by side. Only the format goes into the
// stream, since the printer fills in the time itself when it prints.
TextSubString Clock(const std::string& format, const std::string& now) {
    TextSubString piece{now, true, ClockData()};
    piece.Clock.Format = format;
    return piece;
}

TEST(ExtDev, TextFieldsWriteTheirDataThroughTheFieldData) {
    DeviceFixture f;
    StartJob(f);
    PageRunner::SetPageGeometry(f.device, PageDescription());
    f.device.StartPage();
    TextData prompted = Text("Name");
    prompted.Prompted = true;
    TextData numbered = Text("abc");
    // A numbered field takes the next free number instead of looking one up by name. The prompted
    // name drawn before it has 1, so this one gets 2.
    numbered.Numbered = true;
    TextData serial = Text("001");
    serial.Serialized = true;
    serial.Increment = 5;
    TextData readBack = Text("EPC [TID]");
    // The text contains this entry's placeholder "[TID]", so the field is written as ^FN9 without
    // any ^FD data: the printer supplies the value it read from the tag. The stream's list takes
    // over ownership of the entry.
    std::unique_ptr<ReadRFIDField> entry(new ReadRFIDField());
    entry->Data = L"[TID]";
    entry->Number = 9;
    f.device.Stream().m_readRFIDFields.push_back(std::move(entry));
    TextData clock = Text("");
    // Three pieces make one field. Each of the two clock pieces adds its own ^FC, the plain " at "
    // adds none, and the pieces are then joined in one ^FD.
    clock.SubStrings = {Clock("%d.%m.", "15.12."), TextSubString{" at ", false, ClockData()},
                        Clock("%H:%M", "11:30")};
    for (const TextData& text : {prompted, numbered, prompted, serial, readBack, clock})
        ASSERT_TRUE(f.device.Draw(text));
    f.device.EndPage();
    // ^CI0 appears in the first field only, because the device remembers what it has told the
    // printer and leaves it out while it stays the same.
    const std::string fields =
        "^FT10,20\r\n^CI0\r\n^A0N,30,30^FN1^FH\\^FDName^FS\r\n"
        "^FT10,20\r\n^A0N,30,30^FDabc^FN2^FS\r\n"
        "^FT10,20\r\n^A0N,30,30^FN1^FH\\^FDName^FS\r\n"  // one prompted name, one number
        "^FT10,20\r\n^A0N,30,30^SN001,5,Y^FS\r\n"
        "^FT10,20\r\n^A0N,30,30^FN9^FS\r\n"  // the RFID read-back value
        "^SLT^FT10,20\r\n^A0N,30,30^FC%,$,#^FC%,$,#^FD%d.%m. at %H:%M^FS\r\n";
    EXPECT_EQ(f.Bytes(), kSetup + "^XA\r\n" + fields + "^PQ1,0,1,Y\r\n^XZ\r\n");
}

TEST(ExtDev, TextOnRecallAndOverTemplatePages) {
    DeviceFixture f;
    StartJob(f);
    TextData prompted = Text("Name");
    prompted.Prompted = true;
    TextData unicode = Text("A");
    // This selection gives ^CI17 and writes the characters as UTF-16 bytes in hexadecimal: "A" is
    // U+0041, which becomes \00\41.
    unicode.CodePageSelect = "17;16";
    const struct {
        int32_t type;
        // A reference, so the texts above must stay alive for as long as the table is used.
        const TextData& text;
        bool cached;  // the page's format is prepared for the cache
    } pages[] = {
        // The format the recall fetches, stored first.
        {prtdev::PageFormatOnly, prompted, true},
        {prtdev::PageRecall, prompted, false},
        // Over a stored template image there is no numbering phase: the UTF-16 escapes still
        // go under ^FH.
        {prtdev::PageOverTemplate, unicode, false},
    };
    for (const auto& p : pages) {
        PageDescription page;
        page.Type = p.type;
        PageRunner::SetPageGeometry(f.device, page);
        f.device.StartPage();
        ASSERT_TRUE(f.device.Draw(p.text)) << "page type " << p.type;
        if (p.cached)
            f.device.PrepareFormatCaching();
        f.device.EndPage();
    }
    const std::string job = f.Bytes();
    // Searches backwards from the recall command to the setup block in front of it, so that the
    // comparison starts there and leaves the storing page out.
    const size_t recalled = job.rfind(kSetup, job.find("^XA\r\n^XFR"));
    EXPECT_NE(std::string::npos, job.find("^DFR:KTFMT000.ZPL^FS"));
    // Has to stop the test here, because substr would throw on a position of npos.
    ASSERT_NE(std::string::npos, recalled) << job;
    EXPECT_EQ(
        job.substr(recalled),
        kSetup + "^XA\r\n^XFR:KTFMT000.ZPL^FS\r\n^FN1^FDName^FS\r\n^PQ1,0,1,Y\r\n^XZ\r\n" + kSetup +
            "^XA\r\n^ILR:KT_TEMP.GRF^FS\r\n^FT10,20\r\n^CI17\r\n^A0N,30,30^FH\\^FD\\00\\41^FS\r\n"
            "^PQ1,0,1,Y\r\n^XZ\r\n");
}

TEST(ExtDev, RfidModelsWriteTheJobHeader) {
    // The defaults in the description come back in the header: tag type 8 as ^RS8 and four label
    // retries as ^RR4. The header is a format of its own, written at the job start and ahead of
    // any page.
    DeviceFixture f("\"Model\":{\"RFID\":true,\"~Speeds.Print\":[\"A:2 in/sec\",\"B:4 "
                    "in/sec\"]},\"Features\":{},"
                    "\"RFID\":{\"~TagType.Default\":\"8\",\"~TransponderPosition\":true,\"~"
                    "VoidPrintLength\":true,"
                    "\"~InvalidLabels\":true,\"~FailureAction\":true,\"~LabelRetries\":true,\"~"
                    "LabelRetries.Default\":4}");
    StartJob(f);
    EXPECT_EQ(f.Bytes(), "^XA\r\n^RS8,,,3,N,,,A\r\n^RR4\r\n^XZ\r\n");
}

TEST(ExtDev, LabelDesignCompatibilityFollowsTheInstalledVersion) {
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillborn 11.2";
    struct Case {
        const wchar_t* installed;  // null: no key
        const wchar_t* framework;  // the framework's own version answer
        bool expected;
    } cases[] = {
        {nullptr, L"", true},           {L"", L"", true},
        {L"11.2.2", L"", true},         {L"11.2.3", L"", false},
        {nullptr, L"11.20.163", false},
    };
    for (const Case& c : cases) {
        // Removing the key first keeps the version of the row before from leaking into a row that
        // expects none.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, key);
        if (c.installed) {
            // The size is in bytes and counts the terminating null, as REG_SZ data requires:
            // "11.2.2" is 6 characters, so (6 + 1) * sizeof(wchar_t).
            const DWORD bytes = static_cast<DWORD>((wcslen(c.installed) + 1) * sizeof(wchar_t));
            ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, L"DisplayVersion", REG_SZ,
                                      c.installed, bytes),
                      ERROR_SUCCESS);
        }
        DeviceFixture f;
        f.device.SetQuillbornVersion(c.framework);
        // The flag is worked out when the job begins, so the registry value and the framework's
        // answer must both be in place before this call.
        f.device.BeginJob();
        EXPECT_EQ(f.device.GetLabelDesignCompatibility(), c.expected)
            << (c.installed ? c.installed : L"(none)");
    }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key);
}

TEST(ExtDev, BarcodesTakeTheJobsModelAnswersAndCompatibilityFlag) {
    // No label-design application installed: the compatibility flag is set.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillborn 11.2");
    DeviceFixture f("\"Model\":{},\"Features\":{\"~Language.CPLZ\":true}");
    f.device.SetQuillbornVersion(L"");
    f.device.BeginJob();
    BarcodeData1D code11;
    code11.X = 10;
    code11.Y = 20;
    code11.Symbology = Symbology::Code11;
    // The data already ends in its two check digits. "12345" is written as "123", and the N in
    // ^B1N,N leaves it to the printer to add two check digits again.
    code11.Barcode.Code11CheckDigits = 2;
    code11.SetData("12345");
    BarcodeData2D qr;
    qr.X = 10;
    qr.Y = 20;
    qr.Symbology = Symbology::QRCode;
    qr.SetData("q");
    EXPECT_TRUE(f.device.Draw(code11));
    EXPECT_TRUE(f.device.Draw(qr));
    // The phases are called directly, without a page around them. The queued fields are written
    // with no ^XA, setup block or trailer, so the expected text holds the two barcodes only.
    f.device.Phase(-2, 0);
    f.device.Phase(-1, 0);
    // Citizen CPLZ models do not move the QR Code up.
    EXPECT_EQ(f.Bytes(), "^FO10,20\r\n^BY2,3.0^B1N,N,100,Y,N^FD123^FS\r\n"
                         "^FO10,20\r\n^BQN,2,5^FDQA,q^FS\r\n");
}

TEST(ExtDev, FormatCachingFollowsThePageType) {
    // One device serves all rows, so each call must set the caching state anew: the row of type 2
    // has to switch off what the row of type 8 left on.
    DeviceFixture f;
    const struct {
        int32_t type;
        bool stored;
        bool caching;
    } cases[] = {{0, false, true},  {1, false, true},   {8, false, true}, {2, false, false},
                 {4, false, false}, {16, false, false}, {0, true, false}};
    for (const auto& c : cases) {
        f.device.Page().Type = c.type;
        f.device.Page().TemplateStored = c.stored;
        // The answer is true only when the page's template is already stored. In that case caching
        // stays off, even for type 0, which otherwise switches it on.
        EXPECT_EQ(f.device.PrepareFormatCaching(), c.stored);
        EXPECT_EQ(f.device.IsFormatCaching(), c.caching) << c.type;
    }
    EXPECT_NE(f.device.GetDeviceData(), nullptr);
}

TEST(ExtDev, FontDownloadsGoThroughTheDevice) {
    DeviceFixture f;
    StartJob(f);
    FontDownloadData header;
    header.Type = 1;
    header.Name = "E:ARIAL.TTF";
    header.TrueTypeSize = 40000;
    EXPECT_TRUE(f.device.DownloadFont(header));
    // An older font of the same name is deleted first, in its own format. The download command
    // then stops after the size and a comma, because the font bytes follow in later calls.
    EXPECT_EQ(f.Bytes(), "^XA^IDE:ARIAL.TTF^XZ\r\n~DUE:ARIAL.TTF,40000,");
}

}  // namespace

// The setup block of a cutting record (the setup switches the cutter mode on).
std::string CutSetup(const std::string& printerSetup) {
    // Adds the frame and the home position around a dialect's printer commands. The cutter mode
    // itself must be in the text passed in.
    return "^XA\r\n" + printerSetup + "^LH0,0^LRN\r\n^XZ\r\n";
}
const std::string kCutPrinterSetup = "^SZ2^JMA\r\n^MCY^PMN\r\n^PW812\r\n^MMC\r\n^JZY\r\n";

// The parts of the dialect job below in which the dialects may differ; the defaults are
// native ZPL's.
struct DialectForms {
    std::string setup = CutSetup(kCutPrinterSetup);
    std::string box = "^FO5,6\r\n^GB40,30,2^FS\r\n";
    std::string store = "^ISR:KT_TEMP.GRF,N";
    std::string over = "^ILR:KT_TEMP.GRF";
    // Written on the last page only, where the interval is 0, to undo the cutter mode that the
    // page's own setup block switched on.
    std::string cutterOff = "^MMT^JSB\r\n";
    std::string quantityCutting = "^PQ1,5,1,Y\r\n";  // with the cutter mode on
    // Empty by default: the job's record asks for a beep in all dialects, but only ESC/Label has a
    // command for it here.
    std::string beep;
    // The two font bytes 01 and 02 in hexadecimal, after their count of 2.
    std::string font = "~DUE:ARIAL.TTF,2,0102\r\n";
    std::string fontEnd;
    std::string remove = "^XA\r\n^IDR:KT_TEMP.GRF^XZ\r\n";
    std::string jobEnd;

    // The order is the contract of the test: the storing page has no quantity, the page over the
    // image cuts by interval, and the last page switches the cutter off. The font download
    // follows, and the stored image is removed only at the job end, after its last use.
    std::string Job() const {
        return setup + "^XA\r\n" + box + store + "^XZ\r\n" +                           //
               setup + "^XA\r\n" + over + "^FS\r\n" + box + beep + quantityCutting +   //
               "^XZ\r\n" +                                                             //
               setup + "^XA\r\n" + box + cutterOff + beep + "^PQ1,0,1,Y\r\n^XZ\r\n" +  //
               "^XA^IDE:ARIAL.TTF^XZ\r\n" + font + fontEnd +                           //
               remove + jobEnd;
    }
};

DialectForms Native() {
    return DialectForms();
}
DialectForms LanguageSwitch() {
    DialectForms forms;
    // The switch is part of the setup text, which the job uses three times, so it is expected
    // ahead of each page's setup block and not just once at the job start.
    forms.setup = "! U1 setvar \"device.languages\" \"zpl\"\r\n" + CutSetup(kCutPrinterSetup);
    return forms;
}
DialectForms ArgoxPplz() {
    DialectForms forms;
    // ^SZ2 and ^JMA are left out, and ~JSA stands directly before the cutter mode. As a
    // counterpart, switching the cutter off needs ^MMT alone, without ^JSB.
    forms.setup = CutSetup("^MCY^PMN\r\n^PW812\r\n~JSA^MMC\r\n^JZY\r\n");
    forms.cutterOff = "^MMT\r\n";
    return forms;
}
DialectForms KorrandZpl() {
    DialectForms forms;
    forms.setup = CutSetup("^MCY^PMN\r\n^PW812\r\n^MMC\r\n^JZY\r\n");
    // After the font data an empty format is expected, which the other dialects do not write.
    forms.fontEnd = "^XA^XZ";
    return forms;
}
DialectForms GprinterZpl() {
    DialectForms forms;
    // The label length is written even for this media: ^LL406 is 2 in at 203 dpi.
    forms.setup = CutSetup("^SZ2^JMA\r\n^MCY^PMN\r\n^PW812\r\n^LL406\r\n^MMC\r\n^JZY\r\n");
    forms.remove.clear();  // its graphics are inline binary by default: no image to delete
    // The job ends with ^JUS, which makes the printer save its current settings.
    forms.jobEnd = "^XA\r\n^JUS\r\n^XZ\r\n";
    return forms;
}
DialectForms Kiosk() {
    DialectForms forms;
    forms.setup = CutSetup("^SZ2^JMA\r\n^MCY^PMN\r\n^PW812\r\n^MMK^KV0,9,0,0,400\r\n^JZY\r\n");
    forms.cutterOff = "^MMR^JSB\r\n";
    // The page that cuts by interval has no ^PQ at all: cut and present commands take its place.
    // The last page, which does not cut, keeps the usual ^PQ1,0,1,Y.
    forms.quantityCutting = "^CN1\r\n^PN0\r\n\x1BPL0^PN0\r\n";
    return forms;
}
DialectForms EscLabel() {
    DialectForms forms;
    // ESC/Label describes media, mode and size by its own ^S( commands, and this block has no ^LH.
    // The same 812 by 406 dots appear as ^S(CLS,P,812 and ^S(CLS,L,406.
    forms.setup =
        "^XA\r\n^S(CLR,R,203\r\n^S(CLR,P,203\r\n^S(CLM,T,M2\r\n^S(CPC,C,N\r\n^S(CPC,P,0\r\n"
        "^S(CMP,F,2\r\n^S(CMP,M,C\r\n~TA0^PMN\r\n^S(CLP,M,0\r\n^S(CLS,W,812\r\n^S(CLS,P,812\r\n"
        "^S(CLS,L,406\r\n^S(CLS,G,24\r\n^S(CLW,T,0\r\n^S(CLW,B,0\r\n^S(CLW,L,0\r\n^S(CLW,R,0\r\n"
        "^S(CPC,E,D\r\n^LRN\r\n^XZ\r\n";
    // The media setup's offset of 24 dots comes off every field origin.
    forms.box = "^FO0,6\r\n^GB40,30,2^F(C0,0,0,255,D,0,0,0,0,D^FS\r\n";
    forms.store = "^C(SN";
    forms.over = "^C(L";
    forms.cutterOff = "^S(CMP,M,T^JSB\r\n";
    forms.beep = "^S(CUB,S,L\r\n";
    // The font travels as raw bytes here, not as hexadecimal digits, so the count of 2 tells the
    // printer where the data ends.
    forms.font = "~DYE:ARIAL.TTF,B,T,2,,\x01\x02\r\n";
    forms.remove = "^XA\r\n^C(D^XZ\r\n";
    return forms;
}

// One job on a cutting model in each dialect family: a stored template image, a page over it
// with the cutter switched on, a page that switches it off, a box, a font download and the job
// end. What differs between the streams is exactly what the dialect changes.
TEST(ExtDev, EachDialectFamilyWritesItsOwnForms) {
    const std::string cutter = "\"~Cutter\":true,\"~Cutter.PartialCut\":true";
    struct Case {
        const char* what;
        // Begins with a comma when it is not empty, because it is appended directly to the cutter
        // keys inside the same JSON object.
        std::string model;     // Model keys besides the cutter
        std::string features;  // Features keys
        DialectForms forms;
        bool escLabel;
    } cases[] = {
        {"native ZPL", "", "", Native(), false},
        {"native ZPL with the language switch", "", "\"~Language.Initialize\":true",
         LanguageSwitch(), false},
        {"Argox PPLZ", ",\"~ArgoxPPLZ\":true", "", ArgoxPplz(), false},
        {"CPLZ", "", "\"~Language.CPLZ\":true", Native(), false},
        {"GZPL", "", "\"~Language.GZPL\":true", Native(), false},
        {"Korrand ZPL", "", "\"~Language.KorrandZPL\":true", KorrandZpl(), false},
        {"HPRT ZPL", "", "\"~Language.HPRTZPL\":true", Native(), false},
        {"Gprinter ZPL", "", "\"~Language.GprinterZPL\":true", GprinterZpl(), false},
        {"kiosk", "", "\"~Mode.Kiosk\":true", Kiosk(), false},
        {"ESC/Label", "", "\"~Language.ESCLabel\":true", EscLabel(), true},
        // An emulation never switches the language, though the model asks for it.
        {"CPLZ asking for the language switch", "",
         "\"~Language.CPLZ\":true,\"~Language.Initialize\":true", Native(), false},
    };
    for (const Case& c : cases) {
        DeviceFixture f("\"Model\":{" + cutter + c.model + "},\"Features\":{" + c.features + "}");
        extconfig& record = f.device.Config();
        record.FeedMode = extconfig::kFeedCut;
        record.CutPause = 2;
        record.Interval = 5;
        record.Flags = extconfig::kFlagBeepAfterJob;
        StartJob(f);
        for (int32_t type :
             {prtdev::PageStoreTemplate, prtdev::PageOverTemplate, prtdev::PageNormal}) {
            // Interval 0 takes effect from the last page on, so the same job covers both trailers:
            // ^PQ1,5,1,Y with the cutter on, then the command that switches it off with
            // ^PQ1,0,1,Y.
            if (type == prtdev::PageNormal)
                f.device.Config().Interval = 0;
            PageDescription page;
            page.Type = type;
            PageRunner::SetPageGeometry(f.device, page);
            f.device.StartPage();
            UTBoxData box;
            box.X = 5;
            box.Y = 6;
            box.Width = 40;
            box.Height = 30;
            box.Thickness = 2;
            ASSERT_TRUE(f.device.Draw(box));
            f.device.PrepareFormatCaching();
            f.device.EndPage();
        }
        FontDownloadData font;
        font.Name = "E:ARIAL.TTF";
        font.TrueTypeSize = 2;
        ASSERT_TRUE(f.device.DownloadFont(font));
        // The bytes are only buffered here; the request of type WriteData below sends them, in the
        // form the dialect wants.
        ASSERT_TRUE(f.device.DownloadFontData("\x01\x02", 2));
        font.Type = FontDownloadData::WriteData;
        ASSERT_TRUE(f.device.DownloadFont(font));
        font.Type = FontDownloadData::EndOfDownload;
        ASSERT_TRUE(f.device.DownloadFont(font));
        // Must come last: it deletes the stored image and adds the dialect's closing text, both
        // expected after the font download.
        f.device.EndDoc();
        EXPECT_EQ(f.Bytes(), c.forms.Job()) << c.what;
        EXPECT_EQ(f.device.UsesESCLabel(), c.escLabel) << c.what;
    }
}
