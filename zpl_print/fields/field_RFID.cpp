// RFID fields: read-back registration, preparation and the encoding commands of a segment.
#include "field_RFID.h"

#include "extmodel.h"
#include "extstream.h"
#include "ZplSettings.h"

#include "Hex.h"
#include "prtdev.h"

#include <algorithm>
#include <cstdio>

namespace {

using Access = RFIDSettings;

// An access word holds an operation in its masked bits and the permanent flag beside them.
// Comparing the masked value lets Locks and Unlocks work the same with and without the flag.
uint32_t Operation(uint32_t access) {
    return access & Access::AccessOperationMask;
}
bool IsPermanent(uint32_t access) {
    return (access & Access::AccessPermanent) != 0;
}
// AccessLockAndUnlock counts here and in Unlocks: such a bank is unlocked before the first write
// and locked again after the last one.
bool Locks(uint32_t access) {
    const uint32_t op = Operation(access);
    return op == Access::AccessLock || op == Access::AccessLockAndUnlock;
}
bool Unlocks(uint32_t access) {
    const uint32_t op = Operation(access);
    return op == Access::AccessUnlock || op == Access::AccessLockAndUnlock;
}

// The bank letter of ^RZ.
const char* RFIDBankLetter(int32_t bank) {
    switch (bank) {
    case Access::BankUser:
        return "U";
    case Access::BankTID:
        return "T";
    case Access::BankAccessPassword:
        return "A";
    case Access::BankKillPassword:
        return "K";
    // The EPC bank comes out here, as does a value without a case of its own.
    default:
        return "E";
    }
}

// The memory-bank parameter of ^RF and ^RFR.
const char* SegmentSuffix(int32_t segment) {
    switch (segment) {
    case RFIDData::SegmentEPC:
        return ",1";
    case RFIDData::SegmentTID:
        return ",2";
    case RFIDData::SegmentUser:
        return ",3";
    // Segments without a case add no parameter, so the command simply ends before it.
    default:
        return "";
    }
}

// The ^HV header of a read-back segment.
const char* SegmentHeader(int32_t segment) {
    switch (segment) {
    case RFIDData::SegmentEPC:
        return "EPC ";
    case RFIDData::SegmentTID:
        return "TID ";
    case RFIDData::SegmentUser:
        return "User ";
    // Null makes WriteRead leave out the heading, with its block and byte count, and send the bare
    // report.
    default:
        return nullptr;
    }
}

// Keeps the low 16 bits and pads to four digits, the one word that WriteProtocolControl sends:
// 0x130 becomes "0130".
std::string FormatHex(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof(text), "%04X", static_cast<unsigned>(value & 0xFFFF));
    return text;
}

// Empty text passes, because all_of holds for an empty range. CheckObject therefore skips empty
// passwords itself, and empty tag data is accepted.
bool IsHexDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
}

// Drops the empty elements at the end of an ^RLM list: ",,,L,," becomes ",,,L". Commas between
// elements stay, since an element's place tells which bank it is for.
void RemoveTrailingCommas(std::string& text) {
    while (!text.empty() && text.back() == ',')
        text.pop_back();
}

// Compares identity, not content: the field writes during the phases of the very stream it was
// made for.
bool IsJobStream(const extstream& job, const prtstream& stream) {
    return static_cast<const prtstream*>(&job) == &stream;
}

}  // namespace

// Stream and device are kept as references, so both must outlive the field. Settings and
// capabilities are not read here but in the phases, by PrepareSettings.
field_RFID::field_RFID(const RFIDData& data, extstream& stream, FieldNumbering& device,
                       const prtdev& page)
    : prtfield_RFID(data, page), m_fieldData(device), m_stream(stream), m_device(device) {
    m_fieldData.Set(data);
}

field_RFID::~field_RFID() = default;

bool field_RFID::IsSizedTagType(int32_t tagType) {
    static const int32_t kSized[] = {4, 8, 16, 32, 64, 128, 256, 512, 0x100000, 0x200000, 0x400000};
    return std::find(std::begin(kSized), std::end(kSized), tagType) != std::end(kSized);
}

