// Template collections of the class-library stand-in: CArray, CList and CMap.
//
// CMap order: a hash table of 17 buckets unless InitHashTable says otherwise; a key's bucket
// is HashKey(key) modulo the table size; a new key goes to the head of its bucket and an
// existing key keeps its place. Iteration (GetStartPosition / GetNextAssoc) walks the buckets
// from 0 upwards and each bucket from its most recent key. Text keys hash as h = h * 33 + c
// over their characters (32-bit unsigned); integer and pointer keys hash to their own value.
#pragma once

#include "afx.h"

#include <utility>
#include <vector>

// ---- hashing and comparing ---------------------------------------------------------------

template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
    return (UINT)(ULONG_PTR)key;
}

inline UINT HashText(const wchar_t* key) {
    UINT h = 0;
    if (key)
        while (*key)
            h = h * 33 + (UINT)(unsigned short)*key++;
    return h;
}
inline UINT HashText(const char* key) {
    UINT h = 0;
    if (key)
        while (*key)
            h = h * 33 + (UINT)(unsigned char)*key++;
    return h;
}
template <>
inline UINT HashKey<const wchar_t*>(const wchar_t* key) {
    return HashText(key);
}
template <>
inline UINT HashKey<wchar_t*>(wchar_t* key) {
    return HashText(key);
}
template <>
inline UINT HashKey<const char*>(const char* key) {
    return HashText(key);
}
template <>
inline UINT HashKey<char*>(char* key) {
    return HashText(key);
}
template <>
inline UINT HashKey<CStringW>(CStringW key) {
    return HashText(key.GetString());
}
template <>
inline UINT HashKey<const CStringW&>(const CStringW& key) {
    return HashText(key.GetString());
}
template <>
inline UINT HashKey<CStringA>(CStringA key) {
    return HashText(key.GetString());
}
template <>
inline UINT HashKey<const CStringA&>(const CStringA& key) {
    return HashText(key.GetString());
}

template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* element1, const ARG_TYPE* element2) {
    return *element1 == *element2;
}

// ---- CArray ------------------------------------------------------------------------------

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() {}
    INT_PTR GetSize() const { return (INT_PTR)m_items.size(); }
    INT_PTR GetCount() const { return (INT_PTR)m_items.size(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
        (void)growBy;
        m_items.resize(newSize > 0 ? (size_t)newSize : 0);
    }
    void RemoveAll() { m_items.clear(); }
    void FreeExtra() { m_items.shrink_to_fit(); }

    const TYPE& GetAt(INT_PTR i) const {
        Check(i);
        return m_items[(size_t)i];
    }
    TYPE& GetAt(INT_PTR i) {
        Check(i);
        return m_items[(size_t)i];
    }
    TYPE& ElementAt(INT_PTR i) {
        Check(i);
        return m_items[(size_t)i];
    }
    const TYPE& ElementAt(INT_PTR i) const {
        Check(i);
        return m_items[(size_t)i];
    }
    void SetAt(INT_PTR i, ARG_TYPE item) {
        Check(i);
        m_items[(size_t)i] = item;
    }
    void SetAtGrow(INT_PTR i, ARG_TYPE item) {
        if (i < 0)
            AfxThrowInvalidArgException();
        if ((size_t)i >= m_items.size())
            m_items.resize((size_t)i + 1);
        m_items[(size_t)i] = item;
    }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return GetAt(i); }
    const TYPE* GetData() const { return m_items.empty() ? nullptr : m_items.data(); }
    TYPE* GetData() { return m_items.empty() ? nullptr : m_items.data(); }

    INT_PTR Add(ARG_TYPE item) {
        m_items.push_back(item);
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& src) {
        INT_PTR old = GetSize();
        m_items.insert(m_items.end(), src.m_items.begin(), src.m_items.end());
        return old;
    }
    void Copy(const CArray& src) {
        if (&src != this)
            m_items = src.m_items;
    }
    void InsertAt(INT_PTR i, ARG_TYPE item, INT_PTR count = 1) {
        if (i < 0)
            AfxThrowInvalidArgException();
        if ((size_t)i > m_items.size())
            m_items.resize((size_t)i);
        m_items.insert(m_items.begin() + i, count > 0 ? (size_t)count : 0, item);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1) {
        if (i < 0 || count < 0 || i + count > GetSize())
            AfxThrowInvalidArgException();
        m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
    }

