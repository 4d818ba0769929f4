// Base of a driver's status-communication object: the framework's port monitor creates the
// driver's subclass by factory key, asks it for status queries and hands it the replies.
// Only the part that the drivers build on so far is here; the status calls follow with the
// status object.
#pragma once
#include "pellmar_configbase_api.h"

namespace CommunicationLayer {

class PELLMAR_CONFIGBASE_API CommunicationInterface {
public:
    CommunicationInterface();
    CommunicationInterface(const CommunicationInterface&) = delete;
    CommunicationInterface& operator=(const CommunicationInterface&) = delete;
    virtual ~CommunicationInterface();
};

}  // namespace CommunicationLayer
