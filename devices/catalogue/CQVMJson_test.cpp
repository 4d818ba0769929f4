// JSON access: the repair pass, the strict parse, the member search, integers, flat texts and
// member names, each case run through the narrow and the wide forms, which must agree.
#include "CQVMJson.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());  // the cases are ASCII
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += (char)c;
    return out;
}

// One document parsed twice: through ParseA and through the wide Parse.
struct BothForms {
    CQVMJson narrow;
    CQVMJson wide;
    bool narrowOk;
    bool wideOk;

    explicit BothForms(const std::string& text)
        : narrowOk(narrow.ParseA(text.c_str())),
          wideOk(wide.Parse(CP_ACP, XStringW(Widen(text).c_str()))) {}

    // The value of key as text; fails the test when the two forms differ.
    std::string String(const char* key) {
        const std::string a = narrow.GetStringA(key).c_str();
        const std::string b = Narrow(wide.GetString(CP_ACP, XStringW(Widen(key).c_str())).c_str());
        EXPECT_EQ(a, b) << "narrow and wide GetString of " << key;
        return a;
    }
    std::string ObjectString(const char* key) {
        const std::string a = narrow.GetObjectStringA(key).c_str();
        const std::string b =
            Narrow(wide.GetObjectString(CP_ACP, XStringW(Widen(key).c_str())).c_str());
        EXPECT_EQ(a, b) << "narrow and wide GetObjectString of " << key;
        return a;
    }
    bool Has(const char* key) {
        const bool a = narrow.HasMemberA(key);
        EXPECT_EQ(a, wide.HasMember(XStringW(Widen(key).c_str()))) << "HasMember of " << key;
        return a;
    }
    // Whether GetInt succeeded; value starts at 77, so an untouched output shows.
    bool Int(const char* key, int& value) {
        int a = 77, b = 77;
        const bool okA = narrow.GetIntA(key, a);
        const bool okB = wide.GetInt(XStringW(Widen(key).c_str()), b);
        EXPECT_EQ(okA, okB) << "GetInt of " << key;
        EXPECT_EQ(a, b) << "GetInt of " << key;
        value = a;
        return okA;
    }
    std::vector<std::string> Names(const char* key) {
        XStringAList a;
        narrow.GetMemberNamesA(key, a);
        XStringWList b;
        wide.GetMemberNames(CP_ACP, XStringW(Widen(key).c_str()), b);
        std::vector<std::string> names;
        EXPECT_EQ(a.GetCount(), b.GetCount()) << "GetMemberNames of " << key;
        for (int i = 0; i < a.GetCount() && i < b.GetCount(); ++i) {
            names.push_back(a.GetAt(i).c_str());
            EXPECT_EQ(names.back(), Narrow(b.GetAt(i).c_str()));
        }
        return names;
    }
};

TEST(CQVMJson, RepairsRawControlCharactersInStringsAndRejectsWhatStrictJsonRejects) {
    const struct {
        const char* what;
        std::string text;
        bool ok;
        std::string value;  // of "s", when the text parses
    } cases[] = {
        {"raw line feed inside a string", "{\"s\":\"a\nb\"}", true, "a\nb"},
        {"raw carriage return, tab, form feed, backspace", "{\"s\":\"\r\t\f\b\"}", true,
         "\r\t\f\b"},
        {"raw tab between members stays white space", "{\"x\":1,\t\"s\":\"t\"}", true, "t"},
        {"escaped quote then raw carriage return", "{\"s\":\"q\\\"\rz\"}", true, "q\"\rz"},
        {"\\u0041 stays six characters", "{\"s\":\"\\u0041\"}", true, "\\u0041"},
        {"\\/ keeps its backslash", "{\"s\":\"a\\/b\"}", true, "a\\/b"},
        {"valid escape \\n", "{\"s\":\"a\\nb\"}", true, "a\nb"},
        {"escaped backslash before a quote", "{\"s\":\"a\\\\\"}", true, "a\\"},
        {"text that is a string", "\"s\"", true, ""},
        {"empty text", "", false, ""},
        {"white space only", " \n", false, ""},
        {"two roots", "{\"s\":1} {\"s\":2}", false, ""},
        {"trailing comma", "{\"s\":1,}", false, ""},
        {"comment", "{\"s\":1} // note", false, ""},
        {"raw line feed after a backslash", "{\"s\":\"a\\\nb\"}", false, ""},
        {"unterminated string ending in a backslash", "{\"s\":\"x\\", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BothForms doc(c.text);
        EXPECT_EQ(c.ok, doc.narrowOk);
        EXPECT_EQ(c.ok, doc.wideOk);
        if (c.ok && !c.value.empty()) {
            EXPECT_EQ(c.value, doc.String("s"));
        }
    }
    CQVMJson none;
    EXPECT_FALSE(none.ParseA(nullptr));
}

TEST(CQVMJson, RepairNeverReadsPastTheTerminatingZero) {
    // Each text ends right before an inaccessible page: a read beyond its zero faults.
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    char* block = static_cast<char*>(
        VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, block);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(block + page, page, PAGE_NOACCESS, &old));
    const char* texts[] = {"{\"s\":\"x\\", "\"\\", "\"\\\\", "\"a\\\"", "\"\n"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const size_t size = strlen(text) + 1;
        char* at = block + page - size;
        memcpy(at, text, size);
        CQVMJson json;
        EXPECT_FALSE(json.ParseA(at));
    }
    VirtualFree(block, 0, MEM_RELEASE);
}

