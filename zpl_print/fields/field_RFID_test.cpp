// Golden encodings of RFID objects through the print device: reads and their ^HV reports,
// unlocks and locks with and without the lock command, quick write, protocol-control words,
// ^RF, ^WT and ISO 15693 writes; the TID log of reprinted pages; read-back values printed by
// a text field; objects refused for what they would put into a command.
#include "field_RFID.h"

#include "PageRunner.h"
#include "ZplSettings.h"
#include "extdev.h"

#include "SpoolerInterface.h"
#include "test_env.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Access = RFIDSettings;

// The three passwords differ, so an expected string shows which one was sent. Each has eight
// hexadecimal digits and so passes CheckObject on an EPC Gen2 tag.
const char kUnlockPassword[] = "11112222";
const char kLockPassword[] = "AAAABBBB";
const char kKillPassword[] = "12345678";
const char kEpc[] = "112233445566778899AABBCC";  // 96 bits: 6 words, 12 bytes
// Must match the log name that RfidPrinter puts into the registry.
const char kLogId[] = "TIDLOG";

// RFID sections of the inline models. Every model retries 3 times per label.
const char kRF[] = "\"~Command.RF\":true,\"~HexFormat\":true,\"~LabelRetries.Default\":3";
// 524288 is 0x80000, the bit field_RFID tests for block permanent locks. With ^RL support on top,
// unlocks and locks go out as ^RLM and ^RLB instead of ^RZ.
const char kRL[] = "\"~Command.RF\":true,\"~HexFormat\":true,\"~LabelRetries.Default\":3,"
                   "\"~Command.RL\":true,\"EPCGen2Capabilities\":524288";
// Lists no ^RF, so writes fall back to ^WT, here with both optional parameters: the hexadecimal
// flag and validation.
const char kWT[] = "\"~HexFormat\":true,\"~ValidateBeforeWrite\":true,\"~LabelRetries.Default\":3";
// 256 is 0x100, the bit WriteEas needs before it writes ^RE.
const char kISO[] = "\"~Command.RF\":true,\"~HexFormat\":true,\"~LabelRetries.Default\":3,"
                    "\"ISO15693Capabilities\":256";
// Has neither ^RF nor the hexadecimal format, so data goes out escaped, each digit pair behind a
// backslash.
const char kPlain[] = "\"~LabelRetries.Default\":3";

// An RFID object, built up by its settings.
struct Tag {
    // The defaults describe the commonest case of the table, a hexadecimal write of an EPC Gen2
    // segment; the chained setters change what a case needs.
    explicit Tag(const std::string& data, int32_t segment = RFIDData::SegmentEPC,
                 bool gen2 = true) {
        r.Data = data;
        r.Segment = segment;
        r.EPCGen2 = gen2;
        r.TagFormat = RFIDData::FormatHex;
    }
    // Turns the object into a read, for which the constructor's data becomes the name of the
    // read-back entry.
    Tag& Read(int32_t start, int32_t bytes) {
        r.Action = RFIDData::ActionRead;
        r.StartingBlock = start;
        r.BytesToRead = bytes;
        return *this;
    }
    // Banks that are not set here are expected to count as having no setting, which is what lets a
    // lone EPC setting qualify for quick write.
    Tag& Bank(int32_t bank, uint32_t access) {
        r.Settings.EPCGen2_SetAccess(bank, access);
        return *this;
    }
    // Sets all three passwords at once. Unless changeKill is true the kill password must not
    // appear in the output, so cases without it check that as well.
    Tag& Passwords(bool changeKill = false) {
        r.Settings.EPCGen2_SetUnlockPassword(kUnlockPassword);
        r.Settings.EPCGen2_SetLockPassword(kLockPassword);
        r.Settings.EPCGen2_SetKillPassword(kKillPassword);
        r.Settings.EPCGen2_SetChangeKillPassword(changeKill);
        return *this;
    }
    Tag& Start(int32_t block) {
        r.StartingBlock = block;
        return *this;
    }
    Tag& Type(int32_t tagType) {
        r.TagType = tagType;
        return *this;
    }
    Tag& Protect() {
        r.WriteProtect = true;
        return *this;
    }
    // Clears the EPC Gen2 flag that the constructor sets by default; otherwise the field would
    // take the Gen2 branches. An eas of 0 writes no ^RE.
    Tag& Iso(int32_t eas = 0) {
        r.EPCGen2 = false;
        r.ISO15693 = true;
        r.Settings.ISO15693_SetEAS(eas);
        return *this;
    }
    // Start and count matter for locks by section. In data-block mode the field works out both
    // from its own starting block and data, so the cases leave them at 0.
    Tag& Permalock(int32_t mode, int32_t start = 0, int32_t count = 0) {
        r.Settings.EPCGen2_SetPermalockMode(mode);
        r.Settings.EPCGen2_SetLockStartingSection(start);
        r.Settings.EPCGen2_SetLockSectionNumber(count);
        return *this;
    }
    // Turns the protocol-control word on. Action 0 sets the user-memory bit by itself, while with
    // action 1 the bit depends on a user segment on the page.
    Tag& ProtocolControl(int32_t action) {
        r.Settings.EPCGen2_SetWriteProtocolControl(true);
        r.Settings.EPCGen2_SetWriteProtocolControlAction(action);
        return *this;
    }
    // Lets a chain of setters stand directly in a list of RFIDData: the setters return the Tag,
    // and this hands over a copy of its data.
    operator RFIDData() const { return r; }
    RFIDData r;
};

