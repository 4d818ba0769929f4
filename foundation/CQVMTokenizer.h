// CQVMTokenizer: splits a wide (or narrow) text at any character of a delimiter set, working
// on private zero-terminated copies that are wiped when the tokenizer goes. Runs of
// delimiters count as one and leading ones are skipped, so no token is empty. One thread at
// a time.
#pragma once

#include "XStringA.h"
#include "XStringW.h"

// Heap copy (new[]) of a wide text in *copy; returns its length. Null text: 0, *copy unchanged.
int XDuplicateText(const wchar_t* text, wchar_t** copy);
int XDuplicateText(const char* text, char** copy);

class CQVMTokenizer {
public:
    CQVMTokenizer(const wchar_t* text, const wchar_t* delimiters);
    CQVMTokenizer(const XStringW& text, const wchar_t* delimiters);
    CQVMTokenizer(const char* text, const char* delimiters);  // narrow mode
    virtual ~CQVMTokenizer();

    // Next token, or an empty string when none is left (or outside wide mode).
    XStringW NextToken();
    // Narrow mode: next token, or an empty string.
    XStringA NextTokenA();

private:
    CQVMTokenizer(const CQVMTokenizer&) = delete;
    CQVMTokenizer& operator=(const CQVMTokenizer&) = delete;

    char* m_pTextA;
    char* m_pTokenA;
    char* m_pContextA;
    char* m_pDelimitersA;
    wchar_t* m_pTextW;
    wchar_t* m_pTokenW;
    wchar_t* m_pContextW;
    wchar_t* m_pDelimitersW;
    bool m_bWide;
    bool m_bFirstCall;
    int m_nLengthA;  // characters in the private copies, for the wipe
    int m_nLengthW;
};
