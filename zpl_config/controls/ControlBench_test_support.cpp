// The control bench.
#include "ControlBench_test_support.h"

#include "ControlRegistration.h"
#include "DriverFactory.h"
#include "ModelDatabase.h"

#include <stdexcept>

namespace controltest {

BenchUi::BenchUi() {
    m_stream = &m_embeddedStream;
}

BenchUi::~BenchUi() {
    // The controls go before the block they point into.
    GetPropertyControlFactory().DestroyControls();
    m_stream = nullptr;
}

void BenchUi::InitConfigFunctions() {
    if (m_configFunctions)
        return;
    m_configFunctions = new DriverConfigCallbacks{&CreateDriverConfig, &FreeDriverConfig,
                                                  &ResetDriverConfig, &ValidateDriverConfig,
                                                  &GetDriverConfigSize};
}

std::unique_ptr<ControlBench> ControlBench::Shipped(const wchar_t* modelName) {
    return std::unique_ptr<ControlBench>(new ControlBench(ModelDatabase::Shipped(), modelName));
}

std::unique_ptr<ControlBench> ControlBench::Inline(const std::string& entryJson) {
    return std::unique_ptr<ControlBench>(new ControlBench(
        ModelDatabase::FromJson("{\"format\": 1, \"models\": {\"Bench Model\": " + entryJson +
                                "}}"),
        L"Bench Model"));
}

ControlBench::ControlBench(std::shared_ptr<const ModelDatabase> database,
                           const OString& modelName) {
    if (!DriverFactory::IsRegistered(PrinterModel::kConfigModelKey))
        DriverFactory::Register(PrinterModel::kConfigModelKey, &extmodel::Create);
    PrinterInfo info;
    info.PrinterName = m_printer.Name();
    info.ModelName = modelName;
    info.PortName = L"FILE:";
    info.Database = std::move(database);
    if (!m_ui.init(&info, nullptr, 0, 0) || !m_ui.GetConfig())
        throw std::runtime_error("no model " + modelName.ToUtf8());
    Record().Reset(Model());
    Record().Validate(Model());
    PrintPropertyControl_DriverObjects& objects = m_ui.GetDriverObjectBlock();
    objects.SetExtModel(m_ui.GetModel());
    objects.SetPrtUi(&m_ui);
    objects.SetLocale(&m_ui.GetLocale());
    objects.SetRegistry(m_ui.GetPrinterRegistry());
}

void ControlBench::Register() {
    RegisterExtPropertyControls(m_ui.GetPropertyControlFactory(), m_ui.GetControlBlock(),
                                Model());
}

void ControlBench::Start() {
    Register();
    m_ui.GetPropertyControlFactory().AttachControls();
    m_ui.GetPropertyControlFactory().InitializeControls();
}

void ControlBench::CommitAll() {
    m_ui.GetPropertyControlFactory().CommitControls(PrintPropertyControl::kCommitApply);
}

void ControlBench::Choose(PrintPropertyControl_OptionListBase& control, int32_t value) {
    control.SetSelectedOption(value);
    control.UpdateControl();
}
void ControlBench::Choose(PrintPropertyControl_CheckBox& control, bool checked) {
    control.SetChecked(checked);
    control.UpdateControl();
}
void ControlBench::Choose(PrintPropertyControl_Range& control, int32_t value) {
    control.SetCurrentValue(value);
    control.UpdateControl();
}
void ControlBench::Choose(PrintPropertyControl_MeasurementBox& control, int32_t value) {
    control.SetCurrentValue(value);
    control.UpdateControl();
}

std::string Values(const PrintPropertyOptionList& list) {
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i)
        out += (i ? "," : "") + std::to_string(list.GetItem(i).Value);
    return out;
}

std::string Texts(const PrintPropertyOptionList& list) {
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i)
        out += (i ? "|" : "") + list.GetItem(i).Text.ToUtf8();
    return out;
}

}  // namespace controltest