TEST(CQVMJson, FindsKeysAtTheRootFirstThenDepthFirstButNeverInsideArrays) {
    const struct {
        const char* what;
        const char* text;
        const char* key;
        bool found;
        int value;
    } cases[] = {
        {"root member wins over a nested one", "{\"a\":{\"b\":1},\"b\":2}", "b", true, 2},
        {"first hit depth first", "{\"a\":{\"b\":1},\"c\":{\"b\":3}}", "b", true, 1},
        {"below the root a descent comes before a later name", "{\"x\":{\"a\":{\"b\":1},\"b\":2}}",
         "b", true, 1},
        {"names compare case-sensitively", "{\"B\":1}", "b", false, 0},
        {"names compare whole", "{\"bb\":1,\"a\":{\"b2\":2}}", "b", false, 0},
        {"key inside an array of objects", "{\"list\":[{\"k\":1}]}", "k", false, 0},
        {"root that is an array", "[{\"k\":1}]", "k", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BothForms doc(c.text);
        ASSERT_TRUE(doc.narrowOk && doc.wideOk);
        EXPECT_EQ(c.found, doc.Has(c.key));
        int value = 0;
        EXPECT_EQ(c.found, doc.Int(c.key, value));
        if (c.found) {
            EXPECT_EQ(c.value, value);
        }
        rapidjson::Value copy;
        EXPECT_EQ(c.found, doc.narrow.FindValue(c.key, copy));
    }
}

TEST(CQVMJson, FindValueHandsOutADeepCopy) {
    CQVMJson json;
    ASSERT_TRUE(json.ParseA("{\"o\":{\"list\":[1,2],\"s\":\"t\"}}"));
    rapidjson::Value copy;
    ASSERT_TRUE(json.FindValue("o", copy));
    copy["list"][0].SetInt(9);
    copy["s"].SetString("changed");
    EXPECT_STREQ("{\"list\":[1,2],\"s\":\"t\"}", json.GetObjectStringA("o").c_str());
}

TEST(CQVMJson, GetIntAcceptsOnly32BitSignedIntegers) {
    const struct {
        const char* value;
        bool ok;
        int result;  // 77: the output kept its earlier value
    } cases[] = {
        {"-5", true, -5},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 77},
        {"4294967295", false, 77},
        {"7.0", false, 77},
        {"\"5\"", false, 77},
        {"true", false, 77},
        {"null", false, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        BothForms doc(std::string("{\"n\":") + c.value + "}");
        int value = 0;
        EXPECT_EQ(c.ok, doc.Int("n", value));
        EXPECT_EQ(c.result, value);
    }
}

TEST(CQVMJson, TurnsEveryValueIntoOneFlatText) {
    const struct {
        const char* value;
        const char* text;
        const char* objectText;  // GetObjectString: only objects give a text
    } cases[] = {
        {"4294967295", "4294967295", ""},
        {"0", "0", ""},
        {"4294967296", "", ""},
        {"-9223372036854775808", "", ""},
        {"-5", "-5", ""},
        {"-2147483648", "-2147483648", ""},
        {"3.5", "3.500000", ""},
        {"[]", "", ""},
        {"[1,\"a\",[],2]", "1|a|2|", ""},
        {"[[1,2],{\"k\":null}]", "1|2||{\"k\":null}|", ""},
        {"null", "null", ""},
        {"false", "false", ""},
        {"true", "true", ""},
        {"\"x y\"", "x y", ""},
        {"{ \"a\" : [ 1 , 2 ], \"q\" : \"say \\\"hi\\\"\" }",
         "{\"a\":[1,2],\"q\":\"say \\\"hi\\\"\"}", "{\"a\":[1,2],\"q\":\"say \\\"hi\\\"\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        BothForms doc(std::string("{\"v\":") + c.value + "}");
        ASSERT_TRUE(doc.narrowOk);
        EXPECT_EQ(c.text, doc.String("v"));
        EXPECT_EQ(c.objectText, doc.ObjectString("v"));
    }
    BothForms doc("{\"v\":1}");
    EXPECT_EQ("", doc.String("missing"));
    EXPECT_EQ("", doc.ObjectString("missing"));

    // A string holding a zero (the repair pass never lets "\u0000" make one) ends there.
    CQVMJson json;
    const rapidjson::Value zeroInside("ab\0cd", 5);
    EXPECT_STREQ("ab", json.ConvertString(zeroInside).c_str());
}

TEST(CQVMJson, ListsMemberNamesInDocumentOrder) {
    BothForms doc("{\"z\":1,\"a\":{\"y\":1,\"b\":2},\"m\":\"s\",\"l\":[{\"q\":1}]}");
    ASSERT_TRUE(doc.narrowOk);
    EXPECT_EQ((std::vector<std::string>{"z", "a", "m", "l"}), doc.Names(""));
    EXPECT_EQ((std::vector<std::string>{"y", "b"}), doc.Names("a"));
    EXPECT_TRUE(doc.Names("m").empty());
    EXPECT_TRUE(doc.Names("l").empty());
    EXPECT_TRUE(doc.Names("missing").empty());

    BothForms array("[1,2]");
    EXPECT_TRUE(array.Names("").empty());
}

}  // namespace

