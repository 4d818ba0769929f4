// Names of COM and LPT devices: the upper-cased port name, and the path CreateFileW opens.
// Stateless; any thread.
#pragma once

#include "XStringW.h"

// The text with ASCII letters upper-cased.
XStringW UpperAscii(const XStringW& text);
// What CreateFileW opens for kind ("COM", "LPT") and one to three digits: \\.\ and the name
// from 10 on, the name itself below; empty for any other name. The path is opened in an
// elevated process, so nothing but a port number may reach it.
XStringW PortDevicePath(const XStringW& name, const wchar_t* kind);
