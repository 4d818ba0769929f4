// The configuration module's creators, announced to the framework's factory while the module
// loads (static initialisation, in the order below) and withdrawn while it unloads, last
// registered first. Runs under the loader lock: no calls beyond the factory's.
#include "CommunicationInterface_ZPL.h"
#include "ProtocolInterface_ZPL.h"
#include "extmodel.h"

#include "DriverFactory.h"

namespace {

const wchar_t kModelKey[] = L"CONFIG_ZPL:PrinterModel";
const wchar_t kProtocolInterfaceKey[] = L"CONFIG_ZPL:ProtocolInterface";
const wchar_t kCommunicationInterfaceKey[] = L"CONFIG_ZPL:CommunicationInterface";

void RegisterModelCreator() {
    DriverFactory::Register(kModelKey, &extmodel::Create);
}
void UnregisterModelCreator() {
    DriverFactory::Unregister(kModelKey);
}
void RegisterProtocolInterfaceCreator() {
    DriverFactory::Register(kProtocolInterfaceKey, &ProtocolInterface_ZPL::Create);
}
void UnregisterProtocolInterfaceCreator() {
    DriverFactory::Unregister(kProtocolInterfaceKey);
}
void RegisterCommunicationInterfaceCreator() {
    DriverFactory::Register(kCommunicationInterfaceKey, &CommunicationInterface_ZPL::Create);
}
void UnregisterCommunicationInterfaceCreator() {
    DriverFactory::Unregister(kCommunicationInterfaceKey);
}

// One registration: made at load, its counterpart run at unload. Objects of one translation
// unit are built in definition order and destroyed in reverse.
class ScopedRegistration {
public:
    ScopedRegistration(void (*doRegister)(), void (*doUnregister)()) : m_unregister(doUnregister) {
        doRegister();
    }
    ~ScopedRegistration() { m_unregister(); }
    ScopedRegistration(const ScopedRegistration&) = delete;
    ScopedRegistration& operator=(const ScopedRegistration&) = delete;

private:
    void (*m_unregister)();
};

const ScopedRegistration s_model(&RegisterModelCreator, &UnregisterModelCreator);
const ScopedRegistration s_protocol(&RegisterProtocolInterfaceCreator,
                                    &UnregisterProtocolInterfaceCreator);
const ScopedRegistration s_communication(&RegisterCommunicationInterfaceCreator,
                                         &UnregisterCommunicationInterfaceCreator);

}  // namespace
