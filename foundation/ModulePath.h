// ModulePath: where the running program lives and how it runs: its full path, folder and
// file name, whether a file beside it (or anywhere) opens for reading, and whether it is a
// 32-bit program on 64-bit Windows. Stateless; any thread may call. The trace files, the
// system helpers and the registry helpers build on it, so it uses none of them.
#pragma once

#include "XStringW.h"

namespace ModulePath {

// The program's full path, or only its file name (GetModuleFileNameW).
XStringW Path(bool fullPath);
// The program's folder without a trailing backslash.
XStringW Folder();
XStringW Name();
// True when the file can be opened for reading; relative: the path is under the program
// folder.
bool FileExists(const XStringW& path, bool relativeToProgram);
// True for a 32-bit process on 64-bit Windows.
bool IsWow64();

}  // namespace ModulePath
