// PrinterRegistry against the prefix's real registry; every test works under a printer
// name of its own and removes it afterwards.
#include "ORegistry.h"
#include "PrinterStore.h"
#include "RFIDSettings.h"

#include "locked_key.h"
#include "test_env.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {
const wchar_t kBase[] = L"SOFTWARE\\PellmarDriverCoreTest";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { m_printer = testenv::UniqueName(L"printer"); }
    void TearDown() override {
        std::wstring key = std::wstring(kBase) + L"\\" + m_printer;
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    }
    PrinterRegistry Registry() const { return PrinterRegistry(m_printer.c_str(), kBase); }
    std::wstring m_printer;
};
}  // namespace

TEST_F(RegistryTest, AbsentValuesGiveTheDefaults) {
    PrinterRegistry r = Registry();
    EXPECT_TRUE(r.GetBool(L"Settings:Reprint After Error", true));
    EXPECT_EQ(94, r.GetByte(L"Settings:Format Instruction Prefix", 94));
    EXPECT_EQ(-1, r.GetInt(L"Settings:RFID/Tag Type", -1));
    EXPECT_EQ(7L, r.GetLong(L"Settings:RFID/Transponder Offset", 7));
    EXPECT_EQ(1u, r.GetDWORD(L"Settings:Time Mode", 1));
    EXPECT_EQ(OString(L"x"), r.GetString(L"Settings:See Through Sensor Level", L"x"));
    EXPECT_EQ(0u, r.GetSize(L"Settings:Spot Color/Mapping Tables/0001/Data"));
    OStringArray keys;
    EXPECT_FALSE(r.EnumKeys(L"Settings:Spot Color/Mapping Tables", keys));
    EXPECT_TRUE(keys.IsEmpty());
}

TEST_F(RegistryTest, SettersStoreEachKindWhereTheKeyTextSays) {
    PrinterRegistry r = Registry();
    ASSERT_TRUE(r.SetByte(L"Settings:Format Instruction Prefix", 36));
    ASSERT_TRUE(r.SetBool(L"Settings:Require 7-Bit Compatible Data", true));
    ASSERT_TRUE(r.SetInt(L"Settings:RFID/Tag Type", -5));
    ASSERT_TRUE(r.SetLong(L"Settings:RFID/Transponder Offset", -1200));
    ASSERT_TRUE(r.SetDWORD(L"Settings:Time Mode", 0xFFFFFFF0u));
    ASSERT_TRUE(r.SetString(L"Settings:Reflect Sensor Level", L"1.5"));
    ASSERT_TRUE(r.SetByte(L"UserSettings:Memory Type", 'E'));

    PrinterRegistry copy = r;  // copies reach the same store
    EXPECT_EQ(36, copy.GetByte(L"Settings:Format Instruction Prefix", 94));
    EXPECT_TRUE(copy.GetBool(L"Settings:Require 7-Bit Compatible Data", false));
    EXPECT_EQ(-5, copy.GetInt(L"Settings:RFID/Tag Type", -1));
    EXPECT_EQ(-1200L, copy.GetLong(L"Settings:RFID/Transponder Offset", 0));
    EXPECT_EQ(0xFFFFFFF0u, copy.GetDWORD(L"Settings:Time Mode", 1));
    EXPECT_EQ(OString(L"1.5"), copy.GetString(L"Settings:Reflect Sensor Level", L""));
    EXPECT_EQ('E', copy.GetByte(L"UserSettings:Memory Type", 0));

    // The documented places in the registry.
    std::wstring settings = std::wstring(kBase) + L"\\" + m_printer + L"\\Settings\\RFID";
    DWORD value = 0, size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_LOCAL_MACHINE, settings.c_str(), L"Tag Type",
                                          RRF_RT_REG_DWORD, nullptr, &value, &size));
    EXPECT_EQ(static_cast<DWORD>(-5), value);
    std::wstring user = std::wstring(kBase) + L"\\" + m_printer + L"\\UserSettings";
    size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, user.c_str(), L"Memory Type",
                                          RRF_RT_REG_DWORD, nullptr, &value, &size));

    // A byte value outside 0..255 is not a byte: the default.
    ASSERT_TRUE(r.SetInt(L"Settings:Control Instruction Prefix", 300));
    EXPECT_EQ(126, r.GetByte(L"Settings:Control Instruction Prefix", 126));
}

