// DriverFactory: registration by key, and a plug-in DLL whose creators come with its load
// and go with its unload.
#include "DriverFactory.h"
#include "PrinterModel.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {
int g_created = 0;
void* CreateCounter() {
    ++g_created;
    return new int(g_created);
}
}  // namespace

TEST(DriverFactory, CreatesByKeyAndUnknownKeysGiveNull) {
    const OString key = L"TEST:Counter";
    EXPECT_EQ(nullptr, DriverFactory::Create(key));
    EXPECT_TRUE(DriverFactory::Register(key, CreateCounter));
    EXPECT_FALSE(DriverFactory::Register(key, CreateCounter));  // replaced
    int* a = DriverFactory::CreateAs<int>(key);
    int* b = DriverFactory::CreateAs<int>(key);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);  // a fresh object per call
    delete a;
    delete b;
    EXPECT_TRUE(DriverFactory::Unregister(key));
    EXPECT_FALSE(DriverFactory::Unregister(key));
    EXPECT_EQ(nullptr, DriverFactory::Create(key));
}

TEST(DriverFactory, PluginRegistersAtLoadAndUnregistersAtUnload) {
    const OString key = L"TEST_PLUGIN:PrinterModel";
    ASSERT_FALSE(DriverFactory::IsRegistered(key));
    HMODULE plugin = LoadLibraryW(L"drivercore_test_plugin.dll");
    ASSERT_NE(nullptr, plugin) << GetLastError();
    EXPECT_TRUE(DriverFactory::IsRegistered(key));
    PrinterModel* model = DriverFactory::CreateAs<PrinterModel>(key);
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(OString(L"From plug-in"), model->GetManufacturerName());  // the plug-in's override
    model->DeleteThis();
    ASSERT_TRUE(FreeLibrary(plugin));
    EXPECT_FALSE(DriverFactory::IsRegistered(key));
    EXPECT_EQ(nullptr, DriverFactory::Create(key));
}
