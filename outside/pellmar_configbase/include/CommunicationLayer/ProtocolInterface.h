// Base of a driver's protocol object: the framework's port monitor creates the driver's
// subclass by factory key and hands print data and driver commands to it. Only the part
// that the drivers build on so far is here; port access follows with the protocol object.
#pragma once
#include "pellmar_configbase_api.h"

namespace CommunicationLayer {

class PELLMAR_CONFIGBASE_API ProtocolInterface {
public:
    ProtocolInterface();
    ProtocolInterface(const ProtocolInterface&) = delete;
    ProtocolInterface& operator=(const ProtocolInterface&) = delete;
    virtual ~ProtocolInterface();
};

}  // namespace CommunicationLayer
