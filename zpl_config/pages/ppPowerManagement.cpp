// ppPowerManagement: battery readings, power settings and their job.
#include "ppPowerManagement.h"

#include "PageTable.h"
#include "ScopedFlag.h"
#include "ZplSettings.h"
#include "PageServices.h"

#include "MathUtility.h"
#include "PowerPageIds.h"

namespace {
const wchar_t kJobName[] = L"Power Management";

// The ~HB reply: STX, voltage "bb.bb", ",", low-voltage threshold "hh.hh", ",", temperature
// "tt", ETX. A short reply gives what it holds of each field.
struct BatteryField {
    int Item;
    int Offset;
    int Length;
};
// Offsets count from the STX at position 0, so the commas sit at 6 and 12. In STX "24.15,21.00,31"
// ETX, five characters from 1 give "24.15", five from 7 give "21.00" and two from 13 give "31".
const BatteryField kBatteryFields[] = {
    {IDC_POWER_BATTERY_VOLTAGE, 1, 5},
    {IDC_POWER_BATTERY_THRESHOLD, 7, 5},
    {IDC_POWER_BATTERY_TEMPERATURE, 13, 2},
};
}  // namespace

ppPowerManagement::~ppPowerManagement() = default;

// Precondition for callers: the page's owner has page services, since the pointer is dereferenced
// to hand out a reference.
PageServices& ppPowerManagement::Ui() const {
    return *PageServicesOf(GetOwner());
}

// Reads the stored settings into the members and binds the items, but fills none of them:
// Refresh(true) does that. The time-out is fitted to its limits here, so a stored value outside 1
// to 999999 reaches neither the edit box nor the printer.
void ppPowerManagement::Init() {
    prtpage::Init();
    const ZplSettings settings(GetRegistry());
    m_sleep = settings.EnableSleep();
    m_pause = settings.LowVoltagePause();
    m_forced = settings.ForcedSleep();
    m_timeoutSeconds = MathUtility::FitRangeS(settings.SleepTimeout(), kTimeoutMin, kTimeoutMax);
    m_queryPending = false;
    m_voltage.Bind(this, IDC_POWER_BATTERY_VOLTAGE);
    m_threshold.Bind(this, IDC_POWER_BATTERY_THRESHOLD);
    m_temperature.Bind(this, IDC_POWER_BATTERY_TEMPERATURE);
    m_enableSleep.Bind(this, IDC_POWER_ENABLE_SLEEP);
    m_timeoutLabel.Bind(this, IDC_POWER_TIMEOUT_LABEL);
    m_timeoutUnit.Bind(this, IDC_POWER_TIMEOUT_UNIT);
    m_timeout.Bind(this, IDC_POWER_TIMEOUT);
    m_forcedSleep.Bind(this, IDC_POWER_FORCED_SLEEP);
    m_discharge.Bind(this, IDC_POWER_DISCHARGE);
    m_lowVoltagePause.Bind(this, IDC_POWER_LOW_VOLTAGE_PAUSE);
}

void ppPowerManagement::Refresh(bool full) {
    if (m_refreshing)
        return;  // an item filled below told us it changed
    // Filling the time-out box sends EN_UPDATE back to Command. The flag makes Command ignore that
    // text and stops a nested Refresh. It covers the whole body, so RefreshSleepGroup relies on
    // being called from here.
    pages::ScopedFlag refreshing(m_refreshing);
    if (full)
        m_lowVoltagePause.SetChecked(m_pause);
    if (full || m_queryPending) {
        // Cleared before the query runs, so one press of the button asks the printer once, whether
        // or not it answers.
        m_queryPending = false;
        QueryBattery();
    }
    // Take comes first in the condition so that a full refresh calls it too; with the operands
    // swapped, full would skip the call.
    if (m_sleepChanged.Take() || full)
        RefreshSleepGroup();
}

void ppPowerManagement::QueryBattery() {
    PageServices& ui = Ui();
    // The guard is taken before the stream is fetched and lives to the end of the method, so the
    // request and its reply are not mixed with other use of the command stream.
    PageServices::StreamGuard guard(ui);
    extstream& stream = ui.GetCommandStream();
    const OString batch = GetString(IDS_POWER_QUERY_BATTERY);
    const OString request = GetString(IDS_POWER_BATTERY_REQUEST);
    // The order matters: QueryStart opens the batch, QueryRequest names the reply that the next
    // command will bring, and QueryEnd closes the batch before it is executed. The same request
    // string is used below to fetch the reply.
    const int handle = stream.QueryStart(batch);
    stream.QueryRequest(request, OString());
    stream.WriteControlCommand("HB");
    stream.QueryEnd();
    // A printer that stays silent or closes inside its reply has given no readings.
    std::string reply;
    if (!stream.QueryExecute(batch, handle, GetWindow(), true) ||
        !stream.QueryResponseString(request, reply)) {
        // Old readings are emptied before the warning appears, so values from an earlier query
        // cannot pass for current ones.
        for (const BatteryField& field : kBatteryFields)
            SetDlgItemTextW(GetWindow(), field.Item, L"");
        Message(IDS_POWER_QUERY_FAILED, IDS_POWER_MANAGEMENT, MB_OK | MB_ICONWARNING);
        return;
    }
    const OString text = OString::FromLatin1(reply);
    for (const BatteryField& field : kBatteryFields)
        SetDlgItemTextW(GetWindow(), field.Item, text.Mid(field.Offset, field.Length).c_str());
}

