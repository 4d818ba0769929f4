// The printer file system against the fake printer on loopback and against canned replies:
// drives and free space, listings, uploads, the bytes of stores, copies and deletes, and
// names from the framework or a hostile printer's listing that must not reach a command.
#include "FileSystem_ZPL.h"
#include "query_test_support.h"

#include "DialogService.h"
#include "SpoolerInterface.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace querytest;

// The expected string joins the three listing queries, so it checks their order and that each
// drive is asked once with nothing else sent. A drive whose reply has no byte count still appears
// with -1, and GetDrives still answers FS_OK.
TEST(FileSystemZpl, DrivesAreTheModelsMemoryThenRamThenRomWithTheirFreeSpace) {
    TestPrinter p(kZplModel, FakePort("normal"));
    FileSystem_ZPL fs(&p.ui, &p.stream);
    std::vector<FSDriveEntry> drives;
    std::string sent = SentTo("normal", [&] { EXPECT_EQ(FS_OK, fs.GetDrives(drives)); });
    EXPECT_EQ("\x02^HWE:*.*\x03\x02^HWR:*.*\x03\x02^HWZ:*.*\x03", sent);
    const struct {
        const char* name;
        int64_t freeKB;
        const char* text;
        int32_t icon;
        uint32_t flags;
    } expected[] = {
        {"E:", 2, "Flash Memory", 510, 4 | 0x800},  // 1025 bytes
        {"R:", 1511, "RAM", 510, 4},
        {"Z:", -1, "ROM", 510, 4 | 0x100},  // no "bytes" in its reply
    };
    // The ASSERT leaves the test on a wrong count, so the loop never indexes past the end of
    // drives.
    ASSERT_EQ(3u, drives.size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].name, drives[i].Name.ToUtf8());
        // KB are rounded up: E:'s 1025 bytes are one more than 1024 and give 2, not 1.
        EXPECT_EQ(expected[i].freeKB, drives[i].FreeKB) << expected[i].name;
        EXPECT_EQ(expected[i].text, drives[i].DisplayText.ToUtf8());
        EXPECT_EQ(expected[i].icon, drives[i].IconId);
        EXPECT_EQ(expected[i].flags, drives[i].Flags);
        EXPECT_EQ(-1, drives[i].Reserved1);
        EXPECT_EQ(-1, drives[i].Reserved2);
    }
}

// The model's own memory list already holds R:, so RAM must not be added again. R: keeps the place
// the model gave it, ahead of E:, and ROM still comes last. Three requests for three drives show
// that the repeated letter costs no second query.
TEST(FileSystemZpl, ADriveTheModelListsBesideRamIsAskedAndListedOnce) {
    MemorySpooler sink;
    TestPrinter p(kRamModel, L"USB001", &sink);
    FileSystem_ZPL fs(&p.ui, &p.stream);
    std::vector<FSDriveEntry> drives;
    fs.GetDrives(drives);
    ASSERT_EQ(3u, drives.size());
    EXPECT_EQ("R:", drives[0].Name.ToUtf8());
    EXPECT_EQ("E:", drives[1].Name.ToUtf8());
    EXPECT_EQ("Z:", drives[2].Name.ToUtf8());
    EXPECT_EQ(3u, sink.Requests().size());
}

// 3221225472 bytes is above 2147483647, the signed 32-bit limit, and must give 3221225472 / 1024 =
// 3145728 KB. Twenty nines exceed even 64 bits and count as unknown. A count needs both the "-"
// before it and the word "bytes" after it; with either absent the answer is -1, which stays
// distinct from a full drive's 0.
TEST(FileSystemZpl, FreeSpaceIsCountedInSixtyFourBits) {
    const struct {
        std::string reply;
        int64_t freeKB;
    } cases[] = {
        {"\x02- 1025 bytes free\x03", 2},
        {"\x02- 1024 bytes free\x03", 1},
        {"\x02-0 bytes free\x03", 0},
        {"\x02- 3221225472 bytes free E:FLASH\x03\r\n", 3145728},  // 3 GB
        {"\x02- 1025 free\x03", -1},
        {"\x02 1025 bytes free\x03", -1},
        {"\x02- 99999999999999999999 bytes\x03", -1},
    };
    for (const auto& c : cases) {
        MemorySpooler sink;
        // The canned reply is tied to the exact query bytes, control characters included, so a
        // change in the query's form leaves the drive unanswered and the known sizes turn into -1.
        sink.SetReply("\x02^HWE:*.*\x03", c.reply);
        TestPrinter p(kZplModel, L"USB001", &sink);
        FileSystem_ZPL fs(&p.ui, &p.stream);
        OStringArray letters;
        letters.Add(L"E");
        // Letters go in without a colon, and the result holds one value for each letter asked,
        // here a vector of one.
        EXPECT_EQ(std::vector<int64_t>{c.freeKB}, fs.QueryDriveFreeSpace(letters)) << c.reply;
    }
}

