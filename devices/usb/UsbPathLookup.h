// The USB port-name resolver and its lookups: what a caller knows of a USB printer (a port
// name "USB02:", a product id, a device path, a model name or a serial number) becomes the
// device path that a USB port opens. Each lookup enumerates the present devices afresh
// through a temporary CRegistUsb with the filter on; nothing is cached. Any thread may call.
#pragma once

#include "XStringW.h"
#include "XStringWList.h"

// The path (or paths joined by "|") of a USB port name; empty when nothing matches:
// "usbN:" (or "usb" alone for the first) is the N-th present device, and a number past the
// devices present, 0 or no number names none; "pid_xxxx" or four hexadecimal digits a product id; "\\?\..." the
// path itself in small letters; anything else a catalogue model name, else a serial number.
XStringW GetUsbDevicePath(const XStringW& name);
// Paths of the present devices with that product id (serial number), ignoring case, joined
// by "|".
XStringW GetUsbPathByPid(const XStringW& pid);
XStringW GetUsbPathBySerial(const XStringW& serial);
// Paths of all present devices, HID interfaces first.
XStringWList GetUsbPathList();
