// FileSystem: base answers for what a driver does not offer.
#include "FileSystem.h"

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
int32_t FileSystem::MoveFileW(const OString& source, const OString& destination) {
    int32_t result = CopyFileW(source, destination);
    return result == FS_OK ? DeleteFileW(source) : result;
}
int32_t FileSystem::DeleteFileW(const OString& /*path*/) {
    return FS_NOT_SUPPORTED;
}