// The drives come from the model, so GetDrives succeeds without a connection and only the free
// space is unknown. A listing or a delete depends on the printer itself and must report the
// failure, or the caller would take the drive for empty or the file for gone.
TEST(FileSystemZpl, ANotAnsweringPrinterGivesUnknownSpaceAndFailedChanges) {
    TestPrinter p(kZplModel, ClosedPort());
    FileSystem_ZPL fs(&p.ui, &p.stream);
    std::vector<FSDriveEntry> drives;
    EXPECT_EQ(FS_OK, fs.GetDrives(drives));
    for (const FSDriveEntry& d : drives)
        EXPECT_EQ(-1, d.FreeKB);
    FSDirectory dir;
    EXPECT_EQ(FS_FAILED, fs.GetDirectory(L"E:", dir));
    EXPECT_EQ(FS_FAILED, fs.DeleteFileW(L"E:LOGO.GRF"));
}

// A store puts the caller's name in place of the one inside the data, without its extension:
// R:SAMPLE.GRF becomes R:LOGO and the graphic's parameters stay as they were. A format is cut
// after its ^XZ and the line end that follows, so "rest" is not sent. A leading block without ^DF
// goes out unchanged, and the renaming happens in the block that has one.
TEST(FileSystemZpl, ChangesSendTheirCommandsByteForByte) {
    TestPrinter p(kZplModel, FakePort("normal"));
    FileSystem_ZPL fs(&p.ui, &p.stream);
    const struct {
        const char* what;
        std::function<int32_t()> call;
        const char* sent;
    } cases[] = {
        {"copy", [&] { return fs.CopyFileW(L"E:FORMAT1.ZPL", L"R:COPY.ZPL"); },
         "^XA^TOE:FORMAT1.ZPL,R:COPY.ZPL^XZ"},
        {"delete a drive", [&] { return fs.DeleteFileW(L"E:*"); }, "^XA^IDE:*.*^XZ"},
        {"delete a file", [&] { return fs.DeleteFileW(L"E:LOGO.GRF"); }, "^XA^IDE:LOGO.GRF^XZ"},
        {"backslashes go", [&] { return fs.DeleteFileW(L"E:\\LOGO.GRF"); }, "^XA^IDE:LOGO.GRF^XZ"},
        {"store a graphic",
         [&] { return fs.WriteFile(L"R:LOGO.GRF", "~DGR:SAMPLE.GRF,00004,001,FFFF0000"); },
         "~DGR:LOGO,00004,001,FFFF0000"},
        {"store a format",
         [&] { return fs.WriteFile(L"E:NEW.ZPL", "^XA^DFE:OLD.ZPL^FS^FO10,10^FDx^FS^XZ\r\nrest"); },
         "^XA^DFE:NEW^FS^FO10,10^FDx^FS^XZ\r\n"},
        {"a format block without DF is passed over",
         [&] { return fs.WriteFile(L"R:F.ZPL", "^XA^FDa^XZ^XA^DFR:OLD^FS^XZ"); },
         "^XA^FDa^XZ^XA^DFR:F^FS^XZ"},
    };
    for (const auto& c : cases) {
        // The start value differs from FS_OK, so a call that never ran cannot pass for a success.
        int32_t result = -1;
        std::string sent = SentTo("normal", [&] { result = c.call(); });
        EXPECT_EQ(FS_OK, result) << c.what;
        EXPECT_EQ(c.sent, sent) << c.what;
    }
}