TEST_F(RegistryTest, BinaryValuesAreCutToTheCallersBuffer) {
    PrinterRegistry r = Registry();
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(r.SetBinary(L"Settings:Spot Color/Mapping Tables/0003/Data", data.data(), 300));
    EXPECT_EQ(300u, r.GetSize(L"Settings:Spot Color/Mapping Tables/0003/Data"));
    uint8_t buffer[257];
    buffer[256] = 0xEE;
    EXPECT_EQ(256u, r.GetBinary(L"Settings:Spot Color/Mapping Tables/0003/Data", buffer, 256));
    EXPECT_EQ(255, buffer[255]);
    EXPECT_EQ(0xEE, buffer[256]);
}

TEST_F(RegistryTest, EnumKeysAndDeletePatternWorkOnSubKeys) {
    PrinterRegistry r = Registry();
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const wchar_t* index : {L"0003", L"0001", L"0002"}) {
        OString base = OString(L"Settings:Spot Color/Mapping Tables/") + index;
        ASSERT_TRUE(r.SetString(base + L"/Name", OString(L"Table ") + index));
        ASSERT_TRUE(r.SetBinary(base + L"/Data", bytes, sizeof(bytes)));
    }
    OStringArray keys;
    ASSERT_TRUE(r.EnumKeys(L"Settings:Spot Color/Mapping Tables", keys));
    ASSERT_EQ(3, keys.GetCount());
    EXPECT_EQ(OString(L"0001"), keys[0]);  // the registry's order
    EXPECT_TRUE(r.KeyExists(L"Settings:Spot Color/Mapping Tables/0003"));

    EXPECT_TRUE(r.DeletePattern(L"Settings:Spot Color/Mapping Tables/0003"));
    EXPECT_FALSE(r.KeyExists(L"Settings:Spot Color/Mapping Tables/0003"));
    EXPECT_EQ(OString(), r.GetString(L"Settings:Spot Color/Mapping Tables/0003/Name", L""));
    EXPECT_FALSE(r.DeletePattern(L"Settings:Spot Color/Mapping Tables/0003"));
    ASSERT_TRUE(r.EnumKeys(L"Settings:Spot Color/Mapping Tables", keys));
    EXPECT_EQ(2, keys.GetCount());

    // The whole tree at once, and a value by name.
    EXPECT_TRUE(r.DeletePattern(L"Settings:Spot Color"));
    EXPECT_FALSE(r.KeyExists(L"Settings:Spot Color/Mapping Tables/0001"));
    ASSERT_TRUE(r.SetInt(L"Settings:Timeout", 3));
    EXPECT_TRUE(r.DeletePattern(L"Settings:Timeout"));
    EXPECT_EQ(1, r.GetInt(L"Settings:Timeout", 1));
}

