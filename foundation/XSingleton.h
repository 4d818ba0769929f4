// XSingleton<T>: base of process-wide objects. The first GetInstance creates the instance
// with new and registers an exit handler that deletes it; deleting the instance earlier
// clears the pointer, and a later GetInstance makes a new one. No lock: the first call
// happens on one thread before others use the instance.
#pragma once

#include <cstdlib>

template <class T>
class XSingleton {
public:
    virtual ~XSingleton() {
        if (s_pInstance && static_cast<XSingleton<T>*>(s_pInstance) == this)
            s_pInstance = nullptr;
    }

    static T* GetInstance() {
        if (!s_pInstance) {
            s_pInstance = new T();
            std::atexit(&XSingleton<T>::DestroyInstance);
        }
        return s_pInstance;
    }

    // Deletes the instance (if any) now.
    static void DestroyInstance() {
        T* instance = s_pInstance;
        s_pInstance = nullptr;
        delete instance;
    }

    static bool HasInstance() { return s_pInstance != nullptr; }

protected:
    XSingleton() {}

private:
    XSingleton(const XSingleton&) = delete;
    XSingleton& operator=(const XSingleton&) = delete;

    static T* s_pInstance;
};

template <class T>
T* XSingleton<T>::s_pInstance = nullptr;
