// ppSpotColorTableName: the name edit and its two checks.
#include "ppSpotColorTableName.h"

#include "UserData.h"
#include "extmodel.h"
#include "PageServices.h"

#include "ColorPageIds.h"

#include <windows.h>

ppSpotColorTableName::~ppSpotColorTableName() = default;

void ppSpotColorTableName::Init() {
    ExtPrintTicketDialogPage::Init();
    m_name.Bind(this, IDC_TABLE_NAME);
    m_label.Bind(this, IDC_TABLE_NAME_LABEL);
    m_limit.Bind(this, IDC_TABLE_NAME_LIMIT);
    m_name.SetLimit(kMaxNameLength);
    OString limit = GetString(IDS_TABLE_NAME_LIMIT);
    limit.Replace(L"%1", OString::FromInt(kMaxNameLength));
    m_limit.SetText(limit);
    uintptr_t name = 0;
    if (GetOwner() && GetOwner()->GetUserData(pages::kTableName, name))
        m_tableName = reinterpret_cast<OString*>(name);
    if (m_tableName && !m_tableName->IsEmpty())
        m_name.SetText(*m_tableName);
}

bool ppSpotColorTableName::VerifyOkay() {
    const OString name = m_name.GetText();
    if (name.IsEmpty()) {
        Message(IDS_TABLE_NAME_EMPTY, IDS_SPOT_COLOR_CAPTION, MB_OK | MB_ICONWARNING);
        return false;
    }
    PageServices* ui = PageServicesOf(GetOwner());
    extmodel* model = ui ? ui->GetExtModel() : nullptr;
    if (!model || model->FindSpotColorTable(name.c_str(), nullptr, nullptr, nullptr) < 0)
        return true;
    // Over this dialog, so that it stays modal to it.
    return ShowMessageBox(name + GetString(IDS_TABLE_NAME_EXISTS),
                          GetString(IDS_SPOT_COLOR_CAPTION), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void ppSpotColorTableName::Apply() {
    if (m_tableName)
        *m_tableName = m_name.GetText();
    prtpage::Apply();
}
