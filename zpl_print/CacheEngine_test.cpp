// The cache engine: names on the printer and the store, recall, print and delete commands
// from their rules, and the policy over a job: formats stored and recalled, a bitmap seen
// again recalled by name, the budget kept by deleting the oldest, inline graphics never
// stored, the prompted template's name in ^DF and ^XF and the names refused there.
#include "print_test_support.h"

#include "PageRunner.h"

#include <gtest/gtest.h>

using printtest::DeviceFixture;

namespace {

// The setup block of the fixture's default record (media, tear-off, reprint after errors).
const std::string kSetup =
    "^XA\r\n^SZ2^JMA\r\n^MCY^PMN\r\n^PW812\r\n^MMT\r\n^JZY\r\n^LH0,0^LRN\r\n^XZ\r\n";
const std::string kTrailer = "^PQ1,0,1,Y\r\n^XZ\r\n";

PageObject Image(int32_t rows, int32_t perRow, uint8_t fill) {
    PageObject object;
    object.kind = PageObject::Image;
    object.where = "image";
    object.image.X = 10;
    object.image.Y = 20;
    object.image.Width = perRow * 8;
    object.image.Height = rows;
    object.image.Bits.assign(size_t(rows) * perRow, fill);
    return object;
}

PageObject Text(const std::string& text, bool prompted = false) {
    PageObject object;
    object.kind = PageObject::Text;
    object.where = "text";
    object.text.X = 10;
    object.text.Y = 20;
    object.text.FontSelect = "0,30,30";
    object.text.CellHeight = object.text.CellWidth = 30;
    object.text.SetText(text);
    object.text.Prompted = prompted;
    return object;
}

PageDescription Page(int32_t type, std::vector<PageObject> objects) {
    PageDescription page;
    page.Type = type;
    page.Objects = std::move(objects);
    return page;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::vector<std::string> Stored(DeviceFixture& f) {
    std::vector<std::string> names;
    for (const OString& name : f.device.Cache().StoredNames())
        names.push_back(name.ToUtf8());
    return names;
}

TEST(CacheEngine, NamesAndDeleteAllFollowTheDriveAndTheModelsExtensions) {
    struct Case {
        const char* what;
        std::string sections;
        const char* format7;
        const char* graphic12;
        const char* deleteAll;
        uint32_t budget;
    } cases[] = {
        {"ZPL on drive R", printtest::kNative, "R:KTFMT007.ZPL", "R:KTGFX012.GRF",
         "^XA\r\n^IDR:KTFMT*.ZPL^XZ\r\n^XA\r\n^IDR:KTGFX*.GRF^XZ\r\n", 0x40000},
        {"ZPL on the model's drive E",
         "\"Model\":{},\"Features\":{\"~Memory.DefaultLocation\":\"E:\"}", "E:KTFMT007.ZPL",
         "E:KTGFX012.GRF", "^XA\r\n^IDE:KTFMT*.ZPL^XZ\r\n^XA\r\n^IDE:KTGFX*.GRF^XZ\r\n", 0x40000},
        {"ESC/Label", "\"Model\":{},\"Features\":{\"~Language.ESCLabel\":true}", "R:KTFMT007.FMT",
         "R:KTGFX012.PNG", "^XA\r\n^IDR:KTFMT*.FMT^XZ\r\n^XA\r\n^IDR:KTGFX*.PNG^XZ\r\n", 0x400000},
    };
    for (const Case& c : cases) {
        DeviceFixture f(c.sections);
        f.device.BeginJob();
        CacheEngine& engine = f.device.Cache();
        CacheRecord_Format format;
        format.Drive = engine.GetDrive();
        format.Number = 7;
        CacheRecord_Graphic graphic;
        graphic.Drive = engine.GetDrive();
        graphic.Number = 12;
        EXPECT_EQ(engine.Name(format).ToUtf8(), c.format7) << c.what;
        EXPECT_EQ(engine.Name(graphic).ToUtf8(), c.graphic12) << c.what;
        EXPECT_EQ(engine.GetBudget(), c.budget) << c.what;
        EXPECT_EQ(engine.GetTemporaryDrive(), 'R');
        engine.Format_DeleteAll(f.device.Stream());
        engine.Graphic_DeleteAll(f.device.Stream());
        EXPECT_EQ(f.Bytes(), c.deleteAll) << c.what;
    }
}

TEST(CacheEngine, PrintAndDeleteOfOneRecord) {
    DeviceFixture f;
    f.device.BeginJob();
    CacheEngine& engine = f.device.Cache();
    CacheRecord_Format format;
    format.Number = 7;
    CacheRecord_Graphic graphic;
    graphic.Number = 12;
    extstream& out = f.device.Stream();
    engine.Format_Print(out, format);
    engine.Graphic_Print(out, graphic);
    engine.Format_Delete(out, format);
    engine.Graphic_Delete(out, graphic);
    f.device.Config().GraphicsEncoding = extconfig::kGraphicsInlineBinary;
    engine.Graphic_Delete(out, graphic);  // inline graphics are never stored
    EXPECT_EQ(f.Bytes(), "^XA\r\n^XFR:KTFMT007.ZPL^FS\r\n^PQ1,0,1,Y^XZ\r\n"
                         "^XA\r\n^FO0,0\r\n^XGR:KTGFX012.GRF,1,1^FS\r\n^XZ\r\n"
                         "^XA\r\n^IDR:KTFMT007.ZPL^XZ\r\n"
                         "^XA\r\n^IDR:KTGFX012.GRF^XZ\r\n");
}

TEST(CacheEngine, AFormatNumberedMinusOneIsSentInlineAndNeverStoredOrDeleted) {
    DeviceFixture f;
    f.device.BeginJob();
    CacheEngine& engine = f.device.Cache();
    CacheRecord_Format format;
    format.Number = -1;
    const std::string body = "^FO1,2\r\n^FDinline^FS\r\n";
    format.Content.assign(body.begin(), body.end());
    extstream& out = f.device.Stream();
    engine.Format_Store(out, format);
    engine.Format_Delete(out, format);
    engine.Format_Recall(out, format);
    EXPECT_EQ(f.Bytes(), body);
}

TEST(CacheEngine, AStoredFormatAndItsGraphicAreRecalledNotSentAgain) {
    DeviceFixture f;
    f.device.Config().GraphicsEncoding = 1;
    JobDescription job;
    job.Pages.push_back(Page(prtdev::PageFormatOnly, {Image(1, 1, 0x81), Text("Name", true)}));
    job.Pages.push_back(Page(prtdev::PageRecall, {Text("Name", true)}));
    std::string error;
    ASSERT_TRUE(PageRunner::Run(f.device, job, error)) << error;
    // The bitmap waited for the page's draws to end: its field comes after the text.
    const std::string fields = "^FT10,20\r\n^CI0\r\n^A0N,30,30^FN1^FH\\^FDName^FS\r\n"
                               "^FO10,20\r\n^XGR:KTGFX000.GRF,1,1^FS\r\n";
    EXPECT_EQ(f.Bytes(), kSetup + "~DGR:KTGFX000.GRF,1,1,81\r\n^XA\r\n^DFR:KTFMT000.ZPL^FS\r\n" +
                             fields + "^XZ\r\n" + kSetup +
                             "^XA\r\n^XFR:KTFMT000.ZPL^FS\r\n^FN1^FDName^FS\r\n" + kTrailer);
    EXPECT_EQ(Stored(f), (std::vector<std::string>{"R:KTFMT000.ZPL", "R:KTGFX000.GRF"}));
}

// A text in a downloaded font, with a clock piece three days on when clock is set.
PageObject FontText(const std::string& text, const std::string& font, bool clock = false) {
    PageObject object = Text(text);
    object.text.FontFile = true;
    object.text.FilePath = font;
    if (clock) {
        TextSubString piece;
        piece.IsClock = true;
        piece.Clock.Format = "%d.%m.%Y";
        piece.Clock.Days = 3;
        piece.Text = "01.01.2000";
        object.text.SubStrings.push_back(piece);
    }
    return object;
}

// What the printer is told once and keeps (font aliases, clock mode and offsets, ^CI, ^BY)
// travels inside every stored format that relies on it, and the formats after a stored or a
// recalled one say their own again: a stored body is not run when stored, a recalled one sets
// the printer's memory to what it holds.
TEST(CacheEngine, AStoredFormatCarriesTheAliasesAndClockSettingsItUsesAndLeavesNoneBehind) {
    DeviceFixture f;
    JobDescription job;
    job.Pages.push_back(Page(prtdev::PageNormal, {FontText("T0", "E:F1.TTF", true)}));
    job.Pages.push_back(Page(prtdev::PageFormatOnly,
                             {FontText("T1", "E:F1.TTF", true), FontText("T2", "E:F2.TTF")}));
    job.Pages.push_back(Page(prtdev::PageNormal, {FontText("T3", "E:F2.TTF", true)}));
    job.Pages.push_back(Page(prtdev::PageRecall, {}));
    job.Pages.push_back(Page(prtdev::PageNormal, {FontText("T4", "E:F2.TTF", true)}));
    std::string error;
    ASSERT_TRUE(PageRunner::Run(f.device, job, error)) << error;
    const std::string bytes = f.Bytes();
    std::vector<std::string> formats;
    for (size_t at = bytes.find("^XA"); at != std::string::npos; at = bytes.find("^XA", at + 1))
        formats.push_back(bytes.substr(at, bytes.find("^XZ", at) + 3 - at));
    std::vector<std::string> labels;  // the formats with fields: no setup block
    for (const std::string& format : formats)
        if (format.find("^FT") != std::string::npos || format.find("^XF") != std::string::npos)
            labels.push_back(format);
    ASSERT_EQ(5u, labels.size()) << bytes;
    const std::string clock = "^SLT^SO2,0,3,0,0,0,0";
    const std::string clockField = "^FC%,$,#^FDT";
    EXPECT_NE(std::string::npos, labels[0].find("^CWI,E:F1.TTF\r\n^AIN,30,30" + clockField + "0$d"))
        << labels[0];
    // The stored body says all of its own.
    EXPECT_NE(std::string::npos, labels[1].find("^DFR:KTFMT000.ZPL")) << labels[1];
    EXPECT_NE(std::string::npos, labels[1].find(clock)) << labels[1];
    EXPECT_NE(std::string::npos, labels[1].find("^CWI,E:F1.TTF\r\n^AIN,30,30" + clockField + "1$d"))
        << labels[1];
    EXPECT_NE(std::string::npos, labels[1].find("^CWJ,E:F2.TTF\r\n^AJN,30,30^FDT2")) << labels[1];
    // The pages after the stored and the recalled format say theirs again.
    for (size_t i : {2u, 4u}) {
        const std::string text = i == 2 ? "3" : "4";
        EXPECT_NE(std::string::npos, labels[i].find(clock)) << labels[i];
        EXPECT_NE(std::string::npos,
                  labels[i].find("^CWI,E:F2.TTF\r\n^AIN,30,30" + clockField + text + "$d"))
            << labels[i];
        EXPECT_NE(std::string::npos, labels[i].find("^CI0")) << labels[i];
    }
    EXPECT_NE(std::string::npos, labels[3].find("^XFR:KTFMT000.ZPL^FS")) << labels[3];
}

TEST(CacheEngine, ABitmapSeenAgainIsRecalledByName) {
    DeviceFixture f;
    f.device.Config().GraphicsEncoding = 2;
    JobDescription job;
    job.Pages.push_back(Page(prtdev::PageNormal, {Image(4, 2, 0x00), Image(4, 2, 0x00)}));
    job.Pages.push_back(Page(prtdev::PageNormal, {Image(4, 2, 0x00)}));
    job.Pages.push_back(Page(prtdev::PageNormal, {Image(4, 2, 0x0F)}));
    std::string error;
    ASSERT_TRUE(PageRunner::Run(f.device, job, error)) << error;
    const std::string bytes = f.Bytes();
    EXPECT_EQ(Count(bytes, "~DGR:KTGFX000.GRF,8,2,,:::\r\n"), 1u) << bytes;
    EXPECT_EQ(Count(bytes, "^XGR:KTGFX000.GRF,1,1^FS"), 3u) << bytes;
    EXPECT_EQ(Count(bytes, "~DGR:KTGFX001.GRF,8,2,0F0F:::\r\n"), 1u) << bytes;
    EXPECT_EQ(Count(bytes, "^ID"), 0u) << bytes;
}

TEST(CacheEngine, TheBudgetIsKeptByDeletingTheOldestGraphic) {
    DeviceFixture f;
    f.device.Config().GraphicsEncoding = 2;
    // 100 KiB each: two fit in the 256 KiB budget, the third makes room.
    JobDescription job;
    for (uint8_t fill : {0x01, 0x02, 0x03, 0x01})
        job.Pages.push_back(Page(prtdev::PageNormal, {Image(800, 128, fill)}));
    std::string error;
    ASSERT_TRUE(PageRunner::Run(f.device, job, error)) << error;
    const std::string bytes = f.Bytes();
    const size_t first = bytes.find("~DGR:KTGFX000.GRF");
    const size_t deleteFirst = bytes.find("^XA\r\n^IDR:KTGFX000.GRF^XZ\r\n");
    const size_t third = bytes.find("~DGR:KTGFX000.GRF", first + 1);
    ASSERT_NE(deleteFirst, std::string::npos) << bytes.substr(0, 400);
    EXPECT_LT(first, deleteFirst);
    EXPECT_LT(deleteFirst, third);
    // The fourth page's bitmap was the one deleted: downloaded again, in place of the oldest.
    EXPECT_NE(bytes.find("^XA\r\n^IDR:KTGFX001.GRF^XZ\r\n"), std::string::npos);
    EXPECT_EQ(Count(bytes, "~DG"), 4u);
    EXPECT_EQ(Stored(f), (std::vector<std::string>{"R:KTGFX000.GRF", "R:KTGFX001.GRF"}));
    EXPECT_LE(f.device.Cache().GetUsedMemory(), f.device.Cache().GetBudget());
}

TEST(CacheEngine, InlineGraphicsAreNeverStoredOrDeleted) {
    DeviceFixture f;
    f.device.Config().GraphicsEncoding = extconfig::kGraphicsInlineBinary;
    JobDescription job;
    for (uint8_t fill : {0x01, 0x02, 0x03, 0x01})
        job.Pages.push_back(Page(prtdev::PageNormal, {Image(800, 128, fill)}));
    std::string error;
    ASSERT_TRUE(PageRunner::Run(f.device, job, error)) << error;
    const std::string bytes = f.Bytes();
    EXPECT_EQ(Count(bytes, "^GFB,102400,102400,128,"), 4u);
    EXPECT_EQ(Count(bytes, "~DG"), 0u);
    EXPECT_EQ(Count(bytes, "^ID"), 0u);
    EXPECT_TRUE(Stored(f).empty());
}

TEST(CacheEngine, APromptedTemplateJobStoresAndRecallsUnderTheTemplatesName) {
    struct Case {
        const char* what;
        std::string model;
        const char* templateName;
        const char* written;
    } cases[] = {
        {"native ZPL: on drive e: with the extension", printtest::kNative, "LABEL", "e:LABEL.zpl"},
        {"a name with the extension stays", printtest::kNative, "E:SHIP.ZPL", "E:SHIP.ZPL"},
        {"an emulation takes the name as it is",
         "\"Model\":{},\"Features\":{\"~Language.CPLZ\":true}", "LABEL", "LABEL"},
    };
    for (const Case& c : cases) {
        DeviceFixture f(c.model);
        JobDescription job;
        job.TemplateName = OString::FromUtf8(c.templateName);
        job.PromptedTemplate = true;
        job.Pages.push_back(Page(prtdev::PageFormatOnly, {}));
        job.Pages.push_back(Page(prtdev::PageRecall, {}));
        std::string error;
        ASSERT_TRUE(PageRunner::Run(f.device, job, error)) << error;
        const std::string bytes = f.Bytes();
        EXPECT_EQ(Count(bytes, std::string("^DF") + c.written + "^FS"), 1u) << c.what << bytes;
        EXPECT_EQ(Count(bytes, std::string("^XF") + c.written + "^FS"), 1u) << c.what << bytes;
    }
}

TEST(CacheEngine, ATemplateNameThatCannotStandInACommandIsRefused) {
    for (const char* name : {"A^B", "A~B", "A,B", "LAB*", "LA?", "A\x01"}) {
        DeviceFixture f;
        JobDescription job;
        job.TemplateName = OString::FromUtf8(name);
        job.PromptedTemplate = true;
        job.Pages.push_back(Page(prtdev::PageFormatOnly, {Text("x")}));
        PageDescription& page = job.Pages.back();
        page.where = "pages[0]";
        std::string error;
        EXPECT_FALSE(PageRunner::Run(f.device, job, error)) << name;
        EXPECT_NE(error.find("pages[0]: template name"), std::string::npos) << error;
        EXPECT_EQ(f.Bytes().find("^DF"), std::string::npos) << name;
    }
}

}  // namespace
