// Ids of the framework's string table (res/FrameworkStrings.rc) that the drivers name.
// Plain defines: the resource compiler reads this file too.
#pragma once

// Query batches and requests of the printer information query.
#define IDS_QUERY_PRINTER_INFORMATION 552
#define IDS_QUERY_HOST_STATUS 504
#define IDS_QUERY_MEMORY_STATUS 10534
#define IDS_QUERY_DIRECTORY 10538
#define IDS_QUERY_CONFIGURATION_LISTING 10540
#define IDS_QUERY_MEDIA_CONFIGURATION 10611
#define IDS_QUERY_INK_MODEL 10638
#define IDS_MEDIA_CONFIGURATION_FAILED 10622

// Values of the printer information page.
#define IDS_YES 1981
#define IDS_NO 10627
#define IDS_ON 135
#define IDS_OFF 136
#define IDS_NOT_INSTALLED 163
#define IDS_INSTALLED 10566
#define IDS_PARITY_EVEN 478
#define IDS_PARITY_ODD 483
#define IDS_PARITY_NONE 485
#define IDS_DIRECT_THERMAL 486
#define IDS_THERMAL_TRANSFER 487
#define IDS_INKJET 5003
#define IDS_MEDIA_CONTINUOUS 10482
#define IDS_MEDIA_NON_CONTINUOUS 10483
#define IDS_MODE_TEAR_OFF 10487
#define IDS_MODE_PEEL_OFF 10488
#define IDS_MODE_REWIND 10489
#define IDS_MODE_CUTTER 10490
#define IDS_MODE_APPLICATOR 10496
#define IDS_HEAD_TEMPERATURE_NORMAL 10563
#define IDS_HEAD_TEMPERATURE_OVER 10564
#define IDS_HEAD_TEMPERATURE_UNDER 10565

// Printer file system.
#define IDS_FS_READ_DIRECTORY 4460
#define IDS_FS_READ_FILE 4461
#define IDS_FS_STORE_FILE 2464
#define IDS_FS_COPY_FILE 603
#define IDS_FS_DELETE_FILE 1335
#define IDS_LOCATION_RAM 10430
#define IDS_LOCATION_FLASH 10431
#define IDS_LOCATION_CARD_B 10432
#define IDS_LOCATION_CARD_A 10433
#define IDS_LOCATION_ROM 10434
#define IDS_LOCATION_ANY 10440

// Printer actions, dialogs and font download.
#define IDS_HEAT_RATE_ADJUSTMENT 2497
#define IDS_RFID_OPTIONS 4514
#define IDS_FONT_NAME_LENGTH 4450
#define IDS_FONT_NAME_CHARACTERS 4451
#define IDS_DOWNLOADED_FONT 10530

// Pages and dialogs that this build does not hold.
#define IDS_PAGE_NOT_IN_BUILD 9100
#define IDS_PAGE_NOT_IN_BUILD_CAPTION 9101

// Job name of printer action n: IDS_ACTION_NAME_BASE + n.
#define IDS_ACTION_NAME_BASE 7000
