// XTrace: the process-wide registry of numbered trace files. Trace 1000 is the application's,
// a port's trace carries the port's id and id + 10000 is that port's binary dump. Level 1
// writes information and error lines, level 2 also debug lines. Every line is UTF-16, opened,
// appended and closed on its own, in the folder "Log" beside the program (or the folder of
// the first registration); a file is replaced after 3 MiB or one hour. "trace.txt" beside
// the program raises the level of XTrace::Open by one; "trace.bin" turns on port dumps (the
// port manager asks XTrace::DumpSwitchOn).
//
// Threads: any thread may log, open or close. One lock (a process-wide recursive mutex that
// outlives the registry) guards the registry, its maps, its folder and every trace record,
// and is held while a line is written, so lines of different threads land whole and in
// order. Time comes from XClock, so tests can move it.
//
// Callers name themselves: the macros below build "Class::Method" from the class they are
// given and __FUNCTION__ (which gives gcc only the method), and test the level before they
// build anything:
//   XTRACE_INFO(CPortNet, L"connect %@:%d", &address, port);   // trace 1000
//   XTRACE_ERROR_ID(m_nPortId, CPortNet, L"Error :(%d)", GetLastError());
// Text from outside (the network, a printer, the spooler, a file) goes in as
// XTrace::OutsideText(text), so that what it holds can never start a line of its own.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <memory>

#include "XStringA.h"
#include "XStringW.h"

class XTrace {
public:
    enum {
        APP_TRACE_ID = 1000,     // the application's own trace
        DUMP_ID_OFFSET = 10000,  // a port's dump trace is its id + this
        LEVEL_INFO = 1,          // information and error lines
        LEVEL_DEBUG = 2,         // also debug lines
    };

    // The registry; created on the first call, destroyed when the last trace closes.
    static XTrace* GetInstance();

    // Trace 1000 at level 1, named after the program file, in "Log" beside the program.
    static void StartDefault();
    // Registers trace id; with honourSwitchFile, "trace.txt" beside the program raises the
    // level by one (at most 2). Level 0 registers nothing. An empty folder means "Log",
    // a folder with ":\" is absolute, any other is relative to the program folder; only the
    // first registration's folder counts while the registry lives.
    static void Open(int level, int id, const XStringW& name, const XStringW& folder,
                     bool honourSwitchFile);
    // Registers without the switch-file test; a registered id keeps its first level.
    static void Register(int id, int level, const XStringW& name, const XStringW& folder);
    static void Close(int id);
    static void CloseDump(int id);  // Close(id + 10000)

    // Lines; the function name is "Class::Method", the format that of XStringW::Format
    // ("%@" takes a const XStringW*).
    static void Info(const XStringA& function, int line, const wchar_t* format, ...);
    static void InfoId(int id, const XStringA& function, int line, const wchar_t* format, ...);
    static void DebugId(int id, const XStringA& function, int line, const wchar_t* format, ...);
    static void Error(const XStringA& function, int line, const wchar_t* format, ...);
    static void ErrorId(int id, const XStringA& function, int line, const wchar_t* format, ...);
    // Error line to "fatal_MMDD_hhmm.log", whatever the levels.
    static void Fatal(const XStringA& function, int line, const wchar_t* format, ...);
    // Raw bytes to the dump trace id + 10000 (when registered).
    static void Dump(int id, const void* data, int count);
    // Writes nothing; marks thread exits and failure points.
    static void Verbose(XStringA function);

    // True when a line of this level to trace id would be written (one map lookup).
    static bool IsEnabled(int id, int level);
    // "trace.txt" / "trace.bin" beside the program (or in the home folder, see below).
    static bool LevelSwitchOn();
    static bool DumpSwitchOn();
    // "Class::Method" from the macros' parts.
    static XStringA FunctionName(const char* className, const char* method);
    // The form in which every trace argument from outside is written: control characters
    // shown as escapes ("\r" and "\n" as two characters, the others below 0x20 and 0x7F as "\xNN"), so that
    // one trace call is one line whatever the text holds. Everything else stays as it is.
    static XStringW OutsideText(const XStringW& text);

