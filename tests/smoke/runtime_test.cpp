// The test bed itself: runtime DLLs load, exceptions unwind, threads run under wine64.
#include <gtest/gtest.h>
#include <windows.h>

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
