// The print module's cache engine: writes a stored format (^DF), a recall (^XF) or the
// page's fields for the framework's cache decisions.
#pragma once

#include "CacheEngineBase.h"

class extdev;

class CacheEngine : public CacheEngineBase {
public:
    explicit CacheEngine(extdev& device);
    ~CacheEngine() override;

protected:
    void Format_Store(prtstream& stream, const OString& name) override;
    void Format_WriteSetup(prtstream& stream) override;
    void Format_Recall(prtstream& stream, const OString& name) override;

private:
    // "R:" + name + the format extension, upper case.
    OString StoredName(const OString& name) const;
    extdev& m_device;
};
