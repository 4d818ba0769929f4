// CStatic of the class-library stand-in: a static text control (its text is the window
// text of CWnd).
#pragma once

#include "CWnd.h"

class CStatic : public CWnd {};