// Moves over the fake's drives, whose listings follow the stores, copies and deletes sent to
// them: R: and E: take copies, B: is full, C: is not there, and A:'s listing goes unanswered
// once it holds a file. The source goes only when the destination lists a copy that was not
// there before.
TEST(FileSystemZpl, AMoveDeletesTheSourceOnlyOnceTheDestinationListsTheCopy) {
    TestPrinter p(kZplModel, FakePort("moves"));
    p.stream.SetQueryTimeout(1000);  // the silent listing
    FileSystem_ZPL fs(&p.ui, &p.stream);
    // Gives a drive's file names joined by blanks. A failed listing gives "unreadable" instead of
    // an empty string, so the table can tell a drive that did not answer from one that holds
    // nothing.
    auto listed = [&](const wchar_t* drive) {
        FSDirectory dir;
        if (fs.GetDirectory(drive, dir) != FS_OK)
            return std::string("unreadable");
        std::string names;
        for (const FSFileEntry& f : dir.Files)
            names += (names.empty() ? "" : " ") + f.Name.ToUtf8();
        return names;
    };
    const std::string graphic = "~DGR:SAMPLE.GRF,00004,001,FFFF0000";
    const struct {
        const char* what;
        const wchar_t* destination;
        const wchar_t* already;  // stored on the destination drive first
        int32_t result;
        // Tells whether ^TO was sent, not whether a file arrived: for the full and the absent
        // drive it is true although their listings stay empty. It is false where the move is
        // refused beforehand, because the destination is already listed or is the source in other
        // letter case.
        bool copied;
        const char* source;  // R:'s listing afterwards
        const char* target;  // the destination drive's listing afterwards
    } cases[] = {
        {"the copy landed", L"E:MOVED.GRF", nullptr, FS_OK, true, "", "MOVED.GRF"},
        {"named in small letters", L"E:\\moved.grf", nullptr, FS_OK, true, "", "MOVED.GRF"},
        {"a full drive", L"B:MOVED.GRF", nullptr, FS_FAILED, true, "MOVED.GRF", ""},
        {"a drive that is not there", L"C:MOVED.GRF", nullptr, FS_FAILED, true, "MOVED.GRF", ""},
        {"a listing that does not read", L"A:MOVED.GRF", nullptr, FS_FAILED, true, "MOVED.GRF",
         "unreadable"},
        {"a destination already there", L"E:OLD.GRF", L"E:OLD.GRF", FS_FAILED, false, "MOVED.GRF",
         "OLD.GRF"},
        {"the source itself", L"R:moved.grf", nullptr, FS_FAILED, false, "MOVED.GRF", "MOVED.GRF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake keeps its files from one case to the next, so each case starts by emptying the
        // drives. For A: this also makes the listing readable again, which the move needs for its
        // look at the destination before the copy. C: is left out since it does not exist.
        for (const wchar_t* drive : {L"R:*", L"E:*", L"B:*", L"A:*"})
            ASSERT_EQ(FS_OK, fs.DeleteFileW(drive));
        ASSERT_EQ(FS_OK, fs.WriteFile(L"R:MOVED.GRF", graphic));
        if (c.already) {
            ASSERT_EQ(FS_OK, fs.WriteFile(c.already, graphic));
        }
        ASSERT_EQ("MOVED.GRF", listed(L"R:"));
        int32_t result = -1;
        const std::string sent =
            SentTo("moves", [&] { result = fs.MoveFileW(L"R:MOVED.GRF", c.destination); });
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.copied, sent.find("^TO") != std::string::npos) << sent;
        OString to = c.destination;
        to.Replace(L"\\", L"");
        // A successful move is four steps in fixed order: list the destination, copy, list it
        // again, delete the source. The first listing shows that the name was free, so finding it
        // in the second proves the copy. The name is sent in the caller's letter case,
        // E:moved.grf, though the printer lists MOVED.GRF, so the two are compared without regard
        // to case. Both successful cases go to E:, hence the fixed drive in the queries.
        if (c.result == FS_OK) {
            EXPECT_EQ("\x02^HWE:*.*\x03^XA^TOR:MOVED.GRF," + to.ToUtf8() +
                          "^XZ\x02^HWE:*.*\x03^XA^IDR:MOVED.GRF^XZ",
                      sent);
        }
        // Deleting the source is the step that cannot be undone, so it is checked both ways: sent
        // on success, and not sent on any failure.
        EXPECT_EQ(result == FS_OK, sent.find("^IDR:MOVED.GRF") != std::string::npos) << sent;
        EXPECT_EQ(c.source, listed(L"R:"));
        // Left(2) cuts the destination to its drive, "E:" from "E:\moved.grf". C: reads as an
        // empty listing, not as a failure, so a move cannot rely on an error to notice an absent
        // drive.
        EXPECT_EQ(c.target, listed(OString(c.destination).Left(2).c_str()));
    }
}

