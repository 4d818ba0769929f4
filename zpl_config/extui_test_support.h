// Helpers of the UI-object tests: an extui bound to a model (shipped, or of an inline
// database), a scratch printer registry and a port or sink, with a page; the golden jobs of
// the printer actions, which the memory and the fake-printer tests both run.
#pragma once

#include "extui.h"
#include "model_test_support.h"

#include "ModelDatabase.h"
#include "SpoolerInterface.h"
#include "prtpage.h"

#include <memory>
#include <string>
#include <vector>

namespace uitest {

// A one-model-per-entry database from JSON text ({"Name": {"Model": ..., "Features": ...}}).
std::shared_ptr<const ModelDatabase> Inline(const char* modelsJson);

class TestUi {
public:
    // database null: the shipped one. Registers the model and status-object creators.
    TestUi(const wchar_t* model, SpoolerInterface* sink, const OString& port = L"USB001",
           std::shared_ptr<const ModelDatabase> database = nullptr);
    ~TestUi();
    modeltest::ScratchPrinter printer;  // outlives the UI object
    std::unique_ptr<extui> ui;
    std::unique_ptr<prtpage> page;
    PrinterRegistry Registry() const { return printer.Registry(); }
};

// One printer action and the one job it writes.
struct JobCase {
    const char* what;
    const wchar_t* model;  // shipped, or "Setvar ZPL" of SetvarDatabase
    uint32_t action;
    char controlPrefix;  // stored before the action; 0: none stored
    const char* jobName;
    std::string bytes;
    std::vector<CacheActionRecord> cacheActions;
};
const std::vector<JobCase>& JobCases();
// The database of the cases' "Setvar ZPL" model (native ZPL asking for the language setvar),
// beside the shipped entries the cases name.
std::shared_ptr<const ModelDatabase> DatabaseFor(const wchar_t* model);

}  // namespace uitest
