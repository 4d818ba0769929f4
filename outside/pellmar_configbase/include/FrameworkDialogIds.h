// Item ids of the framework's own dialog templates (res/FrameworkDialogs.rc).
// Plain defines: the resource compiler reads this file too.
#pragma once

// Heat rate adjustment: the media setting's name and four percentages.
#define IDC_HEATRATE_NAME 3101
#define IDC_HEATRATE_DT_HOT 3102
#define IDC_HEATRATE_DT_COLD 3103
#define IDC_HEATRATE_TT_HOT 3104
#define IDC_HEATRATE_TT_COLD 3105

// Sensor adjustment: the two sensor levels.
#define IDC_SENSOR_SEE_THROUGH 3111
#define IDC_SENSOR_REFLECT 3112

// Cutter type.
#define IDC_CUTTER_TYPE 3121

// Argox cutter set-up.
#define IDC_ARGOX_GUILLOTINE 3131
#define IDC_ARGOX_ROTARY 3132

// EPC Gen2 tab of the RFID options.
#define IDC_EPC_LOCK_TAG 3141
#define IDC_EPC_KILL_PASSWORD 3142
#define IDC_EPC_ACCESS_PASSWORD 3143

// Printer tools: the printer's other actions, by name and number.
#define IDC_TOOLS_LIST 3161

// Information page: its tabs and the read-only panel below them.
#define IDC_INFO_TABS 3151
#define IDC_INFO_PANEL 3152
