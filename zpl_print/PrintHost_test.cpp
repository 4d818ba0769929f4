// The print module as the framework sees it: its exports by name and ordinal, its factory
// key while loaded, and the print host program: a sample label to a file, the same job to a
// loopback listener byte for byte, and bad descriptions that end with a message and no file;
// hostile descriptions, printers that stall or close early, and a named printer's settings.
// Winsock before anything that brings windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "DriverFactory.h"
#include "ORegistry.h"
#include "ZplSettings.h"
#include "locked_key.h"
#include "print_test_support.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const wchar_t kModule[] = L"Pellmar_PrintModule_ZPL.dll";

std::wstring SourcePath(const std::string& relative) {
    const char* source = std::getenv("SUITE_SOURCE");
    return testenv::FromUnixPath(std::string(source ? source : ".") + "/" + relative);
}

// Runs the print host; answers its exit code, with what it printed in output.
DWORD RunHost(const std::wstring& arguments, std::string& output) {
    return testenv::RunProgram(L"PrintHost.exe", arguments, output);
}

std::wstring WriteDescription(const std::wstring& name, const std::string& text) {
    const std::wstring path = testenv::ArtifactsDir() + L"\\" + name;
    std::ofstream(path.c_str(), std::ios::binary) << text;
    return path;
}

// Runs the print host on a description of the text, written under a name of the stem; out is
// the job file it was asked to write.
DWORD RunOnText(const std::wstring& stem, const std::string& text, std::wstring& out,
                std::string& output) {
    const std::wstring description = WriteDescription(stem + L".json", text);
    out = testenv::ArtifactsDir() + L"\\" + stem + L".zpl";
    DeleteFileW(out.c_str());  // an earlier run's (process ids repeat across prefixes)
    const DWORD code = RunHost(L"--out \"" + out + L"\" \"" + description + L"\"", output);
    DeleteFileW(description.c_str());
    return code;
}

// Accepts one connection on 127.0.0.1 and keeps every byte until the peer closes; a stalled
// printer stops reading after the first bytes, an early-closing one closes after them.
class LoopbackListener {
public:
    enum Behaviour { ReadsAll, Stalls, ClosesEarly, ClosesLater };
    explicit LoopbackListener(Behaviour behaviour = ReadsAll) {
        m_listen = static_cast<SOCKET>(testenv::ListenOnLoopback(1, m_port));
        m_thread = std::thread([this, behaviour] {
            SOCKET peer = accept(m_listen, nullptr, nullptr);
            if (peer == INVALID_SOCKET)
                return;
            char buffer[4096];
            int got;
            while ((got = recv(peer, buffer, sizeof(buffer), 0)) > 0) {
                m_bytes.append(buffer, got);
                if (behaviour != ReadsAll && m_bytes.size() >= kFirstBytes)
                    break;
            }
            if (behaviour == Stalls)
                WaitForSingleObject(m_release, INFINITE);  // holds the connection, reads nothing
            if (behaviour == ClosesLater)
                Sleep(1000);    // the sender has sent all by then and waits for the close
            closesocket(peer);  // with bytes unread: a reset
        });
    }
    ~LoopbackListener() {
        SetEvent(m_release);
        closesocket(m_listen);
        if (m_thread.joinable())
            m_thread.join();
        CloseHandle(m_release);
        WSACleanup();
    }
    uint16_t Port() const { return m_port; }
    // Waits for the peer to close; the bytes it sent.
    std::string Bytes() {
        m_thread.join();
        return m_bytes;
    }

private:
    static const size_t kFirstBytes = 64 * 1024;
    HANDLE m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // ends a stall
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
    const std::string file = testenv::ReadFileBytes(out);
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
    const std::string page = testenv::ReadFileBytes(out);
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
    const std::string job = testenv::ReadFileBytes(out);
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

// The print host's job of STEM.json (under the source tree), written to the artifact NAME,
// against the golden job STEM.zpl.
void ExpectGoldenJob(const std::string& stem, const std::wstring& name) {
    const std::wstring out = testenv::ArtifactsDir() + L"\\" + name;
    std::string output;
    ASSERT_EQ(RunHost(L"--out \"" + out + L"\" \"" + SourcePath(stem + ".json") + L"\"", output),
              0u)
        << stem << ": " << output;
    EXPECT_EQ(testenv::ReadFileBytes(out), testenv::ReadFileBytes(SourcePath(stem + ".zpl")))
        << stem;
}

// The whole job of a one-field page per dialect, setup block included, against the golden
// jobs built from the setup rules (zpl_print/samples/setup/NAME.json gives NAME.zpl).
TEST(PrintHost, SetupBlockOfEveryDialectMatchesItsGoldenJob) {
    // setup_default.zpl is also drawn by setup_render_check.py.
    const char* const names[] = {"default", "native",  "rfid",     "kiosk",   "argox",
                                 "cplz",    "korrand", "gprinter", "cwc4000", "cwc6000"};
    for (const char* name : names)
        ExpectGoldenJob(std::string("zpl_print/samples/setup/") + name,
                        L"setup_" + std::wstring(name, name + std::strlen(name)) + L".zpl");
}

// The shipped RFID model at the firmware that takes the lock command: a TID read printed by a
// text field, and an EPC written with ^WT and locked with ^RLM (the user bank's empty element
// keeps the TID lock in its place).
TEST(PrintHost, RfidLabelOfTheShippedModelMatchesItsGoldenJob) {
    ExpectGoldenJob("zpl_print/samples/rfid_label", L"rfid_label.zpl");
}

// A picture file read through WIC: one PNG download per region and its placement; a profile
// name the module refuses shows in what the host prints of the event log.
TEST(PrintHost, PictureFilesBecomeOnePngPerRegionAndRefusedProfilesAreReported) {
    std::string output;
    const std::wstring out = testenv::ArtifactsDir() + L"\\colour_picture.zpl";
    ASSERT_EQ(RunHost(L"--out \"" + out + L"\" \"" +
                          SourcePath("zpl_print/samples/colour_picture.json") + L"\"",
                      output),
              0u)
        << output;
    const std::string job = testenv::ReadFileBytes(out);
    for (const char* name : {"R:KTGFX000.PNG", "R:KTGFX001.PNG"}) {
        const std::string download = std::string("~DY") + name + ",B,P,";
        const size_t at = job.find(download);
        ASSERT_NE(at, std::string::npos) << name;
        const size_t png = job.find(",,", at) + 2;
        EXPECT_EQ(job.substr(png, 8), "\x89PNG\r\n\x1A\n") << name;
        EXPECT_NE(job.find(std::string("^IM") + name + "^FS"), std::string::npos) << name;
    }
    EXPECT_EQ(job.find("R:KTGFX002"), std::string::npos);

    const std::wstring picture = testenv::ArtifactsDir() + L"\\colour_picture.png";
    ASSERT_TRUE(CopyFileW(SourcePath("zpl_print/samples/colour_picture.png").c_str(),
                          picture.c_str(), FALSE));
    std::wstring refusedOut;
    ASSERT_EQ(RunOnText(L"colour_profile_path",
                        "{\"model\":\"Epson CW-C6000\",\"colorMode\":2,\"record\":{"
                        "\"ColorCorrectionMode\":1,\"InputProfile\":\"..\\\\x.icc\"},"
                        "\"objects\":[{\"kind\":\"picture\",\"x\":0,\"y\":0,"
                        "\"file\":\"colour_picture.png\"}]}",
                        refusedOut, output),
              0u)
        << output;
    EXPECT_NE(output.find("PrintHost: logged: Could not find selected ICC file: ..\\x.icc"),
              std::string::npos)
        << output;
    EXPECT_NE(testenv::ReadFileBytes(refusedOut).find("~DYR:KTGFX000.PNG,B,P,"), std::string::npos);
    DeleteFileW(picture.c_str());
}

TEST(PrintHost, BadDescriptionsNameThePlaceAndLeaveNoFile) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"model\": \"QZ Default ZPL\",\n \"pages\": [}", "line 2, column 12: not valid JSON"},
        {"{\"model\": \"No Such Model\"}", "model: unknown model \"No Such Model\" (known: "},
        {"{\"model\": \"QZ Default ZPL\", \"pages\": []}", "pages: a job needs at least one page"},
        {"{\"model\": \"QZ Default ZPL\", \"pages\": [{\"objects\": [{\"kind\": \"circle\"}]}]}",
         "pages[0].objects[0].kind: unknown object kind \"circle\""},
        {"{\"model\": \"QZ Default ZPL\", \"pages\": [{\"copies\": \"two\"}]}",
         "pages[0].copies: expected an integer"},
        // A whole number past 32 bits is out of range, not another kind of value.
        {"{\"model\": \"QZ Default ZPL\", \"pages\": [{\"copies\": 5000000000}]}",
         "pages[0].copies: expected 1 to "},
        {"{\"model\": \"QZ Default ZPL\", \"record\": {\"PaperWidth\": -5000000000}}",
         "record.PaperWidth: expected -2147483648 to 2147483647"},
        {"{\"model\": \"QZ Default ZPL\", \"record\": {\"FeedMode\": true}}",
         "record.FeedMode: expected an integer"},
        // Passwords and hexadecimal tag data go into commands as they are.
        {"{\"model\": \"QZ Industrial 300 RFID\", \"pages\": [{}, {\"objects\": [{\"kind\": "
         "\"rfid\", \"data\": \"AB\", \"epcGen2\": true, \"lockPassword\": \"1234^XZ1\", "
         "\"access\": {\"epc\": \"lock\"}}]}]}",
         "pages[1].objects[0]: the RFID lock password must be eight hexadecimal digits"},
        {"{\"model\": \"QZ Industrial 300 RFID\", \"pages\": [{\"objects\": [{\"kind\": "
         "\"rfid\", \"data\": \"12~JA\", \"tagFormat\": \"hex\"}]}]}",
         "pages[0].objects[0]: the RFID data must be an even number of hexadecimal digits"},
        {"{\"model\": \"QZ Industrial 300 RFID\", \"pages\": [{\"objects\": [{\"kind\": "
         "\"rfid\", \"data\": \"AB\", \"unlockPassword\": \"~JR\"}]}]}",
         "pages[0].objects[0]: the RFID unlock password must be hexadecimal digits"},
        {"{\"model\": \"QZ Default ZPL\", \"pages\": [{\"objects\": [{\"kind\": \"rfid\", "
         "\"data\": \"AB\", \"segment\": \"kill\"}]}]}",
         "pages[0].objects[0].segment: expected a number or one of epc, tid"},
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
        {"{\"model\": \"Epson CW-C4000\", \"pages\": [{\"objects\": [{\"kind\": \"picture\", "
         "\"x\": 0, \"y\": 0}]}]}",
         "pages[0].objects[0].file: missing"},
        {"{\"model\": \"Epson CW-C4000\", \"pages\": [{\"objects\": [{\"kind\": \"picture\", "
         "\"x\": 0, \"y\": 0, \"file\": \"no_such_picture.png\"}]}]}",
         "pages[0].objects[0].file: cannot read no_such_picture.png"},
        {"{\"model\": \"Epson CW-C4000\", \"pages\": [{\"objects\": [{\"kind\": \"picture\", "
         "\"x\": 0, \"y\": 0, \"file\": \"not_a_picture.png\"}]}]}",
         "pages[0].objects[0].file: not_a_picture.png: not an image file"},
    };
    std::ofstream((testenv::ArtifactsDir() + L"\\not_a_picture.png").c_str(), std::ios::binary)
        << "\x89PNG but nothing after";
    int index = 0;
    for (const Case& c : cases) {
        std::wstring out;
        std::string output;
        EXPECT_EQ(
            RunOnText(testenv::UniqueName(L"bad") + std::to_wstring(index++), c.text, out, output),
            2u)
            << c.text;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_FALSE(testenv::FileExists(out)) << c.text;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((out + L".part-*").c_str(), &found);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a partial file was left for " << c.text;
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
    }
}

