// Base of a driver's status-communication object: the framework's port monitor creates the
// driver's subclass by factory key, asks it for status queries and hands it the replies.
// Port access comes from PortUser; the status calls follow with the status object.
#pragma once
#include "PortAccess.h"
#include "QueryTypes.h"
#include "pellmar_configbase_api.h"

namespace CommunicationLayer {

class PELLMAR_CONFIGBASE_API CommunicationInterface : public PortUser {
public:
    CommunicationInterface();
    CommunicationInterface(const CommunicationInterface&) = delete;
    CommunicationInterface& operator=(const CommunicationInterface&) = delete;
    virtual ~CommunicationInterface();

    using PortUser::CheckState;
    using PortUser::IsPortParallel;
    using PortUser::Read;
    using PortUser::ReadBytes;
    using PortUser::Write;
};

}  // namespace CommunicationLayer
