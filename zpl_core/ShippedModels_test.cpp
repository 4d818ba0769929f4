// Every entry of the shipped model database loads and answers what the framework and the
// driver need of it; each dialect branch has its entry.
#include "extconfig.h"
#include "extmodel.h"

#include "ModelDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<extmodel> Shipped(const OString& name) {
    auto model = std::make_unique<extmodel>();
    if (!model->Bind(ModelDatabase::Shipped(), name, PrinterRegistry()))
        return nullptr;
    return model;
}

}  // namespace

TEST(ShippedModels, TheDatabaseLoads) {
    EXPECT_TRUE(ModelDatabase::ShippedError().IsEmpty()) << ModelDatabase::ShippedError().ToUtf8();
    OStringArray names;
    ModelDatabase::Shipped()->GetModelNames(names);
    EXPECT_GE(names.GetCount(), 12);
}

TEST(ShippedModels, EveryEntryAnswersTheFrameworkFacts) {
    OStringArray names;
    ModelDatabase::Shipped()->GetModelNames(names);
    for (const OString& name : names) {
        SCOPED_TRACE(name.ToUtf8());
        auto model = Shipped(name);
        ASSERT_NE(nullptr, model);
        EXPECT_FALSE(model->GetManufacturerName().IsEmpty());
        EXPECT_GT(model->GetXResolution(), 0);
        EXPECT_GT(model->GetYResolution(), 0);
        std::vector<int32_t> resolutions;
        model->GetResolutions(resolutions);
        EXPECT_FALSE(resolutions.empty());
        EXPECT_GT(model->GetPaperWidthMax(), 25400);
        EXPECT_GT(model->GetPaperLengthMax(), model->GetPaperWidthMax() / 2);
        EXPECT_GT(model->GetMaxCopies(), 0);

        // Memory drives: "R" is appended once by the code and never listed by the entry.
        OStringArray drives;
        model->GetMemoryOptions(drives);
        ASSERT_FALSE(drives.IsEmpty());
        EXPECT_EQ(OString(L"R"), drives[drives.GetCount() - 1]);
        EXPECT_EQ(drives.GetCount() - 1, drives.Find(L"R", true));
        EXPECT_GE(drives.Find(model->GetDefaultMemoryLocation(), true), 0);

        // Speeds: the list parses completely and holds the default speed.
        OStringArray speedTexts;
        model->GetPropertyStringArray(L"Model", L"~Speeds.Print", speedTexts);
        std::vector<_PrintSpeedValuePair> speeds;
        model->GetPrintSpeedPairs(speeds);
        EXPECT_EQ(speedTexts.GetCount(), static_cast<int>(speeds.size()));
        for (const auto& speed : speeds)
            EXPECT_GT(speed.Speed, 0);
        if (!speeds.empty()) {
            bool found = false;
            for (const auto& speed : speeds)
                found = found || speed.Speed == model->GetDefaultPrintSpeed();
            EXPECT_TRUE(found) << model->GetDefaultPrintSpeed();
        }

        EXPECT_LE(model->GetAbsoluteDarknessMin(), model->GetAbsoluteDarknessDefault());
        EXPECT_LE(model->GetAbsoluteDarknessDefault(), model->GetAbsoluteDarknessMax());
        if (model->UsesPostPrintAction()) {
            EXPECT_NE(-1, model->GetDefaultPostPrintAction());
        }
        if (model->UsesPrintMethod()) {
            EXPECT_TRUE(model->SupportsDirectThermal() || model->SupportsThermalTransfer());
        }
        EXPECT_NE(0u, model->GetGraphicsEncodings());
        // Every ESC/Label media setting entry has the form code ":" name.
        for (const wchar_t* setting :
             {L"Coating", L"CoatMatteInk", L"Form", L"Shape", L"Source", L"Edge"}) {
            OStringArray options;
            model->GetMediaSettingOptions(setting, options);
            for (const OString& option : options)
                EXPECT_GT(option.Find(L':'), 0) << option.ToUtf8();
        }
    }
}

