// CQVMQueue: growable byte buffer for port reads and writes, socket receives and the
// parsers' per-device queues. The oldest byte is always at the front; taking bytes moves
// the rest forward. Starts with 64 bytes; an append that does not fit at least doubles the
// buffer, so a queue that only grows costs time in proportion to its bytes (each growth may
// copy the block). Every buffer is wiped before it is freed. No lock: its users lock around
// it.
#pragma once

#include <windows.h>

#include "afx.h"

class CQVMQueue : public CObject {
public:
    CQVMQueue();
    ~CQVMQueue() override;

    // Wipes and frees the buffer; a zeroed buffer of size bytes, empty.
    void Reset(int size);
    // Room for exactly extra more bytes beyond the held ones (capacity = count + extra).
    void Grow(int extra);
    // Drops up to count bytes from the front (the oldest), wiped; returns the number dropped.
    int DropOldest(int count) { return Take(nullptr, count); }
    // Appends one byte; returns 1.
    int Push(BYTE value);
    // Appends count bytes; returns count (0 and nothing for a count of 0 or less).
    int Write(int count, const void* source);
    void AppendBytes(int count, const void* source);
    // Moves up to limit bytes from the front of source to the end of this queue.
    int MoveFrom(CQVMQueue& source, int limit);
    int MoveFrom(CQVMQueue* source, int limit) { return source ? MoveFrom(*source, limit) : 0; }
    // Copies up to limit bytes from the front into destination and removes them.
    int Read(void* destination, int limit);
    // Empty, with a fresh zeroed buffer of 8 bytes.
    void Clear();

    const BYTE* GetData() const { return m_pData; }
    BYTE* GetData() { return m_pData; }
    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    bool IsEmpty() const { return m_nCount == 0; }

private:
    CQVMQueue(const CQVMQueue&) = delete;
    CQVMQueue& operator=(const CQVMQueue&) = delete;
    int Take(void* destination, int limit);
    // Room for extra more bytes: at least doubles the buffer when it does not fit.
    void Reserve(int extra);

    BYTE* m_pData;    // held bytes from the front
    int m_nCount;     // bytes held
    int m_nCapacity;  // size of m_pData
};