// With sleep off the box shows "0" while m_timeoutSeconds keeps, say, 300. This works because
// Command ignores the EN_UPDATE of this SetText; otherwise 0 would be fitted to 1 and the 300
// would be lost. Turning sleep on again shows 300.
void ppPowerManagement::RefreshSleepGroup() {
    m_enableSleep.SetChecked(m_sleep);
    m_forcedSleep.SetChecked(m_forced);
    // Sleep off shows 0, as the printer is told, and keeps the time-out for later.
    m_timeout.SetText(m_sleep ? OString::FromInt(m_timeoutSeconds) : OString(L"0"));
    m_timeoutLabel.Enable(m_sleep);
    m_timeoutUnit.Enable(m_sleep);
    m_timeout.Enable(m_sleep);
    m_forcedSleep.Enable(m_sleep);
}

// Returns true when one of the settings was taken from its item, and false for notifications that
// leave the settings as they are, which includes the two buttons.
bool ppPowerManagement::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    switch (id) {
    case IDC_POWER_REFRESH:
        if (code == BN_CLICKED)
            m_queryPending = true;
        // The button only leaves a request; the next Refresh carries it out.
        return false;
    case IDC_POWER_ENABLE_SLEEP:
        if (code != BN_CLICKED)
            return false;
        m_sleep = m_enableSleep.IsChecked();
        // The time-out box, its labels and the forced-sleep box depend on this choice, so the
        // group has to be filled again.
        m_sleepChanged.Set();
        return true;
    case IDC_POWER_LOW_VOLTAGE_PAUSE:
        if (code != BN_CLICKED)
            return false;
        m_pause = m_lowVoltagePause.IsChecked();
        return true;
    case IDC_POWER_FORCED_SLEEP:
        if (code != BN_CLICKED)
            return false;
        m_forced = m_forcedSleep.IsChecked();
        return true;
    case IDC_POWER_TIMEOUT:
        if (code == EN_UPDATE && !m_refreshing) {
            // Each edit is fitted at once, so an entry of 0 is kept as 1. The box itself is not
            // rewritten while the user types; that waits until it loses the focus.
            m_timeoutSeconds =
                MathUtility::FitRangeS(m_timeout.GetInt(0), kTimeoutMin, kTimeoutMax);
            return true;
        }
        if (code == EN_KILLFOCUS)
            m_sleepChanged.Set();  // shows the time-out as it was kept
        return false;
    case IDC_POWER_DISCHARGE: {
        if (code != BN_CLICKED)
            return false;
        PageServices& ui = Ui();
        PageServices::StreamGuard guard(ui);
        extstream& stream = ui.GetCommandStream();
        stream.StartJob(GetString(IDS_POWER_DISCHARGE_JOB), 0);
        stream.WriteControlCommand("KB");
        stream.EndJob();
        return false;
    }
    default:
        return false;
    }
}

// Stores the four settings first and then sends them as one job, so the registry and the printer
// get the same values.
void ppPowerManagement::Apply() {
    ZplSettings settings(GetRegistry());
    settings.SetEnableSleep(m_sleep);
    settings.SetLowVoltagePause(m_pause);
    settings.SetForcedSleep(m_forced);
    settings.SetSleepTimeout(m_timeoutSeconds);

    PageServices& ui = Ui();
    PageServices::StreamGuard guard(ui);
    extstream& stream = ui.GetCommandStream();
    stream.StartJob(kJobName, 0);
    // JF is a control command, so it goes out with its Y or N before the format opens. ZZ is a
    // format command and has to stand between XA and XZ.
    stream.WriteControlCommand("JF");
    stream << (m_pause ? "Y" : "N") << endl;
    stream.WriteFormatCommand("XA");
    stream.WriteFormatCommand("ZZ");
    // ZZ takes the time-out and the forced-sleep flag: 300 seconds without forced sleep is sent as
    // "300,N". With sleep off it is "0,N", whatever m_timeoutSeconds and m_forced still hold.
    if (m_sleep)
        stream << m_timeoutSeconds << "," << (m_forced ? "Y" : "N");
    else
        stream << "0,N";
    stream.WriteFormatCommand("XZ");
    stream << endl;
    stream.EndJob();
    prtpage::Apply();
}

std::string ppPowerManagement::HelpTopic() const {
    return pages::HelpTopicOf("ppPowerManagement");
}
