// ppConfigureMedia_EpsonESC: the reported media configuration in the dialog, and the format
// that sets and stores it.
#include "ppConfigureMedia_EpsonESC.h"

#include "EscLabelMedia.h"
#include "MediaLists.h"
#include "PageTable.h"
#include "extconfig.h"
#include "extmodel.h"
#include "PageServices.h"

#include "FrameworkStrings.h"
#include "MathUtility.h"
#include "MediaPageIds.h"
#include "PrinterQuery.h"
#include "prtconfig.h"

#include <commctrl.h>

using namespace esclabelmedia;

namespace {
const wchar_t kSourceSetting[] = L"Source";
const wchar_t kShapeSetting[] = L"Shape";

// Nozzle check modes (item data of the mode list) and their letters.
const int32_t kNozzleModeNone = 0;
const int32_t kNozzleModeContinuous = 1;  // letter "C"
const int32_t kNozzleModeNormal = 2;      // any other letter
const char kNozzleModeContinuousLetter = 'C';
const char kNozzleModeNormalLetter = 'N';

// The items that follow the nozzle check's details.
const int kNozzleDetailItems[] = {
    IDC_MEDIA_NOZZLE_INTERVAL,  IDC_MEDIA_NOZZLE_INTERVAL_LABEL,  IDC_MEDIA_NOZZLE_INTERVAL_UNIT,
    IDC_MEDIA_NOZZLE_THRESHOLD, IDC_MEDIA_NOZZLE_THRESHOLD_LABEL, IDC_MEDIA_NOZZLE_THRESHOLD_UNIT};
// The colour items that CW-C6xxx models do not offer.
const int kColorItems[] = {IDC_MEDIA_COLOR_REDUCTION,     IDC_MEDIA_COLOR_REDUCTION_VALUE,
                           IDC_MEDIA_COLOR_GROUP,         IDC_MEDIA_COLOR_REDUCTION_LABEL,
                           IDC_MEDIA_COLOR_REDUCTION_LOW, IDC_MEDIA_COLOR_REDUCTION_HIGH,
                           IDC_MEDIA_LED_NOTIFICATION};

// An edit shows a text only when it differs from the shown one: rewriting an edit the user
// is about to type into would lose its selection.
void ShowText(UEdit& edit, const OString& text) {
    if (edit.GetText() != text)
        edit.SetText(text);
}
void ShowMicrons(UEdit& edit, int32_t microns) {
    ShowText(edit, UEdit_Measurement::MicronsText(microns));
}

// The two letters of a packed code.
std::string Letters(int32_t packed) {
    return std::string{static_cast<char>((packed >> 8) & 0xFF), static_cast<char>(packed & 0xFF)};
}
}  // namespace

ppConfigureMedia_EpsonESC::~ppConfigureMedia_EpsonESC() = default;

std::string ppConfigureMedia_EpsonESC::HelpTopic() const {
    return pages::HelpTopicOf("ppConfigureMedia_EpsonESC");
}

