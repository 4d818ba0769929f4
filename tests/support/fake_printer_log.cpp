// The fake printer's ports from the environment, its byte logs from its log folder.
#include "fake_printer_log.h"

#include "test_env.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fakeprinter {

namespace {
std::wstring LogPath(const std::string& file) {
    const char* dir = std::getenv("FAKE_PRINTER_LOG_DIR");
    return dir ? testenv::FromUnixPath(std::string(dir) + "/" + file) : std::wstring();
}
}  // namespace

std::wstring Port(const char* replySet) {
    std::string name = replySet;
    for (char& c : name)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    const char* port = std::getenv(("FAKE_PRINTER_PORT_" + name).c_str());
    std::wstring text = L"127.0.0.1:";
    for (const char* p = port ? port : "1"; *p; ++p)
        text += static_cast<wchar_t>(*p);
    return text;
}

std::string Log(const char* replySet) {
    const std::wstring path = LogPath(std::string(replySet) + ".log");
    return path.empty() ? std::string() : testenv::ReadFileBytes(path);
}

std::vector<std::string> Connections(const char* replySet) {
    std::vector<std::string> out;
    for (int n = 1;; ++n) {
        const std::wstring path =
            LogPath(std::string(replySet) + ".conn-" + std::to_string(n) + ".log");
        if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return out;
        out.push_back(testenv::ReadFileBytes(path));
    }
}

}  // namespace fakeprinter
