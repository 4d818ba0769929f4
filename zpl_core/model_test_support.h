// Helpers of the model tests: inline model databases, answers as texts, a scratch printer
// registry that is removed again.
#pragma once

#include "extmodel.h"

#include "ModelDatabase.h"
#include "ORegistry.h"

#include <memory>
#include <string>

namespace modeltest {

// An extmodel bound to a one-model database whose entry is the given JSON object text
// (sections and keys), with the given registry.
std::unique_ptr<extmodel> MakeModel(const std::string& entryJson,
                                    const PrinterRegistry& registry = PrinterRegistry());
// Binds the model to a new one-model database (same registry).
bool Rebind(extmodel& model, const std::string& entryJson);

std::string Text(bool value);
std::string Text(int32_t value);
std::string Text(uint32_t value);
std::string Text(const OString& value);
std::string Text(const OStringArray& values);  // joined with ","

// A printer name of its own for one test, whose "Settings:" and "UserSettings:" keys are
// deleted when the object goes.
class ScratchPrinter {
public:
    ScratchPrinter();
    ~ScratchPrinter();
    ScratchPrinter(const ScratchPrinter&) = delete;
    ScratchPrinter& operator=(const ScratchPrinter&) = delete;
    const OString& Name() const { return m_name; }
    PrinterRegistry Registry() const { return PrinterRegistry(m_name); }

private:
    OString m_name;
};

}  // namespace modeltest
