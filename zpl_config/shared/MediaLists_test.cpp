// ESC/Label media lists: which model options are offered and how their codes pack, the
// shipped CW-C lists, and a real combo box filled from them (under the test display).
#include "MediaLists.h"

#include "EscLabelStrings.h"
#include "extconfig.h"
#include "model_test_support.h"

#include "ModelDatabase.h"
#include "prtpage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Checks the media lists at three levels: hand-written models show which options are dropped, the
// models of the shipped database show that real entries all get through, and a real combo box
// shows what arrives in a window. This helper binds a shipped model by name and returns null when
// binding fails, so callers assert on it before use. A test that changes printer state passes a
// scratch printer's registry, which its models then share.
std::unique_ptr<extmodel> Shipped(const wchar_t* name,
                                  const PrinterRegistry& registry = PrinterRegistry()) {
    auto model = std::make_unique<extmodel>();
    if (!model->Bind(ModelDatabase::Shipped(), name, registry))
        return nullptr;
    return model;
}

// Combo box texts and item data, read back from the window.
struct ComboItem {
    std::string text;
    LRESULT data;
};
std::vector<ComboItem> ReadCombo(HWND combo) {
    std::vector<ComboItem> items;
    // A failed count is negative, so the loop does not run and the result is empty.
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        // Text is converted to UTF-8 so that it compares with, and prints like, the narrow
        // literals of the tests.
        items.push_back(
            ComboItem{OString(text).ToUtf8(), SendMessageW(combo, CB_GETITEMDATA, i, 0)});
    }
    return items;
}

}  // namespace

