// Items of the test program's own page templates (ticket_page_test.rc).
#pragma once

#define IDC_TEST_FEED_MODE 101
#define IDC_TEST_PAUSE 102
#define IDC_TEST_INTERVAL 103
#define IDC_TEST_PAUSE_LABEL 104
#define IDC_TEST_NESTED 105
#define IDC_TEST_NESTED_INTERVAL 201
