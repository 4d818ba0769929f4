// The default optional font through the system's own user locale (no seam): a German user
// gets it (the European list), a US English user with code page 1252 does not. Run under
// both locales by tests/fixtures/in_locales.
#include "extui_test_support.h"

#include "OptionalFontManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace uitest;

TEST(ExtUiLocale, TheUsersRealLocaleChoosesTheDefaultOptionalFont) {
    const char* expected = std::getenv("EXPECT_LOCALE");
    if (!expected)
        GTEST_SKIP() << "run through in_locales";
    MemorySpooler sink;
    TestUi t(L"Fonts", &sink, L"USB001", Inline(R"({"Fonts": {"Model": {}, "Features": {}}})"));
    OptionalFontInfo info;
    EXPECT_EQ(std::string(expected) == "de", t.ui->SelectDefaultOptionalFont(info)) << expected;
}
