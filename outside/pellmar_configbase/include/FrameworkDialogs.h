// The framework's own dialogs that printer actions open, each a page over its template of
// res/FrameworkDialogs.rc: heat rate adjustment, sensor adjustment, cutter type, the Argox
// cutter set-up and the EPC Gen2 tab of the RFID options. Their WinProc is the dialog
// procedure a driver passes to DialogModal or a property sheet.
#pragma once
#include "pellmar_configbase_api.h"

#include "UControl.h"
#include "prtpage.h"

// Four heat rates and a media setting's name; OK hands them to the UI object, which sends
// them (a refused record keeps the dialog open with a box).
class PELLMAR_CONFIGBASE_API ppHeatRateAdjustment : public prtpage {
public:
    static const wchar_t* const kTemplate;
    static INT_PTR CALLBACK WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void Init() override;
    void Apply() override;
    std::string HelpTopic() const override;

private:
    UEdit m_name;
    UEdit m_rates[4];  // direct thermal hot, cold; thermal transfer hot, cold
};

// The see-through and reflective sensor levels, stored as the texts the user typed once
// each reads as a number.
class PELLMAR_CONFIGBASE_API ppSensorAdjustment : public prtpage {
public:
    static const wchar_t* const kTemplate;
    static const wchar_t* const kSeeThroughLevel;  // "Settings:See Through Sensor Level"
    static const wchar_t* const kReflectLevel;     // "Settings:Reflect Sensor Level"
    static INT_PTR CALLBACK WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // A level as stored: digits with at most one decimal point.
    static bool IsLevel(const OString& text);

    void Init() override;
    void Apply() override;
    std::string HelpTopic() const override;

private:
    UEdit m_seeThrough;
    UEdit m_reflect;
};

// The printer tools (printer action 1025 where a driver hands it to the framework): the
// actions the UI object offers for the printer, each by name and number, read only.
class PELLMAR_CONFIGBASE_API ppPrinterTools : public prtpage {
public:
    static const wchar_t* const kTemplate;
    static INT_PTR CALLBACK WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void Init() override;
    std::string HelpTopic() const override;
};

// The cutter type (guillotine 1, rotary 2) as the model's selected cutter type
// (PrinterModel::ArgoxSetSelectedCutterType), which the next job's setup reads.
class PELLMAR_CONFIGBASE_API ppSetCutterType : public prtpage {
public:
    static const wchar_t* const kTemplate;
    static INT_PTR CALLBACK WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void Init() override;
    void Apply() override;
    std::string HelpTopic() const override;

private:
    UComboBox_Data<int> m_type;
};

// The same setting, as two radio buttons.
class PELLMAR_CONFIGBASE_API ppCutterSetup_Argox : public prtpage {
public:
    static const wchar_t* const kTemplate;
    static INT_PTR CALLBACK WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void Init() override;
    void Apply() override;
    std::string HelpTopic() const override;

private:
    URadioButton_Data<int> m_cutter;
};

// The EPC bank's lock and the tag passwords, into the UI object's RFIDSettings: the lock is
// stored with the printer's settings (RFIDSettings::Save), the passwords stay with the UI
// object and are never written to the registry.
class PELLMAR_CONFIGBASE_API ppEPCGen2 : public prtpage {
public:
    static const wchar_t* const kTemplate;
    static INT_PTR CALLBACK WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void Init() override;
    // The passwords go on to the encoding commands: only hexadecimal digits are taken.
    bool VerifyOkay() override;
    void Apply() override;
    std::string HelpTopic() const override;

private:
    UCheckBox m_lock;
    UEdit m_killPassword;
    UEdit m_accessPassword;
};
