// ppConfigureMedia_EpsonESC: the media configuration dialog of ESC/Label printers, opened by
// the configure action once it has asked the printer for its media configuration. It shows
// the reported media type, source, shape, margins, cut and tip positions (CW-C4xxx), nozzle
// check, rewind, power-up and head-close actions, colour reduction and LED notification
// (models other than CW), keeps them in members, and on OK writes one format into the
// action's job that sets them and stores them in the printer.
// Runs on the UI thread of the dialog's window.
#pragma once

#include "ExtPrintTicketDialogPage.h"
#include "UControl.h"

#include <cstdint>
#include <string>

class extmodel;
class extstream;

class ppConfigureMedia_EpsonESC : public ExtPrintTicketDialogPage {
public:
    ~ppConfigureMedia_EpsonESC() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    void Apply() override;
    std::string HelpTopic() const override;

private:
    void ReadLimits(const extmodel& model);
    void ReadReply(const std::string& text);
    void FillMediaTypes();
    void FillShapes();
    void FillMediaActions(const UComboBox_Data<int>& list, char letter);
    void ShowNozzleGroup();
    void ShowTipPosition();
    void ApplyNozzleDefaults();
    void ClampLengths();
    void WriteFormat(extstream& stream) const;
    int32_t Dots(int32_t microns) const;

    // Items.
    UComboBox_Data<int> m_mediaType;
    UComboBox_Data<int> m_source;
    UComboBox_Data<int> m_shape;
    UEdit_Measurement m_topMarginEdit;
    UEdit_Measurement m_leftMarginEdit;
    UEdit_Measurement m_cutPositionEdit;
    UEdit_Measurement m_tipPositionEdit;
    UCheckBox m_nozzleCleaningBox;
    UButton m_nozzleDefaults;
    UCheckBox m_nozzleCheckBox;
    UComboBox_Data<int> m_nozzleModeList;
    UEdit m_intervalEdit;
    UEdit m_thresholdEdit;
    UCheckBox m_autoNozzleCheckBox;
    UCheckBox m_rewindBox;
    UComboBox_Data<int> m_powerUp;
    UComboBox_Data<int> m_headClose;
    UButton m_actionDefaults;
    USlider m_colorReductionSlider;
    UText m_colorReductionValue;
    UCheckBox m_ledBox;

    // Model.
    bool m_cwc4xxx = false;
    bool m_cwc6xxx = false;
    bool m_led = false;  // other models with LED notification
    bool m_noNozzleMode = false;
    int32_t m_yResolution = 0;
    int32_t m_topMin = 0, m_topMax = 0;  // microns
    int32_t m_leftMin = 0, m_leftMax = 0;
    int32_t m_cutMin = 0, m_cutMax = 0;
    int32_t m_tipMin = 0, m_tipMax = 0;
    int32_t m_intervalMin = 0, m_intervalMax = 0;
    int32_t m_thresholdMax = 0;
    int32_t m_intervalDefault = 0, m_thresholdDefault = 0;
    int32_t m_reductionMin = 0, m_reductionMax = 0;

    // Values (lengths in microns).
    std::string m_reply;
    int32_t m_sourceCode = 0;  // the source last selected
    int32_t m_topMargin = 0;
    int32_t m_leftMargin = 0;
    int32_t m_cutPosition = 0;
    int32_t m_tipPosition = 0;
    bool m_nozzleCheck = false;
    bool m_rewind = false;
    bool m_nozzleCleaning = false;
    int32_t m_nozzleMode = -1;
    int32_t m_interval = 0;
    int32_t m_threshold = 0;
    bool m_autoNozzleCheck = false;
    char m_powerUpLetter = 0;  // 0: not reported
    char m_headCloseLetter = 0;
    int32_t m_colorReduction = 0;
    bool m_ledNotification = false;

    // Change flags of Refresh(false).
    bool m_refreshing = false;
    UTrigger m_marginChanged;
    UTrigger m_cutChanged;
    UTrigger m_tipChanged;
    UTrigger m_sourceChanged;
    UTrigger m_nozzleChanged;
};