private:
    void Check(INT_PTR i) const {
        if (i < 0 || i >= GetSize())
            AfxThrowInvalidArgException();
    }
    std::vector<TYPE> m_items;
};

// ---- CList -------------------------------------------------------------------------------

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    explicit CList(INT_PTR blockSize = 10) { (void)blockSize; }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    TYPE& GetHead() {
        Need(m_head);
        return m_head->data;
    }
    const TYPE& GetHead() const {
        Need(m_head);
        return m_head->data;
    }
    TYPE& GetTail() {
        Need(m_tail);
        return m_tail->data;
    }
    const TYPE& GetTail() const {
        Need(m_tail);
        return m_tail->data;
    }

    TYPE RemoveHead() {
        Need(m_head);
        TYPE v = m_head->data;
        Unlink(m_head);
        return v;
    }
    TYPE RemoveTail() {
        Need(m_tail);
        TYPE v = m_tail->data;
        Unlink(m_tail);
        return v;
    }
    POSITION AddHead(ARG_TYPE item) { return Link(item, nullptr, m_head); }
    POSITION AddTail(ARG_TYPE item) { return Link(item, m_tail, nullptr); }
    void AddHead(const CList* other) {
        for (CNode* n = other->m_tail; n; n = n->pPrev)
            AddHead(n->data);
    }
    void AddTail(const CList* other) {
        for (CNode* n = other->m_head; n; n = n->pNext)
            AddTail(n->data);
    }
    void RemoveAll() {
        CNode* n = m_head;
        while (n) {
            CNode* next = n->pNext;
            delete n;
            n = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
    }

    POSITION GetHeadPosition() const { return Pos(m_head); }
    POSITION GetTailPosition() const { return Pos(m_tail); }
    TYPE& GetNext(POSITION& pos) {
        CNode* n = Node(pos);
        pos = Pos(n->pNext);
        return n->data;
    }
    const TYPE& GetNext(POSITION& pos) const {
        CNode* n = Node(pos);
        pos = Pos(n->pNext);
        return n->data;
    }
    TYPE& GetPrev(POSITION& pos) {
        CNode* n = Node(pos);
        pos = Pos(n->pPrev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& pos) const {
        CNode* n = Node(pos);
        pos = Pos(n->pPrev);
        return n->data;
    }
    TYPE& GetAt(POSITION pos) { return Node(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return Node(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE item) { Node(pos)->data = item; }
    void RemoveAt(POSITION pos) { Unlink(Node(pos)); }
    POSITION InsertBefore(POSITION pos, ARG_TYPE item) {
        if (!pos)
            return AddHead(item);
        CNode* n = Node(pos);
        return Link(item, n->pPrev, n);
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE item) {
        if (!pos)
            return AddTail(item);
        CNode* n = Node(pos);
        return Link(item, n, n->pNext);
    }
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
        CNode* n = startAfter ? Node(startAfter)->pNext : m_head;
        const TYPE wanted(value);
        for (; n; n = n->pNext)
            if (CompareElements<TYPE, TYPE>(&n->data, &wanted))
                return Pos(n);
        return nullptr;
    }
    POSITION FindIndex(INT_PTR index) const {
        if (index < 0 || index >= m_count)
            return nullptr;
        CNode* n = m_head;
        while (index-- > 0)
            n = n->pNext;
        return Pos(n);
    }

private:
    static POSITION Pos(CNode* n) { return reinterpret_cast<POSITION>(n); }
    static CNode* Node(POSITION pos) {
        if (!pos)
            AfxThrowInvalidArgException();
        return reinterpret_cast<CNode*>(pos);
    }
    static void Need(const CNode* n) {
        if (!n)
            AfxThrowInvalidArgException();
    }
    POSITION Link(ARG_TYPE item, CNode* prev, CNode* next) {
        CNode* n = new CNode{next, prev, item};
        if (prev)
            prev->pNext = n;
        else
            m_head = n;
        if (next)
            next->pPrev = n;
        else
            m_tail = n;
        ++m_count;
        return Pos(n);
    }
    void Unlink(CNode* n) {
        if (n->pPrev)
            n->pPrev->pNext = n->pNext;
        else
            m_head = n->pNext;
        if (n->pNext)
            n->pNext->pPrev = n->pPrev;
        else
            m_tail = n->pPrev;
        --m_count;
        delete n;
    }

    CNode* m_head = nullptr;
    CNode* m_tail = nullptr;
    INT_PTR m_count = 0;
};

// ---- CMap --------------------------------------------------------------------------------

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
public:
    // One entry: key and value stay where they are until the entry is removed.
    struct CPair {
        const KEY key;
        VALUE value;

    protected:
        CPair(ARG_KEY k) : key(k), value() {}
    };

private:
    struct CAssoc : CPair {
        CAssoc(ARG_KEY k, UINT h) : CPair(k), pNext(nullptr), nHashValue(h) {}
        CAssoc* pNext;
        UINT nHashValue;
    };

public:
    explicit CMap(INT_PTR blockSize = 10) { (void)blockSize; }
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }
    UINT GetHashTableSize() const { return m_hashSize; }

    // Sets the table size of an empty map (allocNow is accepted for the library's signature).
    void InitHashTable(UINT hashSize, BOOL allocNow = TRUE) {
        (void)allocNow;
        if (m_count == 0 && hashSize > 0) {
            m_hashSize = hashSize;
            m_table.clear();
        }
    }

    BOOL Lookup(ARG_KEY key, VALUE& value) const {
        const CAssoc* a = Find(key);
        if (!a)
            return FALSE;
        value = a->value;
        return TRUE;
    }
    CPair* PLookup(ARG_KEY key) { return Find(key); }
    const CPair* PLookup(ARG_KEY key) const { return Find(key); }

    VALUE& operator[](ARG_KEY key) {
        if (CAssoc* found = Find(key))
            return found->value;
        UINT h = HashKey<ARG_KEY>(key);
        if (m_table.empty())
            m_table.assign(m_hashSize, nullptr);
        UINT b = h % m_hashSize;
        CAssoc* a = new CAssoc(key, h);
        a->pNext = m_table[b];
        m_table[b] = a;
        ++m_count;
        return a->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }

    BOOL RemoveKey(ARG_KEY key) {
        if (m_table.empty())
            return FALSE;
        UINT b = HashKey<ARG_KEY>(key) % m_hashSize;
        const KEY k(key);
        for (CAssoc** link = &m_table[b]; *link; link = &(*link)->pNext) {
            if (CompareElements<KEY, KEY>(&(*link)->key, &k)) {
                CAssoc* dead = *link;
                *link = dead->pNext;
                delete dead;
                --m_count;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll() {
        for (CAssoc*& head : m_table) {
            while (head) {
                CAssoc* next = head->pNext;
                delete head;
                head = next;
            }
        }
        m_table.clear();
        m_count = 0;
    }

    POSITION GetStartPosition() const { return m_count == 0 ? nullptr : Pos(FirstFrom(0)); }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
        const CAssoc* a = Assoc(pos);
        key = a->key;
        value = a->value;
        pos = Pos(Next(a));
    }
    // Pair-wise iteration: the first pair, then the one after a given pair; null at the end.
    CPair* PGetFirstAssoc() { return m_count == 0 ? nullptr : FirstFrom(0); }
    CPair* PGetNextAssoc(const CPair* pair) {
        return pair ? Next(static_cast<const CAssoc*>(pair)) : nullptr;
    }

private:
    CAssoc* Find(ARG_KEY key) const {
        if (m_table.empty())
            return nullptr;
        UINT b = HashKey<ARG_KEY>(key) % m_hashSize;
        const KEY k(key);
        for (CAssoc* a = m_table[b]; a; a = a->pNext)
            if (CompareElements<KEY, KEY>(&a->key, &k))
                return a;
        return nullptr;
    }
    CAssoc* FirstFrom(UINT bucket) const {
        for (UINT b = bucket; b < m_table.size(); ++b)
            if (m_table[b])
                return m_table[b];
        return nullptr;
    }
    CAssoc* Next(const CAssoc* a) const {
        if (a->pNext)
            return a->pNext;
        return FirstFrom(a->nHashValue % m_hashSize + 1);
    }
    static POSITION Pos(const CAssoc* a) {
        return reinterpret_cast<POSITION>(const_cast<CAssoc*>(a));
    }
    static const CAssoc* Assoc(POSITION pos) {
        if (!pos)
            AfxThrowInvalidArgException();
        return reinterpret_cast<const CAssoc*>(pos);
    }

    std::vector<CAssoc*> m_table;
    UINT m_hashSize = 17;
    INT_PTR m_count = 0;
};