// What a job must be whatever its description held: every format opened and closed once
// (^XA and ^XZ alternate) and no control command after the setup block (the first format).
void ExpectNoCommandFromData(const std::string& job, const std::string& what) {
    size_t at = 0;
    bool open = false;
    for (;;) {
        const size_t a = job.find("^XA", at), z = job.find("^XZ", at);
        if (a == std::string::npos && z == std::string::npos)
            break;
        const bool isOpen = a < z;
        EXPECT_NE(isOpen, open) << what << ": a stray " << (isOpen ? "^XA" : "^XZ") << " at "
                                << std::min(a, z);
        open = isOpen;
        at = std::min(a, z) + 3;
    }
    EXPECT_FALSE(open) << what << ": a format left open";
    const size_t setupEnd = job.find("^XZ");
    ASSERT_NE(setupEnd, std::string::npos) << what;
    EXPECT_EQ(job.find('~', setupEnd), std::string::npos) << what << ": a raw ~ after the setup";
    for (const char* command : {"~JR", "^ID", "^DF", "^XF"})
        EXPECT_EQ(job.find(command), std::string::npos) << what << ": " << command;
}

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::string Utf8(const std::wstring& wide) {
    std::string out(wide.size() * 4, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      &out[0], static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return out;
}

// Characters of a double-byte code page whose second byte is "^", "~" or "\", as UTF-8 (the
// framework hands them over in the code page), followed by commands in plain text;
// escapedPairs is how the job must carry them.
std::string HostileDoubleByteText(uint32_t codePage, std::string& escapedPairs) {
    std::wstring text;
    for (const char lead : {'\x81', '\x88', '\xA4'})
        for (const char trail : {'^', '~', '\\'}) {
            const char pair[2] = {lead, trail};
            wchar_t wide[2];
            if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, pair, 2, wide, 2) == 1) {
                text += wide[0];
                static const char hex[] = "0123456789ABCDEF";
                for (const char byte : pair) {
                    escapedPairs += '\\';
                    escapedPairs += hex[static_cast<uint8_t>(byte) >> 4];
                    escapedPairs += hex[byte & 0x0F];
                }
                text += L"XZ";
                escapedPairs += "XZ";
            }
        }
    if (escapedPairs.empty()) {
        // No character ends in a prefix here (949): a whole pair, then "^" on its own.
        wchar_t wide[2];
        if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, "\xB0\xA1", 2, wide, 2) == 1) {
            text += wide[0];
            text += L"^XZ";
            escapedPairs = "\xB0\xA1\\5EXZ";
        }
    }
    return Utf8(text) + "^XZ~JR";
}

std::string TextPage(const std::string& object, const std::string& page = "") {
    return "{\"model\": \"QZ Default ZPL\", " + page +
           "\"pages\": [{\"objects\": [{\"kind\": "
           "\"text\", " +
           object + "}]}]}";
}

