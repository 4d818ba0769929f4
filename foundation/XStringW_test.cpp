// Strings: growth and emptying, reading and editing, number and hex tests, conversions,
// the formatter, and the wipe of every freed block.
#include "XStringA.h"
#include "XStringW.h"
#include "XStringWList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring W(const XStringW& s) {
    return std::wstring(s.GetBuffer(), (size_t)s.GetLength());
}
std::string A(const XStringA& s) {
    return std::string(s.GetBuffer(), (size_t)s.GetLength());
}

std::vector<std::wstring> Items(const XStringWList& list) {
    std::vector<std::wstring> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(W(list.GetAt(i)));
    return out;
}

}  // namespace

TEST(XStringW, ConstructionSetsLengthAndCapacityInBytes) {
    XStringW empty;
    EXPECT_EQ(0, empty.GetByteLength());
    EXPECT_EQ(0, empty.GetByteCapacity());
    EXPECT_EQ(2, empty.GetCharSize());
    EXPECT_EQ(L'\0', empty.GetBuffer()[0]);

    XStringW fromNull(static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(0, fromNull.GetLength());

    XStringW abc(L"abc");
    EXPECT_EQ(6, abc.GetByteLength());
    EXPECT_EQ(6, abc.GetByteCapacity());

    abc.Grow(10);
    XStringW copy(abc);
    EXPECT_EQ(6, copy.GetByteCapacity());  // the source's length, not its capacity
    EXPECT_EQ(L"abc", W(copy));

    XStringA narrow("abc");
    EXPECT_EQ(3, narrow.GetByteLength());
    EXPECT_EQ(1, narrow.GetCharSize());
}

TEST(XStringW, AssignAppendAndGrowKeepTheTerminator) {
    XStringW s;
    s.Append(L"ab");
    s.Append(nullptr);
    s += XStringW(L"cd");
    s += XStringW();
    EXPECT_EQ(L"abcd", W(s));
    s.AppendBytes(0, L"zz");
    s.AppendBytes(-3, L"zz");
    s.AppendBytes(2, L"zz");
    EXPECT_EQ(L"abcdz", W(s));
    EXPECT_EQ(10, s.GetByteCapacity());  // exactly what is needed
    s.Grow(100);
    EXPECT_EQ(110, s.GetByteCapacity());
    EXPECT_EQ(L"abcdz", W(s));
    EXPECT_EQ(L'\0', s.GetBuffer()[5]);

    s.Assign(L"x");
    EXPECT_EQ(L"x", W(s));
    s.Assign(nullptr);
    EXPECT_FALSE(s.HasText());

    XStringW t(L"self");
    t = t;
    EXPECT_EQ(L"self", W(t));
    t.Append(t.GetBuffer());  // source inside the own buffer
    EXPECT_EQ(L"selfself", W(t));

    EXPECT_EQ(L"ab&", W(XStringW(L"ab") + L"&"));
    EXPECT_EQ(L"abcd", W(XStringW(L"ab") + XStringW(L"cd")));
    EXPECT_EQ(L"<ab", W(XStringW::Concat(L"<", XStringW(L"ab"))));
    EXPECT_EQ(L"ab\r\n", W(XStringW(L"ab").WithCRLF()));
}

TEST(XStringW, EmptyKeepsAnEmptyStringAndReleasesAFullOne) {
    XStringW s;
    s.Grow(20);
    const wchar_t* before = s.GetBuffer();
    s.Empty(5);
    EXPECT_EQ(before, s.GetBuffer());
    EXPECT_EQ(20, s.GetByteCapacity());

    XStringW t(L"text");
    t.GetMultiByte(CP_ACP);
    t.Empty(3);
    EXPECT_EQ(0, t.GetByteLength());
    EXPECT_EQ(6, t.GetByteCapacity());
    EXPECT_EQ(0, t.GetConversionLength());
}

TEST(XStringW, CopyBuffer) {
    wchar_t* copy = nullptr;
    EXPECT_EQ(0, XStringW().CopyBuffer(&copy));
    EXPECT_EQ(nullptr, copy);
    EXPECT_EQ(3, XStringW(L"abc").CopyBuffer(&copy));
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ(L"abc", copy);
    delete[] copy;
}

TEST(XStringW, LeftMidRightSubstring) {
    struct Case {
        const char* what;
        XStringW result;
        const wchar_t* expected;
    };
    XStringW s(L"abcdef");
    const Case cases[] = {
        {"Left 2", s.Left(2), L"ab"},
        {"Left 0", s.Left(0), L""},
        {"Left -1", s.Left(-1), L""},
        {"Left beyond", s.Left(99), L"abcdef"},
        {"Mid count 0 is the rest", s.Mid(2, 0), L"cdef"},
        {"Mid 1,2", s.Mid(1, 2), L"bc"},
        {"Mid negative count", s.Mid(1, -1), L""},
        {"Mid at length", s.Mid(6, 1), L""},
        {"Mid past the end cut", s.Mid(4, 10), L"ef"},
        {"Right 2", s.Right(2), L"ef"},
        {"Right 0", s.Right(0), L""},
        {"Right beyond", s.Right(99), L"abcdef"},
        {"Substring 1..3", s.Substring(1, 3), L"bc"},
        {"Substring end -1", s.Substring(2, -1), L"cdef"},
        {"Substring end beyond", s.Substring(4, 99), L"ef"},
        {"Substring start at length", s.Substring(6, 7), L""},
        {"Substring end not above start", s.Substring(3, 3), L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, W(c.result)) << c.what;
}

TEST(XStringW, FindComparesTheLowBytes) {
    EXPECT_EQ(1, XStringW(L"X|Y").Find(L"|", 0));
    EXPECT_EQ(-1, XStringW(L"XY").Find(L"YZ", 0));
    EXPECT_EQ(-1, XStringW().Find(L"a", 0));
    EXPECT_EQ(-1, XStringW(L"abc").Find(L"", 0));
    EXPECT_EQ(-1, XStringW(L"abc").Find(L"a", 3));
    EXPECT_EQ(3, XStringW(L"abcabc").Find(L"abc", 1));
    EXPECT_EQ(0, XStringW(L"\x0141").Find(L"A", 0));  // U+0141 has the low byte of "A"
    // Stops at the first start that matches but where the pattern no longer fits.
    EXPECT_EQ(-1, XStringW(L"abxab").Find(L"abc", 1));
}

TEST(XStringW, TrimLowerDelete) {
    XStringW blanks(L"  ");
    EXPECT_FALSE(blanks.TrimRight().HasText());
    XStringW lead(L"  a");
    EXPECT_EQ(L"a", W(lead.TrimLeft()));
    EXPECT_EQ(L'\0', lead.GetBuffer()[1]);
    XStringW both(L"\t x y \r\n");
    EXPECT_EQ(L"x y", W(both.TrimRight().TrimLeft()));

    XStringW mixed(L"AbZ[\x0141");
    EXPECT_EQ(L"abz[\x0161", W(mixed.MakeLower()));

    XStringW d(L"abc");
    d.DeleteAt(1);
    EXPECT_EQ(L"ac", W(d));
    d.DeleteAt(5);
    EXPECT_EQ(L"ac", W(d));
    EXPECT_EQ(L'\0', d.GetBuffer()[2]);
}

TEST(XStringW, SplitAtASetOfDelimiters) {
    XStringWList out;
    XStringW(L"a,,b").Split(out, L",", false);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"", L"b"}), Items(out));
    XStringW(L"a,,b").Split(out, L",", true);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), Items(out));
    XStringW(L"a:b").Split(out, L":;", true);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), Items(out));
    XStringW(L"a;b:").Split(out, L":;", false);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L""}), Items(out));
    XStringW().Split(out, L",", false);
    EXPECT_EQ(0, out.GetCount());
    XStringW(L"a,b").Split(out, L"", true);
    EXPECT_EQ((std::vector<std::wstring>{L"a,b"}), Items(out));
    XStringW(L"10..0.0.1").Split(out, XStringW(L"."), true);
    EXPECT_EQ(4, out.GetCount());
}

