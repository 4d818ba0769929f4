// CQVMJson (see CQVMJson.h).
#include "CQVMJson.h"

#include <cstring>

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "XMemory.h"
#include "XTrace.h"

namespace {

const char kQuote = '"';
const char kBackslash = '\\';
const char* const kSeparator = "|";

// The letter that escapes a raw control character inside a string, or 0 for other bytes.
char EscapeLetterOf(char c) {
    switch (c) {
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    case '\f':
        return 'f';
    case '\b':
        return 'b';
    default:
        return 0;
    }
}

bool IsEscapeLetter(char c) {
    return c == 'n' || c == 'r' || c == 't' || c == 'f' || c == 'b';
}

// Copies length bytes of text into out (room for 2 * length + 1: no byte becomes more than
// two) while repairing what lies inside strings; returns the repaired length. A byte is
// inside a string while the count of quotes met so far, its own included, is odd; an
// escaped quote is not counted. Never reads beyond text[length - 1].
size_t RepairStrings(const char* text, size_t length, char* out) {
    size_t n = 0;
    unsigned quotes = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == kQuote)
            ++quotes;
        if (i == 0 || (quotes & 1) == 0) {
            out[n++] = c;
            continue;
        }
        const char letter = EscapeLetterOf(c);
        if (letter && text[i - 1] != kBackslash) {
            out[n++] = kBackslash;
            out[n++] = letter;
        } else if (c == kBackslash) {
            const char next = i + 1 < length ? text[i + 1] : 0;
            out[n++] = kBackslash;
            if (next == kQuote || next == kBackslash) {
                out[n++] = next;  // the pair is consumed: an escaped quote is not counted
                ++i;
            } else if (!IsEscapeLetter(next)) {
                out[n++] = kBackslash;  // a literal backslash; the next byte on its own
            }
        } else {
            out[n++] = c;
        }
    }
    out[n] = 0;
    return n;
}

// True when the arrays and objects of a (repaired) text nest deeper than limit; brackets
// inside strings do not count. Looks at the text only, so it cannot overflow on it.
bool NestsDeeperThan(const char* text, int limit) {
    int depth = 0;
    bool inString = false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (inString) {
            if (c == kBackslash && p[1])
                ++p;
            else if (c == kQuote)
                inString = false;
        } else if (c == kQuote) {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// True when value nests deeper than limit levels (a scalar is level 0).
bool ValueDeeperThan(const rapidjson::Value& value, int limit) {
    if (!value.IsArray() && !value.IsObject())
        return false;
    if (limit <= 0)
        return true;
    if (value.IsArray()) {
        for (auto e = value.Begin(); e != value.End(); ++e) {
            if (ValueDeeperThan(*e, limit - 1))
                return true;
        }
        return false;
    }
    for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m) {
        if (ValueDeeperThan(m->value, limit - 1))
            return true;
    }
    return false;
}

// A wide text in a code page for the time of one call; Get() is null when the conversion
// failed.
class NarrowText {
public:
    NarrowText(UINT codePage, const XStringW& text)
        : m_Copy(text), m_pText(m_Copy.GetMultiByte(codePage)) {}
    const char* Get() const { return m_pText; }

private:
    XStringW m_Copy;
    const char* m_pText;
};

XStringW ToWide(UINT codePage, XStringA text) {
    const wchar_t* wide = text.GetWide(codePage);
    return XStringW(wide ? wide : L"");
}

bool NameEquals(const rapidjson::Value& name, const char* key) {
    const size_t length = strlen(key);
    return name.GetStringLength() == length && memcmp(name.GetString(), key, length) == 0;
}

}  // namespace

CQVMJson::CQVMJson() : m_Separator(kSeparator) {}

bool CQVMJson::ParseA(const char* text) {
    if (!text) {
        m_ParseError = "no text";
        return false;
    }
    const size_t length = strlen(text);
    const size_t room = 2 * length + 1;
    char* repaired = static_cast<char*>(XAllocZeroed(room));
    RepairStrings(text, length, repaired);
    if (NestsDeeperThan(repaired, kMaxDepth)) {
        XWipeFree(repaired, room);
        m_Document.SetNull();  // no earlier document answers for the refused one
        m_ParseError.Format("nested deeper than %d levels", static_cast<int>(kMaxDepth));
        XTRACE_ERROR(CQVMJson, L"JSON text refused: nested deeper than %d levels",
                     static_cast<int>(kMaxDepth));
        return false;
    }
    m_Document.Parse(repaired);
    XWipeFree(repaired, room);
    if (!m_Document.HasParseError()) {
        m_ParseError = "";
        return true;
    }
    m_ParseError.Format("%s (at offset %u)",
                        rapidjson::GetParseError_En(m_Document.GetParseError()),
                        static_cast<unsigned>(m_Document.GetErrorOffset()));
    return false;
}

bool CQVMJson::Parse(UINT codePage, const XStringW& text) {
    NarrowText narrow(codePage, text);
    return ParseA(narrow.Get());
}