// The host speaks of the paths its user gave, under wine their Unix names, and says why a
// description could not be read.
TEST(PrintHost, MessagesNameTheUsersOwnPathsAndWhyAFileCouldNotBeRead) {
    const char* artifacts = std::getenv("SUITE_ARTIFACTS");
    ASSERT_NE(artifacts, nullptr);
    const std::string unixFolder = artifacts;
    const std::wstring folder = testenv::UniqueName(L"folder");
    CreateDirectoryW((testenv::ArtifactsDir() + L"\\" + folder).c_str(), nullptr);
    const std::wstring out = testenv::ArtifactsDir() + L"\\paths.zpl";
    const std::string unixOut = unixFolder + "/paths.zpl";
    struct Case {
        std::wstring description;
        DWORD code;
        std::string message;
    } cases[] = {
        {L"nothere.json", 2, "cannot read " + unixFolder + "/nothere.json: no such file"},
        {folder, 2, "cannot read " + unixFolder + "/" + Utf8(folder) + ": it is a folder"},
        {L"bad_path.json", 2, unixFolder + "/bad_path.json: line 1, column 2: not valid JSON"},
        {L"good_path.json", 0, "wrote "},
        // The known models follow the one asked for.
        {L"unknown_model.json", 2, "(known: "},
        {L"unknown_model.json", 2, "QZ Default ZPL"},
    };
    WriteDescription(L"unknown_model.json", "{\"model\": \"No Such Model\"}");
    WriteDescription(L"bad_path.json", "{");
    WriteDescription(L"good_path.json", "{\"model\": \"QZ Default ZPL\"}");
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(RunHost(L"--out \"" + out + L"\" \"" + testenv::ArtifactsDir() + L"\\" +
                              c.description + L"\"",
                          output),
                  c.code)
            << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_EQ(output.find("Z:\\"), std::string::npos) << output;
        if (c.code == 0) {
            // The whole path, up to the line's end.
            const size_t at = output.find(" bytes to " + unixOut);
            ASSERT_NE(at, std::string::npos) << output;
            const size_t end = at + std::string(" bytes to ").size() + unixOut.size();
            EXPECT_TRUE(end < output.size() && (output[end] == '\r' || output[end] == '\n'))
                << output;
        }
    }
    // An output that cannot be made is named as asked for, not by its temporary name.
    std::string output;
    EXPECT_EQ(RunHost(L"--out \"" + testenv::ArtifactsDir() + L"\\nofolder\\x.zpl\" \"" +
                          testenv::ArtifactsDir() + L"\\good_path.json\"",
                      output),
              1u);
    EXPECT_NE(
        output.find("cannot create " + unixFolder + "/nofolder/x.zpl: its folder does not exist"),
        std::string::npos)
        << output;
    EXPECT_EQ(output.find(".part"), std::string::npos) << output;
    RemoveDirectoryW((testenv::ArtifactsDir() + L"\\" + folder).c_str());
    DeleteFileW(out.c_str());
}

TEST(PrintHost, HostileDescriptionsEndInAClearErrorOrInAJobWhoseDataStaysData) {
    const std::string deepLists =
        "{\"model\": \"QZ Default ZPL\", \"pages\": " + Repeat("[", 100000) + Repeat("]", 100000) +
        "}";
    const std::string deepObjects =
        "{\"model\": \"QZ Default ZPL\", \"x\": " + Repeat("{\"a\": ", 100000) + "1" +
        Repeat("}", 100000) + "}";
    struct Case {
        std::string what;
        std::string text;
        const char* message;  // nullptr: a job is written
        std::string inJob;    // what the job holds, when not empty
    };
    std::vector<Case> cases = {
        {"100000 nested lists", deepLists, "nested deeper than 64 levels", ""},
        {"100000 nested objects", deepObjects, "nested deeper than 64 levels", ""},
        {"a text over the limit", TextPage("\"text\": \"" + Repeat("A", (16u << 20) + 1) + "\""),
         "pages[0].objects[0].text: longer than 16777216 bytes", ""},
        {"a large text of commands", TextPage("\"text\": \"" + Repeat("^XZ~JR", 100000) + "\""),
         nullptr, "^FH\\^FD\\5EXZ\\7EJR\\5EXZ"},
        {"NUL in a text", TextPage("\"text\": \"A\\u0000^XZ~JR\""), nullptr, ""},
        {"invalid UTF-8", TextPage("\"text\": \"A\xFF\xFE^XZ\""), "not valid JSON", ""},
        {"an origin far off the label", TextPage("\"text\": \"A\", \"x\": 2147483647"),
         "pages[0].objects[0].x: expected -32000 to 32000", ""},
        {"an origin past the integers", TextPage("\"text\": \"A\", \"y\": -2147483649"),
         "pages[0].objects[0].y: expected -32000 to 32000", ""},
        {"a font height of 2^31", TextPage("\"text\": \"A\", \"height\": 2147483648"),
         "pages[0].objects[0].height: expected 1 to 32000", ""},
        {"a box of negative size",
         "{\"model\": \"QZ Default ZPL\", \"pages\": [{\"objects\": [{\"kind\": \"box\", "
         "\"width\": -5, \"height\": 10}]}]}",
         "pages[0].objects[0].width: expected 0 to 32000", ""},
        {"copies times serial count past 2^32",
         "{\"model\": \"QZ Default ZPL\", \"pages\": [{\"type\": 1, \"copies\": 65536, "
         "\"serialCount\": 65536, \"serialized\": true}]}",
         nullptr, "^PQ99999999,0,65536,"},
        {"a stored format's hostile name",
         "{\"model\": \"QZ Default ZPL\", \"templateName\": \"Q^XZ~JR\", \"pages\": "
         "[{\"type\": 2}]}",
         "pages[0]: template name: Name \"Q^XZ~JR\" holds a command prefix", ""},
        {"a recalled format's hostile name",
         "{\"model\": \"QZ Default ZPL\", \"templateName\": \"A,B\", \"pages\": [{\"type\": 4}]}",
         "pages[0]: template name: Name \"A,B\" holds a parameter separator", ""},
        {"a hostile font name", TextPage("\"text\": \"A\", \"font\": \"Q^XZ~JR\""), nullptr,
         "^A0N,"},
        {"a hostile font file", TextPage("\"text\": \"A\", \"fontFile\": \"E:~JR^XZ.TTF\""),
         nullptr, "^A0N,"},
    };
    const struct {
        uint32_t codePage;
        const char* select;
    } doubleByte[] = {{932, "15"}, {936, "26"}, {949, "26"}, {950, "26"}};
    for (const auto& page : doubleByte) {
        std::string escaped;
        const std::string text = HostileDoubleByteText(page.codePage, escaped);
        cases.push_back({"code page " + std::to_string(page.codePage),
                         TextPage("\"text\": \"" + text +
                                  "\", \"windowsCodePage\": " + std::to_string(page.codePage) +
                                  ", \"codePageSelect\": \"" + page.select + "\""),
                         nullptr, escaped});
    }
    int index = 0;
    for (const Case& c : cases) {
        std::wstring out;
        std::string output;
        const DWORD code = RunOnText(testenv::UniqueName(L"hostile") + std::to_wstring(index++),
                                     c.text, out, output);
        if (c.message) {
            EXPECT_EQ(code, 2u) << c.what << ": " << output.substr(0, 400);
            EXPECT_NE(output.find(c.message), std::string::npos)
                << c.what << ": " << output.substr(0, 400);
            EXPECT_FALSE(testenv::FileExists(out)) << c.what;
            continue;
        }
        ASSERT_EQ(code, 0u) << c.what << ": " << output.substr(0, 400);
        const std::string job = testenv::ReadFileBytes(out);
        DeleteFileW(out.c_str());
        ExpectNoCommandFromData(job, c.what);
        if (!c.inJob.empty()) {
            EXPECT_NE(job.find(c.inJob), std::string::npos) << c.what << ": " << job.substr(0, 800);
        }
    }
}