void ppConfigureMedia_EpsonESC::Init() {
    ExtPrintTicketDialogPage::Init();
    const PageServices* ui = PageServicesOf(GetOwner());
    const extmodel* model = ui ? ui->GetExtModel() : nullptr;
    if (!model)
        return;
    m_cwc4xxx = model->IsCWC4xxxModel();
    m_cwc6xxx = model->IsCWC6xxxModel();
    const bool cw = m_cwc4xxx || m_cwc6xxx;
    m_led = !cw && model->SupportsLEDNotification();

    m_mediaType.Bind(this, IDC_MEDIA_TYPE);
    m_source.Bind(this, IDC_MEDIA_SOURCE);
    m_shape.Bind(this, IDC_MEDIA_SHAPE);
    m_topMarginEdit.Bind(this, IDC_MEDIA_TOP_MARGIN);
    m_leftMarginEdit.Bind(this, IDC_MEDIA_LEFT_MARGIN);
    m_nozzleCheckBox.Bind(this, IDC_MEDIA_NOZZLE_CHECK);
    m_nozzleModeList.Bind(this, IDC_MEDIA_NOZZLE_MODE);
    m_intervalEdit.Bind(this, IDC_MEDIA_NOZZLE_INTERVAL);
    m_thresholdEdit.Bind(this, IDC_MEDIA_NOZZLE_THRESHOLD);
    m_rewindBox.Bind(this, IDC_MEDIA_REWIND);
    m_powerUp.Bind(this, IDC_MEDIA_POWER_UP);
    m_headClose.Bind(this, IDC_MEDIA_HEAD_CLOSE);
    m_actionDefaults.Bind(this, IDC_MEDIA_ACTION_DEFAULTS);
    if (m_cwc4xxx) {
        m_cutPositionEdit.Bind(this, IDC_MEDIA_CUT_POSITION);
        m_tipPositionEdit.Bind(this, IDC_MEDIA_TIP_POSITION);
        m_nozzleCleaningBox.Bind(this, IDC_MEDIA_NOZZLE_CLEANING);
        m_nozzleDefaults.Bind(this, IDC_MEDIA_NOZZLE_DEFAULTS);
    }
    if (cw) {
        m_autoNozzleCheckBox.Bind(this, IDC_MEDIA_AUTO_NOZZLE_CHECK);
    } else {
        m_colorReductionSlider.Bind(this, IDC_MEDIA_COLOR_REDUCTION);
        m_colorReductionValue.Bind(this, IDC_MEDIA_COLOR_REDUCTION_VALUE);
        m_ledBox.Bind(this, IDC_MEDIA_LED_NOTIFICATION);
    }

    ReadLimits(*model);
    const Configuration* configuration = ui->GetConfiguration();
    ReadReply(configuration ? configuration->GetReply() : std::string());

    if (m_cwc6xxx) {
        for (int id : kColorItems)
            WM_Show(id, false);
    } else if (!cw) {
        WM_Show(IDC_MEDIA_AUTO_NOZZLE_CHECK, false);
        WM_Show(IDC_MEDIA_LED_NOTIFICATION, m_led);
    }
}

void ppConfigureMedia_EpsonESC::ReadLimits(const extmodel& model) {
    // Every limit of the model is in dots, like the values the printer reports.
    m_yResolution = model.GetYResolution();
    const auto microns = [this](int32_t dots) { return DotsToMicrons(dots, m_yResolution); };
    m_topMin = microns(model.GetLabelTopMin());
    m_topMax = microns(model.GetLabelTopMax());
    m_leftMin = microns(model.GetLeftAdjustMin());
    m_leftMax = microns(model.GetLeftAdjustMax());
    if (m_cwc4xxx) {
        m_cutMin = microns(model.GetCutPositionAdjustMin());
        m_cutMax = microns(model.GetCutPositionAdjustMax());
        m_tipMin = microns(model.GetMediaTipAdjustMin());
        m_tipMax = microns(model.GetMediaTipAdjustMax());
    }
    m_noNozzleMode = model.HasNoNozzleMode();
    m_intervalMin = model.GetNozzleUpdateIntervalMin();
    m_intervalMax = model.GetNozzleUpdateIntervalMax();
    m_thresholdMax = model.GetNozzleFailureThresholdMax();
    m_intervalDefault = model.GetNozzleUpdateIntervalDefault();
    m_thresholdDefault = model.GetNozzleFailureThresholdDefault();
    m_reductionMin = model.GetColorReductionMin();
    m_reductionMax = model.GetColorReductionMax();
    m_interval = m_intervalMin;
    m_nozzleCleaning = m_cwc4xxx;
}