const rapidjson::Value* CQVMJson::FindMemberRecursive(const rapidjson::Value& object,
                                                      const char* key, int depth) {
    for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
        if (NameEquals(m->name, key))
            return &m->value;
        if (m->value.IsObject() && depth < kMaxDepth) {
            if (const rapidjson::Value* found = FindMemberRecursive(m->value, key, depth + 1))
                return found;
        }
    }
    return nullptr;
}

const rapidjson::Value* CQVMJson::Search(const char* key) const {
    if (!key || !m_Document.IsObject())
        return nullptr;
    for (auto m = m_Document.MemberBegin(); m != m_Document.MemberEnd(); ++m) {
        if (NameEquals(m->name, key))
            return &m->value;
    }
    return FindMemberRecursive(m_Document, key);
}

bool CQVMJson::HasMemberA(const char* key) const {
    return Search(key) != nullptr;
}

bool CQVMJson::HasMember(const XStringW& key) const {
    NarrowText narrow(CP_ACP, key);
    return HasMemberA(narrow.Get());
}

bool CQVMJson::FindValue(const char* key, rapidjson::Value& out) {
    const rapidjson::Value* found = Search(key);
    if (!found)
        return false;
    out.CopyFrom(*found, m_Document.GetAllocator());
    return true;
}

void CQVMJson::GetMemberNamesA(const char* key, XStringAList& out) {
    out.RemoveAll();
    const rapidjson::Value* object = (key && !*key) ? &m_Document : Search(key);
    if (!object || !object->IsObject())
        return;
    for (auto m = object->MemberBegin(); m != object->MemberEnd(); ++m)
        out.Add(m->name.GetString());
}

void CQVMJson::GetMemberNames(UINT codePage, const XStringW& key, XStringWList& out) {
    out.RemoveAll();
    NarrowText narrow(codePage, key);
    XStringAList names;
    GetMemberNamesA(narrow.Get(), names);
    const int count = names.GetCount();
    for (int i = 0; i < count; ++i)
        out.Add(ToWide(codePage, names.GetAt(i)));
}

bool CQVMJson::GetIntA(const char* key, int& out) {
    const rapidjson::Value* found = Search(key);
    if (!found || !found->IsInt())
        return false;
    out = found->GetInt();
    return true;
}

bool CQVMJson::GetInt(const XStringW& key, int& out) {
    NarrowText narrow(CP_ACP, key);
    return GetIntA(narrow.Get(), out);
}

XStringA CQVMJson::GetStringA(const char* key) {
    const rapidjson::Value* found = Search(key);
    return found ? ConvertString(*found) : XStringA();
}

XStringW CQVMJson::GetString(UINT codePage, const XStringW& key) {
    NarrowText narrow(codePage, key);
    return ToWide(CP_ACP, GetStringA(narrow.Get()));
}

XStringA CQVMJson::GetObjectStringA(const char* key) {
    const rapidjson::Value* found = Search(key);
    return (found && found->IsObject()) ? ConvertString(*found) : XStringA();
}

XStringW CQVMJson::GetObjectString(UINT codePage, const XStringW& key) {
    NarrowText narrow(codePage, key);
    return ToWide(CP_ACP, GetObjectStringA(narrow.Get()));
}

XStringA CQVMJson::ConvertString(const rapidjson::Value& value) const {
    return ConvertAt(value, 0);
}

XStringA CQVMJson::ConvertAt(const rapidjson::Value& value, int depth) const {
    XStringA text;
    switch (value.GetType()) {
    case rapidjson::kNullType:
        text = "null";
        break;
    case rapidjson::kFalseType:
        text = "false";
        break;
    case rapidjson::kTrueType:
        text = "true";
        break;
    case rapidjson::kObjectType: {
        if (ValueDeeperThan(value, kMaxDepth - depth)) {
            XTRACE_ERROR(CQVMJson, L"value nested deeper than %d levels not converted",
                         static_cast<int>(kMaxDepth));
            break;
        }
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
        text = buffer.GetString();
        break;
    }
    case rapidjson::kArrayType:
        if (depth >= kMaxDepth) {
            XTRACE_ERROR(CQVMJson, L"value nested deeper than %d levels not converted",
                         static_cast<int>(kMaxDepth));
            break;
        }
        for (auto e = value.Begin(); e != value.End(); ++e) {
            XStringA element = ConvertAt(*e, depth + 1);
            if (element.HasText()) {
                text += element;
                text += m_Separator;
            }
        }
        break;
    case rapidjson::kStringType:
        text = value.GetString();
        break;
    case rapidjson::kNumberType:
        if (value.IsUint())
            text.Format("%u", value.GetUint());
        else if (value.IsInt())
            text.Format("%d", value.GetInt());
        else if (value.IsDouble())
            text.Format("%f", value.GetDouble());
        break;
    }
    return text;
}
