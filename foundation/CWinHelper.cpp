// CWinHelper: administrator check, elevated start and the Windows version code; the program
// path, the file test and the WOW64 question come from ModulePath. The version-test
// functions are looked up from "kernel32.dll" by name during static initialisation and only
// read afterwards.
#include "CWinHelper.h"

#include <shellapi.h>

#include <cstring>

#include "CQVMTokenizer.h"
#include "CRegHelper.h"
#include "ModulePath.h"
#include "XTrace.h"

namespace {

const wchar_t kKernel32[] = L"kernel32.dll";
const char kVerifyVersionInfo[] = "VerifyVersionInfoW";
const char kVerSetConditionMask[] = "VerSetConditionMask";
const wchar_t kRunAsVerb[] = L"runas";
const wchar_t kCurrentVersionKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const wchar_t kMajorNumberValue[] = L"CurrentMajorVersionNumber";
const wchar_t kMinorNumberValue[] = L"CurrentMinorVersionNumber";
const wchar_t kCurrentVersionValue[] = L"CurrentVersion";
const wchar_t kProductNameValue[] = L"ProductName";
const wchar_t kWindows10Name[] = L"Windows 10";
const DWORD kVersionRecordSize = 276;    // OSVERSIONINFOW
const DWORD kVersionRecordExSize = 284;  // OSVERSIONINFOEXW
static_assert(sizeof(OSVERSIONINFOW) == kVersionRecordSize, "version record");
static_assert(sizeof(OSVERSIONINFOEXW) == kVersionRecordExSize, "extended version record");

typedef BOOL(WINAPI* VerifyVersionInfoFn)(LPOSVERSIONINFOEXW, DWORD, DWORDLONG);
typedef ULONGLONG(WINAPI* VerSetConditionMaskFn)(ULONGLONG, DWORD, BYTE);

// A looked-up address as the function type it has (a copy, not a cast between
// unrelated function types).
template <class Fn>
Fn FunctionFrom(FARPROC address) {
    static_assert(sizeof(Fn) == sizeof(address), "function pointer size");
    Fn fn;
    memcpy(&fn, &address, sizeof(fn));
    return fn;
}

struct VersionFunctions {
    VerifyVersionInfoFn verify = nullptr;
    VerSetConditionMaskFn setMask = nullptr;
    VersionFunctions() {
        HMODULE kernel = GetModuleHandleW(kKernel32);
        if (!kernel)
            return;
        verify = FunctionFrom<VerifyVersionInfoFn>(GetProcAddress(kernel, kVerifyVersionInfo));
        setMask = FunctionFrom<VerSetConditionMaskFn>(GetProcAddress(kernel, kVerSetConditionMask));
    }
};
// Set during static initialisation, read-only afterwards.
const VersionFunctions g_version;

}  // namespace

XStringW CWinHelper::GetModulePath(bool fullPath) {
    return ModulePath::Path(fullPath);
}

XStringW CWinHelper::GetModuleFolder() {
    return ModulePath::Folder();
}

XStringW CWinHelper::GetModuleName() {
    return ModulePath::Name();
}

bool CWinHelper::FileExists(const XStringW& path, bool relativeToProgram) {
    return ModulePath::FileExists(path, relativeToProgram);
}

bool CWinHelper::IsUserAdmin() {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, administrators, &member))
        member = FALSE;
    FreeSid(administrators);
    return member != FALSE;
}

DWORD CWinHelper::RunElevated(const XStringW& folder, const XStringW& program,
                              const XStringW& parameters) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = kRunAsVerb;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info))
        return GetLastError();
    if (info.hProcess) {
        WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hProcess);
    }
    return 0;
}

bool CWinHelper::IsWindowsVersion(int major, int minor, int platformId, int productType) {
    if (!g_version.verify || !g_version.setMask)
        return false;
    OSVERSIONINFOEXW record;
    ZeroMemory(&record, sizeof(record));
    record.dwOSVersionInfoSize = sizeof(record);
    DWORD typeMask = 0;
    ULONGLONG conditions = 0;
    if (major != -1) {
        record.dwMajorVersion = static_cast<DWORD>(major);
        conditions = g_version.setMask(conditions, VER_MAJORVERSION, VER_EQUAL);
        typeMask |= VER_MAJORVERSION;
    }
    if (minor != -1) {
        record.dwMinorVersion = static_cast<DWORD>(minor);
        conditions = g_version.setMask(conditions, VER_MINORVERSION, VER_EQUAL);
        typeMask |= VER_MINORVERSION;
    }
    if (platformId != -1) {
        record.dwPlatformId = static_cast<DWORD>(platformId);
        conditions = g_version.setMask(conditions, VER_PLATFORMID, VER_EQUAL);
        typeMask |= VER_PLATFORMID;
    }
    if (productType != -1) {
        // The product type is stored but registered as a minor-version condition: it never
        // narrows the test (and without a minor it asks for minor 0).
        record.wProductType = static_cast<BYTE>(productType);
        conditions = g_version.setMask(conditions, VER_MINORVERSION, VER_EQUAL);
        typeMask |= VER_MINORVERSION;
    }
    return g_version.verify(&record, typeMask, conditions) != FALSE;
}

