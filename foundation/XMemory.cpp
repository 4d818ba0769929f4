// Zero-wiping allocation helpers (see XMemory.h).
#include "XMemory.h"

#include <malloc.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

static XFreeHook s_freeHook = nullptr;

void XSetFreeHook(XFreeHook hook) {
    s_freeHook = hook;
}

void XSecureZero(void* p, size_t bytes) {
    if (p && bytes)
        SecureZeroMemory(p, bytes);
}

void* XAllocZeroed(size_t size) {
    if (size == 0)
        size = 1;
    return calloc(1, size);
}

static void FreeBlock(void* block) {
    if (s_freeHook)
        s_freeHook(block, _msize(block));
    free(block);
}

void* XGrowBlock(void* block, size_t keepBytes, size_t newSize) {
    if (!block)
        return XAllocZeroed(newSize);
    size_t oldSize = _msize(block);
    if (keepBytes > newSize)
        keepBytes = newSize;
    if (newSize <= oldSize) {
        XSecureZero(static_cast<char*>(block) + keepBytes, oldSize - keepBytes);
        return block;
    }
    if (_expand(block, newSize) == block && _msize(block) >= newSize) {
        XSecureZero(static_cast<char*>(block) + keepBytes, _msize(block) - keepBytes);
        return block;
    }
    void* fresh = XAllocZeroed(newSize);
    if (!fresh)
        return nullptr;
    memcpy(fresh, block, keepBytes);
    XSecureZero(block, _msize(block));
    FreeBlock(block);
    return fresh;
}

void XWipeFree(void* block, size_t wipeBytes) {
    if (!block)
        return;
    // The whole block, not only wipeBytes: nothing that was ever in it survives the free.
    (void)wipeBytes;
    XSecureZero(block, _msize(block));
    FreeBlock(block);
}

void XWipeDeleteArray(char* block, size_t wipeBytes) {
    if (!block)
        return;
    XSecureZero(block, wipeBytes);
    if (s_freeHook)
        s_freeHook(block, wipeBytes);
    delete[] block;
}

void XWipeDeleteArray(wchar_t* block, size_t wipeChars) {
    if (!block)
        return;
    XSecureZero(block, wipeChars * sizeof(wchar_t));
    if (s_freeHook)
        s_freeHook(block, wipeChars * sizeof(wchar_t));
    delete[] block;
}