// The extension picks the query: ^HG for a graphic, ^HF for a format. Fonts answer
// FS_NOT_SUPPORTED before anything is sent.
TEST(FileSystemZpl, UploadsReturnTheRepliesAndOtherKindsAreNotRead) {
    TestPrinter p(kZplModel, FakePort("normal"));
    FileSystem_ZPL fs(&p.ui, &p.stream);
    const struct {
        const wchar_t* path;
        int32_t result;
        const char* sent;
        std::string reply;
    } cases[] = {
        {L"R:LOGO.GRF", FS_OK, "\x02^HGR:LOGO.GRF\x03", Template("normal", "HG")},
        {L"E:\\FORMAT1.ZPL", FS_OK, "\x02^HFE:FORMAT1.ZPL\x03", Template("normal", "HF")},
        {L"E:ARIAL.TTF", FS_NOT_SUPPORTED, "", ""},
        {L"E:SWISS.FNT", FS_NOT_SUPPORTED, "", ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that ReadFile replaces or clears the caller's buffer, also
        // when it refuses the kind.
        std::string bytes = "stale";
        int32_t result = -1;
        std::string sent = SentTo("normal", [&] { result = fs.ReadFile(c.path, bytes); });
        EXPECT_EQ(c.result, result) << OString(c.path).ToUtf8();
        EXPECT_EQ(c.sent, sent) << OString(c.path).ToUtf8();
        EXPECT_EQ(c.reply, bytes) << OString(c.path).ToUtf8();
    }

    MemorySpooler sink;
    TestPrinter esc(kEscModel, L"USB001", &sink);
    FileSystem_ZPL escFs(&esc.ui, &esc.stream);
    std::string bytes;
    // An ESC/Label model reads a PNG with ^HY. The query is recorded although the read fails, and
    // FS_FAILED instead of FS_NOT_SUPPORTED shows that the kind was accepted and only the reply
    // was lacking.
    EXPECT_EQ(FS_FAILED, escFs.ReadFile(L"E:PIC.PNG", bytes));  // no reply canned
    EXPECT_EQ(std::vector<std::string>{"\x02^HYE:PIC.PNG\x03"}, sink.Requests());
}

// The data hold in turn nothing, a format without ^DF, a graphic command without a name, a name of
// 19 characters before its extension, and a named format that never reaches ^XZ. WriteFile has to
// find the whole object before it sends, since a partial download could not be taken back.
TEST(FileSystemZpl, ADownloadWithoutAnObjectNameIsNotSent) {
    TestPrinter p(kZplModel, FakePort("normal"));
    FileSystem_ZPL fs(&p.ui, &p.stream);
    for (const char* data :
         {"", "^XA^FO1,1^FDx^FS^XZ", "~DG", "~DGR:FAR_TOO_LONG_A_NAME.GRF,1", "^XA^DFR:NAME^FS"}) {
        int32_t result = -1;
        std::string sent = SentTo("normal", [&] { result = fs.WriteFile(L"R:X.GRF", data); });
        EXPECT_EQ(FS_NO_OBJECT_NAME, result) << data;
        EXPECT_EQ("", sent) << data;
    }
}

// The path's trailing backslash is dropped before the query. Icons follow the extension and sizes
// come from the listing. Z: answers with no capabilities, and its files carry the extra flag 0x100
// that GetDrives also sets on the ROM drive.
TEST(FileSystemZpl, ListingsBecomeFileEntriesWithKindIconsAndSizes) {
    TestPrinter p(kZplModel, FakePort("normal"));
    FileSystem_ZPL fs(&p.ui, &p.stream);
    FSDirectory dir;
    std::string sent = SentTo("normal", [&] { ASSERT_EQ(FS_OK, fs.GetDirectory(L"E:\\", dir)); });
    EXPECT_EQ("\x02^HWE:*.*\x03", sent);
    EXPECT_EQ(3983, dir.Capabilities);
    const struct {
        const char* name;
        int32_t icon;
        int64_t size;
    } expected[] = {{"FORMAT1.ZPL", 10, 567}, {"ARIAL.TTF", 41, 65432}, {"SWISS.FNT", 40, 20000}};
    ASSERT_EQ(3u, dir.Files.size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].name, dir.Files[i].Name.ToUtf8());
        EXPECT_EQ(expected[i].icon, dir.Files[i].IconId);
        EXPECT_EQ(expected[i].size, dir.Files[i].Size);
        EXPECT_EQ(1u, dir.Files[i].Flags);
    }

    FSDirectory rom;
    ASSERT_EQ(FS_OK, fs.GetDirectory(L"Z:", rom));
    EXPECT_EQ(0, rom.Capabilities);
    ASSERT_EQ(2u, rom.Files.size());
    EXPECT_EQ(0x101u, rom.Files[0].Flags);
    EXPECT_EQ(20, rom.Files[0].IconId);
}

