// ProtocolInterface_ZPL: creation of the ZPL protocol object.
#include "ProtocolInterface_ZPL.h"

void* ProtocolInterface_ZPL::Create() {
    return static_cast<CommunicationLayer::ProtocolInterface*>(new ProtocolInterface_ZPL());
}

ProtocolInterface_ZPL::ProtocolInterface_ZPL() = default;
ProtocolInterface_ZPL::~ProtocolInterface_ZPL() = default;
