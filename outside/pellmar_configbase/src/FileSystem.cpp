// FileSystem: base answers for what a driver does not offer.
#include "FileSystem.h"

#include <algorithm>

FileSystem::~FileSystem() = default;

int32_t FileSystem::GetDrives(std::vector<FSDriveEntry>& /*drives*/) {
    return FS_NOT_SUPPORTED;
}
int32_t FileSystem::FormatDrive(const OString& /*drive*/) {
    return FS_NOT_SUPPORTED;
}
int32_t FileSystem::GetDirectory(const OString& /*path*/, FSDirectory& /*directory*/) {
    return FS_NOT_SUPPORTED;
}
int32_t FileSystem::MakeDirectory(const OString& /*path*/) {
    return FS_NOT_SUPPORTED;
}
int32_t FileSystem::CopyDirectory(const OString& /*source*/, const OString& /*destination*/) {
    return FS_NOT_SUPPORTED;
}
int32_t FileSystem::MoveDirectory(const OString& /*source*/, const OString& /*destination*/) {
    return FS_NOT_SUPPORTED;
}
int32_t FileSystem::RemoveDirectoryW(const OString& /*path*/) {
    return FS_NOT_SUPPORTED;
}
int32_t FileSystem::ReadFile(const OString& /*path*/, std::string& bytes) {
    bytes.clear();
    return FS_NOT_SUPPORTED;
}
int32_t FileSystem::WriteFile(const OString& /*path*/, const std::string& /*data*/) {
    return FS_NOT_SUPPORTED;
}
int32_t FileSystem::CopyFileW(const OString& /*source*/, const OString& /*destination*/) {
    return FS_NOT_SUPPORTED;
}
namespace {
// Where a path's name begins: after its last "\\" or its drive's ":".
int NameStart(const OString& path) {
    return std::max(path.ReverseFind(L'\\'), path.ReverseFind(L':')) + 1;
}

bool Lists(const FSDirectory& directory, const OString& name) {
    for (const FSFileEntry& file : directory.Files)
        if (file.Name.EqualsNoCase(name))  // printers answer in capitals
            return true;
    return false;
}
}  // namespace

// A copy may be sent and still not land (a full or absent drive, a refused name), so the
// source goes only once the destination's listing shows a copy that was not there before.
// A listing that cannot be read tells nothing: the source stays and the move fails.
int32_t FileSystem::MoveFileW(const OString& source, const OString& destination) {
    const int start = NameStart(destination);
    const OString folder = destination.Left(start);
    const OString name = destination.Mid(start);
    FSDirectory before;
    // A name already there (the source itself, in another case) would witness no copy.
    if (name.IsEmpty() || GetDirectory(folder, before) != FS_OK || Lists(before, name))
        return FS_FAILED;
    int32_t result = CopyFileW(source, destination);
    if (result != FS_OK)
        return result;
    FSDirectory after;
    if (GetDirectory(folder, after) != FS_OK || !Lists(after, name))
        return FS_FAILED;
    return DeleteFileW(source);
}
int32_t FileSystem::DeleteFileW(const OString& /*path*/) {
    return FS_NOT_SUPPORTED;
}
