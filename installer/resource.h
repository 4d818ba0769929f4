// Resource and control ids of Trellmont, shared by the resource script and the code.
#pragma once

#define IDD_TRELLMONT_DIALOG 102

#define IDR_MAINFRAME 128
#define IDI_SEARCH 132
#define IDI_CLOSE 133
#define IDI_INSTALL 134
#define IDI_UNINSTALL 135

#define IDC_BUTTON_SEARCH 1003
#define IDC_BUTTON_INSTALL 1004
#define IDC_BUTTON_UNINSTALL 1005
#define IDC_STATIC_STATUS 1010
#define IDC_STATIC_COUNTER 1011
#define IDC_PROGRESS 1012
#define IDC_BUTTON_CLOSE 1013
#define IDC_STATIC_NOTICE 1014
#define IDC_LIST_SEARCHED_PRINTER 1016

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
