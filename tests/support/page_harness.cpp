// The page harness: template names, string-id boxes, shots, logs and snapshots over the
// dialog driver.
#include "page_harness.h"

#include "ORegistry.h"
#include "UWindow.h"
#include "test_env.h"
#include "window_shot.h"

#include <sstream>

namespace pagetest {

// --- windows ---------------------------------------------------------------------------------

OString TemplateOf(HWND window) {
    const ATOM atom = static_cast<ATOM>(
        reinterpret_cast<uintptr_t>(GetPropW(window, UDialog::kTemplateProperty)));
    if (!atom)
        return OString();
    wchar_t name[256] = {};
    const UINT n = GlobalGetAtomNameW(atom, name, 256);
    return OString(name, n);
}

OString BoxText(HWND window) {
    if (!TemplateOf(window).IsEmpty())
        return OString();
    return OString(dialogdriver::MessageBoxText(window));
}

OString Text(HWND dialog, int id) {
    return OString(dialogdriver::ItemWindowText(dialog, id));
}

OString ItemText(HWND dialog, int id, int index) {
    return OString(dialogdriver::ComboItemText(dialog, id, index));
}

HWND UiThread::WaitDialog(const OString& templateName, DWORD ms) {
    return WaitRoot([&](HWND window) { return TemplateOf(window) == templateName; }, ms);
}

// --- the script ------------------------------------------------------------------------------

Script::Script(const dialogdriver::UiThread& ui, const ULocale& texts)
    : dialogdriver::Script(ui.Id(), [](HWND window) { return TemplateOf(window).str(); }),
      m_texts(texts) {}

Script& Script::Box(uint32_t textId, int answer) {
    dialogdriver::Script::BoxSaying(m_texts.GetString(textId).str(), answer,
                                    "box " + std::to_string(textId));
    return *this;
}

Script& Script::BoxSaying(const OString& text, int answer) {
    dialogdriver::Script::BoxSaying(text.str(), answer);
    return *this;
}

Script& Script::Dialog(const OString& templateName, Drive drive) {
    dialogdriver::Script::Dialog(templateName.str(), std::move(drive));
    return *this;
}

// --- shots and logs --------------------------------------------------------------------------

std::string Shot(HWND window, const std::string& name) {
    const std::wstring path =
        testenv::ArtifactsDir() + L"\\" + OString::FromUtf8(name).str() + L".bmp";
    // Everything sent so far has been handled; one paint pass makes the shot whole.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendMessageW(window, WM_NULL, 0, 0);
    if (!testshot::SaveWindowShot(window, path))
        return "shot not saved";
    return testshot::IsBlank(path) ? "blank shot" : "";
}

std::vector<std::string> UiLog(prtui& ui) {
    OStringArray events;
    ui.GetPrtUILog()->GetEvents(events);
    std::vector<std::string> out;
    for (const OString& e : events)
        out.push_back(e.ToUtf8());
    return out;
}

// --- snapshots -------------------------------------------------------------------------------

namespace {
std::string Narrow(const OString& text) {
    return text.ToUtf8();
}

void ReadTree(HKEY root, const std::wstring& path, const std::wstring& name,
              std::map<std::wstring, std::string>& out) {
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t valueName[16384];
        DWORD nameLength = 16384, type = 0, size = 0;
        if (RegEnumValueW(key, i, valueName, &nameLength, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            break;
        std::string data(size, '\0');
        nameLength = 16384;
        RegEnumValueW(key, i, valueName, &nameLength, nullptr, &type,
                      reinterpret_cast<BYTE*>(&data[0]), &size);
        data.resize(size);
        out[name + L"/" + valueName] = std::to_string(type) + ":" + data;
    }
    std::vector<std::wstring> subkeys;
    for (DWORD i = 0;; ++i) {
        wchar_t subkey[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, subkey, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        subkeys.push_back(subkey);
    }
    RegCloseKey(key);
    for (const std::wstring& subkey : subkeys)
        ReadTree(root, path + L"\\" + subkey, name + L"/" + subkey, out);
}

std::string Printable(const std::string& bytes) {
    std::ostringstream out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F)
            out << c;
        else
            out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    }
    return out.str();
}
}  // namespace

Snapshot TakeSnapshot(const void* record, size_t recordSize, const OString& printerName) {
    Snapshot shot;
    if (record)
        shot.Record.assign(static_cast<const char*>(record), recordSize);
    const std::wstring base = std::wstring(ORegistry::kDefaultBase) + L"\\" + printerName.str();
    ReadTree(HKEY_LOCAL_MACHINE, base + L"\\Settings", L"Settings:", shot.Values);
    ReadTree(HKEY_CURRENT_USER, base + L"\\UserSettings", L"UserSettings:", shot.Values);
    return shot;
}

std::string Differences(const Snapshot& before, const Snapshot& after) {
    std::ostringstream out;
    if (before.Record.size() != after.Record.size())
        out << "record size " << before.Record.size() << " -> " << after.Record.size() << "\n";
    for (size_t i = 0; i < before.Record.size() && i < after.Record.size(); ++i)
        if (before.Record[i] != after.Record[i])
            out << "record byte " << i << ": " << (static_cast<int>(before.Record[i]) & 0xFF)
                << " -> " << (static_cast<int>(after.Record[i]) & 0xFF) << "\n";
    for (const auto& value : before.Values) {
        auto it = after.Values.find(value.first);
        const std::string name = Narrow(OString(value.first));
        if (it == after.Values.end())
            out << name << " removed\n";
        else if (it->second != value.second)
            out << name << ": " << Printable(value.second) << " -> " << Printable(it->second)
                << "\n";
    }
    for (const auto& value : after.Values)
        if (!before.Values.count(value.first))
            out << Narrow(OString(value.first)) << " added: " << Printable(value.second) << "\n";
    return out.str();
}

}  // namespace pagetest
