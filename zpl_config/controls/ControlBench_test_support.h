// Test bench of the property controls: the UI data object of one printer (a shipped or an
// inline model entry, a scratch printer registry, the record reset to the model's defaults),
// then registration, attach and initialise, choices made as a dialog item makes them, and
// commit.
#pragma once

#include "ExtPrintPropertyControl.h"
#include "extconfig.h"
#include "extmodel.h"
#include "extui.h"
#include "model_test_support.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace controltest {

class ControlBench {
public:
    // A shipped model entry by name, or an inline entry (a JSON object of sections and keys).
    static std::unique_ptr<ControlBench> Shipped(const wchar_t* modelName);
    static std::unique_ptr<ControlBench> Inline(const std::string& entryJson);
    ~ControlBench();

    // Registers the model's controls (the record as it is), attaches and initialises them.
    void Start();
    void CommitAll();

    extconfig& Record() { return *static_cast<extconfig*>(m_ui->GetConfig()); }
    const extmodel& Model() const { return *static_cast<const extmodel*>(m_ui->GetModel()); }
    PrinterRegistry Registry() const { return m_printer.Registry(); }
    extui& Ui() { return *m_ui; }
    PropertyControlBlock& Block() { return m_ui->GetControls(); }
    OString Text(uint32_t id) const { return m_ui->GetString(id); }

    // The registered control of class T (null when the model has none).
    template <class T>
    T* Control() {
        return Block().*T::kBlockEntry;
    }

    // What a dialog item does when the user picks: set the value, run the control's update.
    static void Choose(PrintPropertyControl_OptionListBase& control, int32_t value);
    static void Choose(PrintPropertyControl_CheckBox& control, bool checked);
    static void Choose(PrintPropertyControl_Range& control, int32_t value);
    static void Choose(PrintPropertyControl_MeasurementBox& control, int32_t value);
    // A choice committed at once, as a page that commits from the dialog item does.
    template <class Control, class Value>
    static void Apply(Control& control, Value value) {
        Choose(control, value);
        control.Commit();
    }

    ControlBench(const ControlBench&) = delete;
    ControlBench& operator=(const ControlBench&) = delete;

private:
    ControlBench(std::shared_ptr<const ModelDatabase> database, const OString& modelName);

    modeltest::ScratchPrinter m_printer;  // outlives the UI object
    std::unique_ptr<extui> m_ui;
};

// A control's state in one line: "checked=1", "items=-1,0 sel=0",
// "range=0..30/5 default=12 value=12" or "limits=2000..9000 value=9000", then " enabled=1
// visible=1".
std::string State(const PrintPropertyControl& control);

// Values and texts of a list's items.
std::string Values(const PrintPropertyOptionList& list);
std::string Texts(const PrintPropertyOptionList& list);

// One control's round trip: stored values in, the control's state after initialisation,
// an optional choice (applied as a page applies it), and a stored value read back after
// every control has committed.
struct RoundTrip {
    const char* what;
    std::string entry;  // an inline entry, or "shipped:" and a shipped model's name
    std::function<void(extconfig&, PrinterRegistry&)> stored;
    std::function<PrintPropertyControl*(PropertyControlBlock&)> control;
    std::string state;                                  // empty: not looked at
    std::function<void(PropertyControlBlock&)> choose;  // empty: nothing chosen
    std::function<int32_t(const extconfig&, const PrinterRegistry&)> committed;
    int32_t expected;
};
void RunRoundTrips(const std::vector<RoundTrip>& cases);

std::unique_ptr<ControlBench> MakeBench(const std::string& entry);

}  // namespace controltest
