// FileSystem_ZPL: the printer's memory drives as the framework's file system: drives with
// their free space, the files of a drive, graphics and formats read back, downloads stored
// under a chosen name, copies and deletes. Every exchange is one query batch of the UI
// object's stream.
//
// Names from the framework and from the printer's listing go into printer commands; each is
// checked first (a drive letter, ":", then letters, digits, "_", "-" and "."), and a refused
// name answers FS_FAILED with nothing sent; so does a name holding one of the prefixes the
// stream speaks now (a printer set to "_" would run "_JUF" inside "A_JUF.GRF"). The only
// wildcard taken is the whole-drive delete "E:*" that the caller names.
//
// A query the printer does not answer, or answers cut or in the wrong shape, fails
// (FS_FAILED, or -1 free space): it is never an empty drive or a partial file. Used on the
// UI thread; each operation holds the stream's lock (SetStreamLock) from its batch to its
// last reply read, since another thread of the UI object queries the same stream. What a
// call collects is its own, and the kept listing (m_directory) changes only under that
// lock: calls on two threads never see each other's entries.
#pragma once

#include "FileSystem.h"
#include "OString.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class extstream;
class prtui;

class FileSystem_ZPL : public FileSystem {
public:
    // Kinds of FileTypeFromExtension.
    enum FileKind : int32_t {
        KindOther = 0,
        KindGRF = 1,
        KindPNG = 2,
        KindZPL = 3,
        KindFNT = 4,
        KindBAR = 5,
        KindTTF = 6,
        KindFMT = 7,
    };

    // The UI object's user data that FormatDrive sets to the drive letter for the time of
    // the memory-format dialog.
    static const wchar_t kDefaultMemoryLocation[];

    FileSystem_ZPL(prtui* ui, extstream* stream);
    ~FileSystem_ZPL() override;

    int32_t GetDrives(std::vector<FSDriveEntry>& drives) override;
    int32_t FormatDrive(const OString& drive) override;
    int32_t GetDirectory(const OString& path, FSDirectory& directory) override;
    int32_t ReadFile(const OString& path, std::string& bytes) override;
    int32_t WriteFile(const OString& path, const std::string& data) override;
    int32_t CopyFileW(const OString& source, const OString& destination) override;
    int32_t MoveFileW(const OString& source, const OString& destination) override;
    int32_t DeleteFileW(const OString& path) override;

    static int32_t FileTypeFromExtension(const OString& path);
    // Whether path is "X:" followed by a name of letters, digits, "_", "-" and ".".
    static bool IsSafeFileName(const OString& path);
    // IsSafeFileName, and no character of the name is a prefix of the stream.
    bool IsCommandSafeFileName(const OString& path) const;
    // The mutex (not owned; null: none) that every user of the stream's query batch holds.
    void SetStreamLock(HANDLE mutex) { m_streamLock = mutex; }
    // Free space in KB of each drive letter ("R", "E", ...), -1 where it is not known.
    std::vector<int64_t> QueryDriveFreeSpace(const OStringArray& letters);
    // The free byte count of a drive's listing ("... - 1025 bytes ..."); -1 without one.
    static int64_t ParseFreeBytes(const char* data, size_t length);
    // The entries of the last whole listing (a copy: another thread may list meanwhile).
    OStringArray GetDirectoryList() const;
    // The memory-format dialog's procedure (the memory page supplies it).
    void SetFormatDialogProcedure(DLGPROC procedure) { m_formatProcedure = procedure; }

private:
    OString Text(uint32_t id) const;
    bool IsESCLabel() const;
    // One batch of a single request: its bytes come from write(); false when the batch fails.
    template <class Writer>
    bool RunBatch(uint32_t textId, bool writeOnly, Writer write);

    // Holds the stream lock while it lives.
    class BatchLock {
    public:
        explicit BatchLock(HANDLE mutex);
        ~BatchLock();
        BatchLock(const BatchLock&) = delete;
        BatchLock& operator=(const BatchLock&) = delete;

    private:
        HANDLE m_mutex;
    };

    prtui* m_ui;
    extstream* m_stream;
    HANDLE m_streamLock = nullptr;
    OStringArray m_directory;  // under m_streamLock
    DLGPROC m_formatProcedure = nullptr;
};
