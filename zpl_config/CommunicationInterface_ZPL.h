// CommunicationInterface_ZPL: the ZPL status-communication object that the framework's port
// monitor creates through "CONFIG_ZPL:CommunicationInterface". For now a shell: it is created
// and destroyed; status queries and reply parsing follow with the status layer.
#pragma once

#include "CommunicationLayer/CommunicationInterface.h"

class CommunicationInterface_ZPL : public CommunicationLayer::CommunicationInterface {
public:
    // Creator registered with the framework's factory.
    static void* Create();

    CommunicationInterface_ZPL();
    ~CommunicationInterface_ZPL() override;
};
