// Item and string ids of the printer information page, the memory dialog and the clean
// print head dialog (res/InfoPages.rc). Ids that other pages share (query names, yes/no,
// memory locations) stay in FrameworkStrings.h. Plain defines: the resource compiler reads
// this file too.
#pragma once

// Memory dialog ("DLG_MEMORYFORMAT").
#define IDC_MEMORY_LOCATION 1136
#define IDC_MEMORY_FORMAT 1137
#define IDC_MEMORY_DIRECTORY 1138
#define IDC_MEMORY_DELETE_ALL 1139
#define IDC_MEMORY_LOCATION_LABEL 1140
#define IDC_MEMORY_RESET 1141

// Clean print head dialog ("DLG_CLEANPRINTHEAD").
#define IDC_CLEAN_NORMAL 1457
#define IDC_CLEAN_HEAVY 1458

// Information page: the printer tab.
#define IDS_INFO_PRINTER 10528
#define IDS_INFO_MODEL 10527
#define IDS_INFO_RESOLUTION 10532
#define IDS_INFO_DOTS_PER_MM 473
#define IDS_INFO_FIRMWARE 555
#define IDS_INFO_INK_MODEL 10640
#define IDS_INFO_INK_MATTE 10641  // ink model 1
#define IDS_INFO_INK_GLOSS 10642  // ink model 0 ("GL")
#define IDS_INFO_SECURITY 10541
#define IDS_INFO_PASSWORD 10542
#define IDS_INFO_OPTIONS 10544
// The memory tab (its title is IDS_QUERY_MEMORY_STATUS).
#define IDS_INFO_MEMORY 554
#define IDS_INFO_MEMORY_SIZE 10535
#define IDS_INFO_MEMORY_AVAILABLE 166
#define IDS_INFO_MEMORY_USED 10536
#define IDS_INFO_STATIC_RAM 10567
#define IDS_INFO_STORED_FORMATS 10559
#define IDS_INFO_STORED_IMAGES 10560
// The media tab.
#define IDS_INFO_MEDIA 10533
#define IDS_INFO_MEDIA_AND_PRINT 10529
#define IDS_INFO_PRINT_METHOD 10554
#define IDS_INFO_PRINT_MODE 10558
#define IDS_INFO_MEDIA_TYPE 10551
#define IDS_INFO_LABEL_LENGTH 10531
#define IDS_INFO_DOTS 10543
#define IDS_INFO_COMMUNICATION 10539
#define IDS_INFO_BAUD 2050
#define IDS_INFO_HANDSHAKE 2086
#define IDS_INFO_PARITY 2052
#define IDS_INFO_STOP_BITS 2053
#define IDS_INFO_DATA_BITS 2051
// The status tab (its title is IDS_QUERY_HOST_STATUS).
#define IDS_INFO_PAPER_OUT 10557
#define IDS_INFO_RIBBON_OUT 10556
#define IDS_INFO_PAUSED 10555
#define IDS_INFO_HEAD_OPEN 10561
#define IDS_INFO_HEAD_TEMPERATURE 10562
#define IDS_INFO_RECEIVE_BUFFER 10549
#define IDS_INFO_RECEIVE_BUFFER_FULL 10550
#define IDS_INFO_COMMUNICATION_DIAGNOSTICS 10553
// The directory tab (its title is IDS_QUERY_DIRECTORY).
#define IDS_INFO_FILE 521
#define IDS_INFO_FILE_SIZE 10537
#define IDS_INFO_NO_FILES 10548
#define IDS_INFO_TOTALS 10545
#define IDS_INFO_FILE_COUNT 10546
#define IDS_INFO_TOTAL_BYTES 10547

// Memory dialog: the questions before a button erases the printer's memory; each names
// the location (%ls) and its drive (%ls).
#define IDS_MEMORY_CONFIRM_FORMAT 20271
#define IDS_MEMORY_CONFIRM_DELETE_ALL 20272
#define IDS_MEMORY_CONFIRM_RESET 20273

// Clean print head dialog.
#define IDS_CLEAN_PRINT_HEAD 2419
#define IDS_CLEAN_HEAVY_WARNING 10647