const uint32_t kPermanent = Access::AccessPermanent;

// Printer settings of a case.
struct Settings {
    // The cases fill these members by position, so {false, false, -1, true} means logging alone
    // and {true} quick write alone. A new member belongs at the end, or existing cases change
    // their meaning.
    bool quickWrite = false;
    bool validate = false;
    int32_t tagType = -1;
    bool logging = false;  // a logging configuration names a TID log
};

// A device on an inline model of the given name and RFID section, with a printer registry of
// its own (removed afterwards), printing into memory.
class RfidPrinter {
public:
    // Builds a whole printer for one case: registry values first, then the model bound to them,
    // then the device, its page setup and an open job. The unique name keeps the cases' registry
    // settings apart.
    RfidPrinter(const std::string& rfidSection, const Settings& settings,
                const std::string& modelName = "QZ Test RFID")
        : m_printer(testenv::UniqueName(L"rfid")) {
        // The section constants are bare member lists without braces, so they can be placed inside
        // the RFID object here, and a test can append members with a comma.
        const std::string json = "{\"format\":1,\"models\":{\"" + modelName +
                                 "\":{\"Model\":{\"RFID\":true},\"Features\":{},\"RFID\":{" +
                                 rfidSection + "}}}}";
        const PrinterRegistry registry{OString(m_printer)};
        // The model has to be bound before the device is made on it below.
        EXPECT_TRUE(
            m_model.Bind(ModelDatabase::FromJson(json), OString::FromUtf8(modelName), registry));
        // Written before the job starts, since the field reads these values from the registry
        // while the page is printed.
        ZplSettings values(registry);
        values.SetRfidUseQuickWrite(settings.quickWrite);
        values.SetRfidValidateBeforeWrite(settings.validate);
        values.SetRfidTagType(settings.tagType);
        if (settings.logging) {
            // A copy, because the constant registry object cannot be written through; the copy
            // addresses the same printer.
            PrinterRegistry writable = registry;
            EXPECT_TRUE(writable.SetString(L"Settings:Logging/Audit/RFID TID Log ID", L"TIDLOG"));
        }
        // The device gets a pointer to m_model, so the model must stay alive as long as the
        // device.
        m_device.reset(new extdev(&m_model));
        m_device->InitConfigFunctions();
        m_device->CreateConfiguration();
        extconfig& record = m_device->Config();
        record.Framework.PaperWidth = 101600;
        record.Framework.PaperLength = 50800;
        record.FeedMode = extconfig::kFeedTear;
        record.MediaType = 2;
        // Connects the stream to the memory sink before the job opens, so the job's bytes are
        // there for Bytes to return.
        m_device->Stream().Init(&m_sink);
        m_device->Stream().StartJob(L"rfid test");
    }
    ~RfidPrinter() {
        // The device goes first, so that it is gone before the registry keys of its printer are
        // deleted.
        m_device.reset();
        RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                       (std::wstring(ORegistry::kDefaultBase) + L"\\" + m_printer).c_str());
    }

    // Runs the job; false with the page runner's message when it fails.
    bool Run(const JobDescription& job, std::string& error) {
        return PageRunner::Run(*m_device, job, error);
    }
    // Ends the job before reading the sink, so that the output is complete. A test calls it once,
    // after its last page, and works on the returned string.
    std::string Bytes() {
        EXPECT_TRUE(m_device->Stream().EndJob());
        return m_sink.AllBytes();
    }
    extdev& Device() { return *m_device; }

