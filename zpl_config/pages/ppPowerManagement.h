// ppPowerManagement: the power management dialog of battery-powered printers (printer action
// 1023). It shows the battery readings the printer reports to ~HB, and edits low-voltage
// pause, sleep mode, forced sleep and the sleep time-out, which it keeps in four "Settings:"
// values and sends to the printer as one job at OK.
//
// Runs on the UI thread of its window; its query and jobs go through the owner's command
// stream under the stream's lock.
#pragma once

#include "UControl.h"
#include "prtpage.h"

#include <cstdint>
#include <string>

class PageServices;

class ppPowerManagement : public prtpage {
public:
    // The sleep time-out the printer takes, in seconds.
    static constexpr int32_t kTimeoutMin = 1;
    static constexpr int32_t kTimeoutMax = 999999;

    ~ppPowerManagement() override;
    void Refresh(bool full) override;
    bool Command(uint16_t id, uint16_t code, uint32_t value) override;
    void Init() override;
    void Apply() override;
    std::string HelpTopic() const override;

private:
    PageServices& Ui() const;
    // Asks the printer for its battery readings and shows them; warns when it cannot.
    void QueryBattery();
    void RefreshSleepGroup();

    UText m_voltage, m_threshold, m_temperature;
    UButton m_discharge;
    UCheckBox m_lowVoltagePause, m_enableSleep, m_forcedSleep;
    UEdit m_timeout;
    UText m_timeoutLabel, m_timeoutUnit;

    bool m_sleep = false;
    bool m_pause = true;
    bool m_forced = false;
    int32_t m_timeoutSeconds = kTimeoutMin;
    bool m_queryPending = false;
    UTrigger m_sleepChanged;
    // Set while Refresh fills the items: the edit notifications that causes are not input.
    bool m_refreshing = false;
};