void ppConfigureMedia_EpsonESC::ReadReply(const std::string& text) {
    m_reply = text;
    const Reply reply(text);
    const bool cw = m_cwc4xxx || m_cwc6xxx;
    const PrinterModel& model = *GetModel();

    FillMediaTypes();
    char letter = 0;
    if (reply.Letter(kDetection, letter)) {
        uint16_t form = 0;
        int32_t type = -1;
        if (!m_cwc4xxx)
            type = MediaTypeFromReply(letter, nullptr, false);
        else if (reply.Code(kForm, form))
            type = MediaTypeFromReply(letter, Letters(form).c_str(), true);
        if (type >= 0)
            m_mediaType.SelectData(type);
    }

    FillMediaTypeCombo(kSourceSetting, *this, model, m_source.GetHandle());
    uint16_t source = 0;
    if (reply.Code(kSource, source))
        m_source.SelectData(source);
    m_sourceCode = m_source.GetSelectedData(0);
    FillShapes();

    int32_t dots = 0;
    if (reply.Number(kTopMargin, dots))
        m_topMargin = DotsToMicrons(dots, m_yResolution);
    if (reply.Number(kLeftMargin, dots))
        m_leftMargin = DotsToMicrons(dots, m_yResolution);
    if (m_cwc4xxx) {
        if (reply.Number(kCutPosition, dots))
            m_cutPosition = DotsToMicrons(dots, m_yResolution);
        if (reply.Number(kTipPosition, dots))
            m_tipPosition = DotsToMicrons(dots, m_yResolution);
        if (reply.Letter(kNozzleCleaning, letter))
            m_nozzleCleaning = letter == kEnabled;
    }
    m_nozzleCheck = reply.Letter(kNozzleCheck, letter) && letter == kEnabled;
    m_rewind = reply.Letter(kRewind, letter) && letter == kYes;
    if (reply.Letter(kNozzleMode, letter))
        m_nozzleMode =
            letter == kNozzleModeContinuousLetter ? kNozzleModeContinuous : kNozzleModeNormal;
    if (!reply.Number(kNozzleInterval, m_interval))
        m_interval = cw ? m_intervalDefault : 0;
    if (!reply.Number(kNozzleThreshold, m_threshold))
        m_threshold = cw ? m_thresholdDefault : 0;
    if (cw)
        m_autoNozzleCheck = reply.Letter(kAutoNozzleCheck, letter) && letter == kEnabled;
    if (m_noNozzleMode && m_interval == 0)
        m_nozzleMode = kNozzleModeNone;
    if (!reply.Letter(kPowerUpAction, m_powerUpLetter))
        m_powerUpLetter = 0;
    if (!reply.Letter(kHeadCloseAction, m_headCloseLetter))
        m_headCloseLetter = 0;
    if (!cw) {
        reply.Number(kColorReduction, m_colorReduction);
        if (m_led)
            m_ledNotification = reply.Letter(kLedNotification, letter) && letter == kEnabled;
    }
    FillMediaActions(m_powerUp, m_powerUpLetter);
    FillMediaActions(m_headClose, m_headCloseLetter);
}

void ppConfigureMedia_EpsonESC::FillMediaTypes() {
    m_mediaType.Clear();
    for (size_t i = 0; i < kMediaTypeCount; ++i)
        if (m_cwc4xxx || !kMediaTypes[i].cwc4xxxOnly)
            m_mediaType.Add(GetString(kMediaTypes[i].stringId), kMediaTypes[i].data);
}

void ppConfigureMedia_EpsonESC::FillShapes() {
    m_shape.Clear();
    FillMediaTypeCombo(kShapeSetting, *this, *GetModel(), m_shape.GetHandle());
    if (m_sourceCode == kSourceInternal) {
        // Media from the internal roll has no fanfold shape.
        if (m_shape.SelectData(kShapeFanfold))
            SendMessageW(m_shape.GetHandle(), CB_DELETESTRING,
                         static_cast<WPARAM>(m_shape.GetSelection()), 0);
        m_shape.SelectData(kShapeRoll);
    }
    uint16_t shape = 0;
    if (Reply(m_reply).Code(kShape, shape))
        m_shape.SelectData(shape);
}

void ppConfigureMedia_EpsonESC::FillMediaActions(const UComboBox_Data<int>& list, char letter) {
    list.Clear();
    list.Add(GetString(IDS_MEDIA_FEED_FEED), 0);
    list.Add(GetString(IDS_MEDIA_FEED_NONE), 1);
    list.Add(GetString(IDS_MEDIA_FEED_SHORT_CALIBRATE), 4);
    if (m_cwc4xxx || m_cwc6xxx) {
        list.Add(GetString(IDS_MEDIA_FEED_LENGTH), 2);
        list.Add(GetString(IDS_MEDIA_FEED_CALIBRATE), 3);
    }
    const int32_t data = MediaActionFromLetter(letter);
    if (data >= 0)
        list.SelectData(data);
}

