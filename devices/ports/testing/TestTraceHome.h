// Test helper: the trace switch files in a home folder of one test alone, and the trace
// files the ports write there.
#pragma once

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "XTrace.h"
#include "test_env.h"

inline std::wstring Utf16File(const std::wstring& path) {
    return testenv::ReadUtf16File(path);
}
inline std::string BinaryFile(const std::wstring& path) {
    return testenv::ReadFileBytes(path);
}
inline void Touch(const std::wstring& path) {
    std::ofstream(path.c_str()) << "on";
}

inline std::wstring TraceFilePath(int id) {
    return std::wstring(XTrace::LogFolder().c_str()) + L"\\" + XTrace::CurrentFileName(id).c_str();
}

// The switch files live in a home folder of this test alone.
class TraceHome {
public:
    explicit TraceHome(bool dump) {
        m_dir = testenv::ArtifactsDir() + L"\\" + testenv::UniqueName(L"ports_trace") + L"_" +
                std::to_wstring(GetTickCount());
        CreateDirectoryW(m_dir.c_str(), nullptr);
        Touch(m_dir + L"\\trace.txt");
        if (dump)
            Touch(m_dir + L"\\trace.bin");
        XTrace::SetHomeFolder(XStringW(m_dir.c_str()));
        // A trace of our own keeps the registry (and its folder) alive over the test.
        XTrace::Open(1, kKeepId, XStringW(L"ports_test"), XStringW((m_dir + L"\\Log").c_str()),
                     false);
    }
    ~TraceHome() {
        XTrace::Close(kKeepId);
        XTrace::SetHomeFolder(XStringW());
    }
    std::wstring LogDir() const { return m_dir + L"\\Log"; }
    enum { kKeepId = 4242 };

private:
    std::wstring m_dir;
};
