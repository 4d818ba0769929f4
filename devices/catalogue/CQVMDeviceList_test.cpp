// The device catalogue: the built-in entries (shapes, counts, parse order, lookups) and
// catalogues made of fixture entries (broken texts, odd members, defaults, the filters).
#include "CQVMDeviceList.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CQVMJson.h"
#include "test_env.h"

namespace {

std::wstring W(const XStringW& s) {
    return s.GetBuffer();
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string NarrowAscii(const wchar_t* text) {
    std::string out;
    for (; *text; ++text)
        out += (char)*text;
    return out;
}

// Member names of a family text, parsed on their own.
int MemberCount(const XStringW& text) {
    CQVMJson json;
    EXPECT_TRUE(json.Parse(CP_ACP, text));
    XStringWList names;
    json.GetMemberNames(CP_ACP, XStringW(), names);
    return names.GetCount();
}

bool SameRange(const CQVMRange& a, const CQVMRange& b) {
    return a.def == b.def && a.min == b.min && a.max == b.max;
}

const CQVMRange kPowerDefault = {15, 0, 30};
const CQVMRange kTransPosDefault = {0, -300, 8000};
const CQVMRange kRetryDefault = {3, 0, 10};
const CQVMRange kLabelCountDefault = {2, 0, 5};

TEST(BuiltInCatalogue, ParsesEveryEntryOfEveryFamilyInInitOrder) {
    const CQVMDeviceList& list = *CQVMDeviceList::GetInstance();
    // Init order, with each family's kind (detail_type / 10) and its number of entries.
    const struct {
        CQVMDeviceList::Family family;
        int kind;
        int entries;
    } families[] = {
        {CQVMDeviceList::FAMILY_LABEL, 1, 60},  {CQVMDeviceList::FAMILY_LABEL_MOBILE, 7, 10},
        {CQVMDeviceList::FAMILY_QCD, 5, 3},     {CQVMDeviceList::FAMILY_HUBLET, 4, 9},
        {CQVMDeviceList::FAMILY_KIOSK, 6, 4},   {CQVMDeviceList::FAMILY_MECHA, 8, 7},
        {CQVMDeviceList::FAMILY_MOBILE, 3, 19}, {CQVMDeviceList::FAMILY_POS, 2, 75},
    };
    int index = 0;
    for (const auto& f : families) {
        SCOPED_TRACE(f.kind);
        EXPECT_EQ(f.entries, MemberCount(list.GetFamilyText(f.family)));
        for (int i = 0; i < f.entries && index < list.GetRecordCount(); ++i, ++index)
            ASSERT_EQ(f.kind, list.GetRecordAt(index)->GetDetailType() / 10)
                << W(list.GetRecordAt(index)->GetModelKey());
    }
    EXPECT_EQ(187, index);
    EXPECT_EQ(187, list.GetRecordCount());

    const wchar_t* kinds[] = {
        L"Unknown Device", L"Label Printer",    L"POSPrinter",    L"Mobile Receipt Printer",
        L"Hublet",         L"Customer Display", L"Kiosk Printer", L"Mobile Label Printer"};
    ASSERT_EQ(8, list.GetKindNames().GetCount());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(kinds[i], W(list.GetKindNames().GetAt(i)));
}

TEST(BuiltInCatalogue, CarriesFourteenRfidLabelEntriesOfThreeShapes) {
    const CQVMDeviceList& list = *CQVMDeviceList::GetInstance();
    CQVMJson labels;
    ASSERT_TRUE(labels.Parse(CP_ACP, list.GetFamilyText(CQVMDeviceList::FAMILY_LABEL)));
    int labelStyle = 0, numOfStyle = 0, bare = 0;
    for (int i = 0; i < list.GetRecordCount(); ++i) {
        const CQVMDeviceInfo& r = *list.GetRecordAt(i);
        if (!r.IsRfid()) {
            EXPECT_TRUE(SameRange(kPowerDefault, r.GetRfidWritingPower()) &&
                        SameRange(kTransPosDefault, r.GetRfidTransPos()) &&
                        SameRange(kRetryDefault, r.GetRfidNumOfRetry()) &&
                        SameRange(kLabelCountDefault, r.GetRfidNumOfLabel()))
                << W(r.GetModelKey());
            continue;
        }
        SCOPED_TRACE(NarrowAscii(r.GetModelKey().GetBuffer()));
        EXPECT_EQ(1, r.GetDetailType() / 10);
        CQVMJson entry;
        ASSERT_TRUE(entry.Parse(CP_ACP, labels.GetObjectString(CP_ACP, r.GetModelKey())));
        int power = 0, transMin = 0, retryMax = 0, labelMax = 0;
        const bool hasPower = entry.GetInt(L"rfid_writing_power_def", power) &&
                              entry.GetInt(L"rfid_trans_pos_min", transMin);
        if (entry.HasMember(L"rfid_label_retry_max") && entry.HasMember(L"rfid_label_count_max")) {
            ++labelStyle;
            ASSERT_TRUE(hasPower);
            EXPECT_EQ(power, r.GetRfidWritingPower().def);
            EXPECT_EQ(transMin, r.GetRfidTransPos().min);
            EXPECT_TRUE(SameRange(kRetryDefault, r.GetRfidNumOfRetry()));
            EXPECT_TRUE(SameRange(kLabelCountDefault, r.GetRfidNumOfLabel()));
        } else if (entry.GetInt(L"rfid_num_of_retry_max", retryMax) &&
                   entry.GetInt(L"rfid_num_of_label_max", labelMax)) {
            ++numOfStyle;
            ASSERT_TRUE(hasPower);
            EXPECT_EQ(power, r.GetRfidWritingPower().def);
            EXPECT_EQ(retryMax, r.GetRfidNumOfRetry().max);
            EXPECT_EQ(labelMax, r.GetRfidNumOfLabel().max);
        } else {
            ++bare;
            EXPECT_FALSE(hasPower);
            EXPECT_TRUE(SameRange(kPowerDefault, r.GetRfidWritingPower()));
        }
    }
    EXPECT_EQ(8, labelStyle);
    EXPECT_EQ(1, numOfStyle);
    EXPECT_EQ(5, bare);
}

TEST(BuiltInCatalogue, NeverUsesTheVendorIdOfWinesOwnDevices) {
    const char* kWineHidVendor = "845e";
    const CQVMCatalogueEntries& e = CQVMDeviceList::BuiltInEntries();
    const wchar_t* generated[] = {e.label, e.labelMobile, e.pos,    e.mobile,
                                  e.kiosk, e.mecha,       e.hublet, e.qcd};
    for (const wchar_t* text : generated) {
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(std::string::npos, Lower(NarrowAscii(text)).find(kWineHidVendor));
    }

    const char* source = std::getenv("SUITE_SOURCE");
    ASSERT_NE(nullptr, source);
    const std::wstring folder =
        testenv::FromUnixPath(std::string(source) + "/devices/catalogue/data/");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*.json").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    int files = 0;
    do {
        const std::string text = testenv::ReadFileBytes(folder + found.cFileName);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(std::string::npos, Lower(text).find(kWineHidVendor))
            << NarrowAscii(found.cFileName);
        ++files;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(8, files);
}

TEST(BuiltInCatalogue, AnswersLookupsByNameAliasAndType) {
    const CQVMDeviceList& list = *CQVMDeviceList::GetInstance();
    const struct {
        const char* what;
        const wchar_t* name;
        int type;
        const wchar_t* primary;  // null: no record
        const wchar_t* pid;
    } cases[] = {
        {"name in another case", L"trv-l217", 0, L"TRV-L217", L"0111"},
        {"alias after the first bar, another case", L"Trv-L210r", 0, L"TRV-L210", L"0110"},
        {"vendor id in capitals is kept", L"TRV-L210", 1, L"TRV-L210", L"0110"},
        {"name not trimmed", L" TRV-L217", 0, nullptr, L""},
        {"no such model", L"TRV-X999", 0, nullptr, L""},
        {"kind 4 finds code 40", L"TRV-HB10", 4, L"TRV-HB10", L"0410"},
        {"kind 4 finds code 41", L"TRV-HB35", 4, L"TRV-HB35", L"0415"},
        {"code 41 only 41", L"TRV-HB10", 41, nullptr, L""},
        {"code 41 finds 41", L"TRV-HB35", 41, L"TRV-HB35", L"0415"},
        {"another kind", L"TRV-HB10", 1, nullptr, L""},
        {"mechanism code 80 by kind", L"TRV-MC33", 8, L"TRV-MC33", L""},
        {"alias of two families: the first parsed wins", L"TRV-R330", 0, L"TRV-MR330", L"031d"},
        {"alias of two families: a wrong kind is skipped", L"TRV-R330", 2, L"TRV-P330", L"0731"},
        {"label entry with pid 0000", L"TRV-LX52", 0, L"TRV-LX52", L""},
        {"POS entry with pid 0000", L"TRV-P540", 0, L"TRV-P540", L""},
        {"USB filter pair 1", L"BRC-LX40", 0, L"BRC-LX40", L"1a40"},
        {"USB filter pair 2", L"BRC-LX41R", 0, L"BRC-LX41R", L"1a41"},
        {"USB filter pair 3", L"FWD-P80", 0, L"FWD-P80", L"0c21"},
        {"USB filter pair 4", L"OSL-T4", 0, L"OSL-T4", L"2e07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CQVMDeviceInfo* r = list.FindDevice(c.name, c.type);
        if (!c.primary) {
            EXPECT_EQ(nullptr, r);
        } else {
            ASSERT_NE(nullptr, r);
            EXPECT_EQ(c.primary, W(r->GetPrimaryModelName()));
            EXPECT_EQ(c.pid, W(r->GetPid()));
        }
        if (c.type == 0) {
            EXPECT_EQ(c.pid, W(list.GetPidByModel(c.name)));
        }
    }
    const CQVMDeviceInfo* capitals = list.FindDevice(L"TRV-L210", 0);
    ASSERT_NE(nullptr, capitals);
    EXPECT_EQ(L"3E91", W(capitals->GetVid()));
    EXPECT_EQ(L"Tarvimo", W(capitals->GetVendor()));
}

TEST(BuiltInCatalogue, LabelEntriesWithoutLimitsKeepTheirDefaults) {
    const CQVMDeviceList& list = *CQVMDeviceList::GetInstance();
    for (const wchar_t* name : {L"TRV-L438", L"PLS-Q6"}) {
        const CQVMDeviceInfo* r = list.FindDevice(name, 1);
        ASSERT_NE(nullptr, r);
        EXPECT_GT(r->GetWidthMax(), 0);
        EXPECT_EQ(-1, r->GetLengthMax());
        EXPECT_EQ(-1, r->GetSpeedMin());
        EXPECT_EQ(-1, r->GetSpeedMax());
        EXPECT_FALSE(r->HasAutoCutter());
        EXPECT_FALSE(r->IsRfid());
    }
}

// ---- catalogues of fixture entries ----

CQVMCatalogueEntries NoEntries() {
    CQVMCatalogueEntries e = {};
    return e;
}

std::vector<std::wstring> PrimaryNames(const CQVMDeviceList& list) {
    std::vector<std::wstring> names;
    for (int i = 0; i < list.GetRecordCount(); ++i)
        names.push_back(W(list.GetRecordAt(i)->GetPrimaryModelName()));
    return names;
}

TEST(FixtureCatalogue, ABrokenFamilyTextAddsNothingWhileTheOthersParse) {
    CQVMCatalogueEntries e = NoEntries();
    e.label = L"\"L1\": {\"detail_type\": 11}, \"L2\": {";
    e.pos = L"\"P1\": {\"detail_type\": 21}";
    e.qcd = L"\"Q1\": {\"detail_type\": 51},";  // trailing comma
    e.mecha = L"\"M1\": {\"detail_type\": 80}";
    CQVMDeviceList list(e);
    EXPECT_EQ((std::vector<std::wstring>{L"M1", L"P1"}), PrimaryNames(list));
}

TEST(FixtureCatalogue, MembersThatAreNoObjectsAddNoRecord) {
    CQVMCatalogueEntries e = NoEntries();
    e.pos = L"\"P1\": 5, \"P2\": [{\"detail_type\": 21}], \"P3\": {\"detail_type\": 21},"
            L" \"P4\": \"text\", \"P5\": null, \"P6\": {}";
    CQVMDeviceList list(e);
    EXPECT_EQ((std::vector<std::wstring>{L"P3", L"P6"}), PrimaryNames(list));
}

TEST(FixtureCatalogue, FillsFieldsOnlyFromValuesOfTheirOwnType) {
    CQVMCatalogueEntries e = NoEntries();
    e.label =
        L"\"  T1|T1b \": {\"vendor\": \" Vend \", \"vid\": \" 1a2b\\t\", \"pid\": \" 0000 \"},"
        L"\"S1\": {\"detail_type\": 12.0, \"dpi\": \"203\", \"inch\": 4, \"width_max\": 3000000000,"
        L" \"unicode\": 1, \"length_max\": true},"
        L"\"N1\": {\"vendor\": \"V\", \"detail\": {\"dpi\": 300, \"rfid\": 1}},"
        L"\"R0\": {\"rfid\": 0, \"rfid_writing_power_def\": 25, \"rfid_num_of_retry_max\": 7},"
        L"\"R1\": {\"rfid\": 1, \"rfid_label_retry_max\": 7, \"rfid_label_count_def\": 4,"
        L" \"rfid_num_of_label_max\": 4, \"rfid_writing_power_min\": 5,"
        L" \"rfid_trans_pos_def\": \"9\"},"
        L"\"F1\": {\"auto_cutter\": 2, \"unicode\": 0, \"rfid\": \"1\"}";
    CQVMDeviceList list(e);
    ASSERT_EQ(6, list.GetRecordCount());

    const CQVMDeviceInfo* t = list.FindDevice(L"t1b", 0);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(L"T1|T1b", W(t->GetModelKey()));
    EXPECT_EQ(L"Vend", W(t->GetVendor()));
    EXPECT_EQ(L"1a2b", W(t->GetVid()));
    EXPECT_EQ(L"", W(t->GetPid()));
    EXPECT_EQ(0, t->GetDetailType());
    EXPECT_EQ(-1, t->GetLengthMax());

    const CQVMDeviceInfo* s = list.FindDevice(L"S1", 0);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(0, s->GetDetailType());  // 12.0 is no integer
    EXPECT_EQ(0, s->GetDpi());         // a string does not count
    EXPECT_EQ(4, s->GetInch());
    EXPECT_EQ(0, s->GetWidthMax());  // beyond 32 bits signed
    EXPECT_TRUE(s->IsUnicode());
    EXPECT_FALSE(s->HasAutoCutter());
    EXPECT_FALSE(s->IsRfid());
    EXPECT_EQ(-1, s->GetLengthMax());

    const CQVMDeviceInfo* n = list.FindDevice(L"N1", 0);
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(300, n->GetDpi());  // found in a nested object
    EXPECT_TRUE(n->IsRfid());

    const CQVMDeviceInfo* r0 = list.FindDevice(L"R0", 0);
    ASSERT_NE(nullptr, r0);
    EXPECT_TRUE(SameRange(kPowerDefault, r0->GetRfidWritingPower()));
    EXPECT_TRUE(SameRange(kRetryDefault, r0->GetRfidNumOfRetry()));

    const CQVMDeviceInfo* r1 = list.FindDevice(L"R1", 0);
    ASSERT_NE(nullptr, r1);
    EXPECT_TRUE(SameRange({15, 5, 30}, r1->GetRfidWritingPower()));
    EXPECT_TRUE(SameRange(kTransPosDefault, r1->GetRfidTransPos()));
    EXPECT_TRUE(SameRange(kRetryDefault, r1->GetRfidNumOfRetry()));
    EXPECT_TRUE(SameRange({2, 0, 4}, r1->GetRfidNumOfLabel()));

    const CQVMDeviceInfo* f = list.FindDevice(L"F1", 0);
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(f->HasAutoCutter());
    EXPECT_FALSE(f->IsUnicode());
    EXPECT_FALSE(f->IsRfid());
}

TEST(FixtureCatalogue, FiltersLetARecordThroughWhenAnyFilledListNamesIt) {
    CQVMCatalogueEntries e = NoEntries();
    e.label = L"\"A1|A1x\": {\"vendor\": \"VendA\", \"pid\": \"000a\", \"detail_type\": 11},"
              L"\"B1\": {\"vendor\": \"VendB\", \"pid\": \"000b\", \"detail_type\": 12}";
    e.pos = L"\"C1\": {\"vendor\": \"VendC\", \"pid\": \"000c\", \"detail_type\": 23}";
    const struct {
        const char* what;
        std::vector<const wchar_t*> vendors, types, models;
        bool a1, b1, c1;
    } cases[] = {
        {"all lists empty", {}, {}, {}, true, true, true},
        {"vendor list alone refuses other vendors", {L"VendA"}, {}, {}, true, false, false},
        {"vendor list compares case-sensitively", {L"venda"}, {}, {}, false, false, false},
        {"vendor or model list", {L"VendA"}, {}, {L"B1"}, true, true, false},
        {"model list compares the primary name", {}, {}, {L"A1x"}, false, false, false},
        {"type list holds kinds", {}, {L"2"}, {}, false, false, true},
        {"type list does not hold codes", {}, {L"23"}, {}, false, false, false},
        {"all three lists", {L"VendB"}, {L"2"}, {L"A1"}, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CQVMDeviceList list(e);
        for (const wchar_t* v : c.vendors)
            list.GetVendorFilter().Add(v);
        for (const wchar_t* t : c.types)
            list.GetTypeFilter().Add(t);
        for (const wchar_t* m : c.models)
            list.GetModelFilter().Add(m);
        const struct {
            const wchar_t* name;
            bool allowed;
            const wchar_t* pid;
        } records[] = {{L"A1x", c.a1, L"000a"}, {L"B1", c.b1, L"000b"}, {L"C1", c.c1, L"000c"}};
        for (const auto& r : records) {
            SCOPED_TRACE(NarrowAscii(r.name));
            const CQVMDeviceInfo* found = list.FindDevice(r.name, 0);
            EXPECT_EQ(r.allowed, found != nullptr);
            EXPECT_EQ(r.allowed ? r.pid : L"", W(list.GetPidByModel(r.name)));
        }
        EXPECT_FALSE(list.IsAllowedByFilter(nullptr));
    }
}

}  // namespace
