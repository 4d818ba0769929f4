// Non-template collections of the class-library stand-in (CPtrList, CStringList, CPtrArray,
// CStringArray, CMapStringToPtr, CMapWordToPtr ...), each one instance of the templates of
// afxtempl.h, with that file's iteration order.
#pragma once

#include "afxtempl.h"

class CPtrList : public CList<void*, void*> {
public:
    explicit CPtrList(INT_PTR blockSize = 10) : CList<void*, void*>(blockSize) {}
};

class CObList : public CList<CObject*, CObject*> {
public:
    explicit CObList(INT_PTR blockSize = 10) : CList<CObject*, CObject*>(blockSize) {}
};

class CStringList : public CList<CString, LPCWSTR> {
public:
    explicit CStringList(INT_PTR blockSize = 10) : CList<CString, LPCWSTR>(blockSize) {}
};

class CPtrArray : public CArray<void*, void*> {};
class CObArray : public CArray<CObject*, CObject*> {};
class CStringArray : public CArray<CString, LPCWSTR> {};
class CByteArray : public CArray<BYTE, BYTE> {};
class CWordArray : public CArray<WORD, WORD> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};

class CMapStringToPtr : public CMap<CString, LPCWSTR, void*, void*> {
public:
    explicit CMapStringToPtr(INT_PTR blockSize = 10)
        : CMap<CString, LPCWSTR, void*, void*>(blockSize) {}
};

class CMapStringToOb : public CMap<CString, LPCWSTR, CObject*, CObject*> {
public:
    explicit CMapStringToOb(INT_PTR blockSize = 10)
        : CMap<CString, LPCWSTR, CObject*, CObject*>(blockSize) {}
};

class CMapStringToString : public CMap<CString, LPCWSTR, CString, LPCWSTR> {
public:
    explicit CMapStringToString(INT_PTR blockSize = 10)
        : CMap<CString, LPCWSTR, CString, LPCWSTR>(blockSize) {}
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
public:
    explicit CMapPtrToPtr(INT_PTR blockSize = 10) : CMap<void*, void*, void*, void*>(blockSize) {}
};

class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
public:
    explicit CMapPtrToWord(INT_PTR blockSize = 10) : CMap<void*, void*, WORD, WORD>(blockSize) {}
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
public:
    explicit CMapWordToPtr(INT_PTR blockSize = 10) : CMap<WORD, WORD, void*, void*>(blockSize) {}
};

class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
public:
    explicit CMapWordToOb(INT_PTR blockSize = 10)
        : CMap<WORD, WORD, CObject*, CObject*>(blockSize) {}
};
