// The printer setup commands of the page setup block and trailer, per dialect, on inline
// models: the record's flags and values, the settings that switch commands on, the kiosk's
// presenter and quantity, the spot-colour file and the ColorWorks profile names.
#include "print_test_support.h"

#include "JobDialect.h"
#include "PageRunner.h"
#include "PrinterSetup.h"
#include "ZplSettings.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>

using printtest::DeviceFixture;

namespace {

const char kEscape = '\x1B';

// The setup block of one page: everything from the first ^XA up to ^LH (ZPL) or ^LRN.
std::string SetupBlockOf(const std::string& job) {
    // When ^XA is missing, begin is npos and the searches starting there find nothing either, so a
    // single check below covers both ends.
    const size_t begin = job.find("^XA\r\n");
    size_t end = job.find("^LH", begin);
    // ESC/Label pages have no ^LH in this place, so their block is taken up to ^LRN.
    if (end == std::string::npos)
        end = job.find("^LRN", begin);
    // The message carries the whole job, so a failed comparison shows what was really printed.
    if (begin == std::string::npos || end == std::string::npos)
        return "no setup block in: " + job;
    // 5 is the length of "^XA\r\n"; the block starts behind it and stops just before the end
    // command.
    return job.substr(begin + 5, end - begin - 5);
}

// Prints one page with one field and returns the job's bytes. Changes to the record must be made
// before this call. It ends the stream's job that the fixture's constructor started, so a fixture
// serves for one call.
std::string FirstPage(DeviceFixture& f) {
    PageRunner::SetPageGeometry(f.device, PageDescription());
    f.device.ResetJobState();
    f.device.BeginJob();
    f.device.StartDoc();
    PageRunner::SetPageGeometry(f.device, PageDescription());
    f.device.StartPage();
    f.AddData("Hello");
    f.device.PrepareFormatCaching();
    f.device.EndPage();
    f.device.EndDoc();
    return f.Bytes();
}

struct SetupCase {
    const char* what;
    std::string sections;
    // Runs after the fixture has set its defaults and before the page is printed; it gets the
    // fixture too, for cases that change registry settings or need the model.
    std::function<void(extconfig&, DeviceFixture&)> change;
    std::string setup;  // the setup block up to ^LH
};

void RunSetupCases(const std::vector<SetupCase>& cases) {
    for (const SetupCase& c : cases) {
        // A new device for each case keeps flags and settings of one case out of the next. The
        // registry is switched on because some cases write ZplSettings.
        DeviceFixture f(c.sections, true);
        c.change(f.device.Config(), f);
        // The whole block is compared, so an extra command or a changed order fails just as a
        // missing one does.
        EXPECT_EQ(SetupBlockOf(FirstPage(f)), c.setup) << c.what;
    }
}

// Not the bare model of the same name in printtest, which the fixture takes by default. The
// tear-off maximum of 120 matters below: it gives ~TA its three-digit form.
const char kNative[] =
    "\"Model\":{\"~TearOff\":true,\"~TearOff.Max\":120,\"~TearOff.Min\":-120,\"~LabelTop.Max\":120,"
    "\"~LabelTop.Min\":-120},\"Features\":{\"~Sensor.Mark\":true,\"~Darkness.Absolute.Supported\":"
    "true}";
// The block of the native model's record as the fixture leaves it (gap media, tear-off); the
// other inline models take no gap media, which their validation turns into the printer's.
const std::string kHead = "^SZ2^JMA\r\n^MCY^PMN\r\n^PW812\r\n";
// Darkness, speed and missing-label commands go between these two lines, so the cases that have
// them spell the end out instead of using kTail.
const std::string kTail = "^MMT\r\n^JZY\r\n";

TEST(PrinterSetup, NativeZplSetupFollowsTheRecordAndTheSettings) {
    auto none = [](extconfig&, DeviceFixture&) {};
    // With two methods to choose from, the block gains ^MT behind the print width; the native
    // model, which lists none, has no such command.
    const std::string twoMethods = "\"Model\":{\"~PrintMethod\":[\"DT\",\"TT\"]},\"Features\":{}";
    // Print, slew and backfeed speeds all have to be available on the model for ^PR to show three
    // separate numbers.
    const std::string speeds =
        "\"Model\":{\"~Speeds.Print\":[\"2:2 in/sec\",\"4:4 in/sec\",\"6:6 in/sec\"],"
        "\"~Mode.Slew.Speed\":true,\"~Mode.Backfeed.Speed\":true},\"Features\":{}";
    // A maximum of 50 is below 100, so ~TA takes the plain number: -5 where kNative gives -005.
    const std::string narrowTearOff =
        "\"Model\":{\"~TearOff\":true,\"~TearOff.Max\":50,\"~TearOff.Min\":-50},\"Features\":{}";
    RunSetupCases({
        {"default record", kNative, none, kHead + "^MNW\r\n" + kTail},
        {"mirrored label", kNative,
         [](extconfig& r, DeviceFixture&) { r.Framework.Options |= prtconfig::kOptionMirrored; },
         "^SZ2^JMA\r\n^MCY^PMY\r\n^PW812\r\n^MNW\r\n" + kTail},
        {"print method on a two-method model", twoMethods,
         [](extconfig& r, DeviceFixture&) { r.PrintMethod = 0; },
         "^SZ2^JMA\r\n^MCY^PMN\r\n^PW812^MTD\r\n" + kTail},
        {"continuous media", kNative, [](extconfig& r, DeviceFixture&) { r.MediaType = 0; },
         kHead + "^MNN^LL406\r\n" + kTail},
        {"mark media", kNative, [](extconfig& r, DeviceFixture&) { r.MediaType = 3; },
         kHead + "^MNM\r\n" + kTail},
        {"top adjustment", kNative,
         [](extconfig& r, DeviceFixture&) {
             // The fixture clears Flags, so a case sets the flag together with the value it
             // belongs to.
             r.Flags |= extconfig::kFlagSetTopAdjustment;
             r.TopAdjustmentValue = 2500;  // 19.98 dots
         },
         kHead + "^MNW\r\n^LT20\r\n" + kTail},
        {"rest position -5 dots, signed form", kNative,
         [](extconfig& r, DeviceFixture&) {
             r.Flags |= extconfig::kFlagSetRestPosition;
             // 625 microns at 203 dpi are 4.995, so 5 dots.
             r.RestPositionAdjustmentValue = -625;
         },
         kHead + "^MNW\r\n~TA-005\r\n" + kTail},
        {"rest position +5 dots, signed form", kNative,
         [](extconfig& r, DeviceFixture&) {
             r.Flags |= extconfig::kFlagSetRestPosition;
             // A positive value is padded to three digits but carries no plus sign.
             r.RestPositionAdjustmentValue = 625;
         },
         kHead + "^MNW\r\n~TA005\r\n" + kTail},
        {"rest position, plain form", narrowTearOff,
         [](extconfig& r, DeviceFixture&) {
             r.Flags |= extconfig::kFlagSetRestPosition;
             r.RestPositionAdjustmentValue = -625;
         },
         kHead + "~TA-5\r\n" + kTail},
        {"relative darkness", kNative,
         [](extconfig& r, DeviceFixture&) {
             r.Flags |= extconfig::kFlagOwnDarkness;
             // A relative level goes out as ^MD with its sign.
             r.DarknessLevelRelative = -3;
         },
         kHead + "^MNW\r\n^MMT\r\n^MD-3\r\n^JZY\r\n"},
        {"absolute darkness", kNative,
         [](extconfig& r, DeviceFixture&) {
             // Both flags are needed: one for having a darkness at all, the other to choose the
             // absolute field. The level is then written as ~SD with two digits, followed by ^MD0.
             r.Flags |= extconfig::kFlagOwnDarkness | extconfig::kFlagDarknessAbsolute;
             r.DarknessLevelAbsolute = 7;
         },
         kHead + "^MNW\r\n^MMT\r\n~SD07^MD0\r\n^JZY\r\n"},
        {"speeds with slew and backfeed", speeds,
         [](extconfig& r, DeviceFixture&) {
             r.Flags |= extconfig::kFlagOwnSpeeds;
             // Speeds are stored in microns, 25400 to the inch, so this is 4 inches. The three
             // different values show the order in ^PR4,6,2: print, slew, backfeed.
             r.SpeedPrint = 4 * 25400;
             r.SpeedSlew = 6 * 25400;
             r.SpeedBackfeed = 2 * 25400;
         },
         kHead + "^MMT\r\n^PR4,6,2\r\n^JZY\r\n"},
        {"missing-label detection off", kNative,
         [](extconfig&, DeviceFixture& f) {
             // Turning the reprint after an error off changes ^JZY to ^JZN and nothing else in the
             // block.
             ZplSettings(f.model.Registry()).SetReprintAfterError(false);
         },
         kHead + "^MNW\r\n^MMT\r\n^JZN\r\n"},
        {"missing-label detection on", kNative,
         [](extconfig&, DeviceFixture& f) {
             // The length in ^ML407 is one dot more than the 406 dots of the 2 inch label.
             ZplSettings(f.model.Registry()).SetDetectMissingLabel(true);
         },
         kHead + "^MNW\r\n^MMT\r\n^ML407\r\n^JZY\r\n"},
        {"missing-label detection on a model without ^ML",
         "\"Model\":{},\"Features\":{\"~Command.ML\":false}",
         [](extconfig&, DeviceFixture& f) {
             // The same setting as in the case before, but the model denies ^ML, so the block
             // stays as it would be without it.
             ZplSettings(f.model.Registry()).SetDetectMissingLabel(true);
         },
         kHead + "" + kTail},
    });
}

TEST(PrinterSetup, MediaHandlingBackfeedAndDoubleHeat) {
    // The percentage option is what lets the applicator case print ~JS40.
    const std::string backfeed =
        "\"Model\":{\"~Cutter\":true},\"Features\":{\"~Command.JS\":true,\"~Mode.Rewind\":true,"
        "\"~Mode.Applicator\":true,\"~Command.JS.Options.SpecifiedPercentage\":true}";
    const std::string doubleHeat = "\"Model\":{},\"Features\":{\"~Command.DoubleHeat\":true}";
    // Returns a change for RunSetupCases. The inner lambda copies mode and backFeed, because it
    // runs after this call has returned.
    auto feed = [](int16_t mode, int32_t backFeed) {
        return [=](extconfig& r, DeviceFixture&) {
            r.FeedMode = mode;
            r.BackFeed = backFeed;
            // Set in each case, yet only backfeed 4 prints it; the other cases prove that it does
            // not leak into ~JSB, ~JSA or ~JSN.
            r.BackfeedPercentage = 40;
        };
    };
    // Feed mode 2 has a backfeed of 1 in its record and still gets no ~JS, while the unknown 77
    // does get a command, ~JSN.
    RunSetupCases({
        {"peel with backfeed before", backfeed, feed(1, 1), kHead + "~JSB\r\n^MMP\r\n^JZY\r\n"},
        {"cut with backfeed after", backfeed, feed(3, 2), kHead + "~JSA\r\n^MMC\r\n^JZY\r\n"},
        {"applicator, percentage", backfeed, feed(4, 4), kHead + "~JS40\r\n^MMA\r\n^JZY\r\n"},
        {"rewind never backfeeds", backfeed, feed(2, 1), kHead + "^MMR\r\n^JZY\r\n"},
        {"an unknown backfeed is none", backfeed, feed(1, 77), kHead + "~JSN\r\n^MMP\r\n^JZY\r\n"},
        {"double heat", doubleHeat,
         [](extconfig& r, DeviceFixture&) {
             r.Flags |= extconfig::kFlagOwnDarkness | 0x40;
             // The level comes out as ^MD2, and the double-heat command follows it on a line of
             // its own.
             r.DarknessLevelRelative = 2;
         },
         kHead + "^MMT\r\n^MD2\r\n~!G1\r\n^JZY\r\n"},
    });
}

TEST(PrinterSetup, MediaTypesOutsideTheTableLeaveABareMN) {
    const std::string notches =
        "\"Model\":{\"~Media.Notch\":[\"Edge\",\"Center\"],\"~Media.MultiColumn\":true},"
        "\"Features\":{\"~Sensor.Mark\":true}";
    // These types have no letter for ^MN. The command is then written bare and without a line end,
    // which is why ^MMT follows on the same line in the text searched for.
    for (int16_t type : {4, 5, 6}) {
        DeviceFixture f(notches, true);
        f.device.Config().MediaType = type;
        const std::string job = FirstPage(f);
        // If validation had replaced the type, the search below would be testing some other
        // medium, so the test stops here.
        ASSERT_EQ(f.device.Config().MediaType, type) << "validation moved the media type";
        EXPECT_NE(job.find("^PW812\r\n^MN^MMT\r\n"), std::string::npos) << type << "\n" << job;
    }
}

TEST(PrinterSetup, KioskPresenterFollowsTheMediaHandlingOnItsLine) {
    const std::string kiosk = "\"Model\":{\"~Cutter\":true},\"Features\":{\"~Mode.Kiosk\":true}";
    // The margin, amount, timeout and loop length are all different, so each number in ^KV shows
    // which field it came from.
    auto kioskRecord = [](int16_t mode, int16_t current, int16_t next) {
        return [=](extconfig& r, DeviceFixture&) {
            r.FeedMode = mode;
            r.CurrentPage = current;
            r.NewPage = next;
            r.CutMargin = 3;
            // Appears only for the partial cut, as the first number of ^KV9,3,0,0,0; a full cut
            // has 0 there.
            r.UncutAmount = 9;
            // Appears only when CurrentPage is 2, as the fourth number; with the other page
            // actions that place holds 0.
            r.RetractTimeout = 30;
            r.LoopLength = 40;
        };
    };
    // The presenter command stands on the line of ^MMK because its writer ends no line. Holding
    // the page adds ^CP0 to it, and a tear-off on the same model gets ^MMK alone.
    RunSetupCases({
        {"cut, retract", kiosk, kioskRecord(3, 2, 0), kHead + "^MMK^KV0,3,0,30,40\r\n^JZY\r\n"},
        {"cut, eject by new page", kiosk, kioskRecord(3, 0, 2),
         kHead + "^MMK^KV0,3,2,0,40\r\n^JZY\r\n"},
        {"cut, hold", kiosk, kioskRecord(3, 1, 0), kHead + "^MMK^KV0,3,0,0,40^CP0\r\n^JZY\r\n"},
        {"partial cut", kiosk, kioskRecord(5, 0, 0), kHead + "^MMK^KV9,3,0,0,0\r\n^JZY\r\n"},
        {"tear-off on a kiosk", kiosk, kioskRecord(0, 0, 0), kHead + "^MMK\r\n^JZY\r\n"},
    });
}

TEST(PrinterSetup, ArgoxMediaSensingWithEscKi8AndTheMediaFeed) {
    const std::string argox =
        "\"Model\":{\"~ArgoxPPLZ\":true,\"~TearOff\":true},\"Features\":{"
        "\"~Sensor.Mark\":true,\"~Command.Argox.ESC_KI8\":true,\"~Command.Argox.MediaFeed\":true}";
    // 2 in page at 203 dpi: 406 dots = 508 tenths of a millimetre; the gap is 3 mm.
    const std::string feed = std::string(1, kEscape) + "Arg" + kEscape + kEscape +
                             "label 508 30\r\n" + kEscape + kEscape + "exit\r\n";
    // These models start without the ^SZ2^JMA line of kHead.
    const std::string head = "^MCY^PMN\r\n^PW812\r\n";
    // The gap height stays 3000 in all three cases, which shows that continuous media ignore it.
    auto media = [](int16_t type) {
        return [=](extconfig& r, DeviceFixture&) {
            r.MediaType = type;
            r.GapHeight = 3000;
        };
    };
    // ~JSN ends no line, so the media mode follows directly.
    const std::string tail = "~JSN^MMT\r\n^JZY\r\n";
    // Same length as above but a gap of 0, and in the case below no ESC KI8 line comes after it.
    const std::string continuous = std::string(1, kEscape) + "Arg" + kEscape + kEscape +
                                   "label 508 0\r\n" + kEscape + kEscape + "exit\r\n";
    // Gap media send ESC KI81 and mark media ESC KI80, both after the media feed block.
    RunSetupCases({
        {"continuous", argox, media(0), head + "^MNN^LL406\r\n" + continuous + tail},
        {"gap", argox, media(2), head + "^MNY\r\n" + feed + kEscape + "KI81\r\n" + tail},
        {"mark", argox, media(3), head + "^MNM\r\n" + feed + kEscape + "KI80\r\n" + tail},
    });
}

// The rest position on Argox and CPLZ models that give it a range (the shipped ones give
// none, so validation keeps it at 0). 1250 microns at 203 dpi are 10 dots: Argox writes
// ESC KI; and the dots when it peels or cuts, ~TA when it tears; a tear-off maximum of 100
// or more gives ~TA a sign and three digits, a smaller one the plain number.
TEST(PrinterSetup, ArgoxAndCplzWriteTheRestPositionWithinTheModelsRange) {
    // Tearing and cutting have separate ranges here, 120 and 60 dots; the case beyond the range
    // relies on the smaller one.
    const std::string argox =
        "\"Model\":{\"~ArgoxPPLZ\":true,\"~TearOff\":true,\"~TearOff.Max\":120,"
        "\"~TearOff.Min\":-120,\"~Cutter\":true,\"~CutPeel.Offset.Max\":\"60\","
        "\"~CutPeel.Offset.Min\":\"-60\"},\"Features\":{}";
    const std::string cplz =
        "\"Model\":{\"~TearOff\":true,\"~TearOff.Max\":120,\"~TearOff.Min\":-120},"
        "\"Features\":{\"~Language.CPLZ\":true}";
    // Differs from the model above only in its range, so the changed number format can come from
    // nothing else.
    const std::string cplzNarrow =
        "\"Model\":{\"~TearOff\":true,\"~TearOff.Max\":50,\"~TearOff.Min\":-50},"
        "\"Features\":{\"~Language.CPLZ\":true}";
    const struct {
        const char* what;
        std::string sections;
        int16_t feed;
        // 12500 microns would be 100 dots at 203 dpi, which the cutting range brings down to 60.
        int32_t microns;
        std::string command;
    } cases[] = {
        {"Argox cutting", argox, extconfig::kFeedCut, 1250, std::string(1, kEscape) + "KI;10\r\n"},
        {"Argox cutting, back", argox, extconfig::kFeedCut, -1250,
         std::string(1, kEscape) + "KI;-10\r\n"},
        {"Argox cutting beyond the range: 60 dots", argox, extconfig::kFeedCut, 12500,
         std::string(1, kEscape) + "KI;60\r\n"},
        {"Argox tearing", argox, extconfig::kFeedTear, 1250, "~TA010\r\n"},
        {"CPLZ", cplz, extconfig::kFeedTear, -1250, "~TA-010\r\n"},
        {"CPLZ with a narrow range", cplzNarrow, extconfig::kFeedTear, 1250, "~TA10\r\n"},
    };
    for (const auto& c : cases) {
        DeviceFixture f(c.sections, true);
        extconfig& record = f.device.Config();
        // Feed mode and flag are set together, since the mode decides which of the two commands
        // carries the value.
        record.Flags |= extconfig::kFlagSetRestPosition;
        record.FeedMode = c.feed;
        record.RestPositionAdjustmentValue = c.microns;
        const std::string setup = SetupBlockOf(FirstPage(f));
        // Only the presence of the command is checked; the rest of the block is left to the other
        // tests.
        EXPECT_NE(setup.find(c.command), std::string::npos) << c.what << ":\n" << setup;
    }
}

// The trailer's own media-mode switch: a page whose setup left the cutter mode off.
TEST(PrinterSetup, TrailerSwitchesCutterModeOnWithTheAfterCutCommands) {
    struct Case {
        const char* what;
        std::string sections;
        // One label and three take different ways on the kiosk: ^CN1 with ^PN0 for a single label,
        // ^PQ for several.
        int32_t quantity;
        std::string trailer;
    } cases[] = {
        {"cutter with backfeed", "\"Model\":{\"~Cutter\":true},\"Features\":{\"~Command.JS\":true}",
         1, "^MMC^JSB\r\n\r\n^PQ1,5,1,Y\r\n"},
        {"kiosk, one label", "\"Model\":{\"~Cutter\":true},\"Features\":{\"~Mode.Kiosk\":true}", 1,
         "^MMK^KV0,3,0,0,40\r\n^CN1\r\n^PN0\r\n" + std::string(1, kEscape) + "PL7^PN12\r\n"},
        {"kiosk, three labels", "\"Model\":{\"~Cutter\":true},\"Features\":{\"~Mode.Kiosk\":true}",
         3, "^MMK^KV0,3,0,0,40\r\n^PQ3,5,1,Y\r\n" + std::string(1, kEscape) + "PL7^PN12\r\n"},
    };
    for (const Case& c : cases) {
        DeviceFixture f(c.sections);
        extconfig& r = f.device.Config();
        r.FeedMode = extconfig::kFeedCut;
        r.CutPause = extconfig::kPauseInterval;
        // Comes back as the second number of ^PQ1,5,1,Y.
        r.Interval = 5;
        r.BackFeed = 1;
        r.CutMargin = 3;
        r.LoopLength = 40;
        // The 7 and the 12 are the numbers behind ESC PL and ^PN at the end of both kiosk
        // trailers.
        r.WallCompensation = 7;
        r.PresentLength = 12;
        extstream& stream = f.device.Stream();
        // Called directly, with no page started before. No setup block has switched the cutter
        // mode on, so the trailer has to do it, and the bytes of the job are the trailer alone.
        ExtStreamWriters::WritePageTrailer(stream, f.device.Model(),
                                           ReadJobDialect(f.device.Model()), r, false, c.quantity,
                                           1, false, false, false, false);
        // The trailer must also record the switch in the stream.
        EXPECT_TRUE(stream.m_cutterMode) << c.what;
        EXPECT_EQ(f.Bytes(), c.trailer) << c.what;
    }
}

TEST(PrinterSetup, LabelLengthIsResentOnlyWhenAVariablePageChangesIt) {
    DeviceFixture f(kNative);
    // Continuous media are needed because their setup line carries the label length, as in
    // ^MNN^LL300.
    f.device.Config().MediaType = extconfig::kMediaContinuous;
    PageRunner::SetPageGeometry(f.device, PageDescription());
    f.device.ResetJobState();
    f.device.BeginJob();
    f.device.StartDoc();
    // One repeated length and one change: the second page shows what happens without a change, the
    // third what happens with one.
    for (int32_t length : {300, 300, 500}) {
        PageDescription page;
        page.VariableLength = true;
        page.VariableLengthDots = length;
        PageRunner::SetPageGeometry(f.device, page);
        f.device.StartPage();
        f.AddData("Hello");
        f.device.EndPage();
    }
    const std::string job = f.Bytes();
    // Each page's setup block carries its length; none is sent a second time on its own.
    size_t at = 0;
    for (const char* length : {"^MNN^LL300\r\n", "^MNN^LL300\r\n", "^MNN^LL500\r\n"}) {
        // The search goes on from the last hit, so the three lengths must appear in page order.
        at = job.find(length, at);
        ASSERT_NE(at, std::string::npos) << length << " in " << job;
        // Steps past the start of this hit; otherwise the second ^LL300 would be satisfied by the
        // first one again.
        ++at;
    }
    // Looks for a length standing alone at the start of a format, outside the setup line.
    EXPECT_EQ(job.find("^XA\r\n^LL"), std::string::npos) << job;
}

}  // namespace

