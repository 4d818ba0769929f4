// ProtocolInterface_ZPL: the ZPL protocol object that the framework's port monitor creates
// through "CONFIG_ZPL:ProtocolInterface". For now a shell: it is created and destroyed;
// print-data writing and RFID read-back follow with the protocol layer.
#pragma once

#include "CommunicationLayer/ProtocolInterface.h"

class ProtocolInterface_ZPL : public CommunicationLayer::ProtocolInterface {
public:
    // Creator registered with the framework's factory.
    static void* Create();

    ProtocolInterface_ZPL();
    ~ProtocolInterface_ZPL() override;
};
