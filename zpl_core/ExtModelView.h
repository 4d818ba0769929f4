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

// The model of a stream as an extmodel; a stream without a model answers as a plain ZPL
// model. Lives for one call, like ExtModelView.
class StreamModel {
public:
    explicit StreamModel(const PrinterModel* model) : m_view(model ? *model : m_none) {}
    StreamModel(const StreamModel&) = delete;
    StreamModel& operator=(const StreamModel&) = delete;
    const extmodel* operator->() const { return m_view.operator->(); }

private:
    const extmodel m_none;
    ExtModelView m_view;
};
