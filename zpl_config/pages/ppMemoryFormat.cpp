// ppMemoryFormat: memory locations, their four jobs and the remembered location.
#include "ppMemoryFormat.h"

#include "ExtModelView.h"
#include "FileSystem_ZPL.h"
#include "PageTable.h"
#include "PrinterActions.h"
#include "ZplSettings.h"
#include "extmodel.h"
#include "PageServices.h"

#include "FrameworkStrings.h"
#include "InfoPageIds.h"

#include <string>

namespace {
const uint8_t kRamDrive = 'R';
const uint8_t kFlashDrive = 'E';

// The locations the dialog offers, with their display texts, in no particular order: the
// list takes the model's order.
struct Location {
    uint8_t Drive;
    uint32_t TextId;
};
const Location kLocations[] = {
    {kRamDrive, IDS_LOCATION_RAM},
    {kFlashDrive, IDS_LOCATION_FLASH},
    {'B', IDS_LOCATION_CARD_B},
    {'A', IDS_LOCATION_CARD_A},
};

// The four buttons' jobs. An erasing job asks its question first, and afterwards tells the
// cache of stored formats and graphics that the drive's contents are gone.
struct ButtonJob {
    int Button;
    const wchar_t* Name;  // the printer's queue shows it
    const char* Command;
    bool Framed;        // a format command inside a format; else a control command alone
    bool AllFiles;      // ":*.*" after the drive letter
    uint32_t Question;  // 0: the job erases nothing
};
const ButtonJob kJobs[] = {
    {IDC_MEMORY_FORMAT, L"Format Flash Memory", "JB", true, false, IDS_MEMORY_CONFIRM_FORMAT},
    {IDC_MEMORY_DIRECTORY, L"Print Memory Contents", "WD", true, true, 0},
    {IDC_MEMORY_DELETE_ALL, L"Print Memory Contents", "ID", true, true,
     IDS_MEMORY_CONFIRM_DELETE_ALL},
    {IDC_MEMORY_RESET, L"Reset Optional Memory", "JB", false, false, IDS_MEMORY_CONFIRM_RESET},
};
}  // namespace

ppMemoryFormat::~ppMemoryFormat() = default;

void ppMemoryFormat::Init() {
    prtpage::Init();
    m_location.Bind(this, IDC_MEMORY_LOCATION);
    m_locationLabel.Bind(this, IDC_MEMORY_LOCATION_LABEL);
    m_format.Bind(this, IDC_MEMORY_FORMAT);
    m_directory.Bind(this, IDC_MEMORY_DIRECTORY);
    m_deleteAll.Bind(this, IDC_MEMORY_DELETE_ALL);
    m_reset.Bind(this, IDC_MEMORY_RESET);

    OStringArray options;
    StreamModel(GetModel())->GetMemoryOptions(options);
    std::string offered;
    for (const OString& option : options) {
        for (const Location& location : kLocations) {
            // The model may list R itself; it is offered once.
            if (option.GetLength() == 1 && option[0] == location.Drive &&
                offered.find(static_cast<char>(location.Drive)) == std::string::npos) {
                m_location.Add(GetString(location.TextId), location.Drive);
                offered += static_cast<char>(location.Drive);
            }
        }
    }

    uint8_t wanted = 0;
    uintptr_t fromFileSystem = 0;
    if (GetOwner() &&
        GetOwner()->GetUserData(FileSystem_ZPL::kDefaultMemoryLocation, fromFileSystem))
        wanted = static_cast<uint8_t>(fromFileSystem);
    else
        wanted = ZplSettings(GetRegistry()).MemoryType();
    // A single location is the one to use, whatever was remembered.
    if (!m_location.SelectData(wanted) && m_location.GetCount() == 1)
        m_location.SetSelection(0);
    m_location.Enable(m_location.GetCount() > 1);
    m_selectionChanged = true;
}

void ppMemoryFormat::Refresh(bool full) {
    if (!full && !m_selectionChanged)
        return;
    const uint8_t drive = SelectedDrive();
    // Without a location the jobs would name no drive: nothing can be sent then.
    const bool chosen = drive != 0;
    const bool escLabel = StreamModel(GetModel())->IsESCLabelLanguage();
    m_format.Enable(chosen && drive != kRamDrive);
    m_directory.Enable(chosen);
    m_deleteAll.Enable(chosen);
    m_reset.Enable(chosen && drive != kRamDrive && !(escLabel && drive == kFlashDrive));
    m_selectionChanged = false;
}

bool ppMemoryFormat::Command(uint16_t id, uint16_t code, uint32_t /*value*/) {
    if (id == IDC_MEMORY_LOCATION && code == CBN_SELCHANGE) {
        m_selectionChanged = true;
        return true;
    }
    if (code == BN_CLICKED)
        Send(id);
    return false;
}

void ppMemoryFormat::Apply() {
    ZplSettings(GetRegistry()).SetMemoryType(SelectedDrive());
    prtpage::Apply();
}

std::string ppMemoryFormat::HelpTopic() const {
    return pages::HelpTopicOf("ppMemoryFormat");
}

uint8_t ppMemoryFormat::SelectedDrive() const {
    return m_location.GetSelectedData(0);
}

bool ppMemoryFormat::Confirm(uint32_t textId, uint8_t drive) {
    const OString location = m_location.GetItemText(m_location.GetSelection());
    const OString driveName = OString(1, static_cast<wchar_t>(drive)) + L":";
    const OString caption = GetOwner() ? GetOwner()->PrinterActionName(PA_MEMORY) : OString();
    const OString text =
        OString::Format(GetString(textId).c_str(), location.c_str(), driveName.c_str());
    return ShowMessageBox(text, caption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void ppMemoryFormat::Send(int button) {
    const ButtonJob* job = nullptr;
    for (const ButtonJob& candidate : kJobs)
        if (candidate.Button == button)
            job = &candidate;
    PageServices* ui = PageServicesOf(GetOwner());
    const uint8_t drive = SelectedDrive();
    // Without a drive the buttons are disabled; a click that still arrives sends nothing.
    if (!job || !ui || !drive)
        return;
    const bool erases = job->Question != 0;
    if (erases && !Confirm(job->Question, drive))
        return;
    PageServices::StreamGuard guard(*ui);
    extstream& stream = ui->GetCommandStream();
    // Opened from the file system, nothing has loaded the printer's prefixes yet.
    stream.SetModel(GetModel());
    stream.LoadSettings();
    stream.StartJob(job->Name, 0);
    if (job->Framed) {
        stream.BeginFormat();
        stream.WriteFormatCommand(job->Command);
        stream << static_cast<char>(drive);
        if (job->AllFiles)
            stream << ":*.*";
        stream << endl;
        stream.EndFormat();
    } else {
        stream.WriteControlCommand(job->Command);
    }
    stream.EndJob();
    if (erases)
        ui->SendCacheAction(drive);
}
