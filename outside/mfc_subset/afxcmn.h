// The common-controls classes of the class-library stand-in.
#pragma once

#include "afxwin.h"
#include "CListCtrl.h"
#include "CProgressCtrl.h"
