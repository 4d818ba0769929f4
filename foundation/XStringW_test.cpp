// Strings: construction, editing, conversion and the formatter.
#include "XStringW.h"

#include <gtest/gtest.h>

TEST(XStringW, StartsEmpty) {
    XStringW s;
    EXPECT_EQ(0, s.GetLength());
}