// Quick write carries no per-bank locks, so one setting on a bank other than the EPC rules it out.
// The loop starts at the user bank to leave the EPC bank out, which relies on the EPC bank being
// numbered below it.
bool field_RFID::TakesQuickWrite(const RFIDSettings& settings, bool useQuickWrite) {
    const uint32_t epc = settings.EPCGen2_GetAccess(Access::BankEPC);
    if (!useQuickWrite || epc == Access::AccessNone || IsPermanent(epc))
        return false;
    for (int32_t bank = Access::BankUser; bank < Access::BankCount; ++bank)
        if (settings.EPCGen2_GetAccess(bank) != Access::AccessNone)
            return false;
    return true;
}

// Returns the first problem found, passwords before data. It shares TakesQuickWrite with
// WriteEncoding, so the check and the later command agree on how the data is sent.
std::string field_RFID::CheckObject(const RFIDData& data, bool useQuickWrite) {
    const RFIDSettings& settings = data.Settings;
    const struct {
        const char* name;
        const std::string& value;
    } passwords[] = {{"unlock password", settings.EPCGen2_GetUnlockPassword()},
                     {"lock password", settings.EPCGen2_GetLockPassword()},
                     {"kill password", settings.EPCGen2_GetKillPassword()}};
    for (const auto& password : passwords) {
        // An empty password means that none is set, so there is nothing to check.
        if (password.value.empty())
            continue;
        // On EPC Gen2 both length and digits count, so "1234" is refused here, while on another
        // tag type it would pass the test below.
        if (data.EPCGen2 &&
            (password.value.size() != kGen2PasswordDigits || !IsHexDigits(password.value)))
            return std::string("the RFID ") + password.name +
                   " must be eight hexadecimal digits on an EPC Gen2 tag";
        if (!IsHexDigits(password.value))
            return std::string("the RFID ") + password.name + " must be hexadecimal digits";
    }
    // The data of a read is the name its value is registered under, such as "[TID]", which would
    // fail the digit test. The passwords have been checked by now, for reads too.
    if (data.Action == RFIDData::ActionRead)
        return std::string();
    // Quick write sends the data unescaped, as hexadecimal digits, whatever the tag format.
    const bool hexInCommand = data.TagFormat == RFIDData::FormatHex ||
                              (data.EPCGen2 && TakesQuickWrite(settings, useQuickWrite));
    // Two digits make one byte, so "ABC" is refused; WriteWithRF also relies on this when it
    // halves the digit count into a byte count.
    if (hexInCommand && (data.Data.size() % 2 != 0 || !IsHexDigits(data.Data)))
        return "the RFID data must be an even number of hexadecimal digits";
    return std::string();
}

// Reads take their number in PhaseRfidPrepare and use it in PhaseAfterFields, where the commands
// go out. Phases of other streams are ignored.
void field_RFID::Phase(prtstream& stream, int phase) {
    if (!IsJobStream(m_stream, stream))
        return;
    switch (phase) {
    case PhaseRfidPrepare:
        if (IsRead())
            RegisterReadBack();
        return;
    case PhaseNumbering:
        Prepare();
        return;
    case PhaseAfterFields:
        // Pages printed over a stored template image come without the numbering phase.
        if (!m_prepared)
            PrepareSettings();
        if (IsRead())
            WriteRead();
        else
            WriteEncoding();
        return;
    // WriteEncoding runs the field data's PhaseWrite itself, straight after the command the data
    // belongs to. Passing this phase on would write the data outside its command.
    case PhaseWrite:
        return;
    default:
        m_fieldData.WritePhase(m_stream, phase);
        return;
    }
}

void field_RFID::Prepare() {
    PrepareSettings();
    m_fieldData.WritePhase(m_stream, PhaseNumbering);
}

// Lock command support depends on the firmware version the stream reports, so it is read during
// the page rather than in the constructor. Setting m_prepared keeps PhaseAfterFields from reading
// everything again.
void field_RFID::PrepareSettings() {
    const extmodel& model = m_device.Model();
    m_retries =
        ZplSettings(model.GetRegistry()).RfidRetriesPerLabel(model.GetLabelRetriesDefault());
    m_writeCounter = 0;
    m_permalockCapable = (model.GetEPCGen2Capabilities() & kPermalockCapability) ? 1 : 0;
    m_lockCommandCapable = model.SupportsRLCommand(m_stream.GetFirmwareVersion()) ? 1 : 0;
    m_prepared = true;
}

