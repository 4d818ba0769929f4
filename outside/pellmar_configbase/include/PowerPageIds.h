// Item and string ids of the power management dialog and the two RFID options tabs
// (res/PowerPages.rc). Plain defines: the resource compiler reads this file too.
#pragma once

// Power management: the three battery readings and their buttons.
#define IDC_POWER_BATTERY_VOLTAGE 1129
#define IDC_POWER_BATTERY_THRESHOLD 1130
#define IDC_POWER_BATTERY_TEMPERATURE 1131
#define IDC_POWER_REFRESH 1126
#define IDC_POWER_DISCHARGE 1122
// Power management: low-voltage pause and the sleep group.
#define IDC_POWER_LOW_VOLTAGE_PAUSE 1123
#define IDC_POWER_ENABLE_SLEEP 1133
#define IDC_POWER_FORCED_SLEEP 1124
#define IDC_POWER_TIMEOUT 1125
#define IDC_POWER_TIMEOUT_LABEL 1134
#define IDC_POWER_TIMEOUT_UNIT 1135

// RFID options, general tab: tag type, transponder position, quick write, EAS.
#define IDC_RFID_TAG_TYPE 709
#define IDC_RFID_DEFAULT_OFFSET 1146
#define IDC_RFID_OFFSET 695
#define IDC_RFID_OFFSET_LABEL 694
#define IDC_RFID_QUICK_WRITE 1249
#define IDC_RFID_EAS 1258
#define IDC_RFID_EAS_LABEL 1257
#define IDC_RFID_EAS_GROUP 1252
// RFID options, error handling tab: limits, void printing, failure action, validation.
#define IDC_RFID_RETRIES 702
#define IDC_RFID_RETRIES_LABEL 701
#define IDC_RFID_RETRIES_SPIN 7021
#define IDC_RFID_INVALID_LABELS 704
#define IDC_RFID_INVALID_LABELS_LABEL 703
#define IDC_RFID_INVALID_LABELS_SPIN 7041
#define IDC_RFID_DEFAULT_VOID_LENGTH 1145
#define IDC_RFID_VOID_LENGTH 706
#define IDC_RFID_VOID_LENGTH_LABEL 1143
#define IDC_RFID_VOID_SPEED 707
#define IDC_RFID_VOID_SPEED_LABEL 1149
#define IDC_RFID_FAILURE_ACTION 708
#define IDC_RFID_FAILURE_ACTION_LABEL 1114
#define IDC_RFID_VALIDATE 1147

// Power management texts: the failed battery query (text and caption), the discharge job,
// the battery query batch and its one request.
#define IDS_POWER_QUERY_FAILED 10486
#define IDS_POWER_MANAGEMENT 10491
#define IDS_POWER_DISCHARGE_JOB 10492
#define IDS_POWER_QUERY_BATTERY 10494
#define IDS_POWER_BATTERY_REQUEST 10495

// RFID options texts: the first entries of the tag-type lists ("None" is the framework's
// text 494, which the spot-colour lists share), the failure actions and the EAS choices.
#define IDS_RFID_TAG_TYPE_DEFAULT 10436
#define IDS_RFID_TAG_TYPE_NONE 494
#define IDS_RFID_TAG_TYPE_HF_DEFAULT 4515
#define IDS_RFID_FAILURE_NONE 10570
#define IDS_RFID_FAILURE_PAUSE 10571
#define IDS_RFID_FAILURE_ERROR 10572
#define IDS_RFID_EAS_NONE 4520
#define IDS_RFID_EAS_SET 4521
#define IDS_RFID_EAS_RESET 4522
#define IDS_RFID_EAS_SET_PASSWORD 4523
#define IDS_RFID_EAS_RESET_PASSWORD 4524
