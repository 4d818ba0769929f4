// The print module as the framework sees it: its exports by name and ordinal, its factory
// key while loaded, and the print host program: a sample label to a file, the same job to a
// loopback listener byte for byte, and bad descriptions that end with a message and no file.
#include "DriverFactory.h"
#include "test_env.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

const wchar_t kModule[] = L"Pellmar_PrintModule_ZPL.dll";

std::wstring SourcePath(const std::string& relative) {
    const char* source = std::getenv("SUITE_SOURCE");
    return testenv::FromUnixPath(std::string(source ? source : ".") + "/" + relative);
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs the print host; answers its exit code, with what it printed in output.
DWORD RunHost(const std::wstring& arguments, std::string& output) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &sa, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::wstring command = L"\"" + testenv::ProgramDir() + L"\\PrintHost.exe\" " + arguments;
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        testenv::ProgramDir().c_str(), &si, &pi);
    CloseHandle(writeEnd);
    EXPECT_TRUE(started);
    output.clear();
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got)
        output.append(buffer, got);
    CloseHandle(readEnd);
    DWORD code = 255;
    if (started) {
        WaitForSingleObject(pi.hProcess, 60000);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    return code;
}

std::wstring WriteDescription(const std::wstring& name, const std::string& text) {
    const std::wstring path = testenv::ArtifactsDir() + L"\\" + name;
    std::ofstream(path.c_str(), std::ios::binary) << text;
    return path;
}

// Accepts one connection on 127.0.0.1 and keeps every byte until the peer closes.
class LoopbackListener {
public:
    LoopbackListener() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        int length = sizeof(address);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_listen, 1);
        m_thread = std::thread([this] {
            SOCKET peer = accept(m_listen, nullptr, nullptr);
            if (peer == INVALID_SOCKET)
                return;
            char buffer[4096];
            int got;
            while ((got = recv(peer, buffer, sizeof(buffer), 0)) > 0)
                m_bytes.append(buffer, got);
            closesocket(peer);
        });
    }
    ~LoopbackListener() {
        closesocket(m_listen);
        if (m_thread.joinable())
            m_thread.join();
        WSACleanup();
    }
    uint16_t Port() const { return m_port; }
    // Waits for the peer to close; the bytes it sent.
    std::string Bytes() {
        m_thread.join();
        return m_bytes;
    }

private:
    SOCKET m_listen;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::string m_bytes;  // written by the listener thread, read after join
};

TEST(PrintModule, ExportsHaveTheirOrdinalsAndTheKeyLivesWithTheModule) {
    EXPECT_FALSE(DriverFactory::IsRegistered(L"PRINT_ZPL:PrinterModel"));
    HMODULE module = LoadLibraryW(kModule);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(DriverFactory::IsRegistered(L"PRINT_ZPL:PrinterModel"));
    const char* names[] = {"DllMain",      "GetDriverConfigDependencies", "CreatePrinterModel",
                           "CreatePrtDev", "DestroyPrinterModel",         "DestroyPrtDev"};
    for (WORD ordinal = 1; ordinal <= 6; ++ordinal) {
        FARPROC byName = GetProcAddress(module, names[ordinal - 1]);
        EXPECT_NE(byName, nullptr) << names[ordinal - 1];
        EXPECT_EQ(byName, GetProcAddress(module, MAKEINTRESOURCEA(ordinal))) << names[ordinal - 1];
    }
    FreeLibrary(module);
    EXPECT_FALSE(DriverFactory::IsRegistered(L"PRINT_ZPL:PrinterModel"));
}

TEST(PrintHost, SampleLabelToAFileAndTheSameJobToALoopbackPrinter) {
    const std::wstring out =
        testenv::ArtifactsDir() + L"\\" + testenv::UniqueName(L"sample") + L".zpl";
    const std::wstring sample = SourcePath("zpl_print/samples/sample_label.json");
    std::string output;
    ASSERT_EQ(RunHost(L"--out \"" + out + L"\" \"" + sample + L"\"", output), 0u) << output;
    const std::string file = ReadAll(out);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.rfind("^XA\r\n", 0), 0u);
    EXPECT_EQ(file.substr(file.size() - 5), "^XZ\r\n");

    LoopbackListener printer;
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(printer.Port());
    ASSERT_EQ(RunHost(L"--send " + address + L" \"" + sample + L"\"", output), 0u) << output;
    EXPECT_EQ(printer.Bytes(), file);
}

// The page of the rendered check: boxes, lines and texts (one turned, one reversed) through
// the print host; the renderer script draws this file and counts its pixels.
TEST(PrintHost, WritesTheShapesPageForTheRenderedCheck) {
    const std::wstring out = testenv::ArtifactsDir() + L"\\fields_page.zpl";
    std::string output;
    ASSERT_EQ(RunHost(L"--out \"" + out + L"\" \"" +
                          SourcePath("zpl_print/samples/shapes_page.json") + L"\"",
                      output),
              0u)
        << output;
    const std::string page = ReadAll(out);
    // Text origins sit on the baseline: the top of the text plus its ascent.
    EXPECT_NE(page.find("^FT20,540\r\n^CI0\r\n^A0N,60,40^FDHELLO^FS"), std::string::npos) << page;
    EXPECT_NE(page.find("^FT740,450\r\n^A0B,60,40^FDROT^FS"), std::string::npos) << page;
    EXPECT_NE(page.find("^FO320,295\r\n^GB120,42,42^FS\r\n^FT320,330\r\n^A0N,40,30^FR^FDREV^FS"),
              std::string::npos)
        << page;
}

