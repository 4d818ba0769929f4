// Registry reads and the key delete, on keys under HKLM\Software that each test creates and
// removes again; the failure line of a missing key in a trace of the test's own.
#include "CRegHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "XClock.h"
#include "XTrace.h"
#include "services_test_util.h"
#include "test_env.h"

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        subkey = L"Software\\" + testenv::UniqueName(L"RegHelperTest");
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr));
    }
    void TearDown() override {
        RegCloseKey(key);
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (subkey + L"\\Child").c_str(), KEY_WOW64_64KEY, 0);
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), KEY_WOW64_64KEY, 0);
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), KEY_WOW64_32KEY, 0);
    }
    void Set(const wchar_t* name, DWORD type, const void* data, size_t size) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data),
                                                static_cast<DWORD>(size)));
    }
    void SetText(const wchar_t* name, DWORD type, const std::wstring& text) {
        Set(name, type, text.data(), (text.size() + 1) * sizeof(wchar_t));
    }
    XStringW Key() const { return XStringW(subkey.c_str()); }

    std::wstring subkey;
    HKEY key = nullptr;
};

TEST_F(RegistryTest, ReadsValuesByTheirType) {
    SetText(L"sz", REG_SZ, L"hello");
    const std::wstring longText(600, L'x');
    SetText(L"long", REG_SZ, longText);
    Set(L"multi", REG_MULTI_SZ, L"A\0\0B\0\0", 7 * sizeof(wchar_t));
    const DWORD dword = 42, allOnes = 0xFFFFFFFFu;
    Set(L"dword", REG_DWORD, &dword, sizeof(dword));
    Set(L"ones", REG_DWORD, &allOnes, sizeof(allOnes));
    const uint64_t qword = 0x100000007ull;
    Set(L"qword", REG_QWORD, &qword, sizeof(qword));
    const unsigned char binary[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Set(L"bin", REG_BINARY, binary, sizeof(binary));
    SetText(L"expand", REG_EXPAND_SZ, L"%TEMP%");

    XStringW text;
    DWORD number = 99;
    EXPECT_EQ(DWORD(REG_SZ), CRegHelper::GetValue(Key(), XStringW(L"sz"), text, number, false));
    EXPECT_EQ(XStringW(L"hello"), text);
    EXPECT_EQ(XStringW(longText.c_str()), CRegHelper::GetString(Key(), XStringW(L"long")));
    EXPECT_EQ(XStringW(L"A\nB\n"), CRegHelper::GetString(Key(), XStringW(L"multi")));

    EXPECT_EQ(DWORD(REG_DWORD),
              CRegHelper::GetValue(Key(), XStringW(L"dword"), text, number, false));
    EXPECT_EQ(XStringW(L"42"), text);
    EXPECT_EQ(42u, number);
    EXPECT_EQ(DWORD(REG_QWORD),
              CRegHelper::GetValue(Key(), XStringW(L"qword"), text, number, false));
    EXPECT_EQ(XStringW(L"7"), text);  // low 32 bits
    EXPECT_EQ(7u, number);
    text = L"kept";
    EXPECT_EQ(DWORD(REG_BINARY),
              CRegHelper::GetValue(Key(), XStringW(L"bin"), text, number, false));
    EXPECT_EQ(10u, number);  // bytes read, at most 10
    EXPECT_EQ(XStringW(L"kept"), text);
    number = 5;
    EXPECT_EQ(DWORD(REG_EXPAND_SZ),
              CRegHelper::GetValue(Key(), XStringW(L"expand"), text, number, false));
    EXPECT_EQ(XStringW(L"kept"), text);
    EXPECT_EQ(5u, number);

    int n = -5;
    EXPECT_TRUE(CRegHelper::GetNumber(Key(), XStringW(L"dword"), n));
    EXPECT_EQ(42, n);
    EXPECT_TRUE(CRegHelper::GetNumber(Key(), XStringW(L"ones"), n));
    EXPECT_EQ(-1, n);
    n = -5;
    EXPECT_FALSE(CRegHelper::GetNumber(Key(), XStringW(L"sz"), n));
    EXPECT_FALSE(CRegHelper::GetNumber(Key(), XStringW(L"missing"), n));
    EXPECT_EQ(-5, n);

    XStringW out(L"before");
    EXPECT_FALSE(CRegHelper::QueryString(Key(), XStringW(L"dword"), out));
    EXPECT_EQ(XStringW(L"before"), out);
    EXPECT_TRUE(CRegHelper::QueryString(Key(), XStringW(L"multi"), out));
    EXPECT_EQ(XStringW(L"A\nB\n"), out);
    EXPECT_FALSE(CRegHelper::GetString(Key(), XStringW(L"dword")).HasText());

    EXPECT_EQ(DWORD(REG_MULTI_SZ), CRegHelper::GetValueType(Key(), XStringW(L"multi")));
    EXPECT_EQ(0u, CRegHelper::GetValueType(Key(), XStringW(L"missing")));
}

// A value whose data does not fit its type is no value of that type: no "" and no 0.
TEST_F(RegistryTest, AValueWhoseDataCannotBeReadIsNotThere) {
    const unsigned char eight[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    const unsigned char twelve[12] = {3, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0};
    Set(L"dword8", REG_DWORD, eight, sizeof(eight));
    Set(L"qword12", REG_QWORD, twelve, sizeof(twelve));
    for (const wchar_t* name : {L"dword8", L"qword12"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        XStringW text(L"kept");
        DWORD number = 99;
        EXPECT_EQ(0u, CRegHelper::GetValue(Key(), XStringW(name), text, number, false));
        EXPECT_EQ(XStringW(L"kept"), text);
        EXPECT_EQ(99u, number);
        int n = -5;
        EXPECT_FALSE(CRegHelper::GetNumber(Key(), XStringW(name), n));
        EXPECT_EQ(-5, n);
        EXPECT_NE(0u, CRegHelper::GetValueType(Key(), XStringW(name)));  // the value is there
    }
}

TEST_F(RegistryTest, ReadsTheChosenRegistryView) {
    HKEY key32 = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key32, nullptr));
    const std::wstring text = L"32-bit view";
    RegSetValueExW(key32, L"only32", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key32);

    EXPECT_FALSE(CRegHelper::ProcessView());  // the 64-bit test program runs outside WOW64
    EXPECT_EQ(XStringW(L"32-bit view"),
              CRegHelper::GetStringView(Key(), XStringW(L"only32"), true));
    EXPECT_FALSE(CRegHelper::GetStringView(Key(), XStringW(L"only32"), false).HasText());
    EXPECT_FALSE(CRegHelper::GetString(Key(), XStringW(L"only32")).HasText());
}

TEST_F(RegistryTest, MissingKeyAnswersZeroAndWritesAnErrorLine) {
    servicestest::TempFolder home(L"regtrace");
    servicestest::FakeClock clock;
    XClock::SetCurrent(&clock);
    XTrace::Open(1, 1000, XStringW(L"reg"), XStringW(home.Path().c_str()), false);

    XStringW text;
    DWORD number = 0;
    const XStringW missing((subkey + L"\\NoSuchKey").c_str());
    EXPECT_EQ(0u, CRegHelper::GetValue(missing, XStringW(L"v"), text, number, false));
    EXPECT_EQ(0u, CRegHelper::GetValueType(missing, XStringW(L"v")));
    XTrace::Close(1000);
    XClock::SetCurrent(nullptr);

    std::vector<unsigned char> bytes;
    ASSERT_TRUE(servicestest::ReadFileBytes(home.File(L"reg_0307_0905.log"), &bytes));
    std::wstring log(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_NE(std::wstring::npos, log.find(L"CRegHelper::GetValue("))
        << std::string(log.begin(), log.end());
    EXPECT_NE(std::wstring::npos, log.find(L" :  <ERROR> RegOpenKeyEx(GetLastError:2)\r\n"));
    EXPECT_NE(std::wstring::npos, log.find(L"CRegHelper::GetValueType("));
}

TEST_F(RegistryTest, DeletesOneSubkey) {
    HKEY child = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(key, L"Child", 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                              nullptr, &child, nullptr));
    RegCloseKey(child);
    EXPECT_FALSE(CRegHelper::DeleteSubKey(Key(), XStringW()));  // never the parent itself
    EXPECT_TRUE(CRegHelper::DeleteSubKey(Key(), XStringW(L"Child")));
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(key, L"Child", 0, KEY_READ, &child));
    EXPECT_FALSE(CRegHelper::DeleteSubKey(Key(), XStringW(L"Child")));
}

}  // namespace
