// Containers of the class-library stand-in: the map's iteration order (buckets from 0, the
// newest key first in a bucket, text keys hashed h = h * 33 + c), lists, arrays, CString.
#include "afxcoll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

template <class Map, class Key, class Value>
std::vector<Key> Order(const Map& map) {
    std::vector<Key> keys;
    Key k;
    Value v;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        map.GetNextAssoc(pos, k, v);
        keys.push_back(k);
    }
    return keys;
}

std::vector<std::wstring> Texts(const std::vector<CString>& keys) {
    std::vector<std::wstring> out;
    for (const CString& k : keys)
        out.push_back(k.GetString());
    return out;
}

// The order rule written out on its own: bucket = hash mod 17, buckets from 0, newest first.
std::vector<std::wstring> ExpectedOrder(const std::vector<std::wstring>& insertion) {
    std::vector<std::vector<std::wstring>> buckets(17);
    for (const std::wstring& key : insertion) {
        unsigned long long h = 0;
        for (wchar_t c : key)
            h = (h * 33 + (unsigned short)c) & 0xFFFFFFFFull;
        auto& b = buckets[h % 17];
        if (std::find(b.begin(), b.end(), key) == b.end())
            b.insert(b.begin(), key);
    }
    std::vector<std::wstring> out;
    for (auto& b : buckets)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace

TEST(CMap, TextKeysIterateByBucketNewestFirst) {
    // "a" (97) and "r" (114) share bucket 12, "b" (98) is in 13, "ab" (3299) in 1.
    CMap<CString, LPCWSTR, int, int> map;
    map.SetAt(L"a", 1);
    map.SetAt(L"b", 2);
    map.SetAt(L"r", 3);
    map.SetAt(L"ab", 4);
    map.SetAt(L"a", 5);  // a known key keeps its place
    EXPECT_EQ((std::vector<std::wstring>{L"ab", L"r", L"a", L"b"}),
              Texts(Order<decltype(map), CString, int>(map)));
    int v = 0;
    EXPECT_TRUE(map.Lookup(L"a", v));
    EXPECT_EQ(5, v);
    EXPECT_EQ(4, map.GetCount());
    EXPECT_EQ(17u, map.GetHashTableSize());
}

TEST(CMap, DiscoveryKeysFollowTheRule) {
    std::vector<std::wstring> keys;
    for (int i = 0; i < 40; ++i) {
        wchar_t key[64];
        swprintf(key, 64, L"00:1B:%02X:00:00:%02X|10.231.7.%d", i * 7 % 256, i, i + 2);
        keys.push_back(key);
    }
    keys.push_back(keys[3]);  // a repeated reply
    CMapStringToPtr map;
    for (const std::wstring& k : keys)
        map.SetAt(k.c_str(), nullptr);
    EXPECT_EQ(40, map.GetCount());
    EXPECT_EQ(ExpectedOrder(keys), Texts(Order<CMapStringToPtr, CString, void*>(map)));

    EXPECT_TRUE(map.RemoveKey(keys[5].c_str()));
    EXPECT_FALSE(map.RemoveKey(keys[5].c_str()));
    keys.erase(keys.begin() + 5);
    std::vector<std::wstring> expected = ExpectedOrder(keys);
    EXPECT_EQ(expected, Texts(Order<CMapStringToPtr, CString, void*>(map)));
    map.RemoveAll();
    EXPECT_EQ(nullptr, map.GetStartPosition());
}

TEST(CMap, IntegerKeys) {
    CMap<int, int, int, int> levels;
    levels.InitHashTable(64);
    for (int id : {1000, 100, 10100, 101})
        levels[id] = id % 7;
    int level = -1;
    EXPECT_TRUE(levels.Lookup(10100, level));
    EXPECT_EQ(10100 % 7, level);
    EXPECT_FALSE(levels.Lookup(5, level));
    EXPECT_TRUE(levels.RemoveKey(100));
    EXPECT_EQ(3, levels.GetCount());
    // Integer keys hash to themselves: numbers below the table size iterate in order.
    CMap<int, int, int, int> small;
    for (int i : {3, 0, 2, 1})
        small[i] = i;
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), (Order<decltype(small), int, int>(small)));
}

TEST(CPtrList, OrderAndPositions) {
    CPtrList list(10);
    int a = 1, b = 2, c = 3;
    list.AddTail(&a);
    list.AddHead(&b);
    POSITION pa = list.Find(&a);
    list.InsertBefore(pa, &c);
    std::vector<void*> seen;
    for (POSITION p = list.GetHeadPosition(); p;)
        seen.push_back(list.GetNext(p));
    EXPECT_EQ((std::vector<void*>{&b, &c, &a}), seen);
    EXPECT_EQ(&c, list.GetAt(list.FindIndex(1)));
    EXPECT_EQ(nullptr, list.FindIndex(3));
    list.RemoveAt(list.Find(&c));
    EXPECT_EQ(&b, list.RemoveHead());
    EXPECT_EQ(1, list.GetCount());
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    bool thrown = false;
    try {
        list.RemoveHead();
    } catch (CInvalidArgException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST(CArray, IndexOutsideThrows) {
    CArray<int, int> a;
    a.Add(1);
    a.Add(2);
    a.InsertAt(1, 9);
    EXPECT_EQ(9, a[1]);
    a.RemoveAt(0);
    EXPECT_EQ(2, a.GetSize());
    bool thrown = false;
    try {
        a.GetAt(2);
    } catch (CInvalidArgException* e) {
        thrown = true;
        wchar_t text[64];
        EXPECT_TRUE(e->GetErrorMessage(text, 64));
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    CStringArray names;
    names.Add(L"x");
    EXPECT_STREQ(L"x", names[0].GetString());
}

TEST(CString, FormatAndEditing) {
    CString s;
    s.Format(L"%s=%d", L"wide", 5);  // "%s" is a wide text in a wide format
    EXPECT_STREQ(L"wide=5", s.GetString());
    CStringA n;
    n.Format("%s/%02X", "narrow", 10);
    EXPECT_STREQ("narrow/0A", n.GetString());
    s.AppendFormat(L"%c", L'!');
    EXPECT_STREQ(L"wide=5!", s.GetString());

    CString t(L"  Hello World  ");
    t.Trim();
    EXPECT_STREQ(L"Hello World", t.GetString());
    EXPECT_EQ(6, t.Find(L"World"));
    EXPECT_EQ(-1, t.Find(L"world"));
    EXPECT_EQ(0, t.CompareNoCase(L"hello world"));
    EXPECT_STREQ(L"Hello", t.Left(5).GetString());
    EXPECT_STREQ(L"World", t.Right(5).GetString());
    EXPECT_STREQ(L"lo W", t.Mid(3, 4).GetString());
    EXPECT_EQ(3, t.Replace(L"l", L"L"));
    EXPECT_STREQ(L"HeLLo WorLd", t.GetString());
    t.MakeLower();
    EXPECT_TRUE(t == L"hello world");

    CString csv(L"a,,b");
    int pos = 0;
    std::vector<std::wstring> tokens;
    for (CString tok = csv.Tokenize(L",", pos); pos >= 0; tok = csv.Tokenize(L",", pos))
        tokens.push_back(tok.GetString());
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), tokens);

    CString fromNarrow("abc");
    EXPECT_STREQ(L"abc", fromNarrow.GetString());
    CStringA fromWide(L"xyz");
    EXPECT_STREQ("xyz", fromWide.GetString());
}
