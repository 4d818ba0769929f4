// Raw memory blocks shared between the framework and its plug-ins: all of them come from
// this DLL's heap, so a block may be freed by a module other than the one that made it.
#pragma once

#include "PellmarCoreApi.h"

class PELLMAR_CORE_API MemoryUtility {
public:
    static void* Alloc(size_t bytes);                 // zero-filled; null on failure
    static void* Realloc(void* block, size_t bytes);  // null on failure, block then untouched
    static void Free(void* block);                    // null allowed

    // Resizes p to count elements; new bytes are NOT cleared. On failure p is untouched and
    // the answer is false.
    template <class T>
    static bool TMemRealloc(T*& p, size_t count) {
        if (count > static_cast<size_t>(-1) / sizeof(T))
            return false;
        void* q = Realloc(p, count * sizeof(T));
        if (!q && count)
            return false;
        p = static_cast<T*>(q);
        return true;
    }
    // Frees p and sets it to null.
    template <class T>
    static void TMemFree(T*& p) {
        Free(p);
        p = nullptr;
    }
};