    // Test seam: a folder that stands in for the program folder, for the default "Log"
    // folder, the fatal file and the two switch files; empty restores the program folder.
    // It outlives the registry.
    static void SetHomeFolder(const XStringW& folder);
    static XStringW HomeFolder();
    // The registry's log folder (empty until the first registration or fatal line).
    static XStringW LogFolder();
    // Name of trace id's file in use (without folder); empty before its first write.
    static XStringW CurrentFileName(int id);
    // Size limit in whole MiB (negative: none) and age limit in hours of this registry.
    static void SetLimits(int sizeLimitMiB, int ageLimitHours);

    ~XTrace();

private:
    struct TraceInfo;
    enum FileKind { KIND_TEXT, KIND_DUMP };

    XTrace();
    XTrace(const XTrace&) = delete;
    XTrace& operator=(const XTrace&) = delete;

    static void LineV(int id, int minLevel, bool error, const XStringA& function, int line,
                      const wchar_t* format, va_list args);
    void SetFolder(const XStringW& folder);
    void RegisterLocked(int id, int level, const XStringW& name, const XStringW& folder);
    void Unregister(int id);
    int LevelOf(int id) const;
    TraceInfo* RecordOf(int id) const;
    static XStringW MakePrefix(const XStringA& function, int line);
    void WriteLine(const XStringW& traceName, XStringW& currentFile, const XStringW& prefix,
                   bool error, const XStringW& message);
    HANDLE OpenLogFile(const XStringW& traceName, XStringW& currentFile, FileKind kind);
    bool IsWithinTimeLimit(HANDLE file) const;
    HANDLE CreateLogFile(const XStringW& traceName, XStringW& currentFile, FileKind kind);
    HANDLE OpenForAppend(const XStringW& currentFile);
    static XStringW FileNameNow(const XStringW& traceName, FileKind kind);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;  // the two maps; under the registry lock
    XStringW m_LogFolder;           // set once; under the registry lock
    int m_nSizeLimit;               // MiB; negative = none
    int m_nAgeLimit;                // hours
};

#define XTRACE_FUNCTION(cls) XTrace::FunctionName(#cls, __FUNCTION__)

#define XTRACE_INFO(cls, ...)                                                                      \
    do {                                                                                           \
        if (XTrace::IsEnabled(XTrace::APP_TRACE_ID, XTrace::LEVEL_INFO))                           \
            XTrace::Info(XTRACE_FUNCTION(cls), __LINE__, __VA_ARGS__);                             \
    } while (0)
#define XTRACE_ERROR(cls, ...)                                                                     \
    do {                                                                                           \
        if (XTrace::IsEnabled(XTrace::APP_TRACE_ID, XTrace::LEVEL_INFO))                           \
            XTrace::Error(XTRACE_FUNCTION(cls), __LINE__, __VA_ARGS__);                            \
    } while (0)
#define XTRACE_INFO_ID(id, cls, ...)                                                               \
    do {                                                                                           \
        if (XTrace::IsEnabled((id), XTrace::LEVEL_INFO))                                           \
            XTrace::InfoId((id), XTRACE_FUNCTION(cls), __LINE__, __VA_ARGS__);                     \
    } while (0)
#define XTRACE_ERROR_ID(id, cls, ...)                                                              \
    do {                                                                                           \
        if (XTrace::IsEnabled((id), XTrace::LEVEL_INFO))                                           \
            XTrace::ErrorId((id), XTRACE_FUNCTION(cls), __LINE__, __VA_ARGS__);                    \
    } while (0)
#define XTRACE_DEBUG_ID(id, cls, ...)                                                              \
    do {                                                                                           \
        if (XTrace::IsEnabled((id), XTrace::LEVEL_DEBUG))                                          \
            XTrace::DebugId((id), XTRACE_FUNCTION(cls), __LINE__, __VA_ARGS__);                    \
    } while (0)
#define XTRACE_FATAL(cls, ...) XTrace::Fatal(XTRACE_FUNCTION(cls), __LINE__, __VA_ARGS__)
#define XTRACE_VERBOSE(cls) XTrace::Verbose(XTRACE_FUNCTION(cls))
