// The DOS device names that exist: prefix1 to prefix254 (GetDosDeviceList), and the COM
// ports among them (GetComPortList). Any thread may call.
#pragma once

#include "XStringW.h"
#include "XStringWList.h"

// Every name prefix1 ... prefix254 that the system knows as a device, in that order.
XStringWList GetDosDeviceList(const XStringW& prefix);
// GetDosDeviceList of "COM".
XStringWList GetComPortList();