// One label per symbology, and the labels the decoders read back (barcode_render_check.py
// draws this file).
TEST(PrintHost, WritesTheBarcodeLabelsForTheRenderedCheck) {
    const std::wstring out = testenv::ArtifactsDir() + L"\\barcode_labels.zpl";
    std::string output;
    ASSERT_EQ(RunHost(L"--out \"" + out + L"\" \"" +
                          SourcePath("zpl_print/samples/barcode_labels.json") + L"\"",
                      output),
              0u)
        << output;
    const std::string job = ReadAll(out);
    const char* const commands[] = {
        "^B3N,N,", "^B3N,N,", "^BAN,", "^BCN,", "^BKN,", "^B2N,", "^BMN,", "^BUN,",
        "^B9N,",   "^BEN,",   "^B8N,", "^BSN,", "^BSN,", "^BZN,", "^BZN,", "^B1N,",
        "^B5N,",   "^BIN,",   "^B7N,", "^BXN,", "^BD2",  "^BQN,", "^BQN,", "^B4N,",
        "^BFN,",   "^B0N,",   "^BRN,", "^BRN,", "^BCN,", "^BQN,", "^BCN,", "^BQN,"};
    size_t at = 0;
    for (const char* command : commands) {
        at = job.find(command, at);
        ASSERT_NE(at, std::string::npos) << command << " in\n" << job;
        ++at;
    }
    // The data ^XZ, ~JA and the field-hex character stay data.
    EXPECT_NE(job.find("^FH\\^FD1><XZ>=JA\\5C9^FS"), std::string::npos);
    EXPECT_EQ(job.find("~JA"), std::string::npos);
}

// The whole job of a one-field page per dialect, setup block included, against the golden
// jobs built from the setup rules (zpl_print/samples/setup/NAME.json gives NAME.zpl).
TEST(PrintHost, SetupBlockOfEveryDialectMatchesItsGoldenJob) {
    // setup_default.zpl is also drawn by setup_render_check.py.
    const char* const names[] = {"default", "native",  "rfid",     "kiosk",   "argox",
                                 "cplz",    "korrand", "gprinter", "cwc4000", "cwc6000"};
    for (const char* name : names) {
        const std::string stem = std::string("zpl_print/samples/setup/") + name;
        const std::wstring out = testenv::ArtifactsDir() + L"\\setup_" +
                                 std::wstring(name, name + std::strlen(name)) + L".zpl";
        std::string output;
        ASSERT_EQ(
            RunHost(L"--out \"" + out + L"\" \"" + SourcePath(stem + ".json") + L"\"", output), 0u)
            << name << ": " << output;
        EXPECT_EQ(ReadAll(out), ReadAll(SourcePath(stem + ".zpl"))) << name;
    }
}

TEST(PrintHost, BadDescriptionsNameThePlaceAndLeaveNoFile) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"model\": \"QZ Default ZPL\",\n \"pages\": [}", "line 2, column 12: not valid JSON"},
        {"{\"model\": \"No Such Model\"}", "model: unknown model \"No Such Model\""},
        {"{\"model\": \"QZ Default ZPL\", \"pages\": [{\"objects\": [{\"kind\": \"circle\"}]}]}",
         "pages[0].objects[0].kind: unknown object kind \"circle\""},
        {"{\"model\": \"QZ Default ZPL\", \"pages\": [{\"copies\": \"two\"}]}",
         "pages[0].copies: expected an integer"},
        {"{\"model\": \"QZ Default ZPL\", \"record\": {\"FeedMode\": true}}",
         "record.FeedMode: expected an integer"},
        {"{\"model\": \"QZ Default ZPL\", \"pages\": [{}, {\"objects\": [{\"kind\": \"rfid\", "
         "\"data\": \"AB\"}]}]}",
         "pages[1].objects[0]: objects of kind \"rfid\" are not supported"},
        {"{\"model\": \"QZ Default ZPL\", \"pages\": [{\"objects\": [{\"kind\": \"text\", "
         "\"parts\": "
         "[{\"text\": \"a\"}, {\"clock\": {\"language\": \"deu\"}}]}]}]}",
         "pages[0].objects[0].parts[1].clock.format: missing"},
        {"{\"model\": \"QZ Default ZPL\", \"pages\": [{\"objects\": [{\"kind\": \"barcode\", "
         "\"symbology\": \"code40\", \"data\": \"1\"}]}]}",
         "pages[0].objects[0].symbology: unknown symbology (known: code39,"},
        {"{\"model\": \"QZ Default ZPL\", \"pages\": [{\"objects\": [{\"kind\": \"barcode2d\", "
         "\"symbology\": 9, \"data\": \"1\"}]}]}",
         "pages[0].objects[0].symbology: ean13 is not two-dimensional"},
        {"{\"model\": \"QZ Default ZPL\", \"pages\": [{\"objects\": [{\"kind\": \"barcode\", "
         "\"symbology\": \"qrcode\", \"data\": \"\\u20ac\"}]}]}",
         "pages[0].objects[0].data: expected characters from U+0000 to U+00FF"},
        {"{\"model\": \"QZ Default ZPL\", \"pages\": [{\"objects\": [{\"kind\": \"barcode\", "
         "\"symbology\": \"code128\", \"code128Start\": \"D\", \"data\": \"1\"}]}]}",
         "pages[0].objects[0].code128Start: expected A, B or C"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::wstring stem = testenv::UniqueName(L"bad") + std::to_wstring(index++);
        const std::wstring description = WriteDescription(stem + L".json", c.text);
        const std::wstring out = testenv::ArtifactsDir() + L"\\" + stem + L".zpl";
        std::string output;
        EXPECT_EQ(RunHost(L"--out \"" + out + L"\" \"" + description + L"\"", output), 2u)
            << c.text;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_FALSE(Exists(out)) << c.text;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((out + L".part-*").c_str(), &found);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a partial file was left for " << c.text;
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
    }
}

}  // namespace
