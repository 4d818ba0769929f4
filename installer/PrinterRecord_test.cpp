// The printer record text: what the search writes and what the jobs and the dialog's
// buttons read back from it.
#include <windows.h>

#include <gtest/gtest.h>

#include "PrinterRecord.h"

namespace {

using Mark = PrinterRecord::Mark;

TEST(PrinterRecordTest, TextsReadBackAsNameAddressAndMark) {
    const struct {
        const char* what;
        const wchar_t* text;
        const wchar_t* name;
        const wchar_t* address;
        Mark mark;
    } cases[] = {
        {"not installed", L"QZ RV100:10.231.7.2:N", L"QZ RV100", L"10.231.7.2", Mark::NotInstalled},
        {"installed", L"QZ RV203:10.231.7.3:Y", L"QZ RV203", L"10.231.7.3", Mark::Installed},
        {"shared printer", L"\\\\server\\QZ RV100 #2:10.0.0.5:Y", L"\\\\server\\QZ RV100 #2",
         L"10.0.0.5", Mark::Installed},
        {"unknown mark", L"QZ RV100:10.0.0.1:y", L"QZ RV100", L"10.0.0.1", Mark::None},
        {"no mark", L"QZ RV100:10.0.0.1", L"QZ RV100", L"10.0.0.1", Mark::None},
        {"empty", L"", L"", L"", Mark::None},
    };
    for (const auto& c : cases) {
        PrinterRecord r = PrinterRecord::Parse(XStringW(c.text));
        EXPECT_STREQ(c.name, r.name.HasText() ? r.name.GetBuffer() : L"") << c.what;
        const XStringW address = r.address.Text();
        EXPECT_STREQ(c.address, address.HasText() ? address.GetBuffer() : L"") << c.what;
        EXPECT_EQ(c.mark, r.mark) << c.what;
    }
}

TEST(PrinterRecordTest, FormattedRecordsParseToThemselves) {
    const wchar_t* texts[] = {L"QZ RV100:10.231.7.2:N", L"QZ RV203:10.231.7.3:Y",
                              L"\\\\server\\QZ RV100 #2:10.0.0.5:Y"};
    for (const wchar_t* text : texts)
        EXPECT_STREQ(text, PrinterRecord::Parse(XStringW(text)).Format().GetBuffer());
}

}  // namespace