// Registers the read under its data, the name a text field uses to print the value: a text
// containing "[TID]" prints the ^FN of this number. WriteRead later writes the same number.
void field_RFID::RegisterReadBack() {
    m_readBackNumber = m_device.NextFieldNumber();
    m_stream.AddReadRFIDField(OString::FromUtf8(GetData()), m_readBackNumber, GetSegment(),
                              GetBytesToRead());
}

// A read on a tag that is not EPC Gen2 writes nothing, although it has taken a field number.
void field_RFID::WriteRead() {
    if (!IsEPCGen2())
        return;
    m_stream.WriteFormatCommand("RFR");
    m_stream << (GetTagFormat() == RFIDData::FormatHex ? ",H" : ",A") << "," << GetStartingBlock()
             << "," << GetBytesToRead() << SegmentSuffix(GetSegment());
    m_stream.WriteFormatCommand("FN");
    m_stream << m_readBackNumber;
    m_stream.EndField();
    if (!m_stream.IsRFIDTIDLogging())
        return;
    m_stream.WriteFormatCommand("HV");
    m_stream << m_readBackNumber << ",,";
    // The two numbers are the starting block and the byte count, not the ends of a range: 16 bytes
    // from block 0 read "User 0-16:".
    if (const char* header = SegmentHeader(GetSegment()))
        m_stream << header << GetStartingBlock() << "-" << GetBytesToRead() << ":";
    m_stream.EndField();
}

bool field_RFID::HasR4MName() const {
    return m_device.Model().GetModelName().ToUtf8().find(kR4MModelName) != std::string::npos;
}

// Unlocks come before the page's first RFID write and locks after its last, because both act on
// the whole tag while a field writes one segment. In between, the model and the tag type choose
// between quick write, ^WF, ^RF and ^WT. Several branches return early, so a step added at the end
// does not reach them.
void field_RFID::WriteEncoding() {
    const extmodel& model = m_device.Model();
    const bool gen2 = IsEPCGen2();
    if (gen2 && IsFirstRFIDField()) {
        // With the lock command one ^RLM covers the banks; without it each unlocked bank gets an
        // ^RZ of its own.
        if (m_lockCommandCapable)
            WriteUnlocks();
        else
            for (int32_t bank = 0; bank < Access::BankCount; ++bank)
                WriteBankPassword(bank, true);
    }
    if (gen2 &&
        TakesQuickWrite(GetRFIDSettings(), ZplSettings(model.GetRegistry()).RfidUseQuickWrite())) {
        // The one command carries the data and the passwords, so neither the data phase nor the
        // locks may follow it.
        WriteQuickWrite();
        return;
    }
    const bool r4m = HasR4MName();
    // A model of the R4M name uses ^RF for EPC Gen2 and for its own tag type even when its model
    // data does not list the command.
    if (model.SupportsRFCommand() || (r4m && (GetTagType() == kR4MTagType || gen2))) {
        const int32_t segment = GetSegment();
        if (IsISO15693() &&
            (segment == RFIDData::SegmentProtocolControl || segment == RFIDData::SegmentDSFID)) {
            m_stream.WriteFormatCommand("WF");
            m_stream << m_retries << ","
                     << "1," << (IsWriteProtect() ? "1," : "0,") << "1,"
                     << (segment == RFIDData::SegmentProtocolControl ? "A" : "D");
            m_fieldData.WritePhase(m_stream, PhaseWrite);
            return;
        }
        // The protocol-control word holds the EPC length, so the EPC field writes it just before
        // its own data.
        if (gen2 && segment == RFIDData::SegmentEPC)
            WriteProtocolControl();
        if (gen2 && segment == RFIDData::SegmentProtocolControl) {
            // With an EPC segment on the page, that field writes the word and takes the AFI from
            // this one; writing it here as well would send it twice.
            if (!FindSegment(RFIDData::SegmentEPC))
                WriteProtocolControl();
            // This branch leaves before the common end, so it must write the locks itself when the
            // page ends with this segment.
            if (IsLastRFIDField())
                WriteLastFieldLocks();
            return;
        }
        WriteWithRF();
    } else {
        WriteWithWT(r4m);
    }
    // The data follows its ^RF or ^WT directly; a command in between would separate the two.
    m_fieldData.WritePhase(m_stream, PhaseWrite);
    WriteEas();
    if (!gen2)
        return;
    // Locks wait for the last field, so that no later write meets a locked bank. A block-locked
    // user field that is not the last locks its own blocks now, since WriteLocks on the last field
    // looks at that field's segment alone.
    if (IsLastRFIDField())
        WriteLastFieldLocks();
    else if (m_lockCommandCapable && IsBlockPermalockField())
        WriteBlockPermalock(true);
}