namespace {

// levels of "[" (or of {"k": ...}) around a number.
std::string NestedArrays(int levels) {
    return std::string(levels, '[') + "1" + std::string(levels, ']');
}
std::string NestedObjects(int levels, const char* name = "k") {
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += std::string("{\"") + name + "\":";
    return text + "7" + std::string(levels, '}');
}

}  // namespace

TEST(CQVMJson, RefusesNestingBeyondItsDepthWithAClearErrorInsteadOfOverflowing) {
    const int kMax = CQVMJson::kMaxDepth;
    struct Case {
        const char* what;
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        {"arrays at the limit", "{\"a\":" + NestedArrays(kMax - 1) + "}", true},
        {"objects at the limit", NestedObjects(kMax), true},
        {"arrays one beyond", "{\"a\":" + NestedArrays(kMax) + "}", false},
        {"objects one beyond", NestedObjects(kMax + 1), false},
        // Deep enough to overflow a recursive parse or walk on a wine thread.
        {"100,000 nested arrays", NestedArrays(100000), false},
        {"30,000 nested objects", NestedObjects(30000), false},
        {"30,000 arrays never closed", std::string(30000, '['), false},
        {"brackets inside a string do not nest", "{\"a\":\"" + std::string(5000, '[') + "\"}",
         true},
        {"an escaped quote keeps the string open", "{\"a\":\"\\\"" + std::string(5000, '{') + "\"}",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BothForms json(c.text);
        EXPECT_EQ(c.parses, json.narrowOk);
        EXPECT_EQ(c.parses, json.wideOk);
        const std::string error = json.narrow.GetParseErrorText().c_str();
        if (c.parses)
            EXPECT_EQ("", error);
        else
            EXPECT_EQ("nested deeper than " + std::to_string(kMax) + " levels", error);
    }

    // A syntax error says what and where; a refused text leaves no earlier document behind.
    CQVMJson json;
    EXPECT_FALSE(json.ParseA("{\"a\":1,}"));
    EXPECT_NE(std::string::npos, std::string(json.GetParseErrorText().c_str()).find("offset 7"));
    ASSERT_TRUE(json.ParseA("{\"a\":1}"));
    EXPECT_TRUE(json.HasMemberA("a"));
    EXPECT_FALSE(json.ParseA(NestedArrays(50000).c_str()));
    EXPECT_FALSE(json.HasMemberA("a"));
    EXPECT_EQ("", std::string(json.GetStringA("a").c_str()));
}

TEST(CQVMJson, LookupAndConversionReachTheDepthLimitAndStopThere) {
    const int kMax = CQVMJson::kMaxDepth;
    // The member search descends to the deepest object a document may hold.
    {
        std::string text = NestedObjects(kMax - 1, "o");
        text.replace(text.find('7'), 1, "{\"deep\":5}");
        BothForms json(text);
        ASSERT_TRUE(json.narrowOk);
        int value = 0;
        EXPECT_TRUE(json.Int("deep", value));
        EXPECT_EQ(5, value);
        EXPECT_EQ("5", json.String("deep"));
        EXPECT_FALSE(json.Has("missing"));
        const std::string object = json.ObjectString("o");
        EXPECT_EQ(kMax - 1, std::count(object.begin(), object.end(), '{'));
        // At the limit nested arrays still convert: each level adds its separator.
        BothForms arrays("{\"a\":" + NestedArrays(kMax - 1) + "}");
        ASSERT_TRUE(arrays.narrowOk);
        EXPECT_EQ("1" + std::string(kMax - 1, '|'), arrays.String("a"));
    }
    // A value built by hand, far deeper than any parse would let through, converts to an
    // empty text instead of overflowing the stack.
    CQVMJson json;
    rapidjson::Document built;
    rapidjson::Value deep(1);
    for (int i = 0; i < 100000; ++i) {
        rapidjson::Value outer(rapidjson::kArrayType);
        outer.PushBack(deep, built.GetAllocator());
        deep = outer;  // moves
    }
    EXPECT_EQ("", std::string(json.ConvertString(deep).c_str()));
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("a", deep, built.GetAllocator());
    EXPECT_EQ("", std::string(json.ConvertString(object).c_str()));
}