TEST(XStringW, NumbersAndHexText) {
    struct IntCase {
        const wchar_t* text;
        int toInt;
        int toNumber;
    };
    const IntCase ints[] = {
        {L"123", 123, 123}, {L"-7", -7, -1}, {L"12a", -1, -1}, {L"", -1, -1},
        {L"-", 0, -1},      {L"-1", -1, -1}, {L" 1", -1, -1},  {L"0", 0, 0},
    };
    for (const IntCase& c : ints) {
        EXPECT_EQ(c.toInt, XStringW(c.text).ToInt())
            << "ToInt " << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(c.toNumber, XStringW(c.text).ToNumber())
            << "ToNumber " << testing::PrintToString(std::wstring(c.text));
    }
    EXPECT_EQ(-1, XStringW(L"4294967295").ToNumber());  // wcstoul's value as a signed 32-bit
    EXPECT_EQ(255, XStringW(L"255").ToNumber());

    struct HexCase {
        const wchar_t* text;
        bool hex;
    };
    const HexCase hexes[] = {
        {L"1B 40", true},
        {L"1b40", true},
        {L"1B4", false},
        {L"  ", false},
        {L"1G", false},
        {L"", false},
        {L" 1 B ", true},
        {L"\x0131"
         L"1",
         false},
    };
    for (const HexCase& c : hexes)
        EXPECT_EQ(c.hex, XStringW(c.text).IsHexText())
            << testing::PrintToString(std::wstring(c.text));
}

