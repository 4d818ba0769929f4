// Raw memory blocks from this DLL's heap.
#include "MemoryUtility.h"

#include <cstdlib>

void* MemoryUtility::Alloc(size_t bytes) {
    return std::calloc(bytes ? bytes : 1, 1);
}
void* MemoryUtility::Realloc(void* block, size_t bytes) {
    if (bytes == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, bytes);
}
void MemoryUtility::Free(void* block) {
    std::free(block);
}
