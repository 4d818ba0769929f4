// CQVMDialog: the base dialog on template 102.
#include "CQVMDialog.h"

#include "resource.h"

CQVMDialog::CQVMDialog()
    : CDialog(IDD_TRELLMONT_DIALOG, nullptr), m_bTrayShown(false), m_bTrayEnabled(false) {}

CQVMDialog::~CQVMDialog() {}