private:
    // The members are declared in order of dependence: the device uses the model and the sink, and
    // as the last member it would also be destroyed before them.
    std::wstring m_printer;
    extmodel m_model;
    MemorySpooler m_sink;
    std::unique_ptr<extdev> m_device;
};

PageObject Object(const RFIDData& rfid) {
    PageObject object;
    object.kind = PageObject::RFID;
    object.rfid = rfid;
    return object;
}

// Puts the tags on a single page in the given order. That order matters, since unlocks belong to
// the first RFID field and locks to the last.
JobDescription OnePage(const std::vector<RFIDData>& tags, int32_t copies = 1) {
    JobDescription job;
    PageDescription page;
    page.Copies = copies;
    for (const RFIDData& tag : tags)
        page.Objects.push_back(Object(tag));
    job.Pages.push_back(page);
    return job;
}

// The fields of the job's last format: after its ^XA, up to the trailer.
std::string LastFormatFields(const std::string& job) {
    // Searches backwards from the end of the job, so earlier formats do not matter. A job without
    // a trailer returns a text that matches no expected string and shows the whole output.
    const size_t trailer = job.rfind("^PQ");
    if (trailer == std::string::npos)
        return "no trailer in " + job;
    const size_t begin = job.rfind("^XA\r\n", trailer);
    // Skips the five characters of "^XA" and its line end, leaving just the fields between the
    // start of the format and ^PQ.
    return job.substr(begin + 5, trailer - begin - 5);
}

// Runs one case from settings to bytes on a fresh printer. A refusal comes back as text too, so an
// object refused by mistake shows its reason in the failed comparison.
std::string Encode(const std::string& model, const Settings& settings,
                   const std::vector<RFIDData>& tags, const std::string& modelName) {
    RfidPrinter printer(model, settings, modelName);
    std::string error;
    if (!printer.Run(OnePage(tags), error))
        return "refused: " + error;
    return LastFormatFields(printer.Bytes());
}