// One UI object's file system on two threads at once, as the file pages and the ink-model
// thread reach it: each call answers for its own drive or file only, every round.
TEST(FileSystemZpl, CallsOfTwoThreadsEachGetTheirOwnDriveOnly) {
    TestPrinter p(kZplModel, FakePort("normal"));
    FileSystem_ZPL fs(&p.ui, &p.stream);
    // Created unowned, so the first call to reach it takes it. The file system only borrows the
    // handle; the test closes it after the last threads have been joined.
    HANDLE streamLock = CreateMutexW(nullptr, FALSE, nullptr);
    fs.SetStreamLock(streamLock);
    auto listing = [&](const wchar_t* drive) {
        // The returned function runs after the outer lambda has ended, so it keeps its own copy of
        // the drive pointer; a reference to the parameter would dangle. The file system is shared
        // by reference on purpose.
        return [&fs, drive] {
            FSDirectory dir;
            std::string text = std::to_string(fs.GetDirectory(drive, dir)) + ":";
            for (const FSFileEntry& f : dir.Files)
                text += " " + f.Name.ToUtf8();
            return text;
        };
    };
    auto upload = [&](const wchar_t* path) {
        return [&fs, path] {
            std::string bytes;
            return std::to_string(fs.ReadFile(path, bytes)) + ": " + bytes;
        };
    };
    const struct {
        const char* what;
        std::function<std::string()> first, second;
        const char* firstAnswer;
        const char* secondAnswer;
    } cases[] = {
        {"E: and R: listed", listing(L"E:"), listing(L"R:"), "0: FORMAT1.ZPL ARIAL.TTF SWISS.FNT",
         "0: LOGO.GRF"},
        {"R: and Z: listed", listing(L"R:"), listing(L"Z:"), "0: LOGO.GRF", "0: LOGO.GRF 0.FNT"},
        {"E: listed beside an upload from R:", listing(L"E:"), upload(L"R:LOGO.GRF"),
         "0: FORMAT1.ZPL ARIAL.TTF SWISS.FNT", nullptr},
        {"an upload from E: beside R: listed", upload(L"E:FORMAT1.ZPL"), listing(L"R:"), nullptr,
         "0: LOGO.GRF"},
    };
    const std::string graphic = "0: " + Template("normal", "HG");
    const std::string format = "0: " + Template("normal", "HF");
    const int kRounds = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A null answer in the table stands for an upload's reply, which is read from a template
        // at run time. In the first column that is the format from E:, in the second the graphic
        // from R:.
        const std::string first = c.firstAnswer ? c.firstAnswer : format;
        const std::string second = c.secondAnswer ? c.secondAnswer : graphic;
        for (int round = 0; round < kRounds; ++round) {
            // A manual-reset event stays signalled, so one SetEvent releases both threads, even
            // one that starts waiting late. An auto-reset event would let a single thread through
            // and the join of the other would never return.
            HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            std::string answers[2];
            std::thread a([&] {
                WaitForSingleObject(go, INFINITE);
                answers[0] = c.first();
            });
            std::thread b([&] {
                WaitForSingleObject(go, INFINITE);
                answers[1] = c.second();
            });
            SetEvent(go);
            a.join();
            b.join();
            CloseHandle(go);
            EXPECT_EQ(first, answers[0]) << "round " << round;
            EXPECT_EQ(second, answers[1]) << "round " << round;
        }
    }
    CloseHandle(streamLock);
}