// A description file larger than any description is refused before it is read.
TEST(PrintHost, RefusesAHugeDescriptionBeforeReadingIt) {
    const std::wstring path =
        testenv::ArtifactsDir() + L"\\" + testenv::UniqueName(L"huge") + L".json";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 2200LL << 20;  // sparse: nothing is written
    EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
    const std::wstring out = path + L".zpl";
    std::string output;
    EXPECT_EQ(RunHost(L"--out \"" + out + L"\" \"" + path + L"\"", output), 2u) << output;
    EXPECT_NE(output.find("larger than 67108864 bytes"), std::string::npos) << output;
    EXPECT_FALSE(testenv::FileExists(out));
    DeleteFileW(path.c_str());
}

// A printer that stops reading or closes early fails the job with its address named, within
// the write time-out; a printer that reads gets the whole of a 10 MB job.
TEST(PrintHost, SendFailsOnAStalledOrClosingPrinterAndDeliversALargeJobWhole) {
    const std::wstring description =
        WriteDescription(testenv::UniqueName(L"large") + L".json",
                         TextPage("\"text\": \"" + Repeat("0123456789", 1u << 20) + "\""));
    const std::wstring out =
        testenv::ArtifactsDir() + L"\\" + testenv::UniqueName(L"large") + L".zpl";
    std::string output;
    ASSERT_EQ(RunHost(L"--out \"" + out + L"\" \"" + description + L"\"", output), 0u) << output;
    const std::string job = testenv::ReadFileBytes(out);
    DeleteFileW(out.c_str());
    ASSERT_GT(job.size(), 10u << 20);

    for (const auto behaviour : {LoopbackListener::Stalls, LoopbackListener::ClosesEarly}) {
        LoopbackListener printer(behaviour);
        const std::string address = "127.0.0.1:" + std::to_string(printer.Port());
        EXPECT_EQ(RunHost(L"--send " + std::wstring(address.begin(), address.end()) + L" \"" +
                              description + L"\"",
                          output),
                  1u)
            << output;
        EXPECT_NE(output.find("the job could not be delivered"), std::string::npos) << output;
        EXPECT_NE(output.find(address), std::string::npos) << output;
    }
    LoopbackListener printer;
    ASSERT_EQ(RunHost(L"--send 127.0.0.1:" + std::to_wstring(printer.Port()) + L" \"" +
                          description + L"\"",
                      output),
              0u)
        << output;
    EXPECT_TRUE(printer.Bytes() == job) << "the printer did not get the job whole";
    DeleteFileW(description.c_str());
}

// A printer that resets the connection before it took the whole job, at once or while the
// host waits for its close, fails the job with its address and the bytes it was given; the
// table of what it stores is then forgotten, and a recall says so. One that takes the job
// keeps what it stored.
TEST(PrintHost, AJobThePrinterCutIsAFailureAndItsTableIsForgotten) {
    const std::wstring printer = testenv::UniqueName(L"CutPrinter");
    const std::string name = OString(printer).ToUtf8();
    auto job = [&](const char* templateName, int type, const std::string& text) {
        return "{\"model\": \"QZ Default ZPL\", \"printer\": \"" + name +
               "\", \"templateName\": \"" + templateName +
               "\", \"pages\": [{\"type\": " + std::to_string(type) +
               ", \"objects\": [{\"kind\": \"text\", \"text\": \"" + text + "\"}]}]}";
    };
    std::wstring out;
    std::string output;
    ASSERT_EQ(0u, RunOnText(L"cut_kept", job("KEPT", 2, "kept"), out, output)) << output;
    for (const auto behaviour : {LoopbackListener::ClosesEarly, LoopbackListener::ClosesLater}) {
        LoopbackListener cutting(behaviour);
        const std::string address = "127.0.0.1:" + std::to_string(cutting.Port());
        const std::wstring description = WriteDescription(
            testenv::UniqueName(L"cut") + L".json", job("CUT", 2, Repeat("0123456789", 20000)));
        EXPECT_EQ(1u, RunHost(L"--send " + std::wstring(address.begin(), address.end()) + L" \"" +
                                  description + L"\"",
                              output))
            << output;
        DeleteFileW(description.c_str());
        EXPECT_NE(std::string::npos,
                  output.find("the printer at " + address + " reset the connection after "))
            << output;
        for (const char* recalled : {"CUT", "KEPT"}) {
            EXPECT_EQ(2u, RunOnText(L"cut_recall", job(recalled, 4, ""), out, output));
            EXPECT_NE(std::string::npos,
                      output.find(std::string("recall of template \"") + recalled +
                                  "\": the printer's table was forgotten after a send that failed"))
                << output;
        }
    }
    LoopbackListener taking;
    const std::wstring description =
        WriteDescription(testenv::UniqueName(L"cut") + L".json", job("TAKEN", 2, "taken"));
    ASSERT_EQ(0u, RunHost(L"--send 127.0.0.1:" + std::to_wstring(taking.Port()) + L" \"" +
                              description + L"\"",
                          output))
        << output;
    DeleteFileW(description.c_str());
    EXPECT_NE(std::string::npos, taking.Bytes().find("^DFR:KTFMT000.ZPL"));
    ASSERT_EQ(0u, RunOnText(L"cut_recall_taken", job("TAKEN", 4, ""), out, output)) << output;
    EXPECT_NE(std::string::npos, testenv::ReadFileBytes(out).find("^XFR:KTFMT000.ZPL"));
    RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                   (std::wstring(ORegistry::kDefaultBase) + L"\\" + printer).c_str());
}

// A format this host deleted from the printer to make room is refused by a later recall with
// that reason, not as one the printer was never given.
TEST(PrintHost, ARecallOfAFormatRemovedToMakeRoomSaysSo) {
    const std::wstring printer = testenv::UniqueName(L"RoomPrinter");
    const std::string name = OString(printer).ToUtf8();
    // Three 4x6 graphics of 124 KB each: the third does not fit beside the other two.
    const char* templates[] = {"ROOM_A", "ROOM_B", "ROOM_C"};
    for (int i = 0; i < 3; ++i) {
        std::string pbm = "P4\n812 1218\n";
        for (size_t b = 0; b < 102u * 1218u; ++b)
            pbm += static_cast<char>((b * (i + 3)) >> 3);
        std::ofstream((testenv::ArtifactsDir() + L"\\room" + std::to_wstring(i) + L".pbm").c_str(),
                      std::ios::binary)
            << pbm;
    }
    auto job = [&](int i, int type) {
        return "{\"model\": \"QZ Default ZPL\", \"printer\": \"" + name +
               "\", \"templateName\": \"" + templates[i] +
               "\", \"record\": {\"PaperWidth\": 101600, \"PaperLength\": 152400}, "
               "\"pages\": [{\"type\": " +
               std::to_string(type) + ", \"objects\": [" +
               (type == 4 ? std::string()
                          : "{\"kind\": \"image\", \"x\": 0, \"y\": 0, \"file\": \"room" +
                                std::to_string(i) + ".pbm\"}") +
               "]}]}";
    };
    std::wstring out;
    std::string output;
    std::string third;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0u, RunOnText(L"room_store", job(i, 2), out, output)) << output;
        third = testenv::ReadFileBytes(out);
    }
    EXPECT_NE(std::string::npos, third.find("^IDR:KTFMT000.ZPL")) << "ROOM_A made room";
    EXPECT_EQ(2u, RunOnText(L"room_recall", job(0, 4), out, output));
    EXPECT_NE(std::string::npos,
              output.find("recall of template \"ROOM_A\": this host removed that format from "
                          "the printer to make room"))
        << output;
    ASSERT_EQ(0u, RunOnText(L"room_recall", job(2, 4), out, output)) << output;
    RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                   (std::wstring(ORegistry::kDefaultBase) + L"\\" + printer).c_str());
}

