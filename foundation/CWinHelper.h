// CWinHelper: stateless questions about the running program and the Windows system: the
// program's path, folder and file name, whether a file exists, whether the user is an
// administrator, which Windows version runs (codes 2000..2019), and starting a program
// elevated. The two version-test functions are looked up by name once at program start;
// after that every helper may be called from any thread.
#pragma once

#include <windows.h>

#include "XStringW.h"

class CWinHelper {
public:
    // Windows version codes; callers mainly ask whether a code is above OS_WIN8_OTHER.
    enum {
        OS_WIN95 = 2000,
        OS_WIN98 = 2001,
        OS_WINME = 2002,
        OS_NT4 = 2003,
        OS_WIN2000 = 2004,
        OS_XP = 2005,
        OS_XP_B = 2006,
        OS_XP_C = 2007,
        OS_2003 = 2008,
        OS_2003_R2 = 2009,
        OS_VISTA = 2010,
        OS_VISTA_OTHER = 2011,
        OS_WIN7_OTHER = 2012,
        OS_WIN7 = 2013,
        OS_WIN8_OTHER = 2014,
        OS_WIN8 = 2015,
        OS_WIN81_OTHER = 2016,
        OS_WIN81 = 2017,
        OS_WIN10_OTHER = 2018,
        OS_WIN10 = 2019,
        OS_UNKNOWN = OS_WIN7,
    };

    // The program's path, name and files beside it, as ModulePath answers them.
    // The program's full path, or only its file name (GetModuleFileNameW).
    static XStringW GetModulePath(bool fullPath);
    // The program's folder without a trailing backslash.
    static XStringW GetModuleFolder();
    static XStringW GetModuleName();
    // True when the file can be opened for reading; relative: the path is under the program
    // folder.
    static bool FileExists(const XStringW& path, bool relativeToProgram);
    // Member of BUILTIN\Administrators (CheckTokenMembership on the current token).
    static bool IsUserAdmin();
    // Starts folder\program with parameters through the verb "runas", hidden, and waits for
    // it to end; 0, or the platform's error code when it could not be started.
    static DWORD RunElevated(const XStringW& folder, const XStringW& program,
                             const XStringW& parameters);

    // VerifyVersionInfoW test; -1 leaves an argument out. False without the system function.
    static bool IsWindowsVersion(int major, int minor, int platformId, int productType);
    // Version code from the system's version functions.
    static int CheckOS();
    // Version from the registry's "CurrentVersion" key; returns the major version.
    static int GetMajorVer(int* major, int* minor);
    // The code the rest of the system uses: CheckOS refined by the registry's version.
    static int GetOSVersionCode();
    // True for a 32-bit process on 64-bit Windows.
    static bool IsWow64();

    // Decisions behind the version code, apart from the system calls.
    // Code of a version record (GetVersionExW): platform, major, minor, build, product type.
    static int CodeFromVersionRecord(DWORD platformId, DWORD major, DWORD minor, DWORD build,
                                     BYTE productType, bool serverR2);
    // Refinement of a test-function code by the registry's version (major 0 or less: none).
    static int RefineVersionCode(int code, int regMajor, int regMinor);
    // Major and minor from the "CurrentVersion" text (6.3 of "Windows 10" is 10.0).
    static void ParseCurrentVersion(const XStringW& currentVersion, const XStringW& productName,
                                    int* major, int* minor);
};