TEST(FileSystemZpl, HostileNamesAreRefusedAndNothingIsSent) {
    TestPrinter p(kZplModel, FakePort("names"));
    FileSystem_ZPL fs(&p.ui, &p.stream);
    FSDirectory dir;
    // Listing succeeds although the names in it are unfit for commands: a name is refused when an
    // operation uses it, not when it is shown.
    ASSERT_EQ(FS_OK, fs.GetDirectory(L"E:", dir));
    ASSERT_EQ(3u, dir.Files.size());  // the printer's listing names them
    // The names try both command prefixes, the comma that parts the two names of ^TO, wildcards, a
    // control character, an empty name and an absent drive. The literal with \x01 is split because
    // B is a hexadecimal digit and would otherwise become part of the escape.
    const wchar_t* hostile[] = {L"R:^JUF.GRF",
                                L"E:~JR.ZPL",
                                L"E:A,B.GRF",
                                L"E:*.GRF",
                                L"E:A\x01"
                                L"B.GRF",
                                L"E:",
                                L"LOGO.GRF",
                                L"E:?.GRF"};
    // The other arguments are valid, so a failure can only come from the hostile name, and a copy
    // is tried with it on either side. A read may refuse the name or the kind first; both are
    // accepted as long as nothing is sent.
    for (const wchar_t* name : hostile) {
        std::string sent = SentTo("names", [&] {
            std::string bytes;
            EXPECT_EQ(FS_FAILED, fs.DeleteFileW(name)) << OString(name).ToUtf8();
            EXPECT_EQ(FS_FAILED, fs.CopyFileW(name, L"R:X.GRF")) << OString(name).ToUtf8();
            EXPECT_EQ(FS_FAILED, fs.CopyFileW(L"R:X.GRF", name)) << OString(name).ToUtf8();
            EXPECT_EQ(FS_FAILED, fs.WriteFile(name, "~DGR:X.GRF,1,1,00")) << OString(name).ToUtf8();
            int32_t read = fs.ReadFile(name, bytes);
            EXPECT_TRUE(read == FS_FAILED || read == FS_NOT_SUPPORTED) << OString(name).ToUtf8();
        });
        EXPECT_EQ("", sent) << OString(name).ToUtf8();
    }
}

TEST(FileSystemZpl, FormattingOpensTheMemoryDialogWithTheDriveAsUserData) {
    MemorySpooler sink;
    TestPrinter p(kZplModel, L"USB001", &sink);
    FileSystem_ZPL fs(&p.ui, &p.stream);
    std::string dialog;
    uintptr_t drive = 0;
    // The user data exists only while the dialog is open, so the host reads it from inside the
    // call. After FormatDrive returns, the value must be gone, and the call itself has sent no
    // request.
    DialogService::SetDialogHost([&](const DialogService::DialogRequest& r) -> INT_PTR {
        dialog = r.Template.ToUtf8();
        p.ui.GetUserData(L"DefaultMemoryLocation", drive);
        return IDOK;
    });
    EXPECT_EQ(FS_OK, fs.FormatDrive(L"E:"));
    // The host refers to locals of this test, so it is removed before they go out of scope.
    DialogService::SetDialogHost(nullptr);
    EXPECT_EQ("DLG_MEMORYFORMAT", dialog);
    EXPECT_EQ(static_cast<uintptr_t>(L'E'), drive);
    EXPECT_FALSE(p.ui.GetUserData(L"DefaultMemoryLocation", drive));
    EXPECT_TRUE(sink.Requests().empty());
}

// Only the text after the last dot counts, so X.GRF.TXT is kind 0 and not a graphic, as is a name
// without a dot.
TEST(FileSystemZpl, FileKindsFollowTheLastExtensionInAnyCase) {
    const struct {
        const wchar_t* path;
        int32_t kind;
    } cases[] = {{L"R:A.GRF", 1}, {L"R:a.png", 2},     {L"E:F.Zpl", 3},
                 {L"E:F.FNT", 4}, {L"Z:B.BAR", 5},     {L"E:T.TTF", 6},
                 {L"E:F.FMT", 7}, {L"E:X.GRF.TXT", 0}, {L"E:NONE", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, FileSystem_ZPL::FileTypeFromExtension(c.path))
            << OString(c.path).ToUtf8();
}
