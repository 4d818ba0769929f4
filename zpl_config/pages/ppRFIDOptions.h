// ppRFIDOptions: both tabs of the RFID options sheet (printer action 13), "General" and
// "Error Handling". The two templates hold different items of one page class; an item a
// template lacks is bound to nothing and ignored. Each tab loads every RFID setting of the
// printer at Init (the "Settings:RFID/..." values and the ISO 15693 EAS value of the UI
// object's RFIDSettings) and at Apply writes the values of its own items, changed or not,
// and none of the other tab's, so one tab's copy never overwrites what the other changed.
//
// Runs on the UI thread of its sheet; it sends nothing to the printer.
#pragma once

#include "UControl.h"
#include "prtpage.h"

#include <cstdint>
#include <string>
#include <vector>

class extmodel;

class ppRFIDOptions : public prtpage {
public:
    // Tag types the lists offer (the printer's ^RS tag-type codes; HF types are 17 higher on
    // printers that take no HF letter).
    enum TagType : int32_t {
        TagTypeUnset = -1,
        TagTypeNone = 0,
        TagTypeEpcClass0 = 49,
        TagTypeEpcClass0Plus = 50,
        TagTypeEpcClass1_64 = 51,
        TagTypeEpcClass1_96 = 52,
        TagTypeUcodeEpc119 = 53,
        TagTypeEpc = 54,
        TagTypeIso18000_6A = 55,
        TagTypeEpcGen2 = 56,
        TagTypeIso18000_6B = 57,
        TagTypeMonzaR6 = 64,
        TagTypeHfDefault = 49,  // with the HF letter; the HF types follow from here
        TagTypeHfOffsetWithoutLetter = 17,
    };
    // One entry of the tag-type list: a text by string id, or a text as given.
    struct TagTypeEntry {
        uint32_t TextId;
        const wchar_t* Text;
        int32_t Data;
    };
    // The values of the page, in the order of the registry table.
    struct Values {
        int32_t TagType = TagTypeUnset;
        long TransponderOffset = 0;  // microns
        bool DefaultTransponderOffset = true;
        int32_t Retries = 0;
        int32_t InvalidLabels = 0;
        long VoidLength = 0;  // microns
        bool DefaultVoidLength = true;
        int32_t VoidSpeed = 0;  // microns per second
        int32_t FailureAction = 0;
        bool ValidateBeforeWrite = false;
        bool QuickWrite = false;
        int32_t Eas = 0;
    };

    // The tag types the model offers, in list order.
    static std::vector<TagTypeEntry> TagTypeList(const extmodel& model);

    ~ppRFIDOptions() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    void Apply() override;
    uint32_t GetCurrentCRC32() const override;
    bool SetActive() override;
    std::string HelpTopic() const override;

private:
    const extmodel& Model() const;
    void FillEasList();
    void RefreshTagGroup();
    void RefreshLimitsGroup();
    void RefreshEasGroup();
    // Writes the values of the items this tab holds.
    void WriteOwnValues();
    // Whether this tab's template holds the item.
    bool Shows(int id) const;

    UComboBox_Data<int> m_tagType;
    UCheckBox m_defaultOffset;
    UEdit_Measurement m_offset;
    UText m_offsetLabel;
    UCheckBox m_quickWrite;
    UEdit m_retries;
    UText m_retriesLabel;
    UEdit m_invalidLabels;
    UText m_invalidLabelsLabel;
    UCheckBox m_defaultVoidLength;
    UEdit_Measurement m_voidLength;
    UText m_voidLengthLabel;
    UComboBox_Speed m_voidSpeed;
    UText m_voidSpeedLabel;
    UComboBox_Data<int> m_failureAction;
    UText m_failureActionLabel;
    UCheckBox m_validate;
    UComboBox_Data<int> m_eas;
    UText m_easLabel;
    UGroupBox m_easGroup;

    Values m_values;
    Values m_stored;  // as the registry holds them
    uint32_t m_iso15693Capabilities = 0;
    UTrigger m_tagChanged, m_limitsChanged, m_easChanged;
    // Set while Refresh fills the items: the edit notifications that causes are not input.
    bool m_refreshing = false;
};
