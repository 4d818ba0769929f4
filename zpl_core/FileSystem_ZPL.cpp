// FileSystem_ZPL: drives, listings, uploads, downloads, copies and deletes as query batches.
#include "FileSystem_ZPL.h"

#include "ExtModelView.h"
#include "PrinterQuery.h"
#include "extstream.h"

#include "DialogService.h"
#include "FrameworkStrings.h"
#include "prtui.h"

#include <string_view>

namespace {
const char kSTX = 0x02;
const char kETX = 0x03;
const wchar_t kMemoryFormatDialog[] = L"DLG_MEMORYFORMAT";
const wchar_t kRomDisplayText[] = L"ROM";
const int32_t kDriveCapabilities = 3983;  // what the file pages may do on a writable drive
// The object name inside a download ends within this many characters.
const size_t kMaxObjectName = 15;
// A stored format is sent up to its closing XZ command and the two bytes after it.
const size_t kFormatEndLength = 5;
const int kMaxFreeDigits = 18;  // more would not fit 64 bits

enum IconId : int32_t {
    IconNone = 0,
    IconFormat = 10,
    IconGraphic = 20,
    IconBarcode = 30,
    IconFont = 40,
    IconTrueType = 41,
    IconOtherDrive = 500,
    IconMemoryDrive = 510,
    IconCardDrive = 520,
};

OString WithoutBackslashes(const OString& path) {
    OString copy = path;
    copy.Replace(L"\\", L"");
    return copy;
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

wchar_t UpperLetter(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Writable drives with their own capabilities.
bool IsMemoryDrive(wchar_t letter) {
    letter = UpperLetter(letter);
    return letter == L'R' || letter == L'E' || letter == L'B' || letter == L'A';
}

int32_t IconOfKind(int32_t kind) {
    switch (kind) {
    case FileSystem_ZPL::KindGRF:
    case FileSystem_ZPL::KindPNG:
        return IconGraphic;
    case FileSystem_ZPL::KindZPL:
    case FileSystem_ZPL::KindFMT:
        return IconFormat;
    case FileSystem_ZPL::KindFNT:
        return IconFont;
    case FileSystem_ZPL::KindBAR:
        return IconBarcode;
    case FileSystem_ZPL::KindTTF:
        return IconTrueType;
    default:
        return IconNone;
    }
}

// Position of the first ",", CR, LF or format prefix within kMaxObjectName bytes of start;
// npos when there is none.
size_t ObjectNameEnd(std::string_view data, size_t start, char formatPrefix) {
    for (size_t i = start; i < data.size() && i <= start + kMaxObjectName; ++i) {
        char c = data[i];
        if (c == ',' || c == '\r' || c == '\n' || c == formatPrefix)
            return i;
    }
    return std::string_view::npos;
}

// Where the object name of a download lies, and where the data to send ends.
struct ObjectName {
    size_t Begin = 0;
    size_t End = 0;
    size_t DataEnd = 0;
};

// A stored format: the first block XA .. DF name .. XZ (an XZ before any DF starts over).
bool FindFormatName(std::string_view data, char formatPrefix, ObjectName& found) {
    const std::string xa = std::string(1, formatPrefix) + "XA";
    const std::string df = std::string(1, formatPrefix) + "DF";
    const std::string xz = std::string(1, formatPrefix) + "XZ";
    size_t from = 0;
    for (;;) {
        size_t begin = data.find(xa, from);
        if (begin == std::string_view::npos)
            return false;
        size_t define = data.find(df, begin + xa.size());
        size_t close = data.find(xz, begin + xa.size());
        if (close == std::string_view::npos)
            return false;
        if (define == std::string_view::npos || close < define) {
            from = close + xz.size();
            continue;
        }
        size_t nameBegin = define + df.size();
        size_t nameEnd = ObjectNameEnd(data, nameBegin, formatPrefix);
        if (nameEnd == std::string_view::npos)
            return false;
        close = data.find(xz, nameEnd);
        if (close == std::string_view::npos)
            return false;
        found.Begin = nameBegin;
        found.End = nameEnd;
        found.DataEnd = std::min(data.size(), close + kFormatEndLength);
        return true;
    }
}

// A graphic download: control prefix and DG or DY, the name from the fourth byte.
bool FindGraphicName(std::string_view data, char controlPrefix, char formatPrefix,
                     ObjectName& found) {
    if (data.size() < 4 || data[0] != controlPrefix ||
        (data.substr(1, 2) != "DG" && data.substr(1, 2) != "DY"))
        return false;
    size_t nameEnd = ObjectNameEnd(data, 3, formatPrefix);
    if (nameEnd == std::string_view::npos)
        return false;
    found.Begin = 3;
    found.End = nameEnd;
    found.DataEnd = data.size();
    return true;
}
}  // namespace

FileSystem_ZPL::FileSystem_ZPL(prtui* ui, extstream* stream) : m_ui(ui), m_stream(stream) {}

FileSystem_ZPL::BatchLock::BatchLock(HANDLE mutex) : m_mutex(mutex) {
    // A mutex abandoned by an ended thread is owned all the same.
    if (m_mutex)
        WaitForSingleObject(m_mutex, INFINITE);
}

FileSystem_ZPL::BatchLock::~BatchLock() {
    if (m_mutex)
        ReleaseMutex(m_mutex);
}

FileSystem_ZPL::~FileSystem_ZPL() = default;

OString FileSystem_ZPL::Text(uint32_t id) const {
    return m_ui ? m_ui->GetString(id) : ULocale().GetString(id);
}

bool FileSystem_ZPL::IsESCLabel() const {
    return StreamModel(m_stream ? m_stream->GetModel() : nullptr)->IsESCLabelLanguage();
}

int32_t FileSystem_ZPL::FileTypeFromExtension(const OString& path) {
    int dot = path.ReverseFind(L'.');
    if (dot < 0)
        return KindOther;
    const OString extension = path.Mid(dot + 1).Upper();
    static const struct {
        const wchar_t* Extension;
        int32_t Kind;
    } kKinds[] = {{L"GRF", KindGRF}, {L"PNG", KindPNG}, {L"ZPL", KindZPL}, {L"FNT", KindFNT},
                  {L"BAR", KindBAR}, {L"TTF", KindTTF}, {L"FMT", KindFMT}};
    for (const auto& k : kKinds)
        if (extension == k.Extension)
            return k.Kind;
    return KindOther;
}

bool FileSystem_ZPL::IsSafeFileName(const OString& path) {
    if (path.GetLength() < 3 || !IsDriveLetter(path[0]) || path[1] != L':')
        return false;
    for (int i = 2; i < path.GetLength(); ++i) {
        wchar_t c = path[i];
        bool allowed =
            IsDriveLetter(c) || (c >= L'0' && c <= L'9') || c == L'_' || c == L'-' || c == L'.';
        if (!allowed)
            return false;
    }
    return true;
}

bool FileSystem_ZPL::IsCommandSafeFileName(const OString& path) const {
    if (!IsSafeFileName(path))
        return false;
    // The drive's colon is no prefix; the name after it must hold none.
    return !m_stream || m_stream->CheckObjectName(path.Mid(2).ToLatin1()).empty();
}

template <class Writer>
bool FileSystem_ZPL::RunBatch(uint32_t textId, bool writeOnly, Writer write) {
    if (!m_stream)
        return false;
    const OString text = Text(textId);
    int handle = m_stream->QueryStart(text);
    if (writeOnly)
        m_stream->QueryRequestWriteOnly(text);
    else
        m_stream->QueryRequest(text, OString());
    write();
    m_stream->QueryEnd();
    return m_stream->QueryExecute(text, handle, nullptr, true);
}

int64_t FileSystem_ZPL::ParseFreeBytes(const char* data, size_t length) {
    std::string text(data, length);
    text.resize(CollapseControlCharacters(&text[0], text.size()));
    size_t dash = text.rfind('-');
    if (dash == std::string::npos)
        return -1;
    size_t i = dash + 1;
    while (i < text.size() && text[i] == ' ')
        ++i;
    size_t digits = i;
    int64_t bytes = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (static_cast<int>(i - digits) >= kMaxFreeDigits)
            return -1;
        bytes = bytes * 10 + (text[i] - '0');
        ++i;
    }
    if (i == digits)
        return -1;
    while (i < text.size() && text[i] == ' ')
        ++i;
    return text.compare(i, 5, "bytes") == 0 ? bytes : -1;
}

std::vector<int64_t> FileSystem_ZPL::QueryDriveFreeSpace(const OStringArray& letters) {
    std::vector<int64_t> free(static_cast<size_t>(letters.GetCount()), -1);
    if (!m_stream || letters.IsEmpty())
        return free;
    BatchLock lock(m_streamLock);
    const OString text = Text(IDS_FS_READ_DIRECTORY);
    int handle = m_stream->QueryStart(text);
    for (const OString& letter : letters) {
        m_stream->QueryRequest(text + L" " + letter, OString());
        *m_stream << kSTX;
        m_stream->WriteDirectoryRequest((letter.ToLatin1() + ":*.*").c_str());
        *m_stream << kETX;
    }
    m_stream->QueryEnd();
    if (!m_stream->QueryExecute(text, handle, nullptr, true))
        return free;
    for (int i = 0; i < letters.GetCount(); ++i) {
        std::string reply;
        if (!m_stream->QueryResponseString(text + L" " + letters[i], reply))
            continue;
        int64_t bytes = ParseFreeBytes(reply.data(), reply.size());
        if (bytes >= 0)
            free[static_cast<size_t>(i)] = (bytes + 1023) / 1024;
    }
    return free;
}

int32_t FileSystem_ZPL::GetDrives(std::vector<FSDriveEntry>& drives) {
    OStringArray options, letters;
    StreamModel(m_stream ? m_stream->GetModel() : nullptr)->GetMemoryOptions(options);
    options.Add(L"Z");
    for (const OString& option : options) {
        OString letter = option.Left(1).Upper();
        if (!letter.IsEmpty() && IsDriveLetter(letter[0]) && letters.Find(letter) < 0)
            letters.Add(letter);
    }
    std::vector<int64_t> free = QueryDriveFreeSpace(letters);
    for (int i = 0; i < letters.GetCount(); ++i) {
        FSDriveEntry drive;
        drive.Name = letters[i] + L":";
        drive.FreeKB = free[static_cast<size_t>(i)];
        drive.Flags = FSDriveEntry::FlagDrive;
        switch (letters[i][0]) {
        case L'R':
            drive.DisplayText = Text(IDS_LOCATION_RAM);
            drive.IconId = IconMemoryDrive;
            break;
        case L'E':
            drive.DisplayText = Text(IDS_LOCATION_FLASH);
            drive.IconId = IconMemoryDrive;
            drive.Flags |= FSDriveEntry::FlagRemovable;
            break;
        case L'B':
            drive.DisplayText = Text(IDS_LOCATION_CARD_B);
            drive.IconId = IconCardDrive;
            drive.Flags |= FSDriveEntry::FlagRemovable;
            break;
        case L'A':
            drive.DisplayText = Text(IDS_LOCATION_CARD_A);
            drive.IconId = IconCardDrive;
            drive.Flags |= FSDriveEntry::FlagRemovable;
            break;
        case L'Z':
            drive.DisplayText = kRomDisplayText;
            drive.IconId = IconMemoryDrive;
            drive.Flags |= FSDriveEntry::FlagReadOnly;
            break;
        default:
            drive.DisplayText = drive.Name;
            drive.IconId = IconOtherDrive;
            drive.FreeKB = -1;
            break;
        }
        drives.push_back(drive);
    }
    return FS_OK;
}

const wchar_t FileSystem_ZPL::kDefaultMemoryLocation[] = L"DefaultMemoryLocation";

OStringArray FileSystem_ZPL::GetDirectoryList() const {
    BatchLock lock(m_streamLock);
    return m_directory;
}

int32_t FileSystem_ZPL::FormatDrive(const OString& drive) {
    if (!m_ui)
        return FS_FAILED;
    m_ui->SetUserData(kDefaultMemoryLocation, static_cast<uintptr_t>(drive.GetAt(0)));
    DialogService::DialogRequest request{kMemoryFormatDialog, m_formatProcedure, 0, nullptr};
    request.Ui = m_ui;  // the dialog's page works on this printer
    DialogService::RunModal(request, m_ui->GetPrtUILog());
    m_ui->RemoveUserData(kDefaultMemoryLocation);
    return FS_OK;
}

int32_t FileSystem_ZPL::GetDirectory(const OString& path, FSDirectory& directory) {
    const OString drive = WithoutBackslashes(path);
    if (drive.GetLength() != 2 || !IsDriveLetter(drive[0]) || drive[1] != L':')
        return FS_FAILED;
    directory.Capabilities = IsMemoryDrive(drive[0]) ? kDriveCapabilities : 0;
    // The entries are this call's own until the listing is whole: another thread's listing
    // of the same object neither empties nor joins them.
    OStringArray entries;
    {
        BatchLock lock(m_streamLock);
        const bool ok = RunBatch(IDS_FS_READ_DIRECTORY, false, [&] {
            *m_stream << kSTX;
            m_stream->WriteDirectoryRequest((drive.ToLatin1() + "*.*").c_str());
            *m_stream << kETX;
        });
        // Silence, a listing cut or too long, or one without its frame is no empty drive.
        std::string reply;
        if (!ok || !m_stream->QueryResponseString(Text(IDS_FS_READ_DIRECTORY), reply))
            return FS_FAILED;
        ParseDirectoryEntries(reply.data(), reply.size(), entries);
        m_directory = entries;
    }
    for (const OString& entry : entries) {
        OStringArray parts;
        entry.Split(L";", parts);
        if (parts.IsEmpty())
            continue;
        FSFileEntry file;
        file.Name = parts[0].Mid(2);
        file.Flags = FSFileEntry::FlagFile;
        if (UpperLetter(parts[0][0]) == L'Z')
            file.Flags |= FSFileEntry::FlagReadOnly;
        file.IconId = IconOfKind(FileTypeFromExtension(file.Name));
        file.Size = parts.GetCount() > 1 ? parts[1].ToInt64() : 0;
        directory.Files.push_back(file);
    }
    return FS_OK;
}

int32_t FileSystem_ZPL::ReadFile(const OString& path, std::string& bytes) {
    bytes.clear();
    const OString name = WithoutBackslashes(path);
    const int32_t kind = FileTypeFromExtension(name);
    const char* command = nullptr;
    if (kind == KindGRF || kind == KindPNG)
        command = IsESCLabel() ? "HY" : "HG";
    else if (kind == KindZPL || kind == KindFMT)
        command = "HF";
    else
        return FS_NOT_SUPPORTED;
    if (!IsCommandSafeFileName(name))
        return FS_FAILED;
    BatchLock lock(m_streamLock);
    const bool ok = RunBatch(IDS_FS_READ_FILE, false, [&] {
        *m_stream << kSTX;
        m_stream->WriteFormatCommand(command);
        *m_stream << name.ToLatin1() << kETX;
    });
    if (!ok || !m_stream->QueryResponseString(Text(IDS_FS_READ_FILE), bytes))
        return FS_FAILED;
    return FS_OK;
}

int32_t FileSystem_ZPL::WriteFile(const OString& path, const std::string& data) {
    const OString destination = WithoutBackslashes(path);
    if (!m_stream || !IsCommandSafeFileName(destination))
        return FS_FAILED;
    BatchLock lock(m_streamLock);
    ObjectName name;
    if (!FindFormatName(data, m_stream->GetFormatPrefix(), name) &&
        !FindGraphicName(data, m_stream->GetControlPrefix(), m_stream->GetFormatPrefix(), name))
        return FS_NO_OBJECT_NAME;
    const int dot = destination.ReverseFind(L'.');
    const std::string stem = (dot < 0 ? destination : destination.Left(dot)).ToLatin1();
    const std::string copy =
        data.substr(0, name.Begin) + stem + data.substr(name.End, name.DataEnd - name.End);
    const bool ok =
        RunBatch(IDS_FS_STORE_FILE, true, [&] { m_stream->write(copy.data(), copy.size()); });
    return ok ? FS_OK : FS_FAILED;
}

int32_t FileSystem_ZPL::CopyFileW(const OString& source, const OString& destination) {
    const OString from = WithoutBackslashes(source);
    const OString to = WithoutBackslashes(destination);
    if (!IsCommandSafeFileName(from) || !IsCommandSafeFileName(to))
        return FS_FAILED;
    BatchLock lock(m_streamLock);
    const bool ok = RunBatch(IDS_FS_COPY_FILE, true, [&] {
        m_stream->WriteFormatCommand("XA");
        m_stream->WriteFormatCommand("TO");
        *m_stream << from.ToLatin1() << ',' << to.ToLatin1();
        m_stream->WriteFormatCommand("XZ");
    });
    return ok ? FS_OK : FS_FAILED;
}

int32_t FileSystem_ZPL::MoveFileW(const OString& source, const OString& destination) {
    return FileSystem::MoveFileW(source, destination);
}

int32_t FileSystem_ZPL::DeleteFileW(const OString& path) {
    OString name = WithoutBackslashes(path);
    // The whole-drive pattern the caller names is the only wildcard taken.
    if (name.GetLength() == 3 && IsDriveLetter(name[0]) && name[1] == L':' && name[2] == L'*')
        name += L".*";
    else if (!IsCommandSafeFileName(name))
        return FS_FAILED;
    BatchLock lock(m_streamLock);
    const bool ok = RunBatch(IDS_FS_DELETE_FILE, true, [&] {
        m_stream->WriteFormatCommand("XA");
        m_stream->WriteFormatCommand("ID");
        *m_stream << name.ToLatin1();
        m_stream->WriteFormatCommand("XZ");
    });
    return ok ? FS_OK : FS_FAILED;
}
