// CQVMDeviceInfo (see CQVMDeviceInfo.h).
#include "CQVMDeviceInfo.h"

#include <cwchar>

#include "XStringWList.h"

namespace {

const int kNoLimit = -1;  // length_max, speed_min and speed_max until an entry gives them
const CQVMRange kWritingPowerDefault = {15, 0, 30};
const CQVMRange kTransPosDefault = {0, -300, 8000};
const CQVMRange kNumOfRetryDefault = {3, 0, 10};
const CQVMRange kNumOfLabelDefault = {2, 0, 5};
const int kSetting1Default = 20;
const bool kSetting2Default = true;
const int kSetting3Default = 0;
const bool kSetting4Default = true;
const int kSetting5Default = 4096;

const wchar_t* const kNoPid = L"0000";  // the entry's way of saying "no product id"
const wchar_t* const kModelSeparator = L"|";

XStringW Trimmed(XStringW text) {
    text.TrimLeft();
    text.TrimRight();
    return text;
}

}  // namespace

CQVMDeviceInfo::CQVMDeviceInfo() {
    SetDefaults();
}

CQVMDeviceInfo::~CQVMDeviceInfo() {}

void CQVMDeviceInfo::SetDefaults() {
    m_nDetailType = 0;
    m_nDpi = 0;
    m_nInch = 0;
    m_nWidthMax = 0;
    m_bUnicode = false;
    m_nLengthMax = kNoLimit;
    m_nSpeedMin = kNoLimit;
    m_nSpeedMax = kNoLimit;
    m_bAutoCutter = false;
    m_bRfid = false;
    m_RfidWritingPower = kWritingPowerDefault;
    m_RfidTransPos = kTransPosDefault;
    m_RfidNumOfRetry = kNumOfRetryDefault;
    m_RfidNumOfLabel = kNumOfLabelDefault;
    m_nSetting1 = kSetting1Default;
    m_bSetting2 = kSetting2Default;
    m_nSetting3 = kSetting3Default;
    m_bSetting4 = kSetting4Default;
    m_nSetting5 = kSetting5Default;
}

bool CQVMDeviceInfo::ReadFlag(const wchar_t* key) {
    int value = 0;
    m_Json.GetInt(key, value);
    return value != 0;
}

bool CQVMDeviceInfo::ParseJson(const XStringW& key, const XStringW& text) {
    if (!m_Json.Parse(CP_ACP, text))
        return false;
    m_ModelKey = Trimmed(key);
    SetDefaults();

    m_Vendor = Trimmed(m_Json.GetString(CP_ACP, L"vendor"));
    m_Vid = Trimmed(m_Json.GetString(CP_ACP, L"vid"));
    m_Pid = Trimmed(m_Json.GetString(CP_ACP, L"pid"));
    if (m_Pid == kNoPid)
        m_Pid.Empty();

    m_Json.GetInt(L"detail_type", m_nDetailType);
    m_Json.GetInt(L"dpi", m_nDpi);
    m_Json.GetInt(L"inch", m_nInch);
    m_Json.GetInt(L"width_max", m_nWidthMax);
    m_bUnicode = ReadFlag(L"unicode");
    m_Json.GetInt(L"length_max", m_nLengthMax);
    m_Json.GetInt(L"speed_min", m_nSpeedMin);
    m_Json.GetInt(L"speed_max", m_nSpeedMax);
    m_bAutoCutter = ReadFlag(L"auto_cutter");
    m_bRfid = ReadFlag(L"rfid");

    // Only these twelve: "rfid_label_retry_*" and "rfid_label_count_*" are not read, so the
    // entries that use them keep the retry and label-count defaults.
    if (m_bRfid) {
        const struct {
            const wchar_t* key;
            int* field;
        } rfidKeys[] = {
            {L"rfid_writing_power_def", &m_RfidWritingPower.def},
            {L"rfid_writing_power_min", &m_RfidWritingPower.min},
            {L"rfid_writing_power_max", &m_RfidWritingPower.max},
            {L"rfid_trans_pos_def", &m_RfidTransPos.def},
            {L"rfid_trans_pos_min", &m_RfidTransPos.min},
            {L"rfid_trans_pos_max", &m_RfidTransPos.max},
            {L"rfid_num_of_retry_def", &m_RfidNumOfRetry.def},
            {L"rfid_num_of_retry_min", &m_RfidNumOfRetry.min},
            {L"rfid_num_of_retry_max", &m_RfidNumOfRetry.max},
            {L"rfid_num_of_label_def", &m_RfidNumOfLabel.def},
            {L"rfid_num_of_label_min", &m_RfidNumOfLabel.min},
            {L"rfid_num_of_label_max", &m_RfidNumOfLabel.max},
        };
        for (const auto& k : rfidKeys) {
            if (m_Json.HasMember(k.key))
                m_Json.GetInt(k.key, *k.field);
        }
    }
    return true;
}

XStringW CQVMDeviceInfo::GetPrimaryModelName() const {
    const int bar = m_ModelKey.Find(kModelSeparator);
    return bar < 0 ? m_ModelKey : m_ModelKey.Left(bar);
}

bool CQVMDeviceInfo::MatchModelName(const XStringW& name) const {
    if (m_ModelKey.Find(kModelSeparator) < 0)
        return _wcsicmp(m_ModelKey.GetBuffer(), name.GetBuffer()) == 0;
    XStringWList names;
    m_ModelKey.Split(names, kModelSeparator, false);
    return names.Find(name, true) >= 0;
}