// A listing tells a key that is not there from one it could not read: only the first is an
// empty list.
TEST_F(RegistryTest, AListingTellsAMissingKeyFromOneItCouldNotRead) {
    PrinterRegistry r = Registry();
    ASSERT_TRUE(r.SetString(L"Settings:Spot Color/Mapping Tables/0000/Name", L"Red"));
    ASSERT_TRUE(r.SetInt(L"Settings:Spot Color/Print Samples/Hue Steps", 2));
    const std::wstring settings = std::wstring(kBase) + L"\\" + m_printer + L"\\Settings";
    const wchar_t kTables[] = L"Settings:Spot Color/Mapping Tables";
    const wchar_t kSamples[] = L"Settings:Spot Color/Print Samples";
    OStringArray names;
    EXPECT_EQ(ORegistry::Listed, r.ListKeys(kTables, names));
    EXPECT_EQ(1, names.GetCount());
    EXPECT_EQ(ORegistry::Listed, r.ListValues(kSamples, names));
    EXPECT_EQ(1, names.GetCount());
    for (const wchar_t* missing : {L"Settings:Spot Color/Nothing", L"Settings:None/Below/Either"}) {
        EXPECT_EQ(ORegistry::NoSuchKey, r.ListKeys(missing, names)) << OString(missing).ToUtf8();
        EXPECT_EQ(ORegistry::NoSuchKey, r.ListValues(missing, names));
    }
    EXPECT_EQ(ORegistry::NoSuchKey, PrinterRegistry().ListKeys(kTables, names));
    {
        testenv::LockedKey locked(HKEY_LOCAL_MACHINE, settings + L"\\Spot Color");
        ASSERT_TRUE(locked.Locked());
        names.Add(L"stale");
        EXPECT_EQ(ORegistry::NotReadable, r.ListKeys(L"Settings:Spot Color", names));
        EXPECT_TRUE(names.IsEmpty());
        EXPECT_EQ(ORegistry::NotReadable, r.ListValues(L"Settings:Spot Color", names));
        EXPECT_FALSE(r.EnumKeys(L"Settings:Spot Color", names));
        // Keys below it still open by their path; one that is not there is still missing.
        EXPECT_EQ(ORegistry::Listed, r.ListKeys(kTables, names));
        EXPECT_EQ(ORegistry::NoSuchKey, r.ListKeys(L"Settings:Spot Color/Nothing", names));
    }
    EXPECT_EQ(ORegistry::Listed, r.ListKeys(L"Settings:Spot Color", names));
    EXPECT_EQ(2, names.GetCount());
}

TEST_F(RegistryTest, NoStoreGivesDefaultsAndRefusesWrites) {
    for (const PrinterRegistry& r : {PrinterRegistry(), PrinterRegistry(L"", kBase)}) {
        EXPECT_FALSE(r.GetBool(L"Settings:Enable Sleep", false));
        EXPECT_EQ(94, r.GetByte(L"Settings:Format Instruction Prefix", 94));
        PrinterRegistry w = r;
        EXPECT_FALSE(w.SetInt(L"Settings:Timeout", 5));
        EXPECT_FALSE(w.DeletePattern(L"Settings:Spot Color"));
    }
    PrinterRegistry r = Registry();
    // Unknown sections, escapes from the printer's key and the section root itself.
    EXPECT_FALSE(r.SetInt(L"Elsewhere:Timeout", 5));
    EXPECT_FALSE(r.SetInt(L"Settings:../../Other/Timeout", 5));
    EXPECT_FALSE(r.SetInt(L"Timeout", 5));
    EXPECT_FALSE(r.DeletePattern(L"Settings:"));
}

// What one module saves as the printer's record, another reads whole only as a binary value
// of its own record's size; every other value under that name is refused, not guessed at.
TEST_F(RegistryTest, TheSavedRecordReadsWholeOnlyAsBinaryBytesOfTheRecordsSize) {
    PrinterRegistry r = Registry();
    EXPECT_EQ(PrinterStore::NoRecord, PrinterStore::ReadSavedRecord(r, 4).State);
    ASSERT_TRUE(PrinterStore::WriteSavedRecord(r, "abcd", 4));
    const PrinterStore::SavedRecord whole = PrinterStore::ReadSavedRecord(r, 4);
    EXPECT_EQ(PrinterStore::WholeRecord, whole.State);
    EXPECT_EQ(static_cast<uint32_t>(REG_BINARY), whole.Type);
    EXPECT_EQ("abcd", whole.Bytes);
    EXPECT_EQ(4u, r.GetSize(L"Settings:Driver Configuration")) << "the framework's own name";
    const PrinterStore::SavedRecord shorter = PrinterStore::ReadSavedRecord(r, 5);
    EXPECT_EQ(PrinterStore::OtherValue, shorter.State);
    EXPECT_EQ("abcd", shorter.Bytes);
    ASSERT_TRUE(r.SetString(PrinterStore::SettingKey(PrinterStore::kSavedRecordName), L"ab"));
    const PrinterStore::SavedRecord text = PrinterStore::ReadSavedRecord(r, 6);
    EXPECT_EQ(PrinterStore::OtherValue, text.State);
    EXPECT_EQ(static_cast<uint32_t>(REG_SZ), text.Type);

    EXPECT_EQ(OString(L"Settings:RFID/Tag Type"), PrinterStore::SettingKey(L"RFID/Tag Type"));
    EXPECT_TRUE(PrinterStore::IsSavedRecord(L"driver configuration"));
    EXPECT_FALSE(PrinterStore::IsSavedRecord(L"Driver Configuration/Copy"));
    PrinterRegistry none;
    EXPECT_FALSE(PrinterStore::WriteSavedRecord(none, "abcd", 4));
}