namespace {

using printtest::kColorWorks4;
using printtest::kColorWorks6;
const char kPlainEscLabel[] =
    "\"Model\":{\"~Cutter\":true},\"Features\":{\"~Language.ESCLabel\":true}";

// Reads four bytes starting at the last one, so 02 00 00 00 gives 2. The cast to uint8_t stops a
// byte of 0x80 or more from being sign-extended. The caller makes sure that at + 4 bytes exist.
uint32_t LittleEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

TEST(PrinterSetup, SpotColourFileIsDownloadedBeforeTheFormatAndDeletedAtTheJobEnd) {
    DeviceFixture f(kColorWorks6, true);
    // Sixteen bytes, that is two entries of eight.
    const uint32_t table[4] = {0x11223344, 0x55667788, 0x01020304, 0x0A0B0C0D};
    ASSERT_TRUE(f.model->SaveSpotColorTable(0, L"Two", sizeof(table), table));
    // The record refers to the saved table by name; an empty name would mean no download.
    std::wcscpy(f.device.Config().SpotColorTable, L"Two");
    const std::string job = FirstPage(f);

    const std::string head = "~DYR:UCLFILE1.UCL,B,UCL,820,0,";
    // The search may match only at position 0, so the file has to come before everything else in
    // the job.
    ASSERT_EQ(job.rfind(head, 0), 0u) << job.substr(0, 64);
    const std::string file = job.substr(head.size(), 820);
    ASSERT_EQ(file.size(), 820u);
    // The raw data is followed by a line end and then by the first format, which proves that the
    // announced 820 is the true size.
    EXPECT_EQ(job.substr(head.size() + 820, 7), "\r\n^XA\r\n");
    EXPECT_EQ(file.substr(0, 4), "UCL1");
    // Two entries, from the sixteen bytes saved above.
    EXPECT_EQ(LittleEndian(file, 4), 2u);
    EXPECT_EQ(LittleEndian(file, 8), 4u);
    EXPECT_EQ(LittleEndian(file, 12), 1u);
    std::string expected(820, '\0');
    // The first 16 bytes and the last 4 are copied from the file itself because they have checks
    // of their own; this comparison is about the space between them.
    expected.replace(0, 16, file.substr(0, 16));
    // Entries start at offset 176 in slots of 20 bytes, so the second one is at 196. Only the
    // first 8 bytes of a slot are filled.
    expected.replace(176, 8, reinterpret_cast<const char*>(table), 8);
    expected.replace(196, 8, reinterpret_cast<const char*>(table) + 8, 8);
    expected.replace(816, 4, file.substr(816, 4));
    EXPECT_EQ(file, expected);  // every other byte is zero
    // The checksum covers the 816 bytes in front of it, header included.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(file.data()), 816);
    EXPECT_EQ(LittleEndian(file, 816), static_cast<uint32_t>(crc));

    // The setup block names the file only because the download set the stream's flag.
    EXPECT_NE(job.find("^S(CPC,I,R:UCLFILE1.UCL\r\n"), std::string::npos);
    const std::string end = "^XA\r\n^IDR:UCLFILE1.UCL^FS\r\n^XZ\r\n\r\n";
    EXPECT_EQ(job.substr(job.size() - end.size()), end);
    // Ending the job deletes the file on the printer and clears the flag, so a later job does not
    // name a file that is gone.
    EXPECT_FALSE(f.device.Stream().m_uclDownloaded);
}

TEST(PrinterSetup, SpotColourFileTakesWholeEntriesOfAtMostTheTableSize) {
    // 20 bytes hold two whole entries and a rest of 4 that is dropped; 300 would hold 37 but stop
    // at 32; 4 bytes hold no whole entry, so no file is built.
    const struct {
        uint32_t bytes;
        bool built;
        uint32_t entries;
    } cases[] = {{16, true, 2}, {20, true, 2}, {256, true, 32}, {300, true, 32}, {4, false, 0}};
    for (const auto& c : cases) {
        DeviceFixture f(kColorWorks6, true);
        std::vector<uint8_t> table(c.bytes);
        // Rising values starting at 1 make the first byte of entry k, counted from 0, equal to 8k
        // + 1.
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<uint8_t>(i + 1);
        ASSERT_TRUE(f.model->SaveSpotColorTable(0, L"T", c.bytes, table.data()));
        std::vector<uint8_t> file;
        ASSERT_EQ(f.device.Stream().ReadUCLFile(L"T", file), c.built) << c.bytes;
        if (!c.built)
            continue;
        ASSERT_EQ(file.size(), 820u);
        const std::string bytes(file.begin(), file.end());
        EXPECT_EQ(LittleEndian(bytes, 4), c.entries) << c.bytes;
        // The last slot in use holds the last whole entry; the slot after it stays zero.
        const size_t last = 176 + 20 * (c.entries - 1);
        // With two entries this is offset 196 and the value 9, with 32 it is offset 796 and the
        // value 249.
        EXPECT_EQ(file[last], static_cast<uint8_t>(8 * (c.entries - 1) + 1)) << c.bytes;
        // A full table has no free slot: the next 20 bytes would begin at 816, where the checksum
        // is.
        if (c.entries < 32) {
            EXPECT_EQ(file[last + 20], 0) << c.bytes;
        }
        EXPECT_EQ(
            LittleEndian(bytes, 816),
            static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(file.data()), 816)));
    }
    DeviceFixture f(kColorWorks6, true);
    std::vector<uint8_t> file;
    // An empty name and a name never saved both fail, which is what makes DownloadUCLFile write
    // nothing.
    EXPECT_FALSE(f.device.Stream().ReadUCLFile(L"", file));
    EXPECT_FALSE(f.device.Stream().ReadUCLFile(L"Missing", file));
}

