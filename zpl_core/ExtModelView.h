// The ZPL model questions of any framework model: the model itself when the framework made
// it through our creator, else an extmodel bound to the same database entry and registry.
// Lives for one call on the caller's thread.
#pragma once

#include "extmodel.h"

#include <memory>

class ExtModelView {
public:
    explicit ExtModelView(const PrinterModel& model);
    ExtModelView(const ExtModelView&) = delete;
    ExtModelView& operator=(const ExtModelView&) = delete;

    const extmodel& operator*() const { return *m_model; }
    const extmodel* operator->() const { return m_model; }

private:
    std::unique_ptr<extmodel> m_bound;
    const extmodel* m_model;
};