// Compares whole command strings, so a missing command, an extra one or a wrong order fails the
// case. Many cases come in pairs that differ in one setting, such as quick write with and without
// a second bank setting, to pin down which condition decides.
TEST(RfidField, EncodingsFollowTheSettingsAndTheModel) {
    // The EPC's data field as it follows ^RFW,H,2,12,1: block 2, 12 bytes from 24 digits, memory
    // bank 1.
    const std::string data = std::string("^FD") + kEpc + "^FS\r\n";
    // The password block that must come ahead of ^RLM or ^RLB, and just once even when both
    // follow.
    const std::string lockPass = "^RFW,H,P^FDAAAABBBB^FS\r\n";
    struct Case {
        const char* what;
        const char* model;
        Settings settings;
        // In the protocol-control case with three tags, the EPC field writes the word 35A5 from
        // the other two: 0x3000 for six words, 0x400 for the user segment, 0x100 and A5 for the
        // AFI. The AFI field writes no word itself but, being last, carries the lock.
        std::vector<RFIDData> tags;
        // The fields of the format alone, without its start and trailer. A lock list reads kill
        // password, access password, EPC, user, TID, so "^RLM,,,L,,L" locks the EPC and the TID
        // and leaves the user place empty.
        std::string expected;
        // Null stands for the default model name. The R4M case sets its own, because field_RFID
        // looks for that name in the model's.
        const char* modelName = nullptr;
    } cases[] = {
        {"reads report EPC, TID and user headers with TID logging",
         kRF,
         {false, false, -1, true},
         {Tag("[EPC]").Read(2, 12), Tag("[TID]", RFIDData::SegmentTID).Read(0, 8),
          Tag("[USER]", RFIDData::SegmentUser).Read(0, 16)},
         "^RFR,H,2,12,1^FN1^FS\r\n^HV1,,EPC 2-12:^FS\r\n"
         "^RFR,H,0,8,2^FN2^FS\r\n^HV2,,TID 0-8:^FS\r\n"
         "^RFR,H,0,16,3^FN3^FS\r\n^HV3,,User 0-16:^FS\r\n"},
        {"a read without TID logging reports nothing",
         kRF,
         {},
         {Tag("[TID]", RFIDData::SegmentTID).Read(0, 8)},
         "^RFR,H,0,8,2^FN1^FS\r\n"},
        {"a read on a tag that is not EPC Gen2 writes nothing",
         kRF,
         {},
         {Tag("[TID]", RFIDData::SegmentTID, false).Read(0, 8)},
         ""},
        {"unlocks without the lock command: one ^RZ per bank, O for a permanent unlock",
         kRF,
         {},
         {Tag(kEpc)
              .Passwords()
              .Bank(Access::BankEPC, Access::AccessUnlock)
              .Bank(Access::BankUser, Access::AccessUnlock + kPermanent)
              .Bank(Access::BankTID, Access::AccessLockAndUnlock)},
         "^RZ11112222,E,U^FS\r\n^RZ11112222,U,O^FS\r\n^RZ11112222,T,U^FS\r\n"
         "^RFW,H,2,12,1" +
             data + "^RZAAAABBBB,T,L^FS\r\n"},
        {"unlocks with the lock command: ^RLM with U and O after the unlock password",
         kRL,
         {},
         {Tag(kEpc)
              .Passwords()
              .Bank(Access::BankKillPassword, Access::AccessUnlock + kPermanent)
              .Bank(Access::BankAccessPassword, Access::AccessLockAndUnlock)
              .Bank(Access::BankUser, Access::AccessUnlock)},
         "^RFW,H,P^FD11112222^FS\r\n^RLM,O,U,,U^FS\r\n^RFW,H,2,12,1" + data + lockPass +
             "^RLM,,L^FS\r\n"},
        {"quick write with the lock password and the new kill password, nothing else",
         kRF,
         {true},
         {Tag(kEpc).Passwords(true).Bank(Access::BankEPC, Access::AccessLock)},
         std::string("^RQH,0,0^FD") + kEpc + ",AAAABBBB,12345678\r\n"},
        {"quick write is skipped when another bank has a setting; locks and the kill password",
         kRF,
         {true},
         {Tag(kEpc)
              .Passwords(true)
              .Bank(Access::BankEPC, Access::AccessLock)
              .Bank(Access::BankUser, Access::AccessLock)},
         "^RFW,H,2,12,1" + data +
             "^RZAAAABBBB,E,L^FS\r\n^RZAAAABBBB,U,L^FS\r\n^RZ12345678,K,W^FS\r\n"},
        {"quick write is skipped for a permanent EPC setting",
         kRF,
         {true},
         {Tag(kEpc).Passwords().Bank(Access::BankEPC, Access::AccessLock + kPermanent)},
         "^RFW,H,2,12,1" + data + "^RZAAAABBBB,E,P^FS\r\n"},
        {"protocol control: 6 words x 2048 plus 0x400 for action 0",
         kRF,
         {},
         {Tag(kEpc).ProtocolControl(0)},
         "^RFW,H,1,2,1^FD3400^FS\r\n^RFW,H,2,12,1" + data},
        {"protocol control: plus 0x400 for a user segment and 0x100 with the AFI; locks on the "
         "last field only",
         kRF,
         {},
         {Tag(kEpc).ProtocolControl(1).Passwords().Bank(Access::BankEPC, Access::AccessLock),
          Tag("DEADBEEF", RFIDData::SegmentUser)
              .ProtocolControl(1)
              .Passwords()
              .Bank(Access::BankEPC, Access::AccessLock),
          Tag("A5", RFIDData::SegmentProtocolControl)
              .ProtocolControl(1)
              .Passwords()
              .Bank(Access::BankEPC, Access::AccessLock)},
         "^RFW,H,1,2,1^FD35A5^FS\r\n^RFW,H,2,12,1" + data +
             "^RFW,H,0,4,3^FDDEADBEEF^FS\r\n^RZAAAABBBB,E,L^FS\r\n"},
        {"a protocol-control segment alone writes its word",
         kRF,
         {},
         {Tag("30", RFIDData::SegmentProtocolControl).ProtocolControl(1)},
         "^RFW,H,1,2,1^FD0130^FS\r\n"},
        {"^RF: the EPC starts at block 2; sized tags and block 1 give the byte length",
         kRF,
         {},
         {Tag(kEpc).Start(0), Tag("AABB", RFIDData::SegmentUser, false).Type(8),
          Tag("AABB", RFIDData::SegmentUser, false).Start(1),
          Tag("AABB", RFIDData::SegmentUser, false).Protect()},
         "^RFW,H,2,12,1" + data +
             "^RFW,H,0,2^FDAABB^FS\r\n^RFW,H,1,2^FDAABB^FS\r\n^RFL,H,0^FDAABB^FS\r\n"},
        {"R4M models write tag type 1024 with ^RF and others with ^WT without a block",
         kPlain,
         {},
         {Tag("AABB", RFIDData::SegmentUser, false).Type(1024).Protect(),
          Tag("AABB", RFIDData::SegmentUser, false).Start(5)},
         "^RFL,H,0^FH\\^FD\\AA\\BB^FS\r\n^WT,3,0,0^FH\\^FD\\AA\\BB^FS\r\n",
         "QZ R4M 300"},
        {"^WT with the hexadecimal format and validation off",
         kWT,
         {},
         {Tag("AABB", RFIDData::SegmentUser, false).Start(4)},
         "^WT4,3,0,0,1,n^FDAABB^FS\r\n"},
        {"^WT with validation on, write-protected",
         kWT,
         {false, true},
         {Tag("AABB", RFIDData::SegmentUser, false).Protect()},
         "^WT0,3,0,1,1,y^FDAABB^FS\r\n"},
        {"^WT on a model without the hexadecimal format escapes each digit pair",
         kPlain,
         {},
         {Tag("AABB", RFIDData::SegmentUser, false)},
         "^WT0,3,0,0^FH\\^FD\\AA\\BB^FS\r\n"},
        {"ISO 15693: ^WF for the AFI and the DSFID, ^RE for EAS",
         kISO,
         {},
         {Tag("A5", RFIDData::SegmentProtocolControl).Iso().Protect(),
          Tag("07", RFIDData::SegmentDSFID).Iso(), Tag("AABB", RFIDData::SegmentUser).Iso(1),
          Tag("AABB", RFIDData::SegmentUser).Iso(2)},
         "^WF3,1,1,1,A^FDA5^FS\r\n^WF3,1,0,1,D^FD07^FS\r\n^RFW,H,0^FDAABB^FS\r\n^REY,3\r\n"
         "^RFW,H,0^FDAABB^FS\r\n^REN,3\r\n"},
        {"EAS needs the model's capability",
         kRF,
         {},
         {Tag("AABB", RFIDData::SegmentUser).Iso(1)},
         "^RFW,H,0^FDAABB^FS\r\n"},
        {"with the lock command an EPC lock alone gives ^RLM,,,L after the lock password",
         kRL,
         {},
         {Tag(kEpc).Passwords().Bank(Access::BankEPC, Access::AccessLock)},
         "^RFW,H,2,12,1" + data + lockPass + "^RLM,,,L^FS\r\n"},
        {"the user bank keeps its empty element, so a TID lock stays in the TID's place",
         kRL,
         {},
         {Tag(kEpc)
              .Passwords()
              .Bank(Access::BankEPC, Access::AccessLock)
              .Bank(Access::BankTID, Access::AccessLock)},
         "^RFW,H,2,12,1" + data + lockPass + "^RLM,,,L,,L^FS\r\n"},
        {"the kill password is changed with the lock password; permanent locks give P",
         kRL,
         {},
         {Tag(kEpc)
              .Passwords(true)
              .Bank(Access::BankKillPassword, Access::AccessLock + kPermanent)
              .Bank(Access::BankUser, Access::AccessLock + kPermanent)
              .Bank(Access::BankTID, Access::AccessLock + kPermanent)},
         "^RFW,H,2,12,1" + data + "^RFW,H,P^FDAAAABBBB,12345678^FS\r\n^RLM,P,,,P^FS\r\n"},
        {"a TID lock alone writes no ^RLM",
         kRL,
         {},
         {Tag(kEpc).Passwords().Bank(Access::BankTID, Access::AccessLock)},
         "^RFW,H,2,12,1" + data},
        {"block permanent lock of the written user blocks (mode 1, write-protected)",
         kRL,
         {},
         {Tag("DEADBEEFCAFE", RFIDData::SegmentUser)
              .Protect()
              .Passwords()
              .Permalock(Access::PermalockDataBlocks)
              .Bank(Access::BankUser, Access::AccessLock + kPermanent)},
         "^RFW,H,0,6,3^FDDEADBEEFCAFE^FS\r\n" + lockPass + "^RLB,0,3^FS\r\n"},
        {"block permanent lock of sections (mode 2), then the EPC lock without a second password",
         kRL,
         {},
         {Tag(kEpc)
              .Passwords()
              .Permalock(Access::PermalockSections, 1, 4)
              .Bank(Access::BankEPC, Access::AccessLock)
              .Bank(Access::BankUser, Access::AccessLock + kPermanent)},
         "^RFW,H,2,12,1" + data + lockPass + "^RLB,1,4^FS\r\n^RLM,,,L^FS\r\n"},
        {"a block-locked user field that is not the last locks itself; the last adds nothing",
         kRL,
         {},
         {Tag("DEADBEEFCAFE", RFIDData::SegmentUser)
              .Protect()
              .Passwords()
              .Permalock(Access::PermalockDataBlocks)
              .Bank(Access::BankUser, Access::AccessLock + kPermanent),
          Tag(kEpc)
              .Passwords()
              .Permalock(Access::PermalockDataBlocks)
              .Bank(Access::BankUser, Access::AccessLock + kPermanent)},
         "^RFW,H,0,6,3^FDDEADBEEFCAFE^FS\r\n^RLB,0,3^FS\r\n^RFW,H,2,12,1" + data},
        {"tag type 64 locks every bank permanently once the EPC bank is locked",
         kRL,
         {false, false, 64},
         {Tag(kEpc).Passwords().Bank(Access::BankEPC, Access::AccessLock)},
         "^RFW,H,2,12,1" + data + lockPass + "^RLM,P,P,P,P,P^FS\r\n"},
    };
    // The description goes with each failure, as the cases share this one comparison.
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.model, c.settings, c.tags, c.modelName ? c.modelName : "QZ Test RFID"),
                  c.expected)
            << c.what;
}

