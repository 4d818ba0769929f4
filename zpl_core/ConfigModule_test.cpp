// Loading the configuration module in a test host: its creators come with it and go with it.
#include "extmodel.h"

#include "CommunicationLayer/CommunicationInterface.h"
#include "CommunicationLayer/ProtocolInterface.h"
#include "DriverFactory.h"
#include "ModelDatabase.h"
#include "PrinterModel.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

const wchar_t* const kKeys[] = {L"CONFIG_ZPL:PrinterModel", L"CONFIG_ZPL:ProtocolInterface",
                                L"CONFIG_ZPL:CommunicationInterface"};

HMODULE LoadModule() {
    const std::wstring path = testenv::ProgramDir() + L"\\Pellmar_ConfigModule_ZPL.dll";
    return LoadLibraryW(path.c_str());
}

// What the factory was told, in order: "+key" for a registration, "-key" for a removal.
std::vector<std::wstring> g_events;
void RecordEvent(const OString& key, bool registered) {
    g_events.push_back((registered ? L"+" : L"-") + key.str());
}

}  // namespace

TEST(ConfigModule, LoadingRegistersTheCreatorsAndUnloadingRemovesThem) {
    for (const wchar_t* key : kKeys)
        ASSERT_FALSE(DriverFactory::IsRegistered(key));
    g_events.clear();
    DriverFactory::SetListener(RecordEvent);
    HMODULE module = LoadModule();
    ASSERT_NE(nullptr, module) << GetLastError();
    for (const wchar_t* key : kKeys)
        EXPECT_TRUE(DriverFactory::IsRegistered(key));

    {
        // The model creator makes the module's model: it answers from its ZPL keys where the
        // framework's own model would not.
        PrinterInfo info;
        info.ModelName = L"Cplz";
        info.Database = ModelDatabase::FromJson(
            "{\"format\": 1, \"models\": {\"Cplz\": {\"Features\": {\"~Language.CPLZ\": true}}}}");
        PrinterModel* model = PrinterModel::Create(&info, PrinterModel::ModuleConfig);
        ASSERT_NE(nullptr, model);
        EXPECT_TRUE(model->IsCPLZEmulation());
        EXPECT_FALSE(model->AcceptPortDevice(L"USB\\VID_04b8&PID_0001", L"Citizen"));
        PrinterModel::Destroy(&model);

        PrinterModel* other = PrinterModel::Create(&info, PrinterModel::ModuleConfig);
        ASSERT_NE(nullptr, other);
        PrinterModel::Destroy(&other);

        auto* protocol = DriverFactory::CreateAs<CommunicationLayer::ProtocolInterface>(kKeys[1]);
        ASSERT_NE(nullptr, protocol);
        EXPECT_NE(std::string::npos,
                  std::string(typeid(*protocol).name()).find("ProtocolInterface_ZPL"));
        delete protocol;

        auto* communication =
            DriverFactory::CreateAs<CommunicationLayer::CommunicationInterface>(kKeys[2]);
        ASSERT_NE(nullptr, communication);
        EXPECT_NE(std::string::npos,
                  std::string(typeid(*communication).name()).find("CommunicationInterface_ZPL"));
        delete communication;
    }

    ASSERT_TRUE(FreeLibrary(module));
    DriverFactory::SetListener(nullptr);
    for (const wchar_t* key : kKeys)
        EXPECT_FALSE(DriverFactory::IsRegistered(key));
    // Registered in order at load, removed in reverse order at unload.
    const std::vector<std::wstring> expected = {
        std::wstring(L"+") + kKeys[0], std::wstring(L"+") + kKeys[1],
        std::wstring(L"+") + kKeys[2], std::wstring(L"-") + kKeys[2],
        std::wstring(L"-") + kKeys[1], std::wstring(L"-") + kKeys[0]};
    EXPECT_EQ(expected, g_events);

    // A second load registers again.
    module = LoadModule();
    ASSERT_NE(nullptr, module);
    EXPECT_TRUE(DriverFactory::IsRegistered(kKeys[0]));
    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(DriverFactory::IsRegistered(kKeys[0]));
}
