// What a test needs to know of where it runs: fixture and artefact folders, the test
// program's own folder, and whether it may touch a network other than loopback.
#pragma once
#include <cstdint>
#include <string>

namespace testenv {

// Folder of the test fixtures in the source tree (SUITE_FIXTURES), as a Windows path.
std::wstring FixturesDir();
// Folder for files a test keeps for people to look at (SUITE_ARTIFACTS); created on demand.
std::wstring ArtifactsDir();
// A folder of ArtifactsDir() named after the running test program, for the files that test
// programs running side by side would otherwise overwrite (logs of the tool stand-ins).
std::wstring ProgramArtifactsDir();
// Folder of the running test program.
std::wstring ProgramDir();
// Unix path to a Windows path through wine's Z: drive ("/tmp/x" -> "Z:\tmp\x").
std::wstring FromUnixPath(const std::string& unixPath);
// True when every non-loopback IPv4 interface lies inside 10.231.0.0/16, the namespaces
// that netns-run makes. Tests that broadcast refuse to run otherwise.
bool OnlyTestNetworks();
// A TCP socket listening on a free loopback port (Winsock started for it: the owner closes it
// and calls WSACleanup); port gets the port.
uintptr_t ListenOnLoopback(int backlog, unsigned short& port);
// A loopback TCP port nobody listens on (bound once, then closed again): a connect to it is
// refused at once.
unsigned short UnusedLoopbackPort();
// A loopback TCP port that answers no connect while this object lives: its listener's queue
// is full (one connection it never accepts), so the system drops every further request
// unanswered, as of a printer that is off or behind a filter.
class SilentLoopbackPort {
public:
    SilentLoopbackPort();
    ~SilentLoopbackPort();
    SilentLoopbackPort(const SilentLoopbackPort&) = delete;
    SilentLoopbackPort& operator=(const SilentLoopbackPort&) = delete;
    unsigned short Port() const { return m_port; }

private:
    uintptr_t m_listener;
    uintptr_t m_filler;
    unsigned short m_port = 0;
};
// A text unique to this process, for registry keys and file names of one test run.
std::wstring UniqueName(const wchar_t* stem);
// The bytes of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);
// A UTF-16 file (such as a trace) as text; empty when it cannot be read.
std::wstring ReadUtf16File(const std::wstring& path);
bool FileExists(const std::wstring& path);
// Runs PROGRAM (a file of ProgramDir()) with ARGUMENTS in ProgramDir() and answers its exit
// code (255 when it did not start or did not end within a minute), with everything it
// printed in output. The program sets the event named by SUITE_STARTED_EVENT when its own
// code starts: a start that wine lost in its own loader (an error, or that event unset after
// half a minute) is made again. Safe from several threads at once.
unsigned long RunProgram(const std::wstring& program, const std::wstring& arguments,
                         std::string& output);
// How many starts RunProgram has made again in this process so far.
unsigned long RunProgramRestarts();

}  // namespace testenv
