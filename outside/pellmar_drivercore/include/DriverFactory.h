// DriverFactory: the one registry of creators per process (it lives in this DLL, so the
// host and every plug-in see the same table). Plug-ins register while they load and
// unregister while they unload; the framework creates objects by key.
//
// A creator takes nothing and returns a new object as an untyped pointer; the key names the
// class of what it returns: "<MODULE>:PrinterModel" returns a PrinterModel* (the plug-in's
// subclass), "<MODULE>:ProtocolInterface" and "<MODULE>:CommunicationInterface" the
// framework's interface classes. The caller casts to that class and owns the object (all of
// these classes have virtual destructors). Thread-safe: one mutex guards the table.
#pragma once

#include "OString.h"

class PELLMAR_CORE_API DriverFactory {
public:
    using Creator = void* (*)();
    // Told of every registration (true) and removal (false) as it happens, so a host can
    // see the order in which a plug-in registers; one listener per process, null for none.
    using Listener = void (*)(const OString& key, bool registered);
    static void SetListener(Listener listener);

    // Stores the creator under the key; a key already taken is replaced (answer false).
    static bool Register(const OString& key, Creator creator);
    // Removes the key; false when it was not registered.
    static bool Unregister(const OString& key);
    static bool IsRegistered(const OString& key);
    // A new object from the key's creator; null for an unknown key. Exceptions of the
    // creator pass on.
    static void* Create(const OString& key);
    template <class T>
    static T* CreateAs(const OString& key) {
        return static_cast<T*>(Create(key));
    }
};