// Such a page runs no numbering phase: the retries and the lock command still come from the
// printer's settings and the model.
TEST(RfidField, OverAStoredTemplateImageTheSettingsAreStillRead) {
    // Combines the model without ^RF with the lock command, so the output depends on two values
    // that PrepareSettings reads: the retries and the lock support.
    RfidPrinter printer(std::string(kWT) + ",\"~Command.RL\":true", Settings{});
    // One EPC lock is enough to tell the two lock paths apart: ^RLM with the lock command, ^RZ
    // without it.
    JobDescription job =
        OnePage({Tag("AABB").Passwords().Bank(Access::BankEPC, Access::AccessLock)});
    job.Pages[0].Type = prtdev::PageOverTemplate;
    std::string error;
    ASSERT_TRUE(printer.Run(job, error)) << error;
    // The 3 after ^WT0 comes from the model's default retries; had the settings not been read it
    // would be the member's initial 0. Likewise the lock would come out as ^RZ instead of ^RFW and
    // ^RLM.
    EXPECT_EQ(LastFormatFields(printer.Bytes()),
              "^ILR:KT_TEMP.GRF^FS\r\n^WT0,3,0,0,1,n^FDAABB^FS\r\n^RFW,H,P^FDAAAABBBB^FS\r\n"
              "^RLM,,,L^FS\r\n");
}