// "Settings:" values of a description hold for its job only; storing them is asked for.
TEST(PrintHost, ANamedPrintersSettingsStayAsTheyWereAfterAJobThatSetSome) {
    const std::wstring name = testenv::UniqueName(L"NamedPrinter");
    PrinterRegistry registry{OString(name)};
    ASSERT_TRUE(registry.SetByte(ZplSettings::kFormatPrefix, '^'));
    const std::string printer = OString(name).ToUtf8();
    const std::string settings =
        "\"printer\": \"" + printer + "\", \"settings\": {\"Format Instruction Prefix\": 36}, ";
    const std::wstring out =
        testenv::ArtifactsDir() + L"\\" + testenv::UniqueName(L"named") + L".zpl";
    std::string output;
    for (const bool store : {false, true}) {
        const std::wstring description = WriteDescription(
            testenv::UniqueName(L"named") + L".json",
            TextPage("\"text\": \"A\"", settings + (store ? "\"storeSettings\": true, " : "")));
        ASSERT_EQ(RunHost(L"--out \"" + out + L"\" \"" + description + L"\"", output), 0u)
            << output;
        EXPECT_EQ(testenv::ReadFileBytes(out).rfind("$XA", 0), 0u)
            << "the job uses the description's prefix";
        EXPECT_EQ(PrinterRegistry(OString(name)).GetByte(ZplSettings::kFormatPrefix, 0),
                  store ? '$' : '^')
            << (store ? "stored when asked" : "the printer's own prefix is unchanged");
        DeleteFileW(description.c_str());
    }
    // A plain job for the printer after all that follows what the printer has stored.
    const std::wstring plain =
        WriteDescription(testenv::UniqueName(L"plain") + L".json",
                         TextPage("\"text\": \"~JR\"", "\"printer\": \"" + printer + "\", "));
    PrinterRegistry(OString(name)).SetByte(ZplSettings::kFormatPrefix, '^');
    ASSERT_EQ(RunHost(L"--out \"" + out + L"\" \"" + plain + L"\"", output), 0u) << output;
    const std::string job = testenv::ReadFileBytes(out);
    EXPECT_EQ(job.rfind("^XA", 0), 0u) << job;
    EXPECT_NE(job.find("\\7EJR"), std::string::npos) << job;
    RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                   (std::wstring(ORegistry::kDefaultBase) + L"\\" + name).c_str());
    DeleteFileW(plain.c_str());
    DeleteFileW(out.c_str());
}

std::wstring PrinterKey(const std::wstring& name) {
    return std::wstring(ORegistry::kDefaultBase) + L"\\" + name;
}

// A record saved for a printer is taken only when it is the module's: of its registry type
// and size, and with its own size and version words; anything else ends the job with the
// printer named, and no file.
TEST(PrintHost, ASavedRecordIsTakenOnlyWhenItIsTheModulesOwn) {
    const std::wstring name = testenv::UniqueName(L"RecordPrinter");
    const std::string printer = OString(name).ToUtf8();
    printtest::DeviceFixture module;
    extconfig& own = module.device.Config();
    own.Framework.PaperWidth = 50800;  // 2 in: ^PW406 shows the record was taken
    std::string good(reinterpret_cast<const char*>(&own), sizeof(extconfig));
    good.resize(extconfig::kReportedSize, '\0');
    std::string random(extconfig::kReportedSize, '\0');
    uint32_t seed = 2024;
    for (char& c : random)
        c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    const struct {
        const char* what;
        uint32_t type;  // 0: no value saved
        std::string bytes;
        const char* message;  // nullptr: printed
    } cases[] = {
        {"missing", 0, "", nullptr},
        {"short", REG_BINARY, "short", "is 5 bytes of registry type 3"},
        {"of another type", REG_SZ, good, "of registry type 1"},
        {"zeros", REG_BINARY, std::string(extconfig::kReportedSize, '\0'),
         "says size 0 and version 0; the print module's record says size 1060 and version 1"},
        {"0xFF bytes", REG_BINARY, std::string(extconfig::kReportedSize, '\xFF'),
         "says size 4294967295 and version 4294967295"},
        {"random", REG_BINARY, random, "; the print module's record says size 1060"},
        {"the module's own", REG_BINARY, good, nullptr},
    };
    for (const auto& c : cases) {
        PrinterRegistry registry{OString(name)};
        registry.DeleteValue(L"Settings:Driver Configuration");
        if (c.type) {
            ASSERT_TRUE(registry.SetRaw(L"Settings:Driver Configuration", c.type, c.bytes.data(),
                                        static_cast<uint32_t>(c.bytes.size())));
        }
        std::wstring out;
        std::string output;
        const DWORD code = RunOnText(
            testenv::UniqueName(L"record"),
            TextPage("\"text\": \"A\"", "\"printer\": \"" + printer + "\", "), out, output);
        if (c.message) {
            EXPECT_EQ(1u, code) << c.what << ": " << output;
            EXPECT_NE(std::string::npos, output.find("the record saved for printer " + printer))
                << c.what << ": " << output;
            EXPECT_NE(std::string::npos, output.find(c.message)) << c.what << ": " << output;
            EXPECT_FALSE(testenv::FileExists(out)) << c.what;
            continue;
        }
        ASSERT_EQ(0u, code) << c.what << ": " << output;
        const bool narrow = testenv::ReadFileBytes(out).find("^PW406") != std::string::npos;
        EXPECT_EQ(c.type != 0, narrow) << c.what;
        DeleteFileW(out.c_str());
    }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, PrinterKey(name).c_str());
}

