#include "test_env.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <atomic>
#include <mutex>
#include <sstream>
#include <vector>

namespace testenv {

std::wstring FromUnixPath(const std::string& unixPath) {
    std::wstring out = L"Z:";
    for (char c : unixPath)
        out += (c == '/') ? L'\\' : static_cast<wchar_t>(c);
    return out;
}

static std::wstring FromEnv(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return FromUnixPath(value && *value ? value : fallback);
}

std::wstring FixturesDir() {
    return FromEnv("SUITE_FIXTURES", "/tmp");
}

std::wstring ArtifactsDir() {
    std::wstring dir = FromEnv("SUITE_ARTIFACTS", "/tmp/suite-artifacts");
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

std::wstring ProgramArtifactsDir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    name = name.substr(name.find_last_of(L"\\/") + 1);
    name = name.substr(0, name.find_last_of(L'.'));
    std::wstring dir = ArtifactsDir() + L"\\" + name;
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

std::wstring ProgramDir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir = path;
    return dir.substr(0, dir.find_last_of(L"\\/"));
}

bool OnlyTestNetworks() {
    ULONG size = 0;
    GetAdaptersAddresses(AF_INET, 0, nullptr, nullptr, &size);
    std::vector<unsigned char> buffer(size ? size : 1);
    auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    if (GetAdaptersAddresses(AF_INET, 0, nullptr, list, &size) != NO_ERROR)
        return false;
    for (auto* a = list; a; a = a->Next) {
        for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
            auto* in = reinterpret_cast<sockaddr_in*>(u->Address.lpSockaddr);
            unsigned long host = ntohl(in->sin_addr.s_addr);
            if ((host >> 24) == 127)
                continue;
            if ((host >> 16) != ((10u << 8) | 231u))
                return false;
        }
    }
    return true;
}

namespace {
// A TCP socket bound to a free loopback port, which address gets (Winsock started for it).
SOCKET BoundLoopbackSocket(sockaddr_in& address) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int len = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &len);
    return s;
}
}  // namespace

uintptr_t ListenOnLoopback(int backlog, unsigned short& port) {
    sockaddr_in a;
    SOCKET s = BoundLoopbackSocket(a);
    port = ntohs(a.sin_port);
    listen(s, backlog);
    return static_cast<uintptr_t>(s);
}

unsigned short UnusedLoopbackPort() {
    sockaddr_in a;
    closesocket(BoundLoopbackSocket(a));
    return ntohs(a.sin_port);
}

SilentLoopbackPort::SilentLoopbackPort() {
    sockaddr_in a;
    SOCKET listener = BoundLoopbackSocket(a);
    m_port = ntohs(a.sin_port);
    // A queue of one, taken by a connection that is never accepted.
    listen(listener, 0);
    SOCKET filler = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    m_listener = static_cast<uintptr_t>(listener);
    m_filler = static_cast<uintptr_t>(filler);
}

SilentLoopbackPort::~SilentLoopbackPort() {
    closesocket(static_cast<SOCKET>(m_filler));
    closesocket(static_cast<SOCKET>(m_listener));
    WSACleanup();
}

std::wstring UniqueName(const wchar_t* stem) {
    static long counter = 0;
    return std::wstring(stem) + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(InterlockedIncrement(&counter));
}

