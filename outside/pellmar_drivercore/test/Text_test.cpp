// Texts, lists, lengths and the integer helpers: the decisions the modules rely on.
#include "Hex.h"
#include "MathUtility.h"
#include "Measurement.h"
#include "MemoryUtility.h"
#include "OPropertySet.h"
#include "OString.h"
#include "RegEx.h"

#include <gtest/gtest.h>
#include <windows.h>

TEST(OString, SplitCutsAtAnyDelimiterAndDropsEmptyParts) {
    OStringArray parts;
    OString(L"\x02"
            L"030,0,0,1245,000,0,0,0,000,0,0,0\x03\r\n")
        .Split(L"\x02\x03,\r\n", parts);
    ASSERT_EQ(12, parts.GetCount());
    EXPECT_EQ(OString(L"030"), parts[0]);
    EXPECT_EQ(OString(L"1245"), parts[3]);
    OString(L",,a,,b,").Split(L",", parts);
    ASSERT_EQ(2, parts.GetCount());
    EXPECT_EQ(OString(L"b"), parts[1]);
    OString(L"").Split(L",", parts);
    EXPECT_TRUE(parts.IsEmpty());
}

TEST(OString, ConversionsAndSearches) {
    OString s = OString::FromUtf8("Gr\xC3\xBC\xC3\x9F"
                                  "e");
    EXPECT_EQ(5, s.GetLength());
    EXPECT_EQ("Gr\xC3\xBC\xC3\x9F"
              "e",
              s.ToUtf8());
    EXPECT_EQ("Gr\xFC\xDF"
              "e",
              s.ToLatin1());
    EXPECT_EQ(OString(L"\x80\xFF"), OString::FromLatin1(std::string("\x80\xFF")));
    EXPECT_EQ(0, OString(L"Zebra").CompareNoCase(L"zEBRA"));
    EXPECT_EQ(7, OString(L"12 OCR-A").Find(L"A"));
    EXPECT_EQ(-1, OString(L"abc").Find(L"d"));
    EXPECT_EQ(OString(L"b c"), OString(L" \tb c\r\n").Trim());
    EXPECT_EQ(OString(L"cd"), OString(L"abcd").Mid(2));
    EXPECT_EQ(OString(), OString(L"abcd").Mid(9));
    EXPECT_EQ(42, OString(L"  42abc").ToInt());
    EXPECT_EQ(0, OString(L"abc").ToInt());
    EXPECT_EQ(OString(L"\r\n"), OString(OString::EndOfLine));
    EXPECT_EQ(OString(L"x=5 y=ab"), OString::Format(L"x=%d y=%ls", 5, L"ab"));
}

TEST(OStringArray, IndexOutsideTheListThrows) {
    OStringArray a;
    a.Add(L"one");
    EXPECT_THROW(a.GetAt(1), std::out_of_range);
    EXPECT_THROW(a.RemoveAt(-1), std::out_of_range);
    EXPECT_EQ(0, a.Find(L"ONE", true));
    EXPECT_EQ(-1, a.Find(L"ONE"));
}

TEST(OPropertySet, TextsByKeyWithDefaults) {
    OPropertySet p;
    p.SetString(L"Model", L"ZT410");
    p.SetInt(L"Count", 12);
    EXPECT_EQ(OString(L"ZT410"), p.GetString(L"Model"));
    EXPECT_EQ(OString(L"-"), p.GetString(L"model", L"-"));
    EXPECT_EQ(12, p.GetInt(L"Count", 0));
    EXPECT_TRUE(p.Remove(L"Count"));
    EXPECT_EQ(7, p.GetInt(L"Count", 7));
}

TEST(MathUtility, MulDivRoundsToNearestLikeWin32) {
    const struct {
        int a, b, c, want;
    } cases[] = {
        {35, 25400, 600, 1482},  // 1481.67
        {1, 3, 2, 2},            // 1.5 rounds away from zero
        {-1, 3, 2, -2},
        {5, 1, 3, 2},                    // 1.67
        {4, 1, 3, 1},                    // 1.33
        {100, 203, 25400, 1},            // 0.8
        {2000000000, 2, 2, 2000000000},  // 64-bit intermediate
        {7, 7, 0, -1},                   // division by zero
        {2000000000, 4, 1, -1},          // result outside 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.want, MathUtility::MulDivS(c.a, c.b, c.c)) << c.a << "*" << c.b << "/" << c.c;
        EXPECT_EQ(c.want, MulDiv(c.a, c.b, c.c))
            << "Win32 MulDiv " << c.a << "*" << c.b << "/" << c.c;
    }
}

