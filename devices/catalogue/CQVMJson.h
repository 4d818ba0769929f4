// CQVMJson: the device library's JSON access. Parses one text into a RapidJSON document and
// answers questions by member name: exists, 32-bit integer, value as flat text, member names.
// Three traits of its own:
// - before the strict parse, raw control characters inside quoted strings are turned into
//   escapes, and a backslash that does not start \n \r \t \f \b \" or \\ is doubled (so the
//   text \u0041 stays those six characters, and \/ keeps its backslash);
// - a key is looked up among the root's members first, then depth first in member order
//   through nested objects (never through arrays);
// - any value turns into one text, array elements each followed by the separator "|".
// Nesting (arrays and objects) deeper than kMaxDepth is refused: the parse, the lookups and
// the conversion recurse once per level, and a document of data must not end the process
// with a stack overflow. The catalogue nests two levels.
// Narrow forms (suffix A) work on code-page text as it is; the wide forms convert keys and
// texts in a code page (HasMember and GetInt in the ANSI code page) and call them.
// Not thread-safe: an object belongs to one thread at a time.
#pragma once

#include <windows.h>

#include <rapidjson/document.h>

#include "XStringA.h"
#include "XStringW.h"
#include "XStringWList.h"

class CQVMJson {
public:
    enum : int { kMaxDepth = 128 };

    CQVMJson();

    // True when text is exactly one valid JSON document (after the repair pass).
    bool ParseA(const char* text);
    bool Parse(UINT codePage, const XStringW& text);
    // Why the last parse failed ("" after a success): RapidJSON's message with its offset,
    // or the nesting refusal.
    const XStringA& GetParseErrorText() const { return m_ParseError; }

    bool HasMemberA(const char* key) const;
    bool HasMember(const XStringW& key) const;

    // A deep copy of the found value into out (from the document's allocator).
    bool FindValue(const char* key, rapidjson::Value& out);

    // Empty key: the root's member names; otherwise those of the object found under key
    // (empty when it is missing or no object). out is emptied first.
    void GetMemberNamesA(const char* key, XStringAList& out);
    void GetMemberNames(UINT codePage, const XStringW& key, XStringWList& out);

    // True and the value only for an integer that fits 32 bits signed; out is untouched
    // otherwise.
    bool GetIntA(const char* key, int& out);
    bool GetInt(const XStringW& key, int& out);

    // The found value as text (ConvertString); empty when not found.
    XStringA GetStringA(const char* key);
    XStringW GetString(UINT codePage, const XStringW& key);
    // As GetString, but empty also when the found value is no object.
    XStringA GetObjectStringA(const char* key);
    XStringW GetObjectString(UINT codePage, const XStringW& key);

    // null/false/true, compact JSON of an object, array elements each followed by the
    // separator (empty ones skipped), a string up to its first NUL, a number as "%u", else
    // "%d", else "%f"; a 64-bit integer outside both 32-bit ranges gives an empty text.
    // A value nested deeper than kMaxDepth gives an empty text.
    XStringA ConvertString(const rapidjson::Value& value) const;

private:
    CQVMJson(const CQVMJson&) = delete;
    CQVMJson& operator=(const CQVMJson&) = delete;

    // The member search: found value or null.
    const rapidjson::Value* Search(const char* key) const;
    // depth: nesting level of object (the root's members are level 1); the walk goes no
    // deeper than kMaxDepth.
    static const rapidjson::Value* FindMemberRecursive(const rapidjson::Value& object,
                                                       const char* key, int depth = 1);
    XStringA ConvertAt(const rapidjson::Value& value, int depth) const;

    rapidjson::Document m_Document;  // UTF-8, memory-pool allocator, default parse flags
    XStringA m_Separator;            // "|" from construction on
    XStringA m_ParseError;           // of the last parse; empty after a success
};