std::string ReadFileBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::wstring ReadUtf16File(const std::wstring& path) {
    const std::string raw = ReadFileBytes(path);
    return std::wstring(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / 2);
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

static std::atomic<unsigned long> restarts{0};  // RunProgramRestarts

// A start made again is counted in the run's folder (SUITE_RUN_DIR), which scripts/test
// sums up at its end: one line a start, with what proved that nothing of the program ran.
static void NoteRestart(const std::wstring& program, const char* proof) {
    ++restarts;
    std::fprintf(stderr, "RunProgram: %ls never ran (%s), started once more\n", program.c_str(),
                 proof);
    const char* run = std::getenv("SUITE_RUN_DIR");
    if (!run || !*run)
        return;
    const std::wstring path =
        FromUnixPath(std::string(run) + "/restarts." + std::to_string(GetCurrentProcessId()));
    std::ofstream(path.c_str(), std::ios::app)
        << std::string(program.begin(), program.end()) << "\t" << proof << "\n";
}

namespace {

// The program sets the event this variable names as its first act (the print host does): a
// start that has not set it by kReachMs never reached the program's own code. A loaded machine
// has been seen to leave a start inside wine's loader for good.
const wchar_t kReachedEventVariable[] = L"SUITE_STARTED_EVENT";
const DWORD kReachMs = 30000;

// One start: the process with its output pipe and the event its own code sets.
struct Start {
    PROCESS_INFORMATION pi{};
    HANDLE readEnd = nullptr;
    HANDLE reached = nullptr;
    DWORD error = 0;  // of CreateProcessW, when it did not start

    void Close() {
        for (HANDLE* h : {&pi.hProcess, &pi.hThread, &readEnd, &reached})
            if (*h) {
                CloseHandle(*h);
                *h = nullptr;
            }
    }
};

bool StartOnce(std::wstring& command, Start& start) {
    // A pipe's write end is inheritable only while its own child starts, so no child of
    // another thread holds it open and each read ends with its own program; the variable
    // that names the event is set for the same while.
    static std::mutex starting;
    static unsigned long starts = 0;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&start.readEnd, &writeEnd, nullptr, 0)) {
        start.error = GetLastError();
        return false;
    }
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::lock_guard<std::mutex> one(starting);
    const std::wstring event = L"suite-reached-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(++starts);
    start.reached = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    SetEnvironmentVariableW(kReachedEventVariable, event.c_str());
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        ProgramDir().c_str(), &si, &start.pi);
    start.error = started ? 0 : GetLastError();
    SetEnvironmentVariableW(kReachedEventVariable, nullptr);
    CloseHandle(writeEnd);
    return started && start.reached;
}

}  // namespace

unsigned long RunProgram(const std::wstring& program, const std::wstring& arguments,
                         std::string& output) {
    const int kStartAttempts = 3;
    output.clear();
    std::wstring command = L"\"" + ProgramDir() + L"\\" + program + L"\" " + arguments;
    const std::string name(program.begin(), program.end());
    wchar_t reachText[16] = L"";  // SUITE_REACH_MS: the test bed's own test waits less
    const DWORD reachMs =
        GetEnvironmentVariableW(L"SUITE_REACH_MS", reachText, 16) ? _wtoi(reachText) : kReachMs;
    Start start;
    // A start is made again only on proof that nothing of the program ran: wine's
    // ERROR_INTERNAL_ERROR (the new process ended inside wine's own loader), or a process
    // that neither set its event nor ended in kReachMs. A program that fails in its own code
    // fails with its own exit code.
    for (int attempt = 1;; ++attempt) {
        if (!StartOnce(command, start)) {
            const DWORD error = start.error;
            start.Close();
            if (error == ERROR_INTERNAL_ERROR && attempt < kStartAttempts) {
                NoteRestart(program, "ERROR_INTERNAL_ERROR");
                continue;
            }
            output = "cannot start " + name + " (error " + std::to_string(error) + ")";
            return 255;
        }
        const HANDLE either[] = {start.reached, start.pi.hProcess};
        if (WaitForMultipleObjects(2, either, FALSE, reachMs) != WAIT_TIMEOUT)
            break;
        TerminateProcess(start.pi.hProcess, 255);
        WaitForSingleObject(start.pi.hProcess, 10000);
        start.Close();
        if (attempt == kStartAttempts) {
            output = name + " did not reach its own code within " + std::to_string(reachMs) +
                     " ms, " + std::to_string(kStartAttempts) + " starts in a row";
            return 255;
        }
        NoteRestart(program, "its own code not reached");
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(start.readEnd, buffer, sizeof(buffer), &got, nullptr) && got)
        output.append(buffer, got);
    DWORD code = 255;
    if (WaitForSingleObject(start.pi.hProcess, 60000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(start.pi.hProcess, &code))
        code = 255;
    start.Close();
    return code;
}

unsigned long RunProgramRestarts() {
    return restarts;
}

}  // namespace testenv
