// PrinterModel and the model database: coercion of JSON values, inheritance, framework
// facts, creation through the factory, and refusal of bad database texts.
#include "DriverFactory.h"
#include "ModelDatabase.h"
#include "PrinterModel.h"
#include "prtconfig.h"

#include <gtest/gtest.h>

namespace {
const char kDatabase[] = R"({
  "format": 1,
  "models": {
    "Base 203": {
      "Model": { "Manufacturer": "QZ", "ResolutionY": 203, "PaperWidthMax": "4 in",
                 "PaperLengthMax": "39 in", "MaxCopies": 500, "~Cutter": false, "~TearOff.Max": 120 },
      "Features": { "~Graphics.Encoding": ["hex", "zb64"] }
    },
    "Child 300": {
      "inherits": "Base 203",
      "Model": { "ResolutionX": 300, "ResolutionY": 300, "Resolutions": [300, 600], "~Cutter": true,
                 "~PrintMethod": ["DT", "TT"], "~MediaType.Default": "Gap, Mark",
                 "Inkjet": "yes", "Argox.GuillotineCutter": 1 },
      "RFID": { "Capabilities": "0x401C00", "~TagType.Default": "7" },
      "BarCode": { "~Maxi": "true" },
      "FontGroups": { "Printer": { "Swiss Unicode": { "FileName": "TT0003M_.TTF", "Location": "E" } } }
    },
    "Coercion": {
      "Model": {
        "b_true": true, "b_one": 1, "b_zero": 0, "b_yes": "YES", "b_off": "off", "b_bad": "maybe", "b_list": [true],
        "i_int": 42, "i_frac": 2.6, "i_neg": -7, "i_text": " 12 ", "i_hex": "0x1F", "i_bool": true,
        "i_bad": "12abc", "i_big": 1e12, "i_list": [1],
        "s_text": "R", "s_int": 5, "s_frac": 1.5, "s_bool": false, "s_list": ["hex", "png"],
        "l_list": ["E", 2, true], "l_single": "E, B", "l_number": 7
      }
    }
  }
})";

std::shared_ptr<const ModelDatabase> Database() {
    static std::shared_ptr<const ModelDatabase> db = ModelDatabase::FromJson(kDatabase);
    return db;
}

struct TestModel : PrinterModel {
    explicit TestModel(const wchar_t* name) {
        EXPECT_TRUE(Bind(Database(), name, PrinterRegistry()));
    }
};

std::string ErrorOf(const std::string& json) {
    try {
        ModelDatabase::FromJson(json);
    } catch (const ModelDatabaseError& e) {
        return e.what();
    }
    return "";
}
}  // namespace

TEST(ModelDatabase, CoercionRules) {
    TestModel m(L"Coercion");
    const struct {
        const wchar_t* key;
        bool want;
    } bools[] = {
        {L"b_true", true}, {L"b_one", true},  {L"b_zero", false},
        {L"b_yes", true},  {L"b_off", false},
    };
    for (const auto& c : bools) {
        EXPECT_EQ(c.want, m.GetPropertyBool(L"Model", c.key, !c.want)) << OString(c.key).ToUtf8();
    }
    // Not coercible: the default, whichever it is, and a message naming model and key.
    for (const wchar_t* key : {L"b_bad", L"b_list"}) {
        EXPECT_TRUE(m.GetPropertyBool(L"Model", key, true));
        EXPECT_FALSE(m.GetPropertyBool(L"Model", key, false));
    }
    EXPECT_NE(std::wstring::npos, Database()->LastCoercionError().str().find(L"\"Coercion\""));
    EXPECT_NE(std::wstring::npos, Database()->LastCoercionError().str().find(L"Model/b_list"));

    const struct {
        const wchar_t* key;
        int want;
    } ints[] = {
        {L"i_int", 42}, {L"i_frac", 3},  {L"i_neg", -7},  {L"i_text", 12},  {L"i_hex", 31},
        {L"i_bool", 1}, {L"i_bad", -99}, {L"i_big", -99}, {L"i_list", -99}, {L"missing", -99},
    };
    for (const auto& c : ints)
        EXPECT_EQ(c.want, m.GetPropertyInt(L"Model", c.key, -99)) << OString(c.key).ToUtf8();

    const struct {
        const wchar_t* key;
        const wchar_t* want;
    } texts[] = {
        {L"s_text", L"R"},     {L"s_int", L"5"},        {L"s_frac", L"1.5"},
        {L"s_bool", L"false"}, {L"s_list", L"hex,png"}, {L"missing", L"dflt"},
    };
    for (const auto& c : texts)
        EXPECT_EQ(OString(c.want), m.GetPropertyString(L"Model", c.key, L"dflt"))
            << OString(c.key).ToUtf8();

    OStringArray list;
    m.GetPropertyStringArray(L"Model", L"l_list", list);
    ASSERT_EQ(3, list.GetCount());
    EXPECT_EQ(OString(L"2"), list[1]);
    EXPECT_EQ(OString(L"true"), list[2]);
    m.GetPropertyStringArray(L"Model", L"l_single", list);
    ASSERT_EQ(1, list.GetCount());
    EXPECT_EQ(OString(L"E, B"), list[0]);
    m.GetPropertyStringArray(L"Model", L"l_number", list);
    ASSERT_EQ(1, list.GetCount());
    m.GetPropertyStringArray(L"Model", L"missing", list);
    EXPECT_TRUE(list.IsEmpty());
    // Keys and sections are case-sensitive.
    EXPECT_EQ(-1, m.GetPropertyInt(L"model", L"i_int", -1));
}