void field_RFID::WriteQuickWrite() {
    const RFIDSettings& settings = GetRFIDSettings();
    m_stream.WriteFormatCommand("RQ");
    m_stream << "H,0,0";
    m_stream.WriteFormatCommand("FD");
    m_stream << m_fieldData.NewGetPrintData() << "," << settings.EPCGen2_GetLockPassword();
    if (settings.EPCGen2_GetChangeKillPassword())
        m_stream << "," << settings.EPCGen2_GetKillPassword();
    // The command ends with a line end and no ^FS, so EndField is not used here.
    m_stream << endl;
}

void field_RFID::WriteWithRF() {
    const bool gen2 = IsEPCGen2();
    // An EPC write asked for at block 0 moves to block 2, so the data does not overwrite the
    // protocol-control word.
    int32_t block = GetStartingBlock();
    if (gen2 && GetSegment() == RFIDData::SegmentEPC)
        block = std::max(block, kMinGen2EpcBlock);
    m_stream.WriteFormatCommand("RF");
    // "L" writes and protects in one step on other tags. EPC Gen2 uses "W" throughout, as its
    // protection comes from the separate lock commands.
    m_stream << (!IsWriteProtect() || gen2 ? "W," : "L,") << "H," << block;
    if (IsSizedTagType(GetTagType()) || gen2 || block == 1) {
        // Counts bytes from hexadecimal digits: a 24-digit EPC gives 12.
        m_stream << "," << GetData().size() / 2;
        if (gen2)
            m_stream << SegmentSuffix(GetSegment());
    }
}

void field_RFID::WriteWithWT(bool r4m) {
    const extmodel& model = m_device.Model();
    m_stream.WriteFormatCommand("WT");
    // The comma below is written either way, so without a block the retries stay in second place:
    // "^WT,3,0,0".
    if (!r4m)
        m_stream << GetStartingBlock();
    m_stream << "," << m_retries << "," << m_writeCounter << "," << (IsWriteProtect() ? "1" : "0");
    if (model.SupportsHexFormat())
        m_stream << ",1";
    if (model.SupportsValidateBeforeWrite())
        m_stream << (ZplSettings(model.GetRegistry()).RfidValidateBeforeWrite() ? ",y" : ",n");
}

void field_RFID::WriteEas() {
    if (!IsISO15693() || !(m_device.Model().GetISO15693Capabilities() & kEasCapability))
        return;
    const int32_t eas = GetRFIDSettings().ISO15693_GetEAS();
    // Zero leaves EAS as it is; 1 turns it on and other values turn it off.
    if (eas == 0)
        return;
    m_stream.WriteFormatCommand("RE");
    m_stream << (eas == 1 ? "Y" : "N") << "," << m_retries << endl;
}

void field_RFID::WriteProtocolControl() {
    const RFIDSettings& settings = GetRFIDSettings();
    if (!settings.EPCGen2_WriteProtocolControl())
        return;
    const prtfield_RFID* epc = FindSegment(RFIDData::SegmentEPC);
    // Four digits make a word and a started word counts in full: 24 digits give 6, 26 give 7.
    // Without an EPC segment on the page the length is 0.
    uint32_t words = epc ? static_cast<uint32_t>((epc->GetData().size() + 3) / 4) : 0;
    if (words > static_cast<uint32_t>(kMaxEpcWords))
        words = 0;
    // A 24-digit EPC gives 6 x 2048 = 0x3000. The user-memory bit makes it 0x3400, and an AFI of
    // A5 adds 0x100 and 0xA5, giving 0x35A5.
    uint32_t value = words * kEpcWordUnit;
    // Action 0 sets the bit regardless of the page; with other actions a user segment must be
    // present.
    if (settings.EPCGen2_GetWriteProtocolControlAction() == 0 || FindSegment(RFIDData::SegmentUser))
        value += kUserMemoryIndicator;
    if (const prtfield_RFID* afi = FindSegment(RFIDData::SegmentProtocolControl))
        value += kAfiToggle + Hex::ToByte(OString::FromUtf8(afi->GetData()));
    m_stream.WriteFormatCommand("RF");
    // Writes two bytes at block 1 of the EPC bank.
    m_stream << "W,H,1,2,1";
    m_stream.WriteFormatCommand("FD");
    m_stream << FormatHex(value);
    m_stream.EndField();
}