// A named printer's settings that are there but cannot be read end the job with what could
// not be read, and no file: none would print with the model's defaults. A printer that has
// none prints with them.
TEST(PrintHost, SettingsThatCannotBeReadEndTheJobWithWhatCouldNotBeRead) {
    const std::wstring name = testenv::UniqueName(L"LockedPrinter");
    const std::string printer = OString(name).ToUtf8();
    const std::string named = "\"printer\": \"" + printer + "\", ";
    const std::string ownSettings = named + "\"settings\": {\"Format Instruction Prefix\": 36}, ";
    const std::string denied = ": no access (permission denied)";
    const struct {
        const char* what;
        const wchar_t* locked;  // below the printer's key; null: nothing there
        const std::string& page;
        std::string message;  // empty: printed
    } cases[] = {
        {"no settings", nullptr, named, ""},
        {"no settings, the job's own", nullptr, ownSettings, ""},
        {"the printer's key", L"", named,
         "cannot read the settings of printer " + printer + denied},
        {"the printer's key, the job's own settings", L"", ownSettings,
         "cannot read the settings of printer " + printer + denied},
        {"a key below it, copied for the job's own settings", L"\\Settings\\RFID", ownSettings,
         "cannot copy the settings of printer " + printer + denied},
    };
    for (const auto& c : cases) {
        std::unique_ptr<testenv::LockedKey> locked;
        if (c.locked) {
            locked = std::make_unique<testenv::LockedKey>(HKEY_LOCAL_MACHINE,
                                                          PrinterKey(name) + c.locked);
            ASSERT_TRUE(locked->Locked()) << c.what;
        }
        std::wstring out;
        std::string output;
        const DWORD code = RunOnText(testenv::UniqueName(L"locked"),
                                     TextPage("\"text\": \"A\"", c.page), out, output);
        if (c.message.empty()) {
            EXPECT_EQ(0u, code) << c.what << ": " << output;
        } else {
            EXPECT_EQ(1u, code) << c.what << ": " << output;
            EXPECT_NE(std::string::npos, output.find("PrintHost: " + c.message))
                << c.what << ": " << output;
            EXPECT_FALSE(testenv::FileExists(out)) << c.what;
        }
        DeleteFileW(out.c_str());
        locked.reset();
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, PrinterKey(name).c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, PrinterKey(name).c_str());
    }
}

// A printer's settings and its table of stored formats live in the registry under its name:
// a name the registry cannot take is refused before the job runs, with no file and nothing
// stored.
TEST(PrintHost, APrinterNameTheRegistryCannotTakeIsRefusedBeforeTheJob) {
    const struct {
        std::string name;
        const char* message;
    } cases[] = {
        {std::string(70000, 'P'), "is 70000 characters; a printer name is at most 255"},
        {std::string(256, 'P'), "is 256 characters"},
        {"Left\\\\Right", "holds \"\\\", which a registry key's name cannot"},
        {"Tab\\tName", "holds a control character"},
    };
    for (const auto& c : cases) {
        std::wstring out;
        std::string output;
        const std::string page =
            "{\"model\": \"QZ Default ZPL\", \"printer\": \"" + c.name +
            "\", \"templateName\": \"NAMED\", \"pages\": [{\"type\": 2, \"objects\": "
            "[{\"kind\": \"text\", \"text\": \"A\"}]}]}";
        const DWORD code = RunOnText(testenv::UniqueName(L"name"), page, out, output);
        const std::string what =
            c.name.substr(0, 20) + "... (" + std::to_string(c.name.size()) + ")";
        EXPECT_EQ(2u, code) << what << ": " << output.substr(0, 400);
        EXPECT_NE(std::string::npos, output.find(": printer: ")) << what;
        EXPECT_NE(std::string::npos, output.find(c.message))
            << what << ": " << output.substr(0, 400);
        EXPECT_FALSE(testenv::FileExists(out)) << what;
    }
}

// A name the check passes is one every store keeps: its stored settings, its saved record and
// its table of stored formats are found again under it ("/" is an ordinary character there).
TEST(PrintHost, APrinterNameTheCheckPassesIsKeptByEveryStore) {
    const std::string unique = OString(testenv::UniqueName(L"")).ToUtf8();
    const std::string names[] = {"Shop/1" + unique, "a/b/c" + unique, "B\xC3\xBCro 2" + unique,
                                 std::string(255 - unique.size(), 'P') + unique};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 20));
        const std::wstring wide = OString::FromUtf8(name).str();
        auto job = [&](int type, const std::string& extra) {
            return "{\"model\": \"QZ Default ZPL\", \"printer\": \"" + name +
                   "\", \"templateName\": \"NAMED\", " + extra +
                   "\"pages\": [{\"type\": " + std::to_string(type) +
                   ", \"objects\": [{\"kind\": \"text\", \"text\": \"A\"}]}]}";
        };
        std::wstring out;
        std::string output;
        ASSERT_EQ(0u, RunOnText(L"kept_store",
                                job(2, "\"storeSettings\": true, \"settings\": "
                                       "{\"Format Instruction Prefix\": 36}, "),
                                out, output))
            << output;
        EXPECT_EQ(0u, testenv::ReadFileBytes(out).rfind("$XA", 0)) << "the stored prefix is used";
        PrinterRegistry registry{OString(wide)};
        EXPECT_EQ(36, registry.GetByte(L"Settings:Format Instruction Prefix", 0));
        // A later job finds the setting and the stored format under the name.
        ASSERT_EQ(0u, RunOnText(L"kept_recall", job(4, ""), out, output)) << output;
        const std::string recalled = testenv::ReadFileBytes(out);
        EXPECT_NE(std::string::npos, recalled.find("$XFR:KTFMT000.ZPL")) << recalled;
        // A saved record that is not the module's is refused under the name, as under any.
        ASSERT_TRUE(registry.SetBinary(L"Settings:Driver Configuration", "bad", 3));
        EXPECT_EQ(1u, RunOnText(L"kept_record", job(0, ""), out, output)) << output;
        EXPECT_NE(std::string::npos, output.find("the record saved for printer " + name)) << output;
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, PrinterKey(wide).c_str());
        DeleteFileW(out.c_str());
    }
}

// A description's texts are characters: handed to the module in what the printer takes,
// UTF-8 where it takes UTF-8 (native ZPL from firmware 14, ESC/Label), its own Code Page 850
// elsewhere, and refused by member and character where that cannot hold them. A code page
// the description names wins; ASCII text is left as it is.
TEST(PrintHost, TextsGoInTheEncodingThePrinterTakesOrAreRefusedByCharacter) {
    const std::string gruesse = "Gr\xC3\xBC\xC3\x9F"
                                "e";                       // "Grüße" in UTF-8
    const std::string omega = "\xCE\xA9";                  // "Ω"
    const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // "日本"
    const struct {
        const char* what;
        std::string description;
        std::string inJob;    // the text as the job carries it
        std::string message;  // empty: printed
    } cases[] = {
        {"Latin on the default model: Code Page 850", TextPage("\"text\": \"" + gruesse + "\""),
         "^CI13\r\n^A0N,30,30^FDGr\x81\xE1"
         "e^FS",
         ""},
        {"on a 7-bit line: the same bytes escaped",
         TextPage("\"text\": \"" + gruesse + "\"",
                  "\"settings\": {\"Require 7-Bit Compatible Data\": true}, "),
         "^CI13\r\n^A0N,30,30^FH\\^FDGr\\81\\E1"
         "e^FS",
         ""},
        {"the default model at firmware 15: UTF-8 under ^CI28",
         TextPage("\"text\": \"" + gruesse + "\"", "\"settings\": {\"Firmware Version\": 15}, "),
         "^CI28\r\n^A0N,30,30^FD" + gruesse + "^FS", ""},
        {"Japanese on an ESC/Label model: UTF-8 under ^F8",
         "{\"model\": \"Epson CW-C4000\", \"pages\": [{\"objects\": [{\"kind\": \"text\", "
         "\"text\": \"" +
             nihon + "\"}]}]}",
         "^F8^FD" + nihon + "^FS", ""},
        {"Greek on the kiosk model: refused",
         "{\"model\": \"QZ Kiosk 203\", \"pages\": [{\"objects\": [{\"kind\": \"text\", "
         "\"text\": \"" +
             omega + "\"}]}]}",
         "", "pages[0].objects[0].text: \"" + omega + "\" (U+03A9) is not in code page 850"},
        {"one part of several: refused by its place",
         TextPage("\"parts\": [{\"text\": \"a\"}, {\"text\": \"" + nihon + "\"}]"), "",
         "pages[0].objects[0].parts[1].text: \"\xE6\x97\xA5\" (U+65E5)"},
        {"a character beyond the 16-bit range", TextPage("\"text\": \"\xF0\x9F\x98\x80\""), "",
         "\"\xF0\x9F\x98\x80\" (U+1F600) is not in code page 850"},
        {"an explicit code page wins",
         TextPage("\"text\": \"" + gruesse + "\", \"codePageSelect\": \"0\""),
         "^CI0\r\n^A0N,30,30^FD" + gruesse + "^FS", ""},
        {"ASCII as it is", TextPage("\"text\": \"Plain\""), "^CI0\r\n^A0N,30,30^FDPlain^FS", ""},
    };
    for (const auto& c : cases) {
        std::wstring out;
        std::string output;
        const DWORD code = RunOnText(testenv::UniqueName(L"text"), c.description, out, output);
        if (!c.message.empty()) {
            EXPECT_EQ(2u, code) << c.what << ": " << output;
            EXPECT_NE(std::string::npos, output.find(c.message)) << c.what << ": " << output;
            EXPECT_FALSE(testenv::FileExists(out)) << c.what;
            continue;
        }
        ASSERT_EQ(0u, code) << c.what << ": " << output;
        const std::string job = testenv::ReadFileBytes(out);
        EXPECT_NE(std::string::npos, job.find(c.inJob)) << c.what << ":\n" << job;
        DeleteFileW(out.c_str());
    }
}

}  // namespace