TEST(ModelDatabase, InheritanceFlagsAndFacts) {
    TestModel child(L"Child 300");
    TestModel base(L"Base 203");
    EXPECT_EQ(OString(L"QZ"), child.GetManufacturerName());           // inherited
    EXPECT_TRUE(child.GetPropertyBool(L"Model", L"~Cutter", false));  // overridden
    EXPECT_FALSE(base.GetPropertyBool(L"Model", L"~Cutter", true));
    EXPECT_EQ(120, child.GetPropertyInt(L"Model", L"~TearOff.Max", 0));
    EXPECT_TRUE(child.GetPropertyFlag(L"Model", L"~PrintMethod", L"TT"));
    EXPECT_TRUE(
        child.GetPropertyFlag(L"Model", L"~MediaType.Default", L"mark"));  // split at commas
    EXPECT_FALSE(child.GetPropertyFlag(L"Model", L"~MediaType.Default", L"Continuous"));
    EXPECT_TRUE(base.GetPropertyFlag(L"Features", L"~Graphics.Encoding", L"zb64"));
    EXPECT_TRUE(child.GetPropertyBool(L"BarCode", L"~Maxi", false));

    EXPECT_EQ(300, child.GetYResolution());
    EXPECT_EQ(203, base.GetYResolution());
    EXPECT_EQ(203, base.GetXResolution());
    std::vector<int32_t> res;
    child.GetResolutions(res);
    EXPECT_EQ((std::vector<int32_t>{300, 600}), res);
    base.GetResolutions(res);
    EXPECT_EQ((std::vector<int32_t>{203}), res);
    EXPECT_TRUE(child.IsInkjetPrinter());
    EXPECT_FALSE(base.IsInkjetPrinter());
    EXPECT_FALSE(child.HasStatusTotalCount());
    EXPECT_EQ(101600, child.GetPaperWidthMax());
    EXPECT_EQ(990600, child.GetPaperLengthMax());
    EXPECT_EQ(500, child.GetMaxCopies());
    EXPECT_TRUE(child.ArgoxSupportsGuillotineCutter());
    EXPECT_FALSE(child.ArgoxSupportsRotaryCutter());
    EXPECT_EQ(0, child.ArgoxGetSelectedCutterType());
    EXPECT_EQ(0x401C00u, child.GetRFIDCapabilities());
    EXPECT_EQ(OString(L"TT0003M_.TTF"),
              child.GetFontPropertyValue(L"Printer", L"Swiss Unicode", L"FileName"));
    EXPECT_EQ(OString(), base.GetFontPropertyValue(L"Printer", L"Swiss Unicode", L"FileName"));

    DitherCapabilities dither;
    child.GetDitherCapabilities(dither);
    EXPECT_EQ(1, dither.Flags[0]);
    OString restrictions = L"x";
    child.GetFontRestrictions(restrictions, L"OCR-A");
    EXPECT_EQ(OString(PrinterModel::pFontRestrictionsNone), restrictions);
}

TEST(ModelDatabase, BadTextsAreRefusedWithAClearMessage) {
    std::string e = ErrorOf("{\"models\": {\"A\": {\"Model\": {\"~x\": 1,}}}}");
    EXPECT_NE(std::string::npos, e.find("JSON error at offset ")) << e;
    EXPECT_NE(std::string::npos, e.find("line 1")) << e;
    e = ErrorOf("{\"models\": {\"ZT-Bad\": {\"Model\": {\"~Speeds\": {\"a\": 1}}}}}");
    EXPECT_NE(std::string::npos, e.find("model \"ZT-Bad\": key \"Model/~Speeds\"")) << e;
    EXPECT_NE(std::string::npos, e.find("object")) << e;
    e = ErrorOf("{\"models\": {\"A\": {\"Model\": {\"~L\": [1, [2]]}}}}");
    EXPECT_NE(std::string::npos, e.find("Model/~L")) << e;
    e = ErrorOf("{\"models\": {\"A\": {\"Model\": {\"~N\": null}}}}");
    EXPECT_NE(std::string::npos, e.find("null")) << e;
    e = ErrorOf("{\"models\": {\"A\": {\"inherits\": \"Nope\"}}}");
    EXPECT_NE(std::string::npos, e.find("unknown model \"Nope\"")) << e;
    e = ErrorOf("{\"models\": {\"A\": {\"inherits\": \"B\"}, \"B\": {\"inherits\": \"A\"}}}");
    EXPECT_NE(std::string::npos, e.find("cycle")) << e;
    e = ErrorOf("{\"models\": {\"A\": {\"Model\": 3}}}");
    EXPECT_NE(std::string::npos, e.find("section \"Model\"")) << e;
    EXPECT_NE("", ErrorOf(""));
    EXPECT_NE("", ErrorOf("[]"));
    EXPECT_NE("", ErrorOf("{\"modles\": {}}"));
}