void ppConfigureMedia_EpsonESC::Refresh(bool full) {
    // Items filled here notify the page again; those notifications change nothing.
    if (m_refreshing)
        return;
    if (m_ticketDialogPage)
        m_ticketDialogPage->DisableCommits(GetGroup());
    m_refreshing = true;
    if (full) {
        m_rewindBox.SetChecked(m_rewind);
        m_nozzleModeList.Clear();
        if (m_noNozzleMode)
            m_nozzleModeList.Add(GetString(IDS_NOZZLE_MODE_NONE), kNozzleModeNone);
        m_nozzleModeList.Add(GetString(IDS_NOZZLE_MODE_CONTINUOUS), kNozzleModeContinuous);
        m_nozzleModeList.Add(GetString(IDS_NOZZLE_MODE_NORMAL), kNozzleModeNormal);
        m_nozzleModeList.SelectData(m_nozzleMode);
        if (m_cwc4xxx || m_cwc6xxx) {
            m_autoNozzleCheckBox.SetChecked(m_autoNozzleCheck);
        } else {
            m_ledBox.SetChecked(m_ledNotification);
            m_colorReductionSlider.SetRange(m_reductionMin, m_reductionMax);
            m_colorReductionSlider.SetTicFrequency(1);
            m_colorReductionSlider.SetPos(m_colorReduction);
            m_colorReductionValue.SetText(OString::FromInt(m_colorReduction));
            if (m_interval == 0)
                m_interval = m_intervalMax;
        }
    }
    if (m_sourceChanged.Take())
        FillShapes();
    const bool nozzle = m_nozzleChanged.Take();
    if (full || nozzle)
        ShowNozzleGroup();
    const bool margins = m_marginChanged.Take();
    if (full || margins) {
        prtconfig::validate_range(m_topMargin, m_topMin, m_topMax);
        prtconfig::validate_range(m_leftMargin, m_leftMin, m_leftMax);
        ShowMicrons(m_topMarginEdit, m_topMargin);
        ShowMicrons(m_leftMarginEdit, m_leftMargin);
    }
    if (m_cwc4xxx) {
        const bool cut = m_cutChanged.Take();
        if (full || cut) {
            prtconfig::validate_range(m_cutPosition, m_cutMin, m_cutMax);
            ShowMicrons(m_cutPositionEdit, m_cutPosition);
        }
        const bool tip = m_tipChanged.Take();
        if (full || tip)
            ShowTipPosition();
    }
    m_refreshing = false;
    if (m_ticketDialogPage)
        m_ticketDialogPage->EnableCommits(GetGroup());
}

void ppConfigureMedia_EpsonESC::ShowNozzleGroup() {
    m_nozzleCheckBox.SetChecked(m_nozzleCheck);
    ShowText(m_thresholdEdit, OString::FromInt(m_threshold));
    ShowText(m_intervalEdit, OString::FromInt(m_nozzleMode == kNozzleModeNone ? 0 : m_interval));
    m_nozzleModeList.Enable(m_nozzleCheck);
    WM_Enable(IDC_MEDIA_NOZZLE_MODE_LABEL, m_nozzleCheck);
    const bool details = m_nozzleCheck && m_nozzleMode != kNozzleModeNone;
    for (int id : kNozzleDetailItems)
        WM_Enable(id, details);
    m_nozzleCleaningBox.Enable(details);
    m_autoNozzleCheckBox.Enable(details);
    m_nozzleCleaningBox.SetChecked(m_nozzleCleaning);
}

void ppConfigureMedia_EpsonESC::ShowTipPosition() {
    const int32_t type = m_mediaType.GetSelectedData(-1);
    const bool marked =
        type == extconfig::kMediaEscBlackMark || type == extconfig::kMediaEscDieCutMark;
    m_tipPositionEdit.Enable(marked);
    if (marked) {
        prtconfig::validate_range(m_tipPosition, m_tipMin, m_tipMax);
        ShowMicrons(m_tipPositionEdit, m_tipPosition);
    } else {
        ShowText(m_tipPositionEdit, OString());
    }
}

