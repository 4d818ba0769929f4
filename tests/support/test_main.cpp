// Test entry of every test program: GoogleTest with no error dialogs, so a crash under wine
// ends the process instead of waiting for a click; what the dialog driver cannot do on the
// test's thread fails the test.
#include "dialog_driver.h"

#include <gtest/gtest.h>
#include <windows.h>

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::testing::InitGoogleTest(&argc, argv);
    dialogdriver::ReportFailuresTo([](const std::string& what) { ADD_FAILURE() << what; });
    return RUN_ALL_TESTS();
}