TEST(PrinterSetup, EmptySpotColourTableDownloadsNothingAndNamesNoFile) {
    DeviceFixture f(kColorWorks6, true);
    const std::string job = FirstPage(f);
    EXPECT_EQ(job.find("DYR:"), std::string::npos);
    // The command is still sent, only without the file name.
    EXPECT_NE(job.find("^S(CPC,I\r\n"), std::string::npos) << job;
    EXPECT_EQ(job.find("UCLFILE1"), std::string::npos);
}

TEST(PrinterSetup, ColorWorksProfileNameFromMediaQualityInkAndSeries) {
    const struct {
        const char* sections;
        const wchar_t* profile;
        const wchar_t* coating;
        // Values outside the table, such as 9, must end in Normal.
        int32_t quality;
        uint8_t ink;
        const wchar_t* name;
    } cases[] = {
        {kColorWorks6, L"", L"B1", 1, 0, L"CW-C6000Series_MattePaper_Normal.icc"},
        {kColorWorks6, L"Mine.icc", L"B1", 1, 0, L"Mine.icc"},
        {kColorWorks6, L"Automatic Selection", L"M1", 0, 0,
         L"CW-C6000Series_MattePaper_Normal.icc"},
        {kColorWorks6, L"Automatic Selection", L"B1", 1, 0,
         L"CW-C6000Series_Wristband_MaxSpeed.icc"},
        {kColorWorks6, L"Automatic Selection", L"GS1", 4, 0,
         L"CW-C6000Series_GlossyFilm_Quality.icc"},
        {kColorWorks6, L"Automatic Selection", L"S1", 9, 0, L"CW-C6000Series_Synthetic_Normal.icc"},
        {kColorWorks6, L"Automatic Selection", L"T1", 3, 1,
         L"CW-C6000Series_TexturePaper_Normal_MK.icc"},
        {kColorWorks6, L"Automatic Selection", L"P1", -4, 0,
         L"CW-C6000Series_PlainPaper_Normal.icc"},
        {kColorWorks4, L"Automatic Selection", L"PG1", 5, 1,
         L"CW-C4000Series_HighGlossyPaper_MaxQuality_MK_BK.icc"},
        {kColorWorks4, L"Automatic Selection", L"G1", 2, 0,
         L"CW-C4000Series_GlossyPaper_Speed_BK.icc"},
        {kColorWorks4, L"Automatic Selection", L"X1", 0, 0,
         L"CW-C4000Series_MattePaper_Normal_BK.icc"},
        {kPlainEscLabel, L"Automatic Selection", L"M1", 1, 0, L"MattePaper_MaxSpeed"},
    };
    for (const auto& c : cases) {
        DeviceFixture f(c.sections, true);
        // The ink belongs to the model, not to the record; a value of 1 adds _MK to the names
        // built automatically.
        ASSERT_TRUE(f.model->SetInkModel(c.ink));
        extconfig& r = f.device.Config();
        std::wcscpy(r.PrinterProfile, c.profile);
        // Packs the text into the number whose bytes GetICCProfileName takes apart, so "GS1"
        // arrives as media letter S with G above it.
        r.MediaCoatingCode = PackMediaCode(OString(c.coating));
        r.PrintQuality = c.quality;
        EXPECT_EQ(GetICCProfileName(r, f.device.Model()), OString(c.name))
            << OString(c.name).ToUtf8();
    }
}

}  // namespace