bool ppConfigureMedia_EpsonESC::Command(uint16_t id, uint16_t code, uint32_t value) {
    // The length edits: the typed value at once, the shown one when the edit is left.
    struct LengthItem {
        int id;
        UEdit_Measurement* edit;
        int32_t* microns;
        UTrigger* changed;
    };
    const LengthItem lengths[] = {
        {IDC_MEDIA_TOP_MARGIN, &m_topMarginEdit, &m_topMargin, &m_marginChanged},
        {IDC_MEDIA_LEFT_MARGIN, &m_leftMarginEdit, &m_leftMargin, &m_marginChanged},
        {IDC_MEDIA_CUT_POSITION, &m_cutPositionEdit, &m_cutPosition, &m_cutChanged},
        {IDC_MEDIA_TIP_POSITION, &m_tipPositionEdit, &m_tipPosition, &m_tipChanged},
    };
    for (const LengthItem& item : lengths) {
        if (item.id != id)
            continue;
        if (code == EN_UPDATE && !m_refreshing) {
            *item.microns = item.edit->GetMicrons(*item.microns);
            return true;
        }
        if (code == EN_KILLFOCUS)
            item.changed->Set();
        return false;
    }
    switch (id) {
    case IDC_MEDIA_TYPE:
        if (code == CBN_SELCHANGE && m_cwc4xxx)
            m_tipChanged.Set();
        return code == CBN_SELCHANGE;
    case IDC_MEDIA_SOURCE:
        if (code == CBN_SELCHANGE && m_source.GetSelectedData(0) != m_sourceCode) {
            m_sourceCode = m_source.GetSelectedData(0);
            m_sourceChanged.Set();
        }
        return code == CBN_SELCHANGE;
    case IDC_MEDIA_NOZZLE_CHECK:
    case IDC_MEDIA_NOZZLE_CLEANING:
    case IDC_MEDIA_AUTO_NOZZLE_CHECK:
        if (code != BN_CLICKED)
            return false;
        if (id == IDC_MEDIA_NOZZLE_CHECK)
            m_nozzleCheck = m_nozzleCheckBox.IsChecked();
        else if (id == IDC_MEDIA_NOZZLE_CLEANING)
            m_nozzleCleaning = m_nozzleCleaningBox.IsChecked();
        else
            m_autoNozzleCheck = m_autoNozzleCheckBox.IsChecked();
        m_nozzleChanged.Set();
        return true;
    case IDC_MEDIA_NOZZLE_MODE:
        if (code != CBN_SELCHANGE)
            return false;
        m_nozzleMode = m_nozzleModeList.GetSelectedData(m_nozzleMode);
        m_nozzleChanged.Set();
        return true;
    case IDC_MEDIA_NOZZLE_INTERVAL:
    case IDC_MEDIA_NOZZLE_THRESHOLD: {
        const bool interval = id == IDC_MEDIA_NOZZLE_INTERVAL;
        if (code == EN_UPDATE && !m_refreshing) {
            int32_t& target = interval ? m_interval : m_threshold;
            const UEdit& edit = interval ? m_intervalEdit : m_thresholdEdit;
            target = MathUtility::FitRangeS(edit.GetInt(target), interval ? m_intervalMin : 0,
                                            interval ? m_intervalMax : m_thresholdMax);
            return true;
        }
        if (code == EN_KILLFOCUS)
            m_nozzleChanged.Set();
        return false;
    }
    case IDC_MEDIA_REWIND:
        if (code == BN_CLICKED)
            m_rewind = m_rewindBox.IsChecked();
        return code == BN_CLICKED;
    case IDC_MEDIA_LED_NOTIFICATION:
        if (code == BN_CLICKED)
            m_ledNotification = m_ledBox.IsChecked();
        return code == BN_CLICKED;
    case IDC_MEDIA_COLOR_REDUCTION:
        m_colorReduction = static_cast<int16_t>(value & 0xFFFF);
        m_colorReductionValue.SetText(OString::FromInt(m_colorReduction));
        return true;
    case IDC_MEDIA_ACTION_DEFAULTS:
        if (code != BN_CLICKED)
            return false;
        m_powerUp.SelectData(kMediaActionNone);
        m_headClose.SelectData(kMediaActionNone);
        return true;
    case IDC_MEDIA_NOZZLE_DEFAULTS:
        if (code != BN_CLICKED)
            return false;
        ApplyNozzleDefaults();
        return true;
    default:
        return false;  // the action lists and the shape are read at Apply
    }
}

void ppConfigureMedia_EpsonESC::ApplyNozzleDefaults() {
    m_nozzleCheck = m_autoNozzleCheck = m_nozzleCleaning = true;
    for (const UCheckBox* box : {&m_nozzleCheckBox, &m_autoNozzleCheckBox, &m_nozzleCleaningBox}) {
        box->SetChecked(true);
        box->Enable(true);
    }
    m_nozzleMode = kNozzleModeContinuous;
    m_nozzleModeList.SelectData(m_nozzleMode);
    m_threshold = m_thresholdDefault;
    m_interval = m_intervalDefault;
    m_nozzleChanged.Set();
}

