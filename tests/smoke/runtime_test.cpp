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
// code, or ended before the time, is judged by its exit code, however it failed. The restarts
// are counted, not timed: a loaded machine takes seconds for any start.
TEST(TestBed, RunProgramStartsAgainOnlyAStartThatNeverReachedItsCode) {
    _putenv("SUITE_RUN_DIR=");  // these restarts are the test's, not the run's
    struct Case {
        const wchar_t* arguments;
        const wchar_t* reachMs;  // the lost start is given up on sooner than the usual 30 s
        unsigned long code;
        const char* output;
        unsigned long restarts;
    } cases[] = {
        {L"reach 3", nullptr, 3, "reached\r\n", 0},  // stdout in text mode
        {L"ends 4", nullptr, 4, "", 0},
        {L"lost", L"2000", 255,
         "start_witness.exe did not reach its own code within 2000 ms, 3 starts in a row", 2},
    };
    for (const Case& c : cases) {
        SetEnvironmentVariableW(L"SUITE_REACH_MS", c.reachMs);
        std::string output;
        const unsigned long before = testenv::RunProgramRestarts();
        EXPECT_EQ(testenv::RunProgram(L"start_witness.exe", c.arguments, output), c.code)
            << c.arguments;
        EXPECT_EQ(output, c.output) << c.arguments;
        EXPECT_EQ(testenv::RunProgramRestarts() - before, c.restarts) << c.arguments;
    }
    SetEnvironmentVariableW(L"SUITE_REACH_MS", nullptr);
}