void field_RFID::WritePasswords(bool lockPass) {
    const RFIDSettings& settings = GetRFIDSettings();
    const std::string& password =
        lockPass ? settings.EPCGen2_GetLockPassword() : settings.EPCGen2_GetUnlockPassword();
    // A new kill password travels with the lock password alone, so the unlock step never changes
    // it.
    const std::string kill = lockPass && settings.EPCGen2_GetChangeKillPassword()
                                 ? settings.EPCGen2_GetKillPassword()
                                 : std::string();
    if (password.empty() && kill.empty())
        return;
    m_stream.WriteFormatCommand("RFW");
    m_stream << ",H,P";
    m_stream.WriteFormatCommand("FD");
    m_stream << password;
    // The comma keeps the kill password in second place even when the lock password is empty.
    if (!kill.empty())
        m_stream << "," << kill;
    m_stream.EndField();
}

void field_RFID::WriteBankPassword(int32_t bank, bool unlockPass) {
    const RFIDSettings& settings = GetRFIDSettings();
    const uint32_t access = settings.EPCGen2_GetAccess(bank);
    if (unlockPass ? !Unlocks(access) : !Locks(access))
        return;
    m_stream.WriteFormatCommand("RZ");
    // "O" needs a plain unlock with the permanent flag. A permanent lock-and-unlock bank is opened
    // with "U", because it must still take its permanent lock afterwards.
    if (unlockPass)
        m_stream << settings.EPCGen2_GetUnlockPassword() << "," << RFIDBankLetter(bank) << ","
                 << (IsPermanent(access) && Operation(access) == Access::AccessUnlock ? "O" : "U");
    else
        m_stream << settings.EPCGen2_GetLockPassword() << "," << RFIDBankLetter(bank) << ","
                 << (IsPermanent(access) ? "P" : "L");
    m_stream.EndField();
}

void field_RFID::WriteUnlocks() {
    const RFIDSettings& settings = GetRFIDSettings();
    // Builds one element of the ^RLM list; a lone comma keeps the place of a bank that stays as it
    // is.
    auto element = [&](int32_t bank) -> std::string {
        const uint32_t access = settings.EPCGen2_GetAccess(bank);
        if (!Unlocks(access))
            return ",";
        return IsPermanent(access) && Operation(access) == Access::AccessUnlock ? ",O" : ",U";
    };
    std::string text;
    bool any = false;
    // The order fixes the meaning: kill password, access password, EPC, then user. A permanent
    // kill unlock, an access unlock, no EPC change and a user unlock give ",O,U,,U".
    for (int32_t bank : {Access::BankKillPassword, Access::BankAccessPassword, Access::BankEPC}) {
        const std::string e = element(bank);
        any = any || e != ",";
        text += e;
    }
    const std::string user = element(Access::BankUser);
    if (user != ",") {
        text += user;
        any = true;
    }
    if (!any)
        return;
    // The password has to reach the printer before the ^RLM that depends on it.
    WritePasswords(false);
    RemoveTrailingCommas(text);
    m_stream.WriteFormatCommand("RLM");
    m_stream << text;
    m_stream.EndField();
}

void field_RFID::WriteLastFieldLocks() {
    if (m_lockCommandCapable) {
        WriteLocks();
        return;
    }
    for (int32_t bank = 0; bank < Access::BankCount; ++bank)
        WriteBankPassword(bank, false);
    const RFIDSettings& settings = GetRFIDSettings();
    // Here the new kill password needs a command of its own; with the lock command it goes out
    // inside WritePasswords.
    if (settings.EPCGen2_GetChangeKillPassword()) {
        m_stream.WriteFormatCommand("RZ");
        m_stream << settings.EPCGen2_GetKillPassword() << ",K,W";
        m_stream.EndField();
    }
}

