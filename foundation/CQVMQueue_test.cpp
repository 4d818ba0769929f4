// Byte queue and tokenizer: growth by doubling, taking from the front, moving between queues,
// delimiter sets and the empty result after the last token.
#include "CQVMQueue.h"
#include "CQVMTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::string Bytes(const CQVMQueue& q) {
    return std::string(reinterpret_cast<const char*>(q.GetData()), (size_t)q.GetCount());
}
}  // namespace

TEST(CQVMQueue, StartsWith64BytesAndDoublesWhenAnAppendDoesNotFit) {
    CQVMQueue q;
    EXPECT_EQ(0, q.GetCount());
    EXPECT_EQ(64, q.GetCapacity());
    std::vector<BYTE> block(300, 0x5A);
    EXPECT_EQ(64, q.Write(64, block.data()));
    EXPECT_EQ(64, q.GetCapacity());
    EXPECT_EQ(1, q.Push(0x01));
    EXPECT_EQ(128, q.GetCapacity());
    q.AppendBytes(10, block.data());
    EXPECT_EQ(75, q.GetCount());
    EXPECT_EQ(128, q.GetCapacity());
    EXPECT_EQ(0x01, q.GetData()[64]);
    q.AppendBytes(300, block.data());  // more than doubling gives: exactly what is needed
    EXPECT_EQ(375, q.GetCount());
    EXPECT_EQ(375, q.GetCapacity());
    EXPECT_EQ(0x01, q.GetData()[64]);
    EXPECT_EQ(0x5A, q.GetData()[374]);

    EXPECT_EQ(0, q.Write(0, block.data()));
    EXPECT_EQ(375, q.GetCount());

    q.Clear();
    EXPECT_EQ(0, q.GetCount());
    EXPECT_EQ(8, q.GetCapacity());
    q.Reset(32);
    EXPECT_EQ(32, q.GetCapacity());
    q.Grow(10);
    EXPECT_EQ(10, q.GetCapacity());  // an explicit Grow is exact: count + extra
}

TEST(CQVMQueue, AMegabyteOfOneByteAppendsGrowsTheBufferOnlyLogarithmicallyOften) {
    CQVMQueue q;
    int growths = 0;
    int capacity = q.GetCapacity();
    for (int i = 0; i < (1 << 20); ++i) {
        q.Push(static_cast<BYTE>(i * 7));
        if (q.GetCapacity() != capacity) {
            ++growths;
            capacity = q.GetCapacity();
        }
    }
    EXPECT_EQ(14, growths);  // 64 doubled up to 1 MiB
    EXPECT_EQ(1 << 20, q.GetCapacity());
    bool intact = true;
    for (int i = 0; i < (1 << 20); ++i)
        intact = intact && q.GetData()[i] == static_cast<BYTE>(i * 7);
    EXPECT_TRUE(intact);
}

TEST(CQVMQueue, DropOldestTakesFromTheFrontWithoutACopy) {
    CQVMQueue q;
    q.Write(6, "abcdef");
    EXPECT_EQ(2, q.DropOldest(2));
    EXPECT_EQ("cdef", Bytes(q));
    EXPECT_EQ(4, q.DropOldest(10));
    EXPECT_EQ(0, q.GetCount());
    EXPECT_EQ(0, q.DropOldest(1));
}

TEST(CQVMQueue, ReadTakesFromTheFront) {
    struct Case {
        const char* what;
        int limit;
        int result;
        const char* left;
    };
    const Case cases[] = {
        {"part", 2, 2, "cdef"},
        {"limit = count", 6, 6, ""},
        {"limit > count", 50, 6, ""},
        {"limit 0", 0, 0, "abcdef"},
    };
    for (const Case& c : cases) {
        CQVMQueue q;
        q.Write(6, "abcdef");
        char out[64] = {};
        EXPECT_EQ(c.result, q.Read(out, c.limit)) << c.what;
        EXPECT_EQ(std::string("abcdef").substr(0, (size_t)c.result),
                  std::string(out, (size_t)c.result))
            << c.what;
        EXPECT_EQ(c.left, Bytes(q)) << c.what;
    }
    CQVMQueue empty;
    char out[4];
    EXPECT_EQ(0, empty.Read(out, 4));
}

TEST(CQVMQueue, MoveFromTakesTheSourceFront) {
    CQVMQueue source, target;
    source.Write(8, "01234567");
    target.Write(2, "ab");
    EXPECT_EQ(5, target.MoveFrom(source, 5));
    EXPECT_EQ("ab01234", Bytes(target));
    EXPECT_EQ("567", Bytes(source));
    EXPECT_EQ(3, target.MoveFrom(&source, 10));
    EXPECT_EQ(0, source.GetCount());
    EXPECT_EQ(0, target.MoveFrom(source, 10));
    EXPECT_EQ("ab01234567", Bytes(target));
}

TEST(CQVMTokenizer, SplitsAtAnyDelimiterAndSkipsEmptyFields) {
    struct Case {
        const wchar_t* text;
        const wchar_t* delimiters;
        std::vector<std::wstring> tokens;
    };
    const Case cases[] = {
        {L"6.3", L".", {L"6", L"3"}},
        {L"..a..b.", L".", {L"a", L"b"}},
        {L"a:b;c", L":;", {L"a", L"b", L"c"}},
        {L"Model:10.0.0.1:Y", L":", {L"Model", L"10.0.0.1", L"Y"}},
        {L"::", L":", {}},
        {L"", L":", {}},
        {L"whole text", L"", {L"whole text"}},
    };
    for (const Case& c : cases) {
        CQVMTokenizer tok(c.text, c.delimiters);
        std::vector<std::wstring> got;
        for (XStringW t = tok.NextToken(); t.HasText(); t = tok.NextToken())
            got.push_back(t.GetBuffer());
        EXPECT_EQ(c.tokens, got) << testing::PrintToString(std::wstring(c.text));
        EXPECT_FALSE(tok.NextToken().HasText());  // stays empty after the end
    }
}

TEST(CQVMTokenizer, NarrowMode) {
    CQVMTokenizer tok("x, y,,z", ", ");
    EXPECT_STREQ("x", tok.NextTokenA().GetBuffer());
    EXPECT_STREQ("y", tok.NextTokenA().GetBuffer());
    EXPECT_STREQ("z", tok.NextTokenA().GetBuffer());
    EXPECT_FALSE(tok.NextTokenA().HasText());
    EXPECT_FALSE(tok.NextToken().HasText());  // not a wide tokenizer

    CQVMTokenizer wide(L"a", L",");
    EXPECT_FALSE(wide.NextTokenA().HasText());

    wchar_t* copy = reinterpret_cast<wchar_t*>(1);
    EXPECT_EQ(0, XDuplicateText(static_cast<const wchar_t*>(nullptr), &copy));
    EXPECT_EQ(reinterpret_cast<wchar_t*>(1), copy);
    EXPECT_EQ(3, XDuplicateText(L"abc", &copy));
    EXPECT_STREQ(L"abc", copy);
    delete[] copy;
}
