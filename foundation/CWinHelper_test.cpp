// System helpers against the test's wine prefix (set to Windows 10): program path, file
// test, administrator check, elevated start, and the version code with its decision tables.
#include "CWinHelper.h"

#include <gtest/gtest.h>

#include <string>

#include "services_test_util.h"
#include "test_env.h"

using servicestest::PathExists;
using servicestest::TempFolder;

namespace {

const wchar_t kProgram[] = L"foundation_services_test.exe";

TEST(WinHelperTest, ModulePathFolderAndName) {
    const XStringW full = CWinHelper::GetModulePath(true);
    const XStringW folder = CWinHelper::GetModuleFolder();
    EXPECT_EQ(XStringW(kProgram), CWinHelper::GetModulePath(false));
    EXPECT_EQ(XStringW(kProgram), CWinHelper::GetModuleName());
    EXPECT_EQ(XStringW(testenv::ProgramDir().c_str()), folder);
    ASSERT_TRUE(folder.HasText());
    EXPECT_NE(L'\\', folder.c_str()[folder.GetLength() - 1]);
    EXPECT_EQ(folder + L"\\" + XStringW(kProgram), full);
}

TEST(WinHelperTest, FileExistsOnlyForFilesThatOpenForReading) {
    EXPECT_TRUE(CWinHelper::FileExists(XStringW(kProgram), true));
    EXPECT_FALSE(CWinHelper::FileExists(XStringW(L"no-such-switch-file.txt"), true));

    TempFolder temp(L"exists");
    const std::wstring path = temp.File(L"a.txt");
    EXPECT_FALSE(CWinHelper::FileExists(XStringW(path.c_str()), false));
    servicestest::WriteFileBytes(path, "x");
    EXPECT_TRUE(CWinHelper::FileExists(XStringW(path.c_str()), false));
    // A file held without sharing cannot be opened, so it counts as absent.
    HANDLE locked = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, locked);
    EXPECT_FALSE(CWinHelper::FileExists(XStringW(path.c_str()), false));
    CloseHandle(locked);
}

TEST(WinHelperTest, WineUserIsAdministrator) {
    // wine runs every program with an administrators' token.
    EXPECT_TRUE(CWinHelper::IsUserAdmin());
}

TEST(WinHelperTest, RunElevatedWaitsForTheProgram) {
    TempFolder temp(L"elevated");
    const std::wstring marker = temp.File(L"done.txt");
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring parameters = L"/c echo done> \"" + marker + L"\"";
    EXPECT_EQ(0u, CWinHelper::RunElevated(XStringW(system), XStringW(L"cmd.exe"),
                                          XStringW(parameters.c_str())));
    EXPECT_TRUE(PathExists(marker));  // written before RunElevated returned

    EXPECT_NE(0u, CWinHelper::RunElevated(XStringW(temp.Path().c_str()),
                                          XStringW(L"no-such-program.exe"), XStringW()));
}

TEST(WinHelperTest, VersionCodeOfTheWindows10Prefix) {
    int major = 0, minor = -1;
    EXPECT_EQ(10, CWinHelper::GetMajorVer(&major, &minor));
    EXPECT_EQ(10, major);
    EXPECT_EQ(0, minor);
    EXPECT_EQ(CWinHelper::OS_WIN10, CWinHelper::GetOSVersionCode());
    EXPECT_FALSE(CWinHelper::IsWindowsVersion(5, 1, -1, -1));
    EXPECT_TRUE(CWinHelper::IsWindowsVersion(-1, -1, VER_PLATFORM_WIN32_NT, -1));
}

TEST(WinHelperTest, RefinesTestFunctionCodesByTheRegistryVersion) {
    struct Case {
        int code, major, minor, expected;
    };
    const Case cases[] = {
        {2015, 10, 0, 2019},  // test functions stop at 6.2 without a manifest
        {2015, 6, 3, 2017},  {2015, 6, 2, 2015},
        {2015, 6, 4, 2019},  {2019, 10, 0, 2019},  // a manifest lets the test functions see 10.0
        {2017, 10, 0, 2019}, {2016, 10, 0, 2018},  // a server code stays a server code
        {2014, 6, 3, 2014},   // a server code below 2015 is the answer as it is
        {2013, 10, 0, 2013},  // below 2015 the registry is not asked
        {2015, 0, 0, 2015},   // no registry version
        {2015, 5, 1, 2015},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CWinHelper::RefineVersionCode(c.code, c.major, c.minor))
            << c.code << " " << c.major << "." << c.minor;
}

TEST(WinHelperTest, CodesOfVersionRecords) {
    struct Case {
        DWORD platform, major, minor, build;
        BYTE type;
        bool r2;
        int expected;
    };
    const BYTE ws = VER_NT_WORKSTATION, server = VER_NT_SERVER;
    const Case cases[] = {
        {1, 4, 0, 0, 0, false, 2000},      {1, 4, 10, 0, 0, false, 2001},
        {1, 4, 90, 0, 0, false, 2002},     {1, 4, 3, 0, 0, false, 2013},
        {2, 4, 0, 0, ws, false, 2003},     {2, 3, 51, 0, ws, false, 2003},
        {2, 5, 0, 0, ws, false, 2004},     {2, 5, 1, 2600, ws, false, 2005},
        {2, 5, 1, 2, ws, false, 2006},     {2, 5, 1, 3, ws, false, 2007},
        {2, 5, 2, 0, server, false, 2008}, {2, 5, 2, 0, server, true, 2009},
        {2, 6, 0, 0, ws, false, 2010},     {2, 6, 0, 0, server, false, 2011},
        {2, 6, 1, 0, server, false, 2012}, {2, 6, 1, 0, ws, false, 2013},
        {2, 6, 2, 0, server, false, 2014}, {2, 6, 2, 0, ws, false, 2015},
        {2, 6, 3, 0, server, false, 2016}, {2, 6, 3, 0, ws, false, 2017},
        {2, 10, 0, 0, ws, false, 2013},    {3, 6, 1, 0, ws, false, 2013},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CWinHelper::CodeFromVersionRecord(c.platform, c.major, c.minor,
                                                                c.build, c.type, c.r2))
            << c.platform << " " << c.major << "." << c.minor;
}

TEST(WinHelperTest, ParsesTheCurrentVersionText) {
    struct Case {
        const wchar_t* version;
        const wchar_t* product;
        int major, minor;
    };
    const Case cases[] = {
        {L"6.3", L"Windows 10 Pro", 10, 0},
        {L"6.3", L"Windows 8.1", 6, 3},
        {L"6.1", L"Windows 7", 6, 1},
        {L"6", L"", 6, 0},
        {L"", L"", 0, 0},
        {L"..6..2", L"", 6, 2},
    };
    for (const Case& c : cases) {
        int major = -1, minor = -1;
        CWinHelper::ParseCurrentVersion(XStringW(c.version), XStringW(c.product), &major, &minor);
        EXPECT_EQ(c.major, major) << c.version;
        EXPECT_EQ(c.minor, minor) << c.version;
    }
}

}  // namespace
