// The window classes of the class-library stand-in, in one include as the library offers
// them: application, dialog, window, button, static text and painting.
#pragma once

#include "afx.h"
#include "CButton.h"
#include "CCmdTarget.h"
#include "CDialog.h"
#include "CPaintDC.h"
#include "CRect.h"
#include "CStatic.h"
#include "CWinApp.h"
#include "CWnd.h"