// True when this field's own blocks can be locked for good: the user bank is permanent, the model
// can do it, the mode is by data blocks, and the field is a write-protected user segment.
bool field_RFID::IsBlockPermalockField() const {
    const RFIDSettings& settings = GetRFIDSettings();
    return IsPermanent(settings.EPCGen2_GetAccess(Access::BankUser)) && m_permalockCapable &&
           settings.EPCGen2_GetPermalockMode() == Access::PermalockDataBlocks &&
           GetSegment() == RFIDData::SegmentUser && IsWriteProtect();
}

void field_RFID::WriteBlockPermalock(bool ofThisField) {
    const RFIDSettings& settings = GetRFIDSettings();
    m_stream.WriteFormatCommand("RLB");
    // For the field's own blocks the count is in words of four digits, rounded up: 12 digits from
    // block 0 give ",0,3". Otherwise the sections come from the settings.
    if (ofThisField)
        m_stream << "," << GetStartingBlock() << "," << (GetData().size() + 3) / 4;
    else
        m_stream << "," << settings.EPCGen2_GetLockStartingSection() << ","
                 << settings.EPCGen2_GetLockSectionNumber();
    m_stream.EndField();
}

// Builds the list in the order kill password, access password, EPC, user, TID. Permanent user
// locks by block go out as ^RLB instead, ahead of the ^RLM.
void field_RFID::WriteLocks() {
    const RFIDSettings& settings = GetRFIDSettings();
    auto element = [&](int32_t bank) -> std::string {
        const uint32_t access = settings.EPCGen2_GetAccess(bank);
        if (!Locks(access))
            return ",";
        return IsPermanent(access) ? ",P" : ",L";
    };
    std::string text;
    bool lockElement = false;
    for (int32_t bank : {Access::BankKillPassword, Access::BankAccessPassword, Access::BankEPC}) {
        const std::string e = element(bank);
        lockElement = lockElement || e != ",";
        text += e;
    }
    const bool epcLocked = Locks(settings.EPCGen2_GetAccess(Access::BankEPC));

    // The user bank always keeps its place in the text (an empty element when it adds no
    // lock), so that the TID element after it never lands on user memory.
    const uint32_t user = settings.EPCGen2_GetAccess(Access::BankUser);
    const int32_t mode = settings.EPCGen2_GetPermalockMode();
    bool passwordsWritten = false, userElement = false;
    // ^RLB does the user lock in this branch, so the user element stays empty. The lock password
    // must precede ^RLB, and passwordsWritten keeps it from being sent again before ^RLM.
    if (IsPermanent(user) && m_permalockCapable &&
        (mode == Access::PermalockDataBlocks || mode == Access::PermalockSections)) {
        text += ",";
        const bool ofThisField = mode == Access::PermalockDataBlocks;
        if (!ofThisField || IsBlockPermalockField()) {
            WritePasswords(true);
            passwordsWritten = true;
            WriteBlockPermalock(ofThisField);
        }
    } else if (Locks(user) && !(IsPermanent(user) && mode == Access::PermalockSections)) {
        text += IsPermanent(user) ? ",P" : ",L";
        userElement = true;
    } else {
        text += ",";
    }

    const uint32_t tid = settings.EPCGen2_GetAccess(Access::BankTID);
    if (!Locks(tid))
        text += ",";
    else if (!IsPermanent(tid))
        text += ",L";

    // Replaces the finished list, but just when the EPC bank or the user element carries a lock;
    // password locks alone keep their own elements.
    if (ZplSettings(m_device.Model().GetRegistry()).RfidTagType() == kTagTypeLocksAll &&
        (epcLocked || userElement))
        text = kLocksAll;
    // A TID lock does not count here, so on its own it writes no ^RLM. After an ^RLB with no other
    // lock, the work is already done.
    if (!lockElement && !userElement)
        return;
    if (!passwordsWritten)
        WritePasswords(true);
    RemoveTrailingCommas(text);
    m_stream.WriteFormatCommand("RLM");
    m_stream << text;
    m_stream.EndField();
}
