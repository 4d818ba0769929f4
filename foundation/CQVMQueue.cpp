// CQVMQueue (see CQVMQueue.h). Buffers come from the C heap through XMemory.h: they are
// wiped before every free and never moved by realloc.
#include "CQVMQueue.h"

#include <climits>
#include <cstring>

#include "XMemory.h"

namespace {
const int kInitialCapacity = 64;
const int kClearedCapacity = 8;
const int kMaxCapacity = INT_MAX;
}  // namespace

CQVMQueue::CQVMQueue()
    : m_pData(static_cast<BYTE*>(XAllocZeroed(kInitialCapacity))), m_nCount(0),
      m_nCapacity(kInitialCapacity) {}

CQVMQueue::~CQVMQueue() {
    XWipeFree(m_pData, (size_t)m_nCapacity);
    m_pData = nullptr;
}

void CQVMQueue::Reset(int size) {
    if (size < 0)
        size = 0;
    XWipeFree(m_pData, (size_t)m_nCapacity);
    m_pData = static_cast<BYTE*>(XAllocZeroed((size_t)size));
    m_nCount = 0;
    m_nCapacity = size;
}

void CQVMQueue::Grow(int extra) {
    if (extra < 0)
        extra = 0;
    if (!m_pData) {
        Reset(m_nCount + extra);
        return;
    }
    m_pData = static_cast<BYTE*>(XGrowBlock(m_pData, (size_t)m_nCount, (size_t)(m_nCount + extra)));
    m_nCapacity = m_nCount + extra;
}

void CQVMQueue::Reserve(int extra) {
    if (m_nCapacity - m_nCount >= extra)
        return;
    // Exact growth would copy the whole queue on almost every append (quadratic time).
    const int needed = m_nCount + extra;
    int capacity = m_nCapacity > kMaxCapacity / 2 ? kMaxCapacity : 2 * m_nCapacity;
    if (capacity < needed)
        capacity = needed;
    Grow(capacity - m_nCount);
}

int CQVMQueue::Push(BYTE value) {
    Reserve(1);
    m_pData[m_nCount++] = value;
    return 1;
}

void CQVMQueue::AppendBytes(int count, const void* source) {
    if (count <= 0 || !source || count > kMaxCapacity - m_nCount)
        return;
    Reserve(count);
    memcpy(m_pData + m_nCount, source, (size_t)count);
    m_nCount += count;
}

int CQVMQueue::Write(int count, const void* source) {
    if (count <= 0 || !source || count > kMaxCapacity - m_nCount)
        return 0;
    AppendBytes(count, source);
    return count;
}

int CQVMQueue::Take(void* destination, int limit) {
    if (m_nCount == 0 || limit <= 0)
        return 0;
    if (m_nCount <= limit) {
        int n = m_nCount;
        if (destination)
            memcpy(destination, m_pData, (size_t)n);
        XSecureZero(m_pData, (size_t)n);
        m_nCount = 0;
        return n;
    }
    if (destination)
        memcpy(destination, m_pData, (size_t)limit);
    memmove(m_pData, m_pData + limit, (size_t)(m_nCount - limit));
    XSecureZero(m_pData + (m_nCount - limit), (size_t)limit);
    m_nCount -= limit;
    return limit;
}

int CQVMQueue::Read(void* destination, int limit) {
    return Take(destination, limit);
}

int CQVMQueue::MoveFrom(CQVMQueue& source, int limit) {
    if (&source == this || source.m_nCount == 0 || limit <= 0)
        return 0;
    int n = source.m_nCount < limit ? source.m_nCount : limit;
    if (n > kMaxCapacity - m_nCount)
        n = kMaxCapacity - m_nCount;
    Reserve(n);
    source.Take(m_pData + m_nCount, n);
    m_nCount += n;
    return n;
}

void CQVMQueue::Clear() {
    XWipeFree(m_pData, (size_t)m_nCapacity);
    m_pData = static_cast<BYTE*>(XAllocZeroed(kClearedCapacity));
    m_nCount = 0;
    m_nCapacity = kClearedCapacity;
}