TEST(ShippedModels, TheInstallersModelsAndTheDefaultModelExist) {
    for (const wchar_t* name : {L"QZ Default ZPL", L"QZ RV100", L"QZ RV103", L"QZ RV200",
                                L"QZ RV203", L"QZ RV300", L"QZ RV303"}) {
        auto model = Shipped(name);
        ASSERT_NE(nullptr, model) << OString(name).ToUtf8();
        EXPECT_TRUE(model->IsNativeZPL());
    }
    EXPECT_EQ(203, Shipped(L"QZ RV100")->GetYResolution());
    EXPECT_EQ(300, Shipped(L"QZ RV303")->GetYResolution());
}

TEST(ShippedModels, EachBranchHasItsEntry) {
    const struct {
        const wchar_t* name;
        std::function<bool(const extmodel&)> branch;
    } branches[] = {
        {L"QZ Default ZPL",
         [](const extmodel& m) { return m.IsNativeZPL() && m.GetYResolution() == 203; }},
        {L"QZ Industrial 300 RFID",
         [](const extmodel& m) {
             return m.IsNativeZPL() && m.GetYResolution() == 300 && m.HasCutter() &&
                    m.SupportsRewindMode() && m.SupportsApplicatorMode() &&
                    m.SupportsMarkSensor() && m.HasRFID();
         }},
        {L"QZ Kiosk 203",
         [](const extmodel& m) { return m.IsKioskPrinter() && m.SupportsPartialCut(); }},
        {L"Argox PPLZ 203",
         [](const extmodel& m) {
             return m.IsArgoxPPLZ() && !m.IsNativeZPL() && m.SupportsPartialCut();
         }},
        {L"Citizen CPLZ 203",
         [](const extmodel& m) {
             return m.IsCPLZLanguage() && !m.IsNativeZPL() && m.GetDefaultFirmwareVersion() == 0 &&
                    !m.AcceptPortDevice(L"USB\\VID_0000&PID_0000", L"Citizen");
         }},
        {L"Godex GZPL 203",
         [](const extmodel& m) { return m.IsGZPLLanguage() && m.IsGodexManufacturer(); }},
        {L"Korrand ZPL 203",
         [](const extmodel& m) { return m.IsKorrandZPLLanguage() && !m.IsNativeZPL(); }},
        {L"HPRT ZPL 203",
         [](const extmodel& m) { return m.IsHPRTZPLLanguage() && !m.IsNativeZPL(); }},
        {L"Gprinter ZPL 203",
         [](const extmodel& m) { return m.IsGprinterZPLLanguage() && !m.IsNativeZPL(); }},
        {L"Epson CW-C4000",
         [](const extmodel& m) {
             return m.IsESCLabelLanguage() && m.IsCWC4xxxModel() && m.IsInkjetPrinter();
         }},
        {L"Epson CW-C6000",
         [](const extmodel& m) {
             return m.IsESCLabelLanguage() && m.IsCWC6xxxModel() && m.IsInkjetPrinter();
         }},
    };
    for (const auto& b : branches) {
        auto model = Shipped(b.name);
        ASSERT_NE(nullptr, model) << OString(b.name).ToUtf8();
        EXPECT_TRUE(b.branch(*model)) << OString(b.name).ToUtf8();
    }
}

TEST(ShippedModels, AFreshRecordKeepsAGapDefaultThroughValidation) {
    OStringArray names;
    ModelDatabase::Shipped()->GetModelNames(names);
    int gapModels = 0;
    for (const OString& name : names) {
        SCOPED_TRACE(name.ToUtf8());
        auto model = Shipped(name);
        ASSERT_NE(nullptr, model);
        if (model->GetDefaultMediaType() != extmodel::MediaTypeGap)
            continue;
        ++gapModels;
        extconfig record{};
        record.Reset(*model);
        record.Validate(*model);
        // With a mark sensor gap is its own code; without one the non-continuous choice.
        EXPECT_EQ(model->SupportsMarkSensor() ? extconfig::kMediaGap : 1, record.MediaType);
    }
    EXPECT_GE(gapModels, 11);
}
