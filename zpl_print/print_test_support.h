// Helpers of the print module tests: a device on an inline model with its record and a
// memory sink, and a data field that writes through ExtFieldData.
#pragma once

#include "ExtFieldData.h"
#include "extdev.h"

#include "SpoolerInterface.h"
#include "record_test_models.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace printtest {

const char kNative[] = "\"Model\":{},\"Features\":{}";
// The two ColorWorks series, speaking ESC/Label.
const char kColorWorks6[] = "\"Model\":{\"~CWC6xxxModel\":true,\"~Cutter\":true},\"Features\":{\"~"
                            "Language.ESCLabel\":true}";
const char kColorWorks4[] =
    "\"Model\":{\"~CWC4xxxModel\":true,\"~Cutter\":true},\"Features\":{\"~Sensor.Mark\":true,\"~"
    "Language.ESCLabel\":true}";

// A field at (10,20) whose data writes through ExtFieldData.
class DataField : public prtfield {
public:
    DataField(extdev& device, const std::string& data,
              uint32_t baseFlags = FieldData::FlagWritesData)
        : m_data(device) {
        m_data.m_data = data;
        m_data.m_flags = baseFlags;
        m_data.m_increment = 1;
    }
    void Phase(prtstream& stream, int phase) override {
        extstream& out = static_cast<extstream&>(stream);
        if (phase == -1)
            ExtStreamWriters::WriteFieldOrigin(out, 10, 20);
        m_data.WritePhase(out, phase);
    }
    FieldData* GetFieldData() override { return &m_data; }
    ExtFieldData m_data;
};

// A device with a record on a model of the given sections, printing into memory.
class DeviceFixture {
public:
    explicit DeviceFixture(const std::string& sections = kNative, bool withRegistry = false)
        : model(sections, withRegistry), device(&*model) {
        device.InitConfigFunctions();
        device.CreateConfiguration();
        extconfig& record = device.Config();
        record.Framework.PaperWidth = 101600;  // 4 in
        record.Framework.PaperLength = 50800;  // 2 in
        record.FeedMode = extconfig::kFeedTear;
        record.NonCutPause = 0;
        record.CutPause = 0;
        record.Interval = 0;
        record.Flags = 0;
        record.MediaType = 2;
        device.Stream().Init(&sink);
        device.Stream().StartJob(L"test");
    }
    std::string Bytes() {
        EXPECT_TRUE(device.Stream().EndJob());
        return sink.AllBytes();
    }
    DataField* AddData(const std::string& data, uint32_t flags = FieldData::FlagWritesData) {
        DataField* field = new DataField(device, data, flags);
        device.AddField(field, 0);
        return field;
    }
    recordtest::TestModel<> model;
    MemorySpooler sink;
    extdev device;
};

}  // namespace printtest