TEST(MathUtility, FitRangeAndFixedWidthText) {
    EXPECT_EQ(1, MathUtility::FitRangeS(-4, 1, 100));
    EXPECT_EQ(100, MathUtility::FitRangeS(101, 1, 100));
    EXPECT_EQ(50, MathUtility::FitRangeS(50, 100, 1));
    EXPECT_EQ(OString(L"007"), FormatFixedInt(7, 3));
    EXPECT_EQ(OString(L"0003"), FormatFixedInt(3, 4));
    EXPECT_EQ(OString(L"12345"), FormatFixedInt(12345, 3));
    EXPECT_EQ(OString(L"-05"), FormatFixedInt(-5, 3));
}

TEST(Hex, ReadsLeadingDigits) {
    EXPECT_EQ(0x1D90u, Hex::ToDWORD(L"1d90"));
    EXPECT_EQ(0xDEADBEEFu, Hex::ToDWORD(L"0xDEADBEEF"));
    EXPECT_EQ(0x12u, Hex::ToDWORD(L"12zz"));
    EXPECT_EQ(0u, Hex::ToDWORD(L"zz"));
    EXPECT_EQ(0xABu, Hex::ToByte(L"ABCD"));
    const uint8_t bytes[] = {0x00, 0x9F, 0xFF};
    EXPECT_EQ(OString(L"009FFF"), Hex::FromBytes(bytes, 3));
}

TEST(Measurement, LengthTextsWithUnits) {
    const struct {
        const wchar_t* text;
        bool ok;
        int microns;
    } cases[] = {
        {L"4 in", true, 101600},
        {L"101.6 mm", true, 101600},
        {L"2.5cm", true, 25000},
        {L"1 in", true, 25400},
        {L"2 IN", true, 50800},
        {L"0.5\"", true, 12700},
        {L"203 dots", true, 25400},
        {L"1 dot", true, 125},
        {L"72 pt", true, 25400},
        {L"1500 um", true, 1500},
        {L" 3 inches ", true, 76200},
        {L"-2 mm", true, -2000},
        {L"12", false, 0},
        {L"abc", false, 0},
        {L"4 furlongs", false, 0},
        {L"", false, 0},
    };
    for (const auto& c : cases) {
        Measurement m;
        EXPECT_EQ(c.ok, m.SetText(c.text, true)) << OString(c.text).ToUtf8();
        EXPECT_EQ(c.microns, m.Microns()) << OString(c.text).ToUtf8();
    }
    Measurement bare;
    EXPECT_TRUE(bare.SetText(L"1234", false));
    EXPECT_EQ(1234, bare.Microns());
    Measurement dots;
    dots.SetResolution(300);
    ASSERT_TRUE(dots.SetText(L"300 dots", true));
    EXPECT_EQ(25400, dots.Microns());
    dots.SetMicrons(25400);
    EXPECT_EQ(300, dots.Dots());
}

TEST(RegEx, SearchesAnywhereAndSurvivesBadPatterns) {
    EXPECT_TRUE(RegEx::Match(L"Zebra ZT410-203dpi ZPL", L"ZT4[0-9]0", 0));
    EXPECT_FALSE(RegEx::Match(L"zebra zt410", L"ZT410", 0));
    EXPECT_TRUE(RegEx::Match(L"zebra zt410", L"ZT410", RegEx::IgnoreCase));
    EXPECT_FALSE(RegEx::Match(L"anything", L"([unclosed", 0));
    OStringArray groups;
    ASSERT_TRUE(RegEx::Match(L"V60.19.15Z", L"V([0-9]+)\\.([0-9]+)", 0, &groups));
    ASSERT_EQ(3, groups.GetCount());
    EXPECT_EQ(OString(L"60"), groups[1]);
}

TEST(MemoryUtility, ReallocKeepsContentAndFreeClearsThePointer) {
    int* p = nullptr;
    ASSERT_TRUE(MemoryUtility::TMemRealloc(p, 4));
    for (int i = 0; i < 4; ++i)
        p[i] = i;
    ASSERT_TRUE(MemoryUtility::TMemRealloc(p, 1000));
    EXPECT_EQ(3, p[3]);
    int* before = p;
    EXPECT_FALSE(MemoryUtility::TMemRealloc(p, static_cast<size_t>(-1) / 2));
    EXPECT_EQ(before, p);
    MemoryUtility::TMemFree(p);
    EXPECT_EQ(nullptr, p);
}