TEST(MediaLists, MediaNamesGiveTheirStringIdInAnyCase) {
    // The literal 10444 beside IDS_MEDIA_PLAIN1 pins the constant's number: both rows hold only if
    // they are equal. The -1 rows show that matching takes the whole name: a missing digit, an
    // unknown digit or a leading space finds nothing.
    const struct {
        const wchar_t* name;
        int32_t id;
    } cases[] = {
        {L"Plain1", IDS_MEDIA_PLAIN1},
        {L"plain1", 10444},
        {L"PLAIN1", 10444},
        {L"Matte3", IDS_MEDIA_MATTE3},
        {L"glossyfilm1", IDS_MEDIA_GLOSSY_FILM1},
        {L"HighGlossy3", IDS_MEDIA_HIGH_GLOSSY3},
        {L"Wristband1", IDS_MEDIA_WRISTBAND1},
        {L"Roll", IDS_MEDIA_ROLL},
        {L"external", IDS_MEDIA_EXTERNAL},
        {L"Texture2", IDS_MEDIA_TEXTURE2},
        {L"Matte paper", -1},
        {L"Plain", -1},
        {L"Plain4", -1},
        {L" Plain1", -1},
        {L"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.id, MediaNameToStringId(c.name)) << OString(c.name).ToUtf8();
}

TEST(MediaLists, OnlyCodesOfTwoOrMoreCharactersWithANamedMediaAreOffered) {
    // Nine entries, four of them offered. Among the dropped are a one-character code, an unknown
    // name, an entry without a colon and one with an empty code; "wristband1" stays because case
    // is ignored.
    auto model = modeltest::MakeModel(
        R"({"Model": {}, "Features": {"~Language.ESCLabel": true, "~Media.Settings.Coating": [)"
        R"("M1:Matte1", "P:Plain1", "M2:Matte paper", "WB1:wristband1", "G1:Glossy1:2", )"
        R"("Plain2", "GS1:GlossyFilm1", ":Plain3", "TX12:Texture1"]}})");
    ASSERT_NE(nullptr, model);
    const struct {
        int32_t packed;
        int32_t id;
    } expected[] = {
        {0x4D31, IDS_MEDIA_MATTE1},          // "M1"
        {0x574231, IDS_MEDIA_WRISTBAND1},    // "WB1"
        {0x475331, IDS_MEDIA_GLOSSY_FILM1},  // "GS1"
        {0x545831, IDS_MEDIA_TEXTURE1},      // "TX12": the first three characters
    };
    const std::vector<ListedMedia> listed = ListMediaOptions(L"Coating", *model);
    // Must stop the test on a mismatch, since the loop indexes expected by the listed size.
    ASSERT_EQ(std::size(expected), listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(expected[i].packed, listed[i].packedCode) << i;
        EXPECT_EQ(expected[i].id, listed[i].stringId) << i;
    }
    // A setting the model does not have gives an empty list, not an error.
    EXPECT_TRUE(ListMediaOptions(L"Shape", *model).empty());
    EXPECT_TRUE(ListMediaOptions(L"NoSuchSetting", *model).empty());
}

TEST(MediaLists, TheShippedColorWorksListsOfferEveryOptionAndTheirDefaults) {
    for (const wchar_t* name : {L"Epson CW-C4000", L"Epson CW-C6000"}) {
        SCOPED_TRACE(OString(name).ToUtf8());
        auto model = Shipped(name);
        ASSERT_NE(nullptr, model);
        for (const wchar_t* setting : {L"Coating", L"CoatMatteInk", L"Source", L"Shape"}) {
            SCOPED_TRACE(OString(setting).ToUtf8());
            OStringArray entries;
            model->GetMediaSettingOptions(setting, entries);
            const std::vector<ListedMedia> listed = ListMediaOptions(setting, *model);
            EXPECT_FALSE(listed.empty());
            // Equal counts mean nothing was dropped: each shipped entry has a known name and a
            // code that can be packed. A new media name in the database needs its row in the name
            // table, or this fails.
            EXPECT_EQ(static_cast<size_t>(entries.GetCount()), listed.size());
        }
        // The defaults of the record's coatings are among the options.
        for (const wchar_t* key :
             {L"~Media.Settings.Coating.Default", L"~Media.Settings.CoatMatteInk.Default"}) {
            const OString code = model->GetPropertyString(L"Features", key, L"");
            // The key tells which list its default belongs to, so a matte-ink default is looked up
            // among the matte-ink coatings.
            const wchar_t* setting =
                OString(key).Contains(L"CoatMatteInk") ? L"CoatMatteInk" : L"Coating";
            bool found = false;
            // The default is packed the same way as the options, so whole codes are compared,
            // including a third character.
            for (const ListedMedia& media : ListMediaOptions(setting, *model))
                found = found || media.packedCode == PackMediaCode(code);
            EXPECT_TRUE(found) << OString(key).ToUtf8() << " " << code.ToUtf8();
        }
        // The page's source and shape codes: "IR"/"ER" and "RP"/"FP".
        std::vector<int32_t> sources, shapes;
        for (const ListedMedia& media : ListMediaOptions(L"Source", *model))
            sources.push_back(media.packedCode);
        for (const ListedMedia& media : ListMediaOptions(L"Shape", *model))
            shapes.push_back(media.packedCode);
        // Order is checked as well. 0x49 0x52 is "IR" and 0x45 0x52 is "ER"; below, 0x52 0x50 is
        // "RP" and 0x46 0x50 is "FP".
        EXPECT_EQ((std::vector<int32_t>{0x4952, 0x4552}), sources);
        EXPECT_EQ((std::vector<int32_t>{0x5250, 0x4650}), shapes);
    }
}

TEST(MediaLists, ACWC6000WithMatteBlackInkListsItsMatteInkCoatings) {
    modeltest::ScratchPrinter printer;
    // Both models use the same scratch registry, so the ink model set through one is set for the
    // printer the other looks at too.
    auto c6 = Shipped(L"Epson CW-C6000", printer.Registry());
    auto c4 = Shipped(L"Epson CW-C4000", printer.Registry());
    ASSERT_NE(nullptr, c6);
    ASSERT_NE(nullptr, c4);
    EXPECT_EQ(OString(L"Coating"), GetCoatingSettingName(*c6));
    // The setting name is read before and after this call; only the CW-C6000 answer may change.
    ASSERT_TRUE(c6->SetInkModel(1));
    EXPECT_EQ(OString(L"CoatMatteInk"), GetCoatingSettingName(*c6));
    EXPECT_EQ(OString(L"Coating"), GetCoatingSettingName(*c4));  // CW-C6000 models only

    const std::vector<ListedMedia> matte = ListMediaOptions(GetCoatingSettingName(*c6), *c6);
    const std::vector<ListedMedia> all = ListMediaOptions(L"Coating", *c6);
    EXPECT_FALSE(matte.empty());
    // Compares sizes only: the matte-ink list must be shorter, but its entries are not checked
    // against the full list.
    EXPECT_LT(matte.size(), all.size());
}

TEST(MediaLists, AComboBoxGetsTheMediaTextsWithTheFirstTwoCodeCharactersAsData) {
    auto model = modeltest::MakeModel(
        R"({"Model": {}, "Features": {"~Language.ESCLabel": true, "~Media.Settings.Source": [)"
        R"("IR:Internal", "E:External", "ER:external", "XR:Outside"], "~Media.Settings.Coating": [)"
        R"("WB1:Wristband1", "PG1:HighGlossy1"]}})");
    ASSERT_NE(nullptr, model);
    // The style has no CBS_SORT, so items stay in the order added and can be compared by position.
    // No parent window is needed for a popup.
    HWND combo = CreateWindowExW(0, L"COMBOBOX", L"", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 200, 200,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, combo) << GetLastError();
    prtpage page(nullptr);  // texts from the framework's table

    // "E" is dropped for its one-character code and "XR" for its unknown name, so two of the four
    // sources reach the combo.
    FillMediaTypeCombo(L"Source", page, *model, combo);
    FillMediaTypeCombo(L"Coating", page, *model, combo);  // added after the sources
    const std::vector<ComboItem> items = ReadCombo(combo);
    // Items are copied out first, so the window is gone before any assertion can end the test
    // early.
    DestroyWindow(combo);

    // Texts are the display strings, not the model's names: HighGlossy1 appears as "High Glossy
    // Paper 1". The data of "WB1" is 0x5742, without its last character.
    const ComboItem expected[] = {
        {"Internal", 0x4952},             // "IR"
        {"External", 0x4552},             // "ER"
        {"Wristband 1", 0x5742},          // "WB" of "WB1"
        {"High Glossy Paper 1", 0x5047},  // "PG" of "PG1"
    };
    ASSERT_EQ(std::size(expected), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(expected[i].text, items[i].text) << i;
        EXPECT_EQ(expected[i].data, items[i].data) << i;
    }
}