namespace {

TEST(PrinterSetup, ColorWorks4000GapCommandFollowsTheMediaType) {
    // Four types from the table, two for each of its answers, and type 1, which the table does not
    // have.
    const struct {
        int16_t type;
        const char* gap;  // null: no ^S(CLS,G
    } cases[] = {{10, "^S(CLS,G,48\r\n"},
                 {2, "^S(CLS,G,48\r\n"},
                 {11, "^S(CLS,G,0\r\n"},
                 {7, "^S(CLS,G,0\r\n"},
                 {1, nullptr}};
    for (const auto& c : cases) {
        DeviceFixture f(kColorWorks4, true);
        f.device.Config().MediaType = c.type;
        const std::string job = FirstPage(f);
        // Without this, a type changed by validation could still meet the expected gap and hide
        // the error.
        ASSERT_EQ(f.device.Config().MediaType, c.type) << "validation moved the media type";
        // The gap has to stand between ^S(CLS,C and ^LRN, so its place is checked along with its
        // number.
        if (c.gap)
            EXPECT_NE(job.find(std::string("^S(CLS,C,24\r\n") + c.gap + "^LRN"), std::string::npos)
                << c.type << "\n"
                << job;
        else
            EXPECT_EQ(job.find("^S(CLS,G,"), std::string::npos) << c.type;
        // Fields of the series start 2 mm in: 16 dots at 203 dpi. The gap is the
        // validated 3 mm, 24 dots.
        EXPECT_EQ(f.device.Stream().m_horizontalOffset, 16);
    }
}

TEST(PrinterSetup, PlainEscLabelSetupBlock) {
    DeviceFixture f(kPlainEscLabel, true);
    const std::string job = FirstPage(f);
    // The record's gap media turn into the printer's on this model, so neither S(CLM,F nor S(CLM,D
    // appears. There is no S(CPC,Q either, as that belongs to the series.
    EXPECT_EQ(SetupBlockOf(job),
              "^S(CLR,R,203\r\n^S(CLR,P,203\r\n^S(CLM,T,M2\r\n^S(CPC,C,N\r\n^S(CPC,P,0\r\n"
              "^S(CMP,F,2\r\n^S(CMP,M,T\r\n~TA0^PMN\r\n^S(CLP,M,0\r\n^S(CLS,W,812\r\n"
              "^S(CLS,P,812\r\n^S(CLS,L,406\r\n^S(CLS,G,24\r\n^S(CLW,T,0\r\n^S(CLW,B,0\r\n"
              "^S(CLW,L,0\r\n^S(CLW,R,0\r\n^S(CPC,E,D\r\n");
    // The same 24 dots as in ^S(CLS,G, the least offset for plain models.
    EXPECT_EQ(f.device.Stream().m_horizontalOffset, 24);

    // Mirrored, feathered, cutting: each its own command; the cut sets the cutter mode.
    DeviceFixture g(kPlainEscLabel, true);
    g.device.Config().Framework.Options |= prtconfig::kOptionMirrored;
    g.device.Config().Flags |= extconfig::kFlagFeatherEdges;
    g.device.Config().FeedMode = extconfig::kFeedCut;
    g.device.Config().CutPause = extconfig::kPauseInterval;
    g.device.Config().Interval = 1;
    const std::string cut = FirstPage(g);
    // The first text also proves that the rest position and the mirror command share a line.
    for (const char* command : {"^S(CMP,M,C\r\n~TA0^PMY\r\n", "^S(CPC,E,E\r\n"})
        EXPECT_NE(cut.find(command), std::string::npos) << command << "\n" << cut;
    EXPECT_EQ(cut.find("^S(CMP,M,C", cut.find("^LRN")), std::string::npos)
        << "the trailer switched the cutter mode on again";
}

}  // namespace
