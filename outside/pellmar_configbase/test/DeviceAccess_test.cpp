// The proxy's command line and the settings file's form, at their edges.
#include "DialogService.h"
#include "ProxyCommandLine.h"
#include "SettingsFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

TEST(ProxyCommandLine, TakesAQuotedNameAndANumberWithinTheirLimits) {
    // Built from the limit itself, so the longest accepted name and the one a character longer
    // stay at the edge if the limit changes.
    const std::wstring longest(ProxyCommand::kMaxPrinterName, L'p');
    const struct {
        const char* what;
        std::wstring line;
        bool accepted;
        std::wstring name;
        uint32_t action;
    } cases[] = {
        {"plain", L"\"Label printer\" 9", true, L"Label printer", 9},
        {"blanks around and between", L" \t\"Q\"\t 1049  ", true, L"Q", 1049},
        {"the longest name", L"\"" + longest + L"\" 3", true, longest, 3},
        {"the largest action", L"\"Q\" 65535", true, L"Q", 65535},
        {"a name one too long", L"\"" + longest + L"p\" 3", false, L"", 0},
        {"an action beyond the largest", L"\"Q\" 65536", false, L"", 0},
        {"action 0", L"\"Q\" 0", false, L"", 0},
        {"six digits", L"\"Q\" 000009", false, L"", 0},
        {"a tab inside the name", L"\"Q\tR\" 9", false, L"", 0},
        {"a second quoted name", L"\"Q\" \"R\" 9", false, L"", 0},
    };
    // A refused line must leave the name empty and the action 0, so that a half-read command
    // cannot be carried out. "000009" is refused for its six digits although its value would be in
    // range, and 65536 is one above the largest action.
    for (const auto& c : cases) {
        ProxyCommand command;
        EXPECT_EQ(c.accepted, ProxyCommand::Parse(c.line.c_str(), command)) << c.what;
        EXPECT_EQ(c.name, command.PrinterName.str()) << c.what;
        EXPECT_EQ(c.action, command.Action) << c.what;
    }
    ProxyCommand command;
    EXPECT_FALSE(ProxyCommand::Parse(nullptr, command));
}

TEST(SettingsFile, ReadsBackWhatItWroteAndKnowsTheNamesASettingCanHave) {
    SettingsFile file;
    file.Contents = SettingsFileRecord | SettingsFilePrinter;
    // The record is opaque here: 40 equal bytes, whose length is what Parse compares with the size
    // it is given.
    file.Record = std::string(40, '\x11');
    const uint32_t mode = 2;
    // The lengths are given explicitly because the data holds zero bytes. The text value is "Gen"
    // in UTF-16 with its terminator, 8 bytes, and would otherwise stop after the first letter.
    file.Values = {{L"Time Mode", REG_DWORD, std::string(reinterpret_cast<const char*>(&mode), 4)},
                   {L"RFID/Tag Type Name", REG_SZ, std::string("G\0e\0n\0\0\0", 8)},
                   {L"Spot Color/Mapping Tables/0001/Data", REG_BINARY, std::string("\1\2\3", 3)}};
    SettingsFile back;
    OString why;
    ASSERT_TRUE(back.Parse(file.Serialise(), 40, why)) << why.ToUtf8();
    EXPECT_EQ(file.Record, back.Record);
    ASSERT_EQ(3u, back.Values.size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(file.Values[i].Path.str(), back.Values[i].Path.str());
        EXPECT_EQ(file.Values[i].Type, back.Values[i].Type);
        EXPECT_EQ(file.Values[i].Data, back.Values[i].Data);
    }
    // The object still holds three values from the successful parse, so an empty list proves that
    // a refusal clears old contents too.
    EXPECT_FALSE(back.Parse(file.Serialise(), 41, why)) << "a record of another driver's size";
    EXPECT_TRUE(back.Values.empty()) << "a refused file leaves nothing behind";

    // A path is made of parts joined by "/". Empty parts, "." and "..", colons, backslashes and
    // control characters are refused, so a name from a file cannot point outside the settings' own
    // keys.
    const struct {
        const wchar_t* path;
        bool valid;
    } paths[] = {
        {L"Time Mode", true},
        {L"RFID/Tag Type", true},
        {L"", false},
        {L"/Time Mode", false},
        {L"RFID//Tag", false},
        {L"RFID/", false},
        {L"RFID/../Evil", false},
        {L".", false},
        {L"C:Evil", false},
        {L"RFID\\Tag", false},
        {L"Tab\there", false},
        {L"Del\x7F", false},
    };
    for (const auto& p : paths)
        EXPECT_EQ(p.valid, SettingsFile::IsValidPath(p.path)) << OString(p.path).ToUtf8();
    // Length is limited as well: 256 characters are too many.
    EXPECT_FALSE(SettingsFile::IsValidPath(OString(std::wstring(256, L'a'))));
}

TEST(DialogService, AskedForATemplateThatIsNowhereItNamesItAndOpensNothing) {
    EXPECT_FALSE(DialogService::FindTemplate(L"DLG_NOWHERE", nullptr, nullptr));
    EXPECT_EQ("The page DLG_NOWHERE is not part of this build yet",
              DialogService::MissingPageText(L"DLG_NOWHERE").ToUtf8());
    // The last missing name is shared state that earlier dialogs may have set, so it is cleared
    // before the call.
    DialogService::ClearMissingTemplate();
    // With neither a template nor a procedure, the call returns -1 and remembers the name for the
    // caller to report.
    EXPECT_EQ(-1, DialogService::RunModal(
                      DialogService::DialogRequest{L"DLG_NOWHERE", nullptr, 0, nullptr}, nullptr));
    EXPECT_EQ("DLG_NOWHERE", DialogService::LastMissingTemplate().ToUtf8());
    DialogService::ClearMissingTemplate();
    EXPECT_TRUE(DialogService::LastMissingTemplate().IsEmpty());
}
