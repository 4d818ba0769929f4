// Base of a driver's protocol object: the framework's port monitor creates the driver's
// subclass by factory key and hands print data and driver commands to it. Port access comes
// from PortUser; the protocol calls follow with the protocol object.
#pragma once
#include "PortAccess.h"
#include "pellmar_configbase_api.h"

namespace CommunicationLayer {

class PELLMAR_CONFIGBASE_API ProtocolInterface : public PortUser {
public:
    ProtocolInterface();
    ProtocolInterface(const ProtocolInterface&) = delete;
    ProtocolInterface& operator=(const ProtocolInterface&) = delete;
    virtual ~ProtocolInterface();

    using PortUser::CheckState;
    using PortUser::IsPortParallel;
    using PortUser::Read;
    using PortUser::ReadBytes;
    using PortUser::Write;
};

}  // namespace CommunicationLayer