TEST_F(RegistryTest, LocalMachineSectionReadsSystemKeys) {
    PrinterRegistry r = Registry();
    OString product =
        r.GetString(L"LOCAL_MACHINE:Software/Microsoft/Windows NT/CurrentVersion/ProductName", L"");
    EXPECT_FALSE(product.IsEmpty());
}

TEST_F(RegistryTest, RfidSettingsComeBackFromTheRegistryWithoutTheirPasswords) {
    PrinterRegistry r = Registry();
    RFIDSettings none;
    EXPECT_FALSE(none.Load(r)) << "nothing stored yet";
    RFIDSettings s;
    s.EPCGen2_SetAccess(RFIDSettings::BankEPC, RFIDSettings::AccessLock);
    s.EPCGen2_SetAccess(RFIDSettings::BankKillPassword,
                        RFIDSettings::AccessUnlock + RFIDSettings::AccessPermanent);
    s.EPCGen2_SetAccess(7, RFIDSettings::AccessLock);  // no such bank
    s.EPCGen2_SetLockPassword("AAAABBBB");
    s.EPCGen2_SetKillPassword("12345678");
    s.EPCGen2_SetChangeKillPassword(true);
    s.EPCGen2_SetPermalockMode(RFIDSettings::PermalockSections);
    s.EPCGen2_SetLockStartingSection(2);
    s.EPCGen2_SetLockSectionNumber(3);
    s.EPCGen2_SetWriteProtocolControl(true);
    s.EPCGen2_SetWriteProtocolControlAction(1);
    s.ISO15693_SetEAS(257);
    ASSERT_TRUE(s.Save(r));
    RFIDSettings back;
    back.EPCGen2_SetUnlockPassword("11112222");  // Load starts afresh
    ASSERT_TRUE(back.Load(r));
    EXPECT_EQ(back.EPCGen2_GetAccess(RFIDSettings::BankEPC), RFIDSettings::AccessLock);
    EXPECT_EQ(back.EPCGen2_GetAccess(RFIDSettings::BankKillPassword),
              RFIDSettings::AccessUnlock + RFIDSettings::AccessPermanent);
    EXPECT_EQ(back.EPCGen2_GetAccess(RFIDSettings::BankUser), RFIDSettings::AccessNone);
    EXPECT_EQ(back.EPCGen2_GetAccess(7), RFIDSettings::AccessNone);
    EXPECT_TRUE(back.EPCGen2_GetChangeKillPassword());
    EXPECT_EQ(back.EPCGen2_GetPermalockMode(), RFIDSettings::PermalockSections);
    EXPECT_EQ(back.EPCGen2_GetLockStartingSection(), 2);
    EXPECT_EQ(back.EPCGen2_GetLockSectionNumber(), 3);
    EXPECT_TRUE(back.EPCGen2_WriteProtocolControl());
    EXPECT_EQ(back.EPCGen2_GetWriteProtocolControlAction(), 1);
    EXPECT_EQ(back.ISO15693_GetEAS(), 257);
    EXPECT_TRUE(back.EPCGen2_GetLockPassword().empty());
    EXPECT_TRUE(back.EPCGen2_GetUnlockPassword().empty());
    EXPECT_TRUE(back.EPCGen2_GetKillPassword().empty());
    OStringArray values;
    ASSERT_TRUE(r.EnumValues(RFIDSettings::kStoreKey, values));
    for (int i = 0; i < values.GetCount(); ++i) {
        const std::string stored =
            r.GetString(OString(RFIDSettings::kStoreKey) + L"/" + values[i], OString()).ToUtf8();
        EXPECT_EQ(stored.find("AAAABBBB"), std::string::npos) << values[i].ToUtf8();
        EXPECT_EQ(stored.find("12345678"), std::string::npos) << values[i].ToUtf8();
    }
}