namespace {

// The text between from and the next "^FS" after it, each occurrence in order.
std::vector<std::string> Between(const std::string& job, const std::string& from) {
    std::vector<std::string> found;
    for (size_t at = job.find(from); at != std::string::npos; at = job.find(from, at + 1)) {
        const size_t start = at + from.size();
        found.push_back(job.substr(start, job.find("^FS", start) - start));
    }
    return found;
}

// Each ^XA..^XZ format of a job, and each stored body (after ^DF name^FS) on its own.
std::vector<std::string> Formats(const std::string& job) {
    std::vector<std::string> formats;
    for (size_t at = job.find("^XA"); at != std::string::npos; at = job.find("^XA", at + 1))
        formats.push_back(job.substr(at, job.find("^XZ", at) + 3 - at));
    return formats;
}

// Every barcode command of a format is preceded in that format by a ^BY of the module.
void ExpectModuleInEveryFormat(const std::string& job, const std::string& by,
                               const std::string& what) {
    int barcodes = 0;
    for (const std::string& format : Formats(job)) {
        const size_t barcode = format.find("^BC");
        if (barcode == std::string::npos)
            continue;
        ++barcodes;
        const size_t module = format.find(by);
        EXPECT_TRUE(module != std::string::npos && module < barcode) << what << ":\n" << format;
    }
    EXPECT_EQ(2, barcodes) << what << ": the stored and the printed barcode";
}

std::string BarcodePage(int type, const std::string& text) {
    return "{\"type\": " + std::to_string(type) +
           ", \"objects\": [{\"kind\": \"barcode\", \"x\": 40, \"y\": 40, \"symbology\": "
           "\"code128\", \"data\": \"12345678\", \"module\": 3, \"height\": 80}, "
           "{\"kind\": \"text\", \"x\": 40, \"y\": 200, \"font\": \"0\", \"height\": 30, "
           "\"codePageSelect\": \"17;8\", \"text\": \"" +
           text + "\"}]}";
}

}  // namespace

// A reversed label (the record's option 4) ends its fields with the page-sized box under ^LRY
// and ^LRN after it; without the option the same page has none. Both jobs are kept for the
// renderer (stored_format_render_check.py draws one as the other's inverse).
TEST(PrintHost, AReversedLabelEndsItsFieldsWithThePageBoxUnderReversePrinting) {
    const std::string page =
        "\"pages\": [{\"objects\": [{\"kind\": \"text\", \"x\": 40, \"y\": 45, \"font\": \"0\", "
        "\"height\": 60, \"text\": \"Reversed\"}, {\"kind\": \"box\", \"x\": 40, \"y\": 150, "
        "\"width\": 300, \"height\": 100, \"thickness\": 6}]}]}";
    for (int options : {0, 4}) {
        std::wstring out;
        std::string output;
        ASSERT_EQ(0u, RunOnText(options ? L"reversed_on" : L"reversed_off",
                                "{\"model\": \"QZ Default ZPL\", \"record\": {\"PaperWidth\": "
                                "50800, \"PaperLength\": 25400, \"Options\": " +
                                    std::to_string(options) + "}, " + page,
                                out, output))
            << output;
        const std::string job = testenv::ReadFileBytes(out);
        const std::string box = "^LRY^FO0,0\r\n^GB406,203,203^FS\r\n^LRN";
        EXPECT_EQ(options ? 1u : 0u, Between(job, "^LRY").size()) << job;
        if (options) {
            EXPECT_NE(std::string::npos, job.find(box)) << job;
        }
    }
}

// A stored format writes its own ^BY and ^CI, and what it wrote does not count for the pages
// after it: store then print and print then store, with the same module width each time. The
// jobs are kept for the renderer, which draws every barcode the same width.
TEST(PrintHost, StoredFormatsCarryTheirOwnBarcodeAndTextStateAndLeaveNoneBehind) {
    const struct {
        const wchar_t* stem;
        std::string pages;
    } orders[] = {
        {L"stored_widths_store_first", BarcodePage(2, "stored") + ", " + BarcodePage(0, "printed") +
                                           ", " + "{\"type\": 4, \"objects\": []}"},
        {L"stored_widths_print_first", BarcodePage(0, "printed") + ", " + BarcodePage(2, "stored") +
                                           ", " + "{\"type\": 4, \"objects\": []}"},
    };
    for (const auto& order : orders) {
        std::wstring out;
        std::string output;
        ASSERT_EQ(0u, RunOnText(order.stem,
                                "{\"model\": \"QZ Default ZPL\", \"settings\": {\"Firmware "
                                "Version\": 15}, \"templateName\": \"WIDTHS\", \"record\": "
                                "{\"PaperWidth\": 101600, \"PaperLength\": 50800}, \"pages\": [" +
                                    order.pages + "]}",
                                out, output))
            << output;
        const std::string job = testenv::ReadFileBytes(out);
        const std::string what = OString(order.stem).ToUtf8();
        ExpectModuleInEveryFormat(job, "^BY3", what);
        int texts = 0;
        for (const std::string& format : Formats(job)) {
            if (format.find("^A0N") == std::string::npos)
                continue;
            ++texts;
            EXPECT_NE(std::string::npos, format.find("^CI28")) << what << ":\n" << format;
        }
        EXPECT_EQ(2, texts) << what;
        EXPECT_EQ(1u, Between(job, "^XF").size()) << what << ": the recall";
    }
}