TEST(XStringW, ComparisonAndCString) {
    XStringW s(L"Abc");
    EXPECT_TRUE(s == L"Abc");
    EXPECT_TRUE(s != L"abc");
    EXPECT_TRUE(s != L"Ab");
    EXPECT_TRUE(XStringW() == L"");
    CString c = s.ToCString();
    EXPECT_STREQ(L"Abc", c.GetString());
    EXPECT_TRUE(XStringW().ToCString().IsEmpty());
}

TEST(XStringW, NarrowConversion) {
    XStringW empty;
    const char* e = empty.GetMultiByte(CP_ACP);
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("", e);

    XStringW accented(L"h\x00E9llo");
    EXPECT_STREQ("h\xE9llo", accented.GetMultiByte(1252));
    EXPECT_EQ(5, accented.GetConversionLength());
    EXPECT_STREQ("h\xC3\xA9llo", accented.GetMultiByte(CP_UTF8));
    EXPECT_EQ(6, accented.GetConversionLength());

    // Outside the code page: the code page's default character.
    XStringW chinese(L"a\x4E2D");
    EXPECT_STREQ("a?", chinese.GetMultiByte(1252));

    // A code page that does not exist: null.
    EXPECT_EQ(nullptr, accented.GetMultiByte(12345));
}

TEST(XStringA, WideConversionAndAppends) {
    XStringA empty;
    const wchar_t* e = empty.GetWide(CP_ACP);
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ(L"", e);

    XStringA accented("h\xE9");
    EXPECT_STREQ(L"h\x00E9", accented.GetWide(1252));
    EXPECT_EQ(2, accented.GetConversionLength());
    XStringA utf8("\xC3\xA9");
    EXPECT_STREQ(L"\x00E9", utf8.GetWide(CP_UTF8));

    XStringA s("ab");
    s.AppendWide(CString(L"c\x00E9"));
    s.AppendWide(CString());
    EXPECT_EQ(std::string("abc?") == A(s) || std::string("abc\xE9") == A(s), true) << A(s);

    XStringA target("<");
    XStringA(">").AppendTo(target);
    EXPECT_EQ("<>", A(target));
    target += XStringA("!");
    target.Append(nullptr);
    EXPECT_EQ("<>!", A(target));
    EXPECT_TRUE(target == "<>!");
    target = target;
    EXPECT_EQ("<>!", A(target));
    target.Empty(0);
    EXPECT_FALSE(target.HasText());
}

// ---- formatter ---------------------------------------------------------------------------