int32_t ppConfigureMedia_EpsonESC::Dots(int32_t microns) const {
    return MicronsToDots(microns, m_yResolution);
}

void ppConfigureMedia_EpsonESC::ClampLengths() {
    // A value typed and confirmed with Enter never saw the refresh that clamps it.
    prtconfig::validate_range(m_topMargin, m_topMin, m_topMax);
    prtconfig::validate_range(m_leftMargin, m_leftMin, m_leftMax);
    if (m_cwc4xxx) {
        prtconfig::validate_range(m_cutPosition, m_cutMin, m_cutMax);
        prtconfig::validate_range(m_tipPosition, m_tipMin, m_tipMax);
    }
}

void ppConfigureMedia_EpsonESC::Apply() {
    ClampLengths();
    if (PageServices* ui = PageServicesOf(GetOwner())) {
        // The configure action's job is open around the dialog: the format goes into it.
        PageServices::StreamGuard guard(*ui);
        WriteFormat(ui->GetCommandStream());
    }
    prtpage::Apply();
}

void ppConfigureMedia_EpsonESC::WriteFormat(extstream& s) const {
    const bool cw = m_cwc4xxx || m_cwc6xxx;
    const auto command = [&s](const char* text) -> prtstream& {
        s.WriteFormatCommand(text);
        return s;
    };
    command("XA") << endl;
    const MediaType* type = FindMediaType(m_mediaType.GetSelectedData(-1));
    if (type)
        command("S(CLM,D,") << type->letter << endl;
    if (type && !m_cwc6xxx)
        command("S(CLM,F,") << type->form << endl;
    if (m_cwc4xxx)
        command("S(CLS,G,") << (type ? type->gap : kDefaultGap) << endl;
    const int32_t source = m_source.GetSelectedData(0);
    if (source == kSourceExternal || source == kSourceInternal)
        command("S(CLM,P,") << Letters(source) << endl;
    const int32_t shape = m_shape.GetSelectedData(0);
    if (shape == kShapeRoll || shape == kShapeFanfold)
        command("S(CLM,S,") << Letters(shape) << endl;
    command("S(CMV,S,") << (m_nozzleCheck ? kEnabled : kDisabled) << endl;
    if (m_nozzleCheck) {
        command("S(CMV,C,") << m_threshold << endl;
        if (m_nozzleMode == kNozzleModeContinuous)
            command("S(CMV,O,") << kNozzleModeContinuousLetter << endl;
        else if (m_nozzleMode == kNozzleModeNormal)
            command("S(CMV,O,") << kNozzleModeNormalLetter << endl;
        const bool noInterval = m_noNozzleMode && m_nozzleMode == kNozzleModeNone;
        command("S(CMV,I,") << (noInterval ? 0 : m_interval) << endl;
        if (cw)
            command("S(CMV,A,") << (m_autoNozzleCheck ? kEnabled : kNo) << endl;
        if (m_cwc4xxx)
            command("S(CMN,S,") << (m_nozzleCleaning ? kEnabled : kDisabled) << endl;
    }
    command("S(CLE,T,") << Dots(m_topMargin) << endl;
    command("S(CLE,M,") << Dots(m_leftMargin) << endl;
    if (m_cwc4xxx) {
        command("S(CLP,O,") << Dots(m_cutPosition) << endl;
        if (m_tipPositionEdit.IsEnabled())
            command("S(CLP,T,") << Dots(m_tipPosition) << endl;
    }
    command("S(CWR,P,") << (m_rewind ? kYes : kNo) << endl;
    // A blank list is an action neither the printer reported nor the user chose: the command
    // goes out only when both were, so the printer's own actions are never replaced by Feed.
    const char powerUp = MediaActionLetter(m_powerUp.GetSelectedData(-1));
    const char headClose = MediaActionLetter(m_headClose.GetSelectedData(-1));
    if (powerUp && headClose)
        command("MF") << powerUp << ',' << headClose << endl;
    if (!cw) {
        if (m_led)
            command("S(CSL,N,") << (m_ledNotification ? kEnabled : kDisabled) << endl;
        command("S(CPC,B,") << m_colorReduction << endl;
    }
    command("JUS") << endl;
    command("XZ") << endl;
}