int CWinHelper::CodeFromVersionRecord(DWORD platformId, DWORD major, DWORD minor, DWORD build,
                                      BYTE productType, bool serverR2) {
    const bool workstation = productType == VER_NT_WORKSTATION;
    if (platformId == VER_PLATFORM_WIN32_WINDOWS && major == 4) {
        if (minor == 0)
            return OS_WIN95;
        if (minor == 10)
            return OS_WIN98;
        if (minor == 90)
            return OS_WINME;
    } else if (platformId == VER_PLATFORM_WIN32_NT) {
        if (major == 6) {
            if (minor == 0)
                return workstation ? OS_VISTA : OS_VISTA_OTHER;
            if (minor == 1)
                return workstation ? OS_WIN7 : OS_WIN7_OTHER;
            if (minor == 2)
                return workstation ? OS_WIN8 : OS_WIN8_OTHER;
            if (minor == 3)
                return workstation ? OS_WIN81 : OS_WIN81_OTHER;
        } else if (major == 5) {
            if (minor == 2)
                return serverR2 ? OS_2003_R2 : OS_2003;
            if (minor == 1)
                return build == 2 ? OS_XP_B : build == 3 ? OS_XP_C : OS_XP;
            if (minor == 0)
                return OS_WIN2000;
        } else if (major <= 4) {
            return OS_NT4;
        }
    }
    return OS_UNKNOWN;
}

int CWinHelper::CheckOS() {
    if (g_version.verify && IsWindowsVersion(-1, -1, VER_PLATFORM_WIN32_NT, -1)) {
        if (IsWindowsVersion(5, 0, -1, -1))
            return OS_WIN2000;
        if (IsWindowsVersion(5, 1, -1, -1))
            return OS_XP_B;
        if (IsWindowsVersion(5, 2, -1, -1))
            return GetSystemMetrics(SM_SERVERR2) != 0 ? OS_2003_R2 : OS_2003;
        static const struct {
            int major, minor, code;
        } kTests[] = {
            {6, 0, OS_VISTA}, {6, 1, OS_WIN7},  {6, 2, OS_WIN8},
            {6, 3, OS_WIN81}, {6, 4, OS_WIN10}, {10, 0, OS_WIN10},
        };
        for (const auto& test : kTests)
            if (IsWindowsVersion(test.major, test.minor, -1, VER_NT_WORKSTATION))
                return test.code;
    }
    XTrace::Info("CWinHelper::CheckOS", __LINE__, L"OS is not NT");

    // The extended record first, so that the product type is known; the plain one after.
    OSVERSIONINFOEXW record;
    ZeroMemory(&record, sizeof(record));
    record.dwOSVersionInfoSize = kVersionRecordExSize;
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&record))) {
        ZeroMemory(&record, sizeof(record));
        record.dwOSVersionInfoSize = kVersionRecordSize;
        if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&record)))
            return OS_UNKNOWN;
    }
    return CodeFromVersionRecord(record.dwPlatformId, record.dwMajorVersion, record.dwMinorVersion,
                                 record.dwBuildNumber, record.wProductType,
                                 GetSystemMetrics(SM_SERVERR2) != 0);
}

void CWinHelper::ParseCurrentVersion(const XStringW& currentVersion, const XStringW& productName,
                                     int* major, int* minor) {
    CQVMTokenizer tokens(currentVersion, L".");
    XStringW first = tokens.NextToken();
    XStringW second = tokens.NextToken();
    *major = first.HasText() ? _wtoi(first.c_str()) : 0;
    *minor = second.HasText() ? _wtoi(second.c_str()) : 0;
    if (*major == 6 && *minor == 3 && productName.Find(kWindows10Name) >= 0) {
        *major = 10;
        *minor = 0;
    }
}

int CWinHelper::GetMajorVer(int* major, int* minor) {
    const XStringW key(kCurrentVersionKey);
    int majorNumber = -1;
    const bool haveMajor = CRegHelper::GetNumber(key, kMajorNumberValue, majorNumber);
    XStringW currentVersion = CRegHelper::GetString(key, kCurrentVersionValue);
    XStringW productName = CRegHelper::GetString(key, kProductNameValue);
    XTrace::Info("CWinHelper::GetMajorVer", __LINE__,
                 L"CurrentMajorVersionNumber:%d, CurrentVersion:%@, ProductName:%@", majorNumber,
                 &currentVersion, &productName);
    if (!haveMajor || majorNumber == -1) {
        ParseCurrentVersion(currentVersion, productName, major, minor);
    } else {
        *major = majorNumber;
        int minorNumber = 0;
        CRegHelper::GetNumber(key, kMinorNumberValue, minorNumber);
        *minor = minorNumber;
        XTrace::Info("CWinHelper::GetMajorVer", __LINE__, L"Get Major and Minor version:%d.%d",
                     *major, *minor);
    }
    return *major;
}

int CWinHelper::RefineVersionCode(int code, int regMajor, int regMinor) {
    if (code < OS_WIN8 || regMajor <= 0)
        return code;
    // Without a compatibility manifest the test functions stop at 6.2; the registry then
    // tells the real version. The workstation form of a code is kept.
    const int workstation = (code == OS_WIN8 || code == OS_WIN81 || code == OS_WIN10) ? 1 : 0;
    if (regMajor == 6 && regMinor == 2)
        return OS_WIN8_OTHER + workstation;
    if (regMajor == 6 && regMinor == 3)
        return OS_WIN81_OTHER + workstation;
    if ((regMajor == 6 && regMinor == 4) || regMajor == 10)
        return OS_WIN10_OTHER + workstation;
    return code;
}

int CWinHelper::GetOSVersionCode() {
    const int code = CheckOS();
    if (code < OS_WIN8)
        return code;
    int major = 0, minor = 0;
    if (GetMajorVer(&major, &minor) <= 0)
        return code;
    return RefineVersionCode(code, major, minor);
}

bool CWinHelper::IsWow64() {
    return ModulePath::IsWow64();
}