// Prints three labels of one page with TID logging on and checks both sides: the log events of the
// device and the formats in the job.
TEST(RfidField, ReprintedPagesLogTheTidReadBackOfEachLabel) {
    RfidPrinter printer(kRF, Settings{false, false, -1, true});
    // A stored template turns format caching off: each label is its own format.
    JobDescription job = OnePage({Tag("[TID]", RFIDData::SegmentTID).Read(0, 8)}, 3);
    job.Pages[0].TemplateStored = true;
    std::string error;
    ASSERT_TRUE(printer.Run(job, error)) << error;
    std::vector<std::string> log;
    // The device reports other events as well, so the list is narrowed to those whose first seven
    // characters are "RFIDLog".
    for (const std::string& event : printer.Device().GetEvents())
        if (event.compare(0, 7, "RFIDLog") == 0)
            log.push_back(event);
    // One entry is expected for each of the three labels, between a single begin and a single end.
    const std::string write = std::string("RFIDLog ") + kLogId + " 1";
    EXPECT_EQ(log, (std::vector<std::string>{"RFIDLog Begin", write, write, write, "RFIDLog End"}));
    const std::string job_bytes = printer.Bytes();
    // A complete label from ^XA to ^XZ. Its ^PQ asks for one copy, so three labels have to come
    // from three formats and not from a copy count.
    const std::string label =
        "^XA\r\n^RFR,H,0,8,2^FN1^FS\r\n^HV1,,TID 0-8:^FS\r\n^PQ1,0,1,Y\r\n^XZ\r\n";
    size_t labels = 0;
    // Moves on by one character after a match. That cannot count a label twice, because the text
    // begins with ^XA and holds it nowhere else.
    for (size_t at = job_bytes.find(label); at != std::string::npos;
         at = job_bytes.find(label, at + 1))
        ++labels;
    EXPECT_EQ(labels, 3u) << job_bytes;
}

