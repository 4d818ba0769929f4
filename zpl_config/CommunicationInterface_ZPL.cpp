// CommunicationInterface_ZPL: creation of the ZPL status-communication object.
#include "CommunicationInterface_ZPL.h"

void* CommunicationInterface_ZPL::Create() {
    return static_cast<CommunicationLayer::CommunicationInterface*>(
        new CommunicationInterface_ZPL());
}

CommunicationInterface_ZPL::CommunicationInterface_ZPL() = default;
CommunicationInterface_ZPL::~CommunicationInterface_ZPL() = default;
