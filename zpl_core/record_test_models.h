// Small inline printer models for the stream and record tests: a model-database text per
// model, bound to a printer registry of its own in the test prefix (removed afterwards).
#pragma once

#include "extmodel.h"
#include "test_env.h"

#include <windows.h>

#include <memory>
#include <string>

namespace recordtest {

// One model named "M" with the given sections (JSON members of the model object).
inline std::shared_ptr<const ModelDatabase> Database(const std::string& sections) {
    return ModelDatabase::FromJson("{\"format\":1,\"models\":{\"M\":{" + sections + "}}}");
}

// A bound model with a printer registry whose key is deleted when the object goes.
template <class Model = extmodel>
class TestModel {
public:
    explicit TestModel(const std::string& sections, bool withRegistry = false) {
        if (withRegistry)
            m_printer = testenv::UniqueName(L"zplrecord");
        PrinterRegistry registry =
            withRegistry ? PrinterRegistry(OString(m_printer)) : PrinterRegistry();
        m_bound = m_model.Bind(Database(sections), L"M", registry);
    }
    ~TestModel() {
        if (!m_printer.empty())
            RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                           (std::wstring(ORegistry::kDefaultBase) + L"\\" + m_printer).c_str());
    }
    Model& operator*() { return m_model; }
    Model* operator->() { return &m_model; }
    bool Bound() const { return m_bound; }
    PrinterRegistry Registry() const { return m_model.GetRegistry(); }

private:
    std::wstring m_printer;
    Model m_model;
    bool m_bound = false;
};

}  // namespace recordtest
