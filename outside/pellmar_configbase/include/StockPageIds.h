// Item ids of the stock page ("PAGE_STOCK") and the kiosk cutter dialog
// ("KIOSK_CUTTER_OPTIONS") in res/StockPages.rc, and the string ids of the texts the stock page
// shows beside them. Plain defines: the resource compiler reads this file too.
#pragma once

// Stock page: print method and media.
#define IDC_STOCK_PRINT_METHOD 1010
#define IDC_STOCK_PRINT_METHOD_LABEL 1454
#define IDC_STOCK_MEDIA_TYPE 1040
#define IDC_STOCK_MEDIA_TYPE_LABEL 1455
#define IDC_STOCK_GAP_HEIGHT 1314
#define IDC_STOCK_GAP_HEIGHT_LABEL 1315

// Stock page: post-print action, cut or pause option and its interval.
#define IDC_STOCK_FEED_MODE 1045
#define IDC_STOCK_FEED_MODE_LABEL 1044
#define IDC_STOCK_CUT_PAUSE 1075
#define IDC_STOCK_CUT_PAUSE_LABEL 1076
#define IDC_STOCK_INTERVAL 1078
#define IDC_STOCK_INTERVAL_LABEL 1079
#define IDC_STOCK_PAUSE_AFTER_CUT 1087

// Stock page: backfeed, its percentage and their labels.
#define IDC_STOCK_BACKFEED 1036
#define IDC_STOCK_BACKFEED_LABEL 1142
#define IDC_STOCK_BACKFEED_PERCENTAGE 1032
#define IDC_STOCK_BACKFEED_PERCENTAGE_LABEL 1065

// Stock page: label top and rest position.
#define IDC_STOCK_SET_TOP 1095
#define IDC_STOCK_TOP 1026
#define IDC_STOCK_SET_REST_POSITION 1096
#define IDC_STOCK_REST_POSITION 1072

// Stock page: the kiosk cutter options button (kiosk printers only).
#define IDC_STOCK_KIOSK_OPTIONS 1282

// Kiosk cutter dialog.
#define IDC_KIOSK_CUT_MARGIN 1260
#define IDC_KIOSK_UNCUT_AMOUNT 1263
#define IDC_KIOSK_UNCUT_AMOUNT_LABEL 1262
#define IDC_KIOSK_CURRENT_PAGE 1288
#define IDC_KIOSK_NEW_PAGE 1148
#define IDC_KIOSK_RETRACT_TIMEOUT 1274
#define IDC_KIOSK_RETRACT_TIMEOUT_LABEL 1273
#define IDC_KIOSK_RETRACT_TIMEOUT_UNIT 1287
#define IDC_KIOSK_LOOP_LENGTH 1266
#define IDC_KIOSK_LOOP_LENGTH_LABEL 1265
#define IDC_KIOSK_WALL_COMPENSATION 1280
#define IDC_KIOSK_PRESENT_LENGTH 1284

// Label of the cut or pause list: for the other post-print actions, and for cut and partial cut.
#define IDS_STOCK_PAUSE_LABEL 10517
#define IDS_STOCK_CUT_LABEL 10518