// Three jobs for one printer: FIRST stored, SECOND stored, FIRST recalled. Each name keeps
// its own number on the printer across jobs (and so does each graphic), so the recall
// fetches FIRST; a name the printer was never given is refused, and a new printer starts
// empty.
TEST(PrintHost, ARecallInALaterJobPrintsTheTemplateItNames) {
    const std::wstring printer = testenv::UniqueName(L"CachePrinter");
    const std::string name = OString(printer).ToUtf8();
    std::ofstream((testenv::ArtifactsDir() + L"\\first.pbm").c_str())
        << "P1 8 2\n1 0 1 0 1 0 1 0\n0 1 0 1 0 1 0 1\n";
    std::ofstream((testenv::ArtifactsDir() + L"\\second.pbm").c_str())
        << "P1 8 2\n1 1 0 0 1 1 0 0\n0 0 1 1 0 0 1 1\n";
    auto job = [&](const char* templateName, int type, const std::string& objects) {
        return "{\"model\": \"QZ Default ZPL\", \"printer\": \"" + name +
               "\", \"templateName\": \"" + templateName +
               "\", \"record\": {\"PaperWidth\": 101600, \"PaperLength\": 50800}, "
               "\"pages\": [{\"type\": " +
               std::to_string(type) + ", \"objects\": [" + objects + "]}]}";
    };
    auto objects = [](const char* text, const char* image) {
        return std::string("{\"kind\": \"text\", \"x\": 40, \"y\": 45, \"font\": \"0\", "
                           "\"height\": 40, \"text\": \"") +
               text + "\"}, {\"kind\": \"image\", \"x\": 40, \"y\": 120, \"file\": \"" + image +
               "\"}";
    };
    std::string jobs[3];
    const struct {
        const wchar_t* stem;
        std::string description;
    } runs[] = {
        {L"cache_store_first", job("FIRST", 2, objects("FIRST", "first.pbm"))},
        {L"cache_store_second", job("SECOND", 2, objects("SECOND", "second.pbm"))},
        {L"cache_recall_first", job("FIRST", 4, "")},
    };
    for (int i = 0; i < 3; ++i) {
        std::wstring out;
        std::string output;
        ASSERT_EQ(0u, RunOnText(runs[i].stem, runs[i].description, out, output)) << output;
        jobs[i] = testenv::ReadFileBytes(out);
    }
    const std::vector<std::string> first = Between(jobs[0], "^DF");
    const std::vector<std::string> second = Between(jobs[1], "^DF");
    const std::vector<std::string> recall = Between(jobs[2], "^XF");
    ASSERT_EQ(1u, first.size()) << jobs[0];
    ASSERT_EQ(1u, second.size()) << jobs[1];
    ASSERT_EQ(1u, recall.size()) << jobs[2];
    EXPECT_EQ("R:KTFMT000.ZPL", first[0]);
    EXPECT_EQ("R:KTFMT001.ZPL", second[0]) << "SECOND gets a number of its own";
    EXPECT_EQ(first[0], recall[0]) << "the recall fetches FIRST";
    // The stored bodies: FIRST's text and graphic, and SECOND's graphic under its own name.
    const size_t body = jobs[0].find("^DF");
    EXPECT_NE(std::string::npos, jobs[0].find("^FDFIRST", body));
    EXPECT_NE(std::string::npos, jobs[0].find("^XGR:KTGFX000.GRF", body));
    EXPECT_NE(std::string::npos, jobs[1].find("R:KTGFX001.GRF")) << jobs[1];
    EXPECT_EQ(std::string::npos, jobs[1].find("R:KTGFX000.GRF")) << "FIRST's graphic is kept";

    for (const char* unknown : {"THIRD"}) {
        std::wstring out;
        std::string output;
        EXPECT_EQ(2u, RunOnText(L"cache_recall_unknown", job(unknown, 4, ""), out, output));
        EXPECT_NE(std::string::npos,
                  output.find(std::string("recall of template \"") + unknown +
                              "\": the printer was never given a format of that name"))
            << output;
        EXPECT_FALSE(testenv::FileExists(out));
    }
    {
        std::wstring out;
        std::string output;
        ASSERT_EQ(0u, RunOnText(L"cache_recall_again", job("FIRST", 4, ""), out, output))
            << "a refused recall leaves the table as it was: " << output;
        EXPECT_EQ(recall, Between(testenv::ReadFileBytes(out), "^XF"));
    }
    // A job that fails reaches no printer and changes nothing of the table: the names stored
    // before it stay and its own are never added; so with a printer that never took the job.
    {
        std::string failing = job("THIRD", 2, objects("THIRD", "first.pbm"));
        failing.insert(failing.size() - 2, ", {\"objects\": [{\"kind\": \"rfid\", \"data\": "
                                           "\"ABC\", \"tagFormat\": \"hex\"}]}");
        std::wstring out;
        std::string output;
        EXPECT_EQ(2u, RunOnText(L"cache_failed_job", failing, out, output)) << output;
        EXPECT_NE(std::string::npos, output.find("the RFID data must be")) << output;
        EXPECT_FALSE(testenv::FileExists(out));

        const unsigned short nobody = testenv::UnusedLoopbackPort();
        const std::wstring unsent = WriteDescription(
            L"cache_unsent.json", job("FOURTH", 2, objects("FOURTH", "first.pbm")));
        EXPECT_EQ(1u,
                  RunHost(L"--send 127.0.0.1:" + std::to_wstring(nobody) + L" \"" + unsent + L"\"",
                          output))
            << output;
        EXPECT_NE(std::string::npos, output.find("the job could not be delivered")) << output;
        DeleteFileW(unsent.c_str());

        ASSERT_EQ(0u, RunOnText(L"cache_recall_after_failures", job("FIRST", 4, ""), out, output))
            << output;
        EXPECT_EQ(recall, Between(testenv::ReadFileBytes(out), "^XF"));
        for (const char* unstored : {"THIRD", "FOURTH"}) {
            EXPECT_EQ(2u, RunOnText(L"cache_recall_unstored", job(unstored, 4, ""), out, output));
            EXPECT_NE(std::string::npos, output.find("the printer was never given a format"))
                << unstored << ": " << output;
        }
    }
    // A table that does not read is dropped, never guessed from.
    {
        HKEY key = nullptr;
        ASSERT_EQ(
            ERROR_SUCCESS,
            RegOpenKeyExW(
                HKEY_LOCAL_MACHINE,
                (std::wstring(ORegistry::kDefaultBase) + L"\\" + printer + L"\\Cache").c_str(), 0,
                KEY_SET_VALUE, &key));
        const char garbage[] =
            "cache-table 1\nF 0 82 10 1 4649525354 - -\nF 0 82 10 2 4F54484552 - -\n";
        RegSetValueExW(key, L"Table", 0, REG_BINARY, reinterpret_cast<const BYTE*>(garbage),
                       sizeof(garbage) - 1);
        RegCloseKey(key);
        std::wstring out;
        std::string output;
        EXPECT_EQ(2u, RunOnText(L"cache_recall_dropped", job("FIRST", 4, ""), out, output))
            << "two templates under one number";
    }
    // Another printer has a table of its own.
    const std::wstring other = testenv::UniqueName(L"CachePrinter");
    std::string otherJob = job("FIRST", 4, "");
    otherJob.replace(otherJob.find(name), name.size(), OString(other).ToUtf8());
    std::wstring out;
    std::string output;
    EXPECT_EQ(2u, RunOnText(L"cache_recall_other", otherJob, out, output));
    for (const std::wstring& p : {printer, other})
        RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                       (std::wstring(ORegistry::kDefaultBase) + L"\\" + p).c_str());
}
