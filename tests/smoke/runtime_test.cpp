// The test bed itself: runtime DLLs load, exceptions unwind, threads run under wine64.
#include "test_env.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include <stdexcept>
#include <thread>

TEST(TestBed, ExceptionsAndThreadsWork) {
    EXPECT_THROW(throw std::runtime_error("x"), std::runtime_error);
    int value = 0;
    std::thread t([&] { value = 42; });
    t.join();
    EXPECT_EQ(value, 42);
    EXPECT_EQ(sizeof(void*), 8u);
}

// A start is made again only when nothing of the program ran: a program that reached its own
// code, or ended before the time, is judged by its exit code, however it failed.
TEST(TestBed, RunProgramStartsAgainOnlyAStartThatNeverReachedItsCode) {
    _putenv("SUITE_RUN_DIR=");  // these restarts are the test's, not the run's
    SetEnvironmentVariableW(L"SUITE_REACH_MS", L"2000");
    struct Case {
        const wchar_t* arguments;
        unsigned long code;
        const char* output;
    } cases[] = {
        {L"reach 3", 3, "reached\r\n"},  // stdout in text mode
        {L"ends 4", 4, ""},
        {L"lost", 255,
         "start_witness.exe did not reach its own code within 2000 ms, 3 starts in a row"},
    };
    for (const Case& c : cases) {
        std::string output;
        const DWORD before = GetTickCount();
        EXPECT_EQ(testenv::RunProgram(L"start_witness.exe", c.arguments, output), c.code)
            << c.arguments;
        EXPECT_EQ(output, c.output) << c.arguments;
        if (c.code != 255) {
            EXPECT_LT(GetTickCount() - before, 2000u) << c.arguments << ": started again";
        }
    }
    SetEnvironmentVariableW(L"SUITE_REACH_MS", nullptr);
}
