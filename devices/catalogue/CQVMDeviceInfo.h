// CQVMDeviceInfo: one record of the device catalogue, filled from one entry of a family text:
// vendor, USB vendor and product ids, the model key (model names joined by "|", the first
// being the primary name), the kind code detail_type and, for printers, the print geometry,
// limits and RFID ranges. Filled once by ParseJson and read-only afterwards.
#pragma once

#include "CQVMJson.h"
#include "XStringW.h"

// A setting with its default, smallest and largest value.
struct CQVMRange {
    int def;
    int min;
    int max;
};

class CQVMDeviceInfo {
public:
    CQVMDeviceInfo();
    virtual ~CQVMDeviceInfo();

    // Fills the record from one entry; false (the record is then to be discarded) when text
    // is no valid JSON. Missing keys and values of another type leave the defaults.
    bool ParseJson(const XStringW& key, const XStringW& text);

    // The model key up to the first "|" (the whole key when it has none).
    XStringW GetPrimaryModelName() const;
    // Whether name is one of the key's model names, ignoring case; name is not trimmed.
    bool MatchModelName(const XStringW& name) const;

    XStringW GetVendor() const { return m_Vendor; }
    XStringW GetPid() const { return m_Pid; }  // empty when the entry gives "0000"
    const XStringW& GetVid() const { return m_Vid; }
    const XStringW& GetModelKey() const { return m_ModelKey; }
    int GetDetailType() const { return m_nDetailType; }
    int GetDpi() const { return m_nDpi; }
    int GetInch() const { return m_nInch; }
    int GetWidthMax() const { return m_nWidthMax; }
    bool IsUnicode() const { return m_bUnicode; }
    int GetLengthMax() const { return m_nLengthMax; }
    int GetSpeedMin() const { return m_nSpeedMin; }
    int GetSpeedMax() const { return m_nSpeedMax; }
    bool HasAutoCutter() const { return m_bAutoCutter; }
    bool IsRfid() const { return m_bRfid; }
    const CQVMRange& GetRfidWritingPower() const { return m_RfidWritingPower; }
    const CQVMRange& GetRfidTransPos() const { return m_RfidTransPos; }
    const CQVMRange& GetRfidNumOfRetry() const { return m_RfidNumOfRetry; }
    const CQVMRange& GetRfidNumOfLabel() const { return m_RfidNumOfLabel; }

private:
    CQVMDeviceInfo(const CQVMDeviceInfo&) = delete;
    CQVMDeviceInfo& operator=(const CQVMDeviceInfo&) = delete;

    void SetDefaults();
    // Reads an integer flag into a fresh 0: set when the value read is non-zero.
    bool ReadFlag(const wchar_t* key);

    XStringW m_Vendor;
    XStringW m_Vid;       // four hexadecimal digits, as the entry writes them
    XStringW m_ModelKey;  // "name|alias|..."
    XStringW m_Pid;
    int m_nDetailType;  // tens digit: the kind (CQVMDeviceList's kind names)
    int m_nDpi;
    int m_nInch;      // nominal print width
    int m_nWidthMax;  // dots
    bool m_bUnicode;
    int m_nLengthMax;
    int m_nSpeedMin;
    int m_nSpeedMax;
    bool m_bAutoCutter;
    bool m_bRfid;
    CQVMRange m_RfidWritingPower;
    CQVMRange m_RfidTransPos;
    CQVMRange m_RfidNumOfRetry;
    CQVMRange m_RfidNumOfLabel;
    // Five settings that no key fills and nothing reads; kept with their fixed values.
    int m_nSetting1;
    bool m_bSetting2;
    int m_nSetting3;
    bool m_bSetting4;
    int m_nSetting5;
    CQVMJson m_Json;  // the entry's document
};