TEST(ModelDatabase, ShippedDatabaseParses) {
    EXPECT_EQ(OString(), ModelDatabase::ShippedError()) << ModelDatabase::ShippedError().ToUtf8();
    OStringArray names;
    ModelDatabase::Shipped()->GetModelNames(names);
    EXPECT_FALSE(names.IsEmpty());
}

namespace {
struct FactoryModel : PrinterModel {
    static int s_deleted;
    ~FactoryModel() override { ++s_deleted; }
};
int FactoryModel::s_deleted = 0;
void* CreateFactoryModel() {
    return static_cast<PrinterModel*>(new FactoryModel());
}
}  // namespace

TEST(PrinterModel, CreateBuildsThroughTheModuleKeyAndBinds) {
    PrinterInfo info;
    info.ModelName = L"Child 300";
    info.Database = Database();
    info.ConnectorDriver = true;
    EXPECT_EQ(nullptr, PrinterModel::Create(&info, PrinterModel::ModulePrint));  // no creator yet
    DriverFactory::Register(PrinterModel::kPrintModelKey, CreateFactoryModel);
    PrinterModel* model = PrinterModel::Create(&info, PrinterModel::ModulePrint);
    ASSERT_NE(nullptr, model);
    EXPECT_NE(nullptr, dynamic_cast<FactoryModel*>(model));
    EXPECT_EQ(OString(L"Child 300"), model->GetModelName());
    EXPECT_EQ(300, model->GetYResolution());
    EXPECT_TRUE(model->IsConnectorDriver());
    EXPECT_FALSE(model->GetRegistry().HasStore());  // no printer name: defaults only
    PrinterModel::Destroy(&model);
    EXPECT_EQ(nullptr, model);
    EXPECT_EQ(1, FactoryModel::s_deleted);

    info.ModelName = L"No Such Model";
    EXPECT_EQ(nullptr, PrinterModel::Create(&info, PrinterModel::ModulePrint));
    EXPECT_EQ(1, FactoryModel::s_deleted);  // nothing built for an unknown model
    info.ModelName = L"Child 300";
    EXPECT_EQ(nullptr, PrinterModel::Create(&info, 7));
    EXPECT_EQ(nullptr, PrinterModel::Create(nullptr, PrinterModel::ModulePrint));
    EXPECT_EQ(nullptr, PrinterModel::Create(&info, PrinterModel::ModuleConfig));
    DriverFactory::Unregister(PrinterModel::kPrintModelKey);
    PrinterModel::Destroy(nullptr);
}

TEST(PrtConfig, ResetValidateAndRanges) {
    TestModel m(L"Child 300");
    prtconfig c;
    c.Reset(m);
    EXPECT_EQ(prtconfig::kSize, c.Size);
    EXPECT_EQ(1, c.Copies);
    EXPECT_EQ(300, c.ResolutionY);
    EXPECT_EQ(101600, c.PaperWidth);
    EXPECT_EQ(0u, c.DriverWord);
    c.Copies = 9999;
    c.PaperWidth = 200000;
    c.Orientation = -3;
    c.Validate(m);
    EXPECT_EQ(500, c.Copies);
    EXPECT_EQ(101600, c.PaperWidth);
    EXPECT_EQ(0, c.Orientation);

    int32_t v = -31;
    prtconfig::validate_range(v, -30, 30);
    EXPECT_EQ(-30, v);
    v = 31;
    prtconfig::validate_range(v, -30, 30);
    EXPECT_EQ(30, v);
    v = 5;
    prtconfig::validate_range(v, -30, 30);
    EXPECT_EQ(5, v);
    int16_t s = 120;
    prtconfig::validate_range(s, -99, 99);
    EXPECT_EQ(99, s);
    uint16_t u = 7;
    prtconfig::validate_range(u, 0, 2);
    EXPECT_EQ(2, u);
}
