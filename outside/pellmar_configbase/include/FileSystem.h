// FileSystem: the framework's view of a printer's memory for its file pages: drives, the
// files of a drive, reading, storing, copying, moving and deleting files. A driver derives
// from it; the base answers "not supported" for whatever the driver leaves out, and moves
// a file by copying it and deleting the source once the destination's listing shows it.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <cstdint>
#include <string>
#include <vector>

// Results of the file operations.
enum FSRESULT : int32_t {
    FS_OK = 0,
    FS_FAILED = 1,
    FS_NOT_SUPPORTED = 3,
    FS_NO_OBJECT_NAME = 6,
};

// One drive of the printer. Free space in KB, -1 when unknown.
struct FSDriveEntry {
    enum : uint32_t { FlagDrive = 4, FlagReadOnly = 0x100, FlagRemovable = 0x800 };
    OString Name;  // "R:"
    uint32_t Flags = 0;
    int64_t FreeKB = -1;
    OString DisplayText;
    int32_t IconId = 0;
    int32_t Reserved1 = -1;
    int32_t Reserved2 = -1;
};

// One file of a drive.
struct FSFileEntry {
    enum : uint32_t { FlagFile = 1, FlagReadOnly = 0x100 };
    OString Name;  // without the drive
    uint32_t Flags = 0;
    int32_t IconId = 0;
    int64_t Size = 0;
};

struct FSDirectory {
    int32_t Capabilities = 0;
    std::vector<FSFileEntry> Files;
};

class PELLMAR_CONFIGBASE_API FileSystem {
public:
    FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    virtual ~FileSystem();
    virtual int32_t GetDrives(std::vector<FSDriveEntry>& drives);
    virtual int32_t FormatDrive(const OString& drive);
    virtual int32_t GetDirectory(const OString& path, FSDirectory& directory);
    virtual int32_t MakeDirectory(const OString& path);
    virtual int32_t CopyDirectory(const OString& source, const OString& destination);
    virtual int32_t MoveDirectory(const OString& source, const OString& destination);
    virtual int32_t RemoveDirectoryW(const OString& path);
    virtual int32_t ReadFile(const OString& path, std::string& bytes);
    virtual int32_t WriteFile(const OString& path, const std::string& data);
    virtual int32_t CopyFileW(const OString& source, const OString& destination);
    virtual int32_t MoveFileW(const OString& source, const OString& destination);
    virtual int32_t DeleteFileW(const OString& path);
};
