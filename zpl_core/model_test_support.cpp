// Helpers of the model tests.
#include "model_test_support.h"

#include "test_env.h"

#include <windows.h>

namespace modeltest {

namespace {
const wchar_t kModelName[] = L"Test Model";

std::shared_ptr<const ModelDatabase> OneModel(const std::string& entryJson) {
    return ModelDatabase::FromJson("{\"format\": 1, \"models\": {\"Test Model\": " + entryJson +
                                   "}}");
}
}  // namespace

std::unique_ptr<extmodel> MakeModel(const std::string& entryJson, const PrinterRegistry& registry) {
    auto model = std::make_unique<extmodel>();
    if (!model->Bind(OneModel(entryJson), kModelName, registry))
        return nullptr;
    return model;
}

bool Rebind(extmodel& model, const std::string& entryJson) {
    return model.Bind(OneModel(entryJson), kModelName, model.GetRegistry());
}

std::string Text(bool value) {
    return value ? "true" : "false";
}
std::string Text(int32_t value) {
    return std::to_string(value);
}
std::string Text(uint32_t value) {
    return std::to_string(value);
}
std::string Text(const OString& value) {
    return value.ToUtf8();
}
std::string Text(const OStringArray& values) {
    return values.Join(L",").ToUtf8();
}

ScratchPrinter::ScratchPrinter() : m_name(testenv::UniqueName(L"zplmodel")) {}

ScratchPrinter::~ScratchPrinter() {
    const std::wstring key = std::wstring(ORegistry::kDefaultBase) + L"\\" + m_name.str();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}

}  // namespace modeltest
