// The print host against bitmap files that change while their job is drawn: many host runs
// racing a change, a program of its own beside the rest.
#include <windows.h>

#include "test_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace {
// Runs the print host; answers its exit code, with what it printed in output.
DWORD RunHost(const std::wstring& arguments, std::string& output) {
    return testenv::RunProgram(L"PrintHost.exe", arguments, output);
}

std::wstring WriteDescription(const std::wstring& name, const std::string& text) {
    const std::wstring path = testenv::ArtifactsDir() + L"\\" + name;
    std::ofstream(path.c_str(), std::ios::binary) << text;
    return path;
}
}  // namespace

// A page's bitmap is the file as the description's reader found it: one renamed over (of the
// same size or another) or only touched while the job is drawn ends the job with the file and
// the page named, exit 2, and nothing written. The change races the pages, so each is tried a
// few times; it comes once the host has read the description (its temporary output exists).
// A job that ended before the change is the job with the files as they were, byte for byte.
TEST(PrintHost, ABitmapFileChangedWhileItsJobIsDrawnEndsTheJobAndNothingIsWritten) {
    const auto pbm = [](int seed, int size) {
        std::string bits(static_cast<size_t>(size / 8 * size), '\0');
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = static_cast<char>((seed * 131 + i * 7) * 2654435761u >> 11);
        return "P4\n" + std::to_string(size) + " " + std::to_string(size) + "\n" + bits;
    };
    const std::wstring folder = testenv::ArtifactsDir() + L"\\";
    const std::wstring a = folder + L"changing-a.pbm", b = folder + L"changing-b.pbm";
    std::string pages;
    for (int n = 0; n < 2000; ++n)
        pages += std::string(n ? "," : "") +
                 "{\"objects\": [{\"kind\": \"image\", \"x\": 0, \"y\": 0, \"file\": \"" +
                 (n % 2 ? "changing-b.pbm" : "changing-a.pbm") + "\"}]}";
    const std::wstring description = WriteDescription(
        L"changing-bitmaps.json",
        "{\"model\": \"QZ Default ZPL\", \"record\": {\"PaperWidth\": 101600, \"PaperLength\": "
        "152400}, \"pages\": [" +
            pages + "]}");
    const std::wstring out = folder + L"changing-bitmaps.zpl";
    const auto write = [](const std::wstring& path, const std::string& bytes) {
        std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << bytes;
    };
    const struct {
        const char* what;
        std::function<void()> change;
        const char* why;
    } cases[] = {
        {"renamed over, same size",
         [&] {
             write(a + L".new", pbm(3, 400));
             MoveFileExW((a + L".new").c_str(), a.c_str(), MOVEFILE_REPLACE_EXISTING);
         },
         "another file"},
        {"renamed over, another size",
         [&] {
             write(a + L".new", pbm(3, 480));
             MoveFileExW((a + L".new").c_str(), a.c_str(), MOVEFILE_REPLACE_EXISTING);
         },
         "its size"},
        {"only touched",
         [&] {
             HANDLE h = CreateFileW(a.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
             FILETIME later;
             GetSystemTimeAsFileTime(&later);
             later.dwHighDateTime += 1;
             SetFileTime(h, nullptr, nullptr, &later);
             CloseHandle(h);
         },
         "its time"},
    };
    std::string unchanged;
    {
        write(a, pbm(1, 400));
        write(b, pbm(2, 400));
        std::string output;
        ASSERT_EQ(0u, RunHost(L"--out \"" + out + L"\" \"" + description + L"\"", output))
            << output;
        std::ifstream job(out.c_str(), std::ios::binary);
        unchanged.assign(std::istreambuf_iterator<char>(job), std::istreambuf_iterator<char>());
    }
    for (const auto& c : cases) {
        int caught = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(std::string(c.what) + " try " + std::to_string(attempt));
            write(a, pbm(1, 400));
            write(b, pbm(2, 400));
            DeleteFileW(out.c_str());
            std::string output;
            DWORD code = 0;
            std::thread host([&] {
                code = RunHost(L"--out \"" + out + L"\" \"" + description + L"\"", output);
            });
            // The temporary output is made once the description has been read.
            WIN32_FIND_DATAW found;
            HANDLE search = INVALID_HANDLE_VALUE;
            for (int i = 0; i < 60000 && search == INVALID_HANDLE_VALUE; ++i) {
                search = FindFirstFileW((out + L".part-*").c_str(), &found);
                if (search == INVALID_HANDLE_VALUE)
                    Sleep(1);
            }
            ASSERT_NE(INVALID_HANDLE_VALUE, search);
            FindClose(search);
            c.change();
            host.join();
            if (code == 0) {
                std::ifstream job(out.c_str(), std::ios::binary);
                EXPECT_TRUE(unchanged == std::string(std::istreambuf_iterator<char>(job),
                                                     std::istreambuf_iterator<char>()))
                    << "a job that ended before the change is the unchanged one";
                continue;
            }
            ++caught;
            EXPECT_EQ(2u, code) << output;
            EXPECT_NE(std::string::npos, output.find("changing-bitmaps.json: pages[")) << output;
            // A host that opens the file in the instant another program replaces it is
            // refused it: the job ends the same way, naming the file and the page.
            const bool changed = output.find(".file: changing-a.pbm: the file changed since the "
                                             "description was read (" +
                                             std::string(c.why) + ")") != std::string::npos;
            const bool heldOpen =
                output.find(".file: cannot read changing-a.pbm: another program holds it open") !=
                std::string::npos;
            EXPECT_TRUE(changed || heldOpen) << output;
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(out.c_str()));
            search = FindFirstFileW((out + L".part-*").c_str(), &found);
            EXPECT_EQ(INVALID_HANDLE_VALUE, search) << "a temporary file is left";
            if (search != INVALID_HANDLE_VALUE)
                FindClose(search);
        }
        std::printf("%s: %d of 2 changes came during the job\n", c.what, caught);
    }
    DeleteFileW(out.c_str());
    DeleteFileW(a.c_str());
    DeleteFileW(b.c_str());
    DeleteFileW(description.c_str());
}