namespace {
XStringW FormatW(const wchar_t* format, ...) {
    XStringW s;
    va_list args;
    va_start(args, format);
    s.FormatV(format, args);
    va_end(args);
    return s;
}
XStringA FormatA(const char* format, ...) {
    XStringA s;
    va_list args;
    va_start(args, format);
    s.FormatV(format, args);
    va_end(args);
    return s;
}
}  // namespace

TEST(XStringFormat, TraceTimeStampWithAStringObject) {
    XStringW x(L"X");
    XStringW s;
    s.Format(L"(%02d:%02d:%02d.%03d) %@ ", 9, 5, 3, 7, &x);
    EXPECT_EQ(L"(09:05:03.007) X ", W(s));
}

TEST(XStringFormat, WideConversions) {
    XStringW obj(L"obj");
    XStringW nul;
    struct Case {
        const char* what;
        XStringW got;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"%s null", FormatW(L"[%s]", (const wchar_t*)nullptr), L"[]"},
        {"%s wide", FormatW(L"%s", L"t\x00E9xt"), L"t\x00E9xt"},
        {"%S wide", FormatW(L"%S", L"up"), L"up"},
        {"%5s no fill", FormatW(L"[%5s]", L"ab"), L"[ab]"},
        {"%.1s no cut", FormatW(L"[%.1s]", L"ab"), L"[ab]"},
        {"%hs narrow", FormatW(L"%hs", "nar"), L"nar"},
        {"%@", FormatW(L"<%@>", &obj), L"<obj>"},
        {"%10@ no fill", FormatW(L"<%10@>", &obj), L"<obj>"},
        {"%@ empty", FormatW(L"<%@>", &nul), L"<>"},
        {"%@ null", FormatW(L"<%@>", (const XStringW*)nullptr), L"<>"},
        {"%c", FormatW(L"%c", L'Z'), L"Z"},
        {"%C 16 bits", FormatW(L"%C", 0x10141), L"\x0141"},
        {"%3c no fill", FormatW(L"[%3c]", L'q'), L"[q]"},
        {"%d", FormatW(L"%d", -42), L"-42"},
        {"%i", FormatW(L"%i", 42), L"42"},
        {"%d min", FormatW(L"%d", INT_MIN), L"-2147483648"},
        {"%u", FormatW(L"%u", -1), L"4294967295"},
        {"%o", FormatW(L"%o", 8), L"10"},
        {"%x", FormatW(L"%x", 0xBEEF), L"beef"},
        {"%08x", FormatW(L"%08x", 0xBEEF), L"0000beef"},
        {"%02X", FormatW(L"%02X", 10), L"0A"},
        {"%X negative", FormatW(L"%X", -1), L"FFFFFFFF"},
        {"%-5d", FormatW(L"[%-5d]", 42), L"[42   ]"},
        {"%+d", FormatW(L"%+d", 5), L"+5"},
        {"% d", FormatW(L"[% d]", 5), L"[ 5]"},
        {"%#x", FormatW(L"%#x", 255), L"0xff"},
        {"%.3d", FormatW(L"%.3d", 7), L"007"},
        {"%*d", FormatW(L"[%*d]", 4, 7), L"[   7]"},
        {"%-*d", FormatW(L"[%*d]", -4, 7), L"[7   ]"},
        {"%ld", FormatW(L"%ld", 123456L), L"123456"},
        {"%lld", FormatW(L"%lld", 1LL << 40), L"1099511627776"},
        {"%I64u", FormatW(L"%I64u", 18446744073709551615ULL), L"18446744073709551615"},
        {"%hd", FormatW(L"%hd", 65535), L"-1"},
        {"%zu", FormatW(L"%zu", (size_t)77), L"77"},
        {"%f", FormatW(L"%f", 1.5), L"1.500000"},
        {"%.3f", FormatW(L"%.3f", 3.14159), L"3.142"},
        {"%8.2f", FormatW(L"[%8.2f]", -2.5), L"[   -2.50]"},
        {"%g", FormatW(L"%g", 0.5), L"0.5"},
        {"%G", FormatW(L"%G", 1e20), L"1E+20"},
        {"%%", FormatW(L"100%%"), L"100%"},
        {"trailing %", FormatW(L"abc%"), L"abc%"},
        {"unknown letter", FormatW(L"a%qb"), L"a%qb"},
        {"mixed", FormatW(L"%s=%d;%@", L"k", 3, &obj), L"k=3;obj"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, W(c.got)) << c.what;
}

