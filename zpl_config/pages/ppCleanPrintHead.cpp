// ppCleanPrintHead: the cleaning level and its command.
#include "ppCleanPrintHead.h"

#include "PageTable.h"
#include "PageServices.h"

#include "InfoPageIds.h"

namespace {
// The cleaning command: this, then the level letter.
const char kCleanCommand[] = "J(MCL,";
const char kNormalLevel = 'A';
const char kHeavyLevel = 'H';
}  // namespace

ppCleanPrintHead::~ppCleanPrintHead() = default;

void ppCleanPrintHead::Init() {
    ExtPrintTicketDialogPage::Init();
    m_level.Bind(this, IDC_CLEAN_NORMAL, Normal);
    m_level.Bind(this, IDC_CLEAN_HEAVY, Heavy);
    m_level.Select(Normal);
}

void ppCleanPrintHead::Refresh(bool /*full*/) {
    // The selection stays as the user left it.
}

void ppCleanPrintHead::Apply() {
    char level = kNormalLevel;
    if (m_level.GetSelected(Normal) == Heavy) {
        if (ShowMessageBox(GetString(IDS_CLEAN_HEAVY_WARNING), GetString(IDS_CLEAN_PRINT_HEAD),
                           MB_ICONWARNING | MB_OKCANCEL) != IDOK)
            return;  // nothing sent, and the dialog stays open
        level = kHeavyLevel;
    }
    if (PageServices* ui = PageServicesOf(GetOwner())) {
        PageServices::StreamGuard guard(*ui);
        extstream& stream = ui->GetCommandStream();
        stream.StartJob(GetString(IDS_CLEAN_PRINT_HEAD), 0);
        stream.WriteControlCommand(kCleanCommand);
        stream << level;
        stream.EndJob();
    }
    prtpage::Apply();
}

std::string ppCleanPrintHead::HelpTopic() const {
    return pages::HelpTopicOf("ppCleanPrintHead");
}
