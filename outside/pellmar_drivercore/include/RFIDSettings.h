// RFIDSettings: the framework's RFID encoding settings of a job or a printer: what to lock or
// unlock in each memory bank of an EPC Gen2 tag, the tag passwords, the permanent-lock and
// protocol-control choices, and the ISO 15693 EAS value. One class for both plug-ins: the
// print module reads the settings of each RFID object, the RFID options pages edit the EAS
// value and store the settings of the printer. Plain value object, no threads.
//
// Save and Load keep every setting but the three passwords under "Settings:RFID/Encoding":
// passwords belong to the object that encodes a tag and are never written to the registry.
#pragma once

#include "ORegistry.h"

#include <cstdint>
#include <string>

class PELLMAR_CORE_API RFIDSettings {
public:
    // Memory banks of an EPC Gen2 tag, as EPCGen2_GetAccess numbers them.
    enum Bank : int32_t {
        BankEPC = 0,
        BankUser = 1,
        BankTID = 2,
        BankAccessPassword = 3,
        BankKillPassword = 4,
        BankCount = 5,
    };
    // A bank's access value: 0 no setting; low value one of these, plus AccessPermanent.
    enum : uint32_t {
        AccessNone = 0,
        AccessLock = 1,
        AccessUnlock = 2,
        AccessLockAndUnlock = 3,
        AccessOperationMask = 0xFFFF,
        AccessPermanent = 0x10000,
    };
    // How a permanent lock of the user bank is made.
    enum : int32_t {
        PermalockBank = 0,        // the whole bank, by the lock command
        PermalockDataBlocks = 1,  // the blocks of the written user data
        PermalockSections = 2,    // the sections given by starting section and count
    };
    static const wchar_t* const kStoreKey;  // L"Settings:RFID/Encoding"

    uint32_t EPCGen2_GetAccess(int32_t bank) const;
    void EPCGen2_SetAccess(int32_t bank, uint32_t access);  // banks outside 0..4 are ignored
    const std::string& EPCGen2_GetLockPassword() const { return m_lockPassword; }
    const std::string& EPCGen2_GetUnlockPassword() const { return m_unlockPassword; }
    const std::string& EPCGen2_GetKillPassword() const { return m_killPassword; }
    void EPCGen2_SetLockPassword(const std::string& password) { m_lockPassword = password; }
    void EPCGen2_SetUnlockPassword(const std::string& password) { m_unlockPassword = password; }
    void EPCGen2_SetKillPassword(const std::string& password) { m_killPassword = password; }
    bool EPCGen2_GetChangeKillPassword() const { return m_changeKillPassword; }
    void EPCGen2_SetChangeKillPassword(bool on) { m_changeKillPassword = on; }
    int32_t EPCGen2_GetPermalockMode() const { return m_permalockMode; }
    void EPCGen2_SetPermalockMode(int32_t mode) { m_permalockMode = mode; }
    int32_t EPCGen2_GetLockStartingSection() const { return m_lockStartingSection; }
    void EPCGen2_SetLockStartingSection(int32_t section) { m_lockStartingSection = section; }
    int32_t EPCGen2_GetLockSectionNumber() const { return m_lockSectionNumber; }
    void EPCGen2_SetLockSectionNumber(int32_t count) { m_lockSectionNumber = count; }
    // Whether the protocol-control word is written, and its action (0: with user memory).
    bool EPCGen2_WriteProtocolControl() const { return m_writeProtocolControl; }
    void EPCGen2_SetWriteProtocolControl(bool on) { m_writeProtocolControl = on; }
    int32_t EPCGen2_GetWriteProtocolControlAction() const { return m_protocolControlAction; }
    void EPCGen2_SetWriteProtocolControlAction(int32_t action) { m_protocolControlAction = action; }
    // 0 none, 1 set, 2 reset; 257 and 258 the same with the password-protected command.
    int32_t ISO15693_GetEAS() const { return m_eas; }
    void ISO15693_SetEAS(int32_t eas) { m_eas = eas; }

    // The stored settings of a printer (passwords stay empty); false when nothing is stored.
    bool Load(const PrinterRegistry& registry);
    // Stores every setting but the passwords; false when the registry refused a value.
    bool Save(PrinterRegistry& registry) const;

private:
    uint32_t m_access[BankCount] = {};
    std::string m_lockPassword, m_unlockPassword, m_killPassword;
    bool m_changeKillPassword = false;
    int32_t m_permalockMode = PermalockBank;
    int32_t m_lockStartingSection = 0;
    int32_t m_lockSectionNumber = 0;
    bool m_writeProtocolControl = false;
    int32_t m_protocolControlAction = 0;
    int32_t m_eas = 0;
};
