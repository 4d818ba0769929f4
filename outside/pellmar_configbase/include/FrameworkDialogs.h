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

// The following three show their choices and store nothing.
class PELLMAR_CONFIGBASE_API ppSetCutterType : public prtpage {
public:
    static const wchar_t* const kTemplate;
    static INT_PTR CALLBACK WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void Init() override;
    std::string HelpTopic() const override;

private:
    UComboBox_Data<int> m_type;
};

class PELLMAR_CONFIGBASE_API ppCutterSetup_Argox : public prtpage {
public:
    static const wchar_t* const kTemplate;
    static INT_PTR CALLBACK WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void Init() override;
    std::string HelpTopic() const override;

private:
    URadioButton_Data<int> m_cutter;
};

class PELLMAR_CONFIGBASE_API ppEPCGen2 : public prtpage {
public:
    static const wchar_t* const kTemplate;
    static INT_PTR CALLBACK WinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void Init() override;
    std::string HelpTopic() const override;

private:
    UCheckBox m_lock;
    UEdit m_killPassword;
    UEdit m_accessPassword;
};