// The same three-copy page as the test before, but without a logging configuration: no RFIDLog
// event may appear, and the read comes without its ^HV report.
TEST(RfidField, WithoutALoggingConfigurationThePageIsPrintedOnce) {
    RfidPrinter printer(kRF, Settings{});
    JobDescription job = OnePage({Tag("[TID]", RFIDData::SegmentTID).Read(0, 8)}, 3);
    job.Pages[0].TemplateStored = true;
    std::string error;
    ASSERT_TRUE(printer.Run(job, error)) << error;
    // Checks events one by one and prints the offending one, rather than comparing a list, because
    // other events are allowed.
    for (const std::string& event : printer.Device().GetEvents())
        EXPECT_NE(event.compare(0, 7, "RFIDLog"), 0) << event;
    EXPECT_EQ(LastFormatFields(printer.Bytes()), "^RFR,H,0,8,2^FN1^FS\r\n");
}

// Follows a read-back value from its registration to its use: the read takes number 1, and a text
// that contains the entry's name must print that number.
TEST(RfidField, ATextNamingAReadBackEntryPrintsItsNumber) {
    RfidPrinter printer(kRF, Settings{});
    JobDescription job = OnePage({Tag("[TID]", RFIDData::SegmentTID).Read(0, 8)});
    PageObject text;
    text.kind = PageObject::Text;
    text.text.X = 10;
    text.text.Y = 20;
    text.text.FontSelect = "0,30,30";
    // Holds the entry's name in brackets, exactly as the tag's data gives it. In the expected
    // output the field is just ^FN1, without the literal word in front.
    text.text.SetText("TID [TID]");
    // Added after the tag, yet expected ahead of it, because RFID commands are written after the
    // printed fields. The number therefore has to be fixed before the text is written.
    job.Pages[0].Objects.push_back(text);
    std::string error;
    ASSERT_TRUE(printer.Run(job, error)) << error;
    EXPECT_EQ(LastFormatFields(printer.Bytes()),
              "^FT10,20\r\n^CI0\r\n^A0N,30,30^FN1^FS\r\n^RFR,H,0,8,2^FN1^FS\r\n");
}