TEST(XStringFormat, NarrowConversions) {
    XStringA obj("obj");
    struct Case {
        const char* what;
        XStringA got;
        const char* expected;
    };
    const Case cases[] = {
        {"%s", FormatA("[%s]", "ab"), "[ab]"},
        {"%S narrow", FormatA("[%S]", "ab"), "[ab]"},
        {"%s null", FormatA("[%s]", (const char*)nullptr), "[]"},
        {"%5s", FormatA("[%5s]", "ab"), "[ab]"},
        {"%ls wide", FormatA("%ls", L"wi"), "wi"},
        {"%@", FormatA("<%@>", &obj), "<obj>"},
        {"%c low 8 bits", FormatA("%c", 0x141), "A"},
        {"%04d", FormatA("%04d", 12), "0012"},
        {"%X", FormatA("%X", 0xAB), "AB"},
        {"%.2f", FormatA("%.2f", 2.345), "2.35"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, A(c.got)) << c.what;
}

TEST(XStringFormat, FormatReplacesAndAppendFormatAppends) {
    XStringW s(L"old");
    s.AppendFormat(L"+%d", 1);
    EXPECT_EQ(L"old+1", W(s));
    s.Format(L"%d", 2);
    EXPECT_EQ(L"2", W(s));
    XStringA a("x");
    a.AppendFormat("%s", "y");
    EXPECT_EQ("xy", A(a));
    a.Format("%d", 3);
    EXPECT_EQ("3", A(a));

    // A conversion longer than the scratch buffer still comes out whole.
    XStringW wide;
    wide.Format(L"%300d", 1);
    EXPECT_EQ(300, wide.GetLength());
}

// ---- wipe --------------------------------------------------------------------------------

#include "CQVMQueue.h"
#include "CQVMTokenizer.h"
#include "XMemory.h"

namespace {
int g_freed = 0;
int g_dirty = 0;
void CheckFreedBlock(const void* block, size_t size) {
    ++g_freed;
    const unsigned char* p = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (p[i]) {
            ++g_dirty;
            return;
        }
}
}  // namespace

TEST(XMemoryWipe, EveryFreedBlockIsAllZero) {
    g_freed = g_dirty = 0;
    XSetFreeHook(&CheckFreedBlock);
    {
        XStringW s(L"secret");
        for (int i = 0; i < 200; ++i)
            s.Append(L"moresecret");  // many moves of the buffer
        s.GetMultiByte(CP_ACP);
        s.GetMultiByte(CP_UTF8);  // replaces the cache
        XStringW t(s);
        t.Empty(4);
        t.Assign(L"again");
        t.Format(L"%s %d %@", L"fmt", 5, &s);
        XStringW trimmed(L"  pad  ");
        trimmed.TrimLeft().TrimRight();
        XStringA a("narrow secret");
        for (int i = 0; i < 100; ++i)
            a.Append("more");
        a.GetWide(CP_ACP);
        a.AppendWide(CString(L"wide"));
        a.Format("%ls", L"conv");

        CQVMQueue q;
        for (int i = 0; i < 300; ++i)
            q.Push((BYTE)(i | 1));
        BYTE buf[100];
        q.Read(buf, 100);
        q.Clear();
        q.Write(5, "12345");
        q.Reset(16);
        q.Write(5, "12345");

        CQVMTokenizer tok(L"k1:v1:k2", L":");
        tok.NextToken();
        CQVMTokenizer tokA("a b", " ");
        tokA.NextTokenA();

        XStringWList list;
        list.Add(XStringW(L"element"));
        XStringWList other(list);
    }
    XSetFreeHook(nullptr);
    EXPECT_GT(g_freed, 20);
    EXPECT_EQ(0, g_dirty);
}
