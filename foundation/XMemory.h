// Zero-wiping allocation helpers of the foundation: every string and byte buffer goes back
// to the heap only after it was overwritten with zeros. Blocks never move with realloc
// (which would free the old block unwiped): they grow in place (_expand) or are copied into
// a new block and the old one wiped and freed.
#pragma once

#include <cstddef>

// Zero-filled block of size bytes from the C heap.
void* XAllocZeroed(size_t size);
// Grows a C heap block to newSize bytes; the first keepBytes are kept, everything after them
// is zero. The old block is wiped before it is freed.
void* XGrowBlock(void* block, size_t keepBytes, size_t newSize);
// Zeroes the whole block (at least wipeBytes) and frees it.
void XWipeFree(void* block, size_t wipeBytes);
// Zeroes an array from new[] (give its full size) and deletes[] it.
void XWipeDeleteArray(char* block, size_t wipeBytes);
void XWipeDeleteArray(wchar_t* block, size_t wipeChars);
// Zeroes bytes in a way the compiler may not drop.
void XSecureZero(void* p, size_t bytes);

// Test hook: called with every block (and its full size) just before it is freed.
typedef void (*XFreeHook)(const void* block, size_t size);
void XSetFreeHook(XFreeHook hook);