// Runs objects through the page runner, so it tests that CheckObject's answer stops the job and
// that its message reaches the caller, not just the check itself.
TEST(RfidField, ObjectsThatWouldPutCommandsIntoTheJobAreRefused) {
    struct Case {
        const char* what;
        RFIDData tag;
        Settings settings;
        const char* message;  // empty: taken
    } cases[] = {
        {"a lock password holding a format prefix",
         [] {
             // The helper sets valid passwords, so these cases write to the tag's data directly.
             Tag t(kEpc);
             // Exactly eight characters long, so the length test lets it through and the digit
             // test has to refuse it.
             t.r.Settings.EPCGen2_SetLockPassword("1234^XZ1");
             return t.r;
         }(),
         {},
         "the RFID lock password must be eight hexadecimal digits on an EPC Gen2 tag"},
        {"an EPC Gen2 password of the wrong length",
         [] {
             Tag t(kEpc);
             // Four valid digits, so the length alone is the reason for the refusal.
             t.r.Settings.EPCGen2_SetKillPassword("1234");
             return t.r;
         }(),
         {},
         "the RFID kill password must be eight hexadecimal digits on an EPC Gen2 tag"},
        {"a password with a control prefix on another tag",
         [] {
             // Not EPC Gen2, so no length applies and the message names just the digits.
             Tag t("AABB", RFIDData::SegmentUser, false);
             t.r.Settings.EPCGen2_SetUnlockPassword("~JR");
             return t.r;
         }(),
         {},
         "the RFID unlock password must be hexadecimal digits"},
        {"hexadecimal data that is not hexadecimal",
         Tag("12~JA"),
         {},
         "the RFID data must be an even number of hexadecimal digits"},
        {"hexadecimal data with an odd number of digits",
         Tag("ABC"),
         {},
         "the RFID data must be an even number of hexadecimal digits"},
        {"quick write sends text data as it is",
         [] {
             Tag t("^XZ", RFIDData::SegmentEPC);
             t.r.TagFormat = RFIDData::FormatASCII;
             // A lone EPC setting that is not permanent, together with the quick write setting
             // below, makes TakesQuickWrite true. That is what brings text data under the
             // hexadecimal rule.
             t.Bank(Access::BankEPC, Access::AccessLock);
             return t.r;
         }(),
         {true},
         "the RFID data must be an even number of hexadecimal digits"},
        {"text data without quick write is escaped, and taken",
         [] {
             Tag t("^XZ", RFIDData::SegmentEPC);
             // The same text as the case before, now without quick write or a bank setting, so the
             // digit rule does not apply.
             t.r.TagFormat = RFIDData::FormatASCII;
             return t.r;
         }(),
         {},
         ""},
        {"the name of a read is no tag data",
         Tag("[^TID]", RFIDData::SegmentTID).Read(0, 8),
         {},
         ""},
    };
    for (const Case& c : cases) {
        // The model with ^RF serves for all cases, since the check looks at the object and the
        // quick write setting, not at the model.
        RfidPrinter printer(kRF, c.settings);
        JobDescription job = OnePage({c.tag});
        // The place of the object, which the page runner is expected to put in front of the
        // message.
        job.Pages[0].Objects[0].where = "pages[0].objects[0]";
        std::string error;
        const bool taken = printer.Run(job, error);
        // An empty message marks an object that must be accepted, so the checks of the refusal
        // text are skipped.
        if (!*c.message) {
            EXPECT_TRUE(taken) << c.what << ": " << error;
            continue;
        }
        EXPECT_FALSE(taken) << c.what;
        // Compares the whole message, including the place, so a refusal for another reason fails
        // too.
        EXPECT_EQ(error, std::string("pages[0].objects[0]: ") + c.message) << c.what;
        // No password ever reaches a message.
        EXPECT_EQ(error.find("1234"), std::string::npos) << c.what;
    }
}

}  // namespace
