// The record's fields by name: each name reaches its own member, 16-bit fields refuse what
// they cannot hold and keep the bits of what they can, texts go to their insertion point.
#include "ExtConfigFields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

extconfig Zeroed() {
    extconfig record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

TEST(ExtConfigFields, EachNameSetsItsOwnMemberAndNoOther) {
    const struct {
        const char* name;
        std::function<int32_t(const extconfig&)> member;
    } cases[] = {
        {"PaperWidth", [](const extconfig& r) { return r.Framework.PaperWidth; }},
        {"PaperLength", [](const extconfig& r) { return r.Framework.PaperLength; }},
        {"Copies", [](const extconfig& r) { return r.Framework.Copies; }},
        {"PrintMethod", [](const extconfig& r) { return r.PrintMethod; }},
        {"MediaType", [](const extconfig& r) { return r.MediaType; }},
        {"FeedMode", [](const extconfig& r) { return r.FeedMode; }},
        {"GraphicsEncoding", [](const extconfig& r) { return r.GraphicsEncoding; }},
        {"CutPause", [](const extconfig& r) { return r.CutPause; }},
        {"NonCutPause", [](const extconfig& r) { return r.NonCutPause; }},
        {"Interval", [](const extconfig& r) { return r.Interval; }},
        {"Flags", [](const extconfig& r) { return r.Flags; }},
        {"Options", [](const extconfig& r) { return r.Framework.Options; }},
        {"ResolutionX", [](const extconfig& r) { return r.Framework.ResolutionX; }},
        {"OffsetY", [](const extconfig& r) { return r.Framework.OffsetY; }},
        {"BackFeed", [](const extconfig& r) { return r.BackFeed; }},
        {"SpeedBackfeed", [](const extconfig& r) { return r.SpeedBackfeed; }},
        {"RestPositionAdjustmentValue",
         [](const extconfig& r) { return r.RestPositionAdjustmentValue; }},
        {"EpsonFlags", [](const extconfig& r) { return r.EpsonFlags; }},
        {"CurrentPage", [](const extconfig& r) { return r.CurrentPage; }},
        {"PresentLength", [](const extconfig& r) { return r.PresentLength; }},
        {"CoatingCode", [](const extconfig& r) { return r.CoatingCode; }},
        {"BorderMargins.Top", [](const extconfig& r) { return r.BorderMargins[0]; }},
        {"BorderMargins.Right", [](const extconfig& r) { return r.BorderMargins[3]; }},
        {"MediaCoatingCode", [](const extconfig& r) { return r.MediaCoatingCode; }},
        {"ColorCorrectionMode", [](const extconfig& r) { return r.ColorCorrectionMode; }},
        {"Yellow", [](const extconfig& r) { return r.Yellow; }},
        {"Intent", [](const extconfig& r) { return r.Intent; }},
    };
    for (const auto& c : cases) {
        const ExtConfigField* field = ExtConfigFields::Find(c.name);
        ASSERT_NE(field, nullptr) << c.name;
        ASSERT_EQ(field->Type, ExtConfigField::Integer) << c.name;
        extconfig record = Zeroed();
        ASSERT_TRUE(field->SetInteger(record, 1234)) << c.name;
        EXPECT_EQ(c.member(record), 1234) << c.name;
        EXPECT_EQ(field->GetInteger(record), 1234) << c.name;
        // Cleared again, the whole record is zero: no other byte was touched.
        field->SetInteger(record, 0);
        const extconfig zero = Zeroed();
        EXPECT_EQ(std::memcmp(&record, &zero, sizeof(zero)), 0) << c.name;
    }
}

TEST(ExtConfigFields, SixteenBitFieldsRefuseWhatTheyCannotHold) {
    const struct {
        const char* name;
        int32_t value;
        bool stored;
    } cases[] = {
        {"FeedMode", 32767, true},     {"FeedMode", -32768, true}, {"FeedMode", 32768, false},
        {"Copies", -32769, false},     {"Flags", -32768, true},    {"Flags", 40000, false},
        {"Interval", 100000000, true},  // 32-bit
    };
    for (const auto& c : cases) {
        const ExtConfigField* field = ExtConfigFields::Find(c.name);
        ASSERT_NE(field, nullptr) << c.name;
        extconfig record = Zeroed();
        EXPECT_EQ(field->SetInteger(record, c.value), c.stored) << c.name << " " << c.value;
        if (!c.stored) {
            EXPECT_EQ(field->GetInteger(record), 0) << c.name;
        }
    }
    extconfig record = Zeroed();
    ExtConfigFields::Find("Flags")->SetInteger(record, -32768);
    EXPECT_EQ(record.Flags, extconfig::kFlagAutoSuction);  // the bits of the value
}

TEST(ExtConfigFields, UserCommandTextsGoToTheirInsertionPoint) {
    const char* const names[prtconfig::kUserCommandPoints] = {
        "UserCommand.JobStart", "UserCommand.JobEnd", "UserCommand.FormatStart",
        "UserCommand.PageEnd"};
    for (int point = 0; point < prtconfig::kUserCommandPoints; ++point) {
        const ExtConfigField* field = ExtConfigFields::Find(names[point]);
        ASSERT_NE(field, nullptr) << names[point];
        ASSERT_EQ(field->Type, ExtConfigField::Text);
        extconfig record = Zeroed();
        field->SetText(record, L"^XA");
        for (int other = 0; other < prtconfig::kUserCommandPoints; ++other)
            EXPECT_EQ(record.Framework.UserCommands[other][0], other == point ? u'^' : u'\0')
                << names[point];
    }
}

TEST(ExtConfigFields, ProfileAndSpotColourTextsAreCutToTheirFieldAndTerminated) {
    const std::wstring longText(300, L'x');
    const struct {
        const char* name;
        std::function<const wchar_t*(const extconfig&)> member;
        size_t capacity;
    } cases[] = {
        {"InputProfile", [](const extconfig& r) { return r.InputProfile; }, 128},
        {"PrinterProfile", [](const extconfig& r) { return r.PrinterProfile; }, 128},
        {"SpotColorTable", [](const extconfig& r) { return r.SpotColorTable; }, 64},
    };
    for (const auto& c : cases) {
        const ExtConfigField* field = ExtConfigFields::Find(c.name);
        ASSERT_NE(field, nullptr) << c.name;
        ASSERT_EQ(field->Type, ExtConfigField::Text) << c.name;
        extconfig record = Zeroed();
        field->SetText(record, L"Spots");
        EXPECT_EQ(std::wstring(c.member(record)), L"Spots") << c.name;
        field->SetText(record, longText.c_str());
        EXPECT_EQ(std::wstring(c.member(record)), longText.substr(0, c.capacity - 1)) << c.name;
        field->SetText(record, L"");
        const extconfig zero = Zeroed();
        EXPECT_EQ(std::memcmp(&record, &zero, sizeof(zero)), 0) << c.name;
    }
}

TEST(ExtConfigFields, UnknownNamesAreNotFound) {
    for (const char* name : {"", "feedmode", "UserCommand", "Framework", "FeedMode "})
        EXPECT_EQ(ExtConfigFields::Find(name), nullptr) << name;
}

}  // namespace
