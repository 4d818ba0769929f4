// Out-of-line constructors and destructors of the communication bases, so that their
// virtual tables live once, in this library.
#include "CommunicationLayer/CommunicationInterface.h"
#include "CommunicationLayer/ProtocolInterface.h"

namespace CommunicationLayer {

ProtocolInterface::ProtocolInterface() = default;
ProtocolInterface::~ProtocolInterface() = default;

CommunicationInterface::CommunicationInterface() = default;
CommunicationInterface::~CommunicationInterface() = default;

}  // namespace CommunicationLayer
