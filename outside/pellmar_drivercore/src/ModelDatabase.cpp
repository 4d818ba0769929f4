// ModelDatabase: the model database parsed from JSON into plain tables once; lookups follow
// "inherits" links and coerce values by the rules in ModelDatabase.h. The only state that
// changes after loading is the last coercion message, guarded by m_mutex.
#include "ModelDatabase.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <cwchar>
#include <map>
#include <mutex>
#include <set>

namespace {
const char kModelsKey[] = "models";
const char kFormatKey[] = "format";
const char kInheritsKey[] = "inherits";
const char kFontGroupsKey[] = "FontGroups";

struct Value {
    enum Kind { Bool, Number, String, Array } kind = Bool;
    bool boolean = false;
    double number = 0;
    std::wstring text;
    std::vector<Value> items;
};

struct Model {
    std::wstring inherits;
    std::map<std::wstring, std::map<std::wstring, Value>> sections;
    // group -> font -> property -> text
    std::map<std::wstring, std::map<std::wstring, std::map<std::wstring, std::wstring>>> fonts;
};

std::wstring Wide(const std::string& s) {
    return OString::FromUtf8(s).str();
}
std::string Narrow(const std::wstring& s) {
    return OString(s).ToUtf8();
}

std::string KindName(const rapidjson::Value& v) {
    switch (v.GetType()) {
    case rapidjson::kNullType:
        return "null";
    case rapidjson::kObjectType:
        return "object";
    case rapidjson::kArrayType:
        return "array";
    case rapidjson::kStringType:
        return "string";
    case rapidjson::kNumberType:
        return "number";
    default:
        return "boolean";
    }
}

std::string Where(const std::string& model, const std::string& section, const std::string& key) {
    return "model \"" + model + "\": key \"" + section + "/" + key + "\"";
}

bool ToScalar(const rapidjson::Value& v, Value& out) {
    if (v.IsBool()) {
        out.kind = Value::Bool;
        out.boolean = v.GetBool();
        return true;
    }
    if (v.IsNumber()) {
        out.kind = Value::Number;
        out.number = v.GetDouble();
        return true;
    }
    if (v.IsString()) {
        out.kind = Value::String;
        out.text = Wide(std::string(v.GetString(), v.GetStringLength()));
        return true;
    }
    return false;
}

Value ToValue(const rapidjson::Value& v, const std::string& where) {
    Value out;
    if (ToScalar(v, out))
        return out;
    if (v.IsArray()) {
        out.kind = Value::Array;
        for (const auto& item : v.GetArray()) {
            Value e;
            if (!ToScalar(item, e))
                throw ModelDatabaseError(where + ": list entry of unsupported kind (" +
                                         KindName(item) + ")");
            out.items.push_back(std::move(e));
        }
        return out;
    }
    throw ModelDatabaseError(where + ": value of unsupported kind (" + KindName(v) + ")");
}

std::wstring NumberText(double d) {
    if (std::floor(d) == d && std::fabs(d) < 9.2e18)
        return std::to_wstring(static_cast<long long>(d));
    wchar_t buffer[64];
    swprintf(buffer, 64, L"%.15g", d);
    return buffer;
}

std::wstring AsText(const Value& v) {
    switch (v.kind) {
    case Value::Bool:
        return v.boolean ? L"true" : L"false";
    case Value::Number:
        return NumberText(v.number);
    case Value::String:
        return v.text;
    default: {
        std::wstring s;
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (i)
                s += L",";
            s += AsText(v.items[i]);
        }
        return s;
    }
    }
}

bool AsBool(const Value& v, bool& out) {
    switch (v.kind) {
    case Value::Bool:
        out = v.boolean;
        return true;
    case Value::Number:
        out = v.number != 0;
        return true;
    case Value::String: {
        OString t = OString(v.text).Trimmed();
        for (const wchar_t* yes : {L"true", L"yes", L"on", L"1"})
            if (t.EqualsNoCase(yes)) {
                out = true;
                return true;
            }
        for (const wchar_t* no : {L"false", L"no", L"off", L"0", L""})
            if (t.EqualsNoCase(no)) {
                out = false;
                return true;
            }
        return false;
    }
    default:
        return false;
    }
}

bool AsInt(const Value& v, int32_t& out) {
    switch (v.kind) {
    case Value::Bool:
        out = v.boolean ? 1 : 0;
        return true;
    case Value::Number: {
        double r = std::round(v.number);
        if (r > 2147483647.0 || r < -2147483648.0)
            return false;
        out = static_cast<int32_t>(r);
        return true;
    }
    case Value::String: {
        OString t = OString(v.text).Trimmed();
        if (t.IsEmpty())
            return false;
        const wchar_t* begin = t.c_str();
        wchar_t* end = nullptr;
        bool hex = t.StartsWith(L"0x") || t.StartsWith(L"0X");
        long long n = hex ? static_cast<long long>(std::wcstoull(begin + 2, &end, 16))
                          : std::wcstoll(begin, &end, 10);
        if (*end || end == begin || (hex && end == begin + 2))
            return false;
        if (hex ? n > 0xFFFFFFFFll : (n > 2147483647ll || n < -2147483648ll))
            return false;
        out = static_cast<int32_t>(static_cast<uint32_t>(n));
        if (!hex)
            out = static_cast<int32_t>(n);
        return true;
    }
    default:
        return false;
    }
}
}  // namespace

struct ModelDatabase::Impl {
    std::map<std::wstring, Model> models;
    mutable std::mutex mutex;  // guards lastError
    mutable std::wstring lastError;

    // The value of a key, following inheritance; null when undefined.
    const Value* Find(const std::wstring& model, const std::wstring& section,
                      const std::wstring& key, std::wstring* owner = nullptr) const {
        std::wstring name = model;
        for (size_t depth = 0; depth <= models.size(); ++depth) {
            auto m = models.find(name);
            if (m == models.end())
                return nullptr;
            auto s = m->second.sections.find(section);
            if (s != m->second.sections.end()) {
                auto k = s->second.find(key);
                if (k != s->second.end()) {
                    if (owner)
                        *owner = name;
                    return &k->second;
                }
            }
            if (m->second.inherits.empty())
                return nullptr;
            name = m->second.inherits;
        }
        return nullptr;  // cycles are refused at load; this is only a guard
    }

    void Fail(const std::wstring& model, const std::wstring& section, const std::wstring& key,
              const char* kind) const {
        std::lock_guard<std::mutex> lock(mutex);
        lastError = Wide(Where(Narrow(model), Narrow(section), Narrow(key)) + ": value is not a " +
                         kind + "; the default is used");
    }
};

ModelDatabase::ModelDatabase(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
ModelDatabase::~ModelDatabase() = default;

std::shared_ptr<const ModelDatabase> ModelDatabase::FromJson(const std::string& utf8Json) {
    rapidjson::Document doc;
    doc.Parse(utf8Json.data(), utf8Json.size());
    if (doc.HasParseError()) {
        size_t offset = doc.GetErrorOffset();
        size_t line = 1, column = 1;
        for (size_t i = 0; i < offset && i < utf8Json.size(); ++i) {
            if (utf8Json[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw ModelDatabaseError(std::string("model database: JSON error at offset ") +
                                 std::to_string(offset) + " (line " + std::to_string(line) +
                                 ", column " + std::to_string(column) +
                                 "): " + rapidjson::GetParseError_En(doc.GetParseError()));
    }
    if (!doc.IsObject())
        throw ModelDatabaseError("model database: the top level must be an object");
    auto impl = std::make_unique<Impl>();
    for (const auto& top : doc.GetObject()) {
        std::string name(top.name.GetString(), top.name.GetStringLength());
        if (name == kFormatKey) {
            if (!top.value.IsInt() || top.value.GetInt() != 1)
                throw ModelDatabaseError("model database: \"format\" must be 1");
        } else if (name != kModelsKey && name.compare(0, 1, "_") != 0) {
            throw ModelDatabaseError("model database: unknown top-level key \"" + name + "\"");
        }
    }
    auto models = doc.FindMember(kModelsKey);
    if (models == doc.MemberEnd() || !models->value.IsObject())
        throw ModelDatabaseError("model database: \"models\" must be an object of models");
    for (const auto& m : models->value.GetObject()) {
        std::string modelName(m.name.GetString(), m.name.GetStringLength());
        std::string where = "model \"" + modelName + "\"";
        if (!m.value.IsObject())
            throw ModelDatabaseError(where + ": must be an object, not " + KindName(m.value));
        Model model;
        for (const auto& s : m.value.GetObject()) {
            std::string section(s.name.GetString(), s.name.GetStringLength());
            if (section == kInheritsKey) {
                if (!s.value.IsString())
                    throw ModelDatabaseError(where + ": \"inherits\" must be a model name");
                model.inherits = Wide(s.value.GetString());
                continue;
            }
            if (!s.value.IsObject())
                throw ModelDatabaseError(where + ": section \"" + section +
                                         "\" must be an object, not " + KindName(s.value));
            if (section == kFontGroupsKey) {
                for (const auto& g : s.value.GetObject()) {
                    std::string group = g.name.GetString();
                    if (!g.value.IsObject())
                        throw ModelDatabaseError(Where(modelName, section, group) +
                                                 ": must be an object of fonts");
                    for (const auto& f : g.value.GetObject()) {
                        std::string font = f.name.GetString();
                        if (!f.value.IsObject())
                            throw ModelDatabaseError(Where(modelName, section, group + "/" + font) +
                                                     ": must be an object of properties");
                        for (const auto& p : f.value.GetObject()) {
                            Value v = ToValue(p.value,
                                              Where(modelName, section,
                                                    group + "/" + font + "/" + p.name.GetString()));
                            model.fonts[Wide(group)][Wide(font)][Wide(p.name.GetString())] =
                                AsText(v);
                        }
                    }
                }
                continue;
            }
            auto& keys = model.sections[Wide(section)];
            for (const auto& k : s.value.GetObject()) {
                std::string key(k.name.GetString(), k.name.GetStringLength());
                keys[Wide(key)] = ToValue(k.value, Where(modelName, section, key));
            }
        }
        impl->models[Wide(modelName)] = std::move(model);
    }
    // Every "inherits" names a model, and no chain comes back to where it began.
    for (const auto& m : impl->models) {
        std::set<std::wstring> seen{m.first};
        std::wstring next = m.second.inherits;
        while (!next.empty()) {
            auto it = impl->models.find(next);
            if (it == impl->models.end())
                throw ModelDatabaseError("model \"" + Narrow(m.first) +
                                         "\": inherits unknown model \"" + Narrow(next) + "\"");
            if (!seen.insert(next).second)
                throw ModelDatabaseError("model \"" + Narrow(m.first) +
                                         "\": inheritance cycle through \"" + Narrow(next) + "\"");
            next = it->second.inherits;
        }
    }
    return std::shared_ptr<const ModelDatabase>(new ModelDatabase(std::move(impl)));
}

extern const unsigned char g_shippedModelsJson[];
extern const size_t g_shippedModelsJson_size;

namespace {
struct Shipped {
    std::shared_ptr<const ModelDatabase> database;
    OString error;
};
const Shipped& GetShipped() {
    static const Shipped shipped = [] {
        Shipped s;
        try {
            s.database = ModelDatabase::FromJson(std::string(
                reinterpret_cast<const char*>(g_shippedModelsJson), g_shippedModelsJson_size));
        } catch (const ModelDatabaseError& e) {
            s.error = OString::FromUtf8(e.what());
            s.database = ModelDatabase::FromJson("{\"models\":{}}");
        }
        return s;
    }();
    return shipped;
}
}  // namespace

std::shared_ptr<const ModelDatabase> ModelDatabase::Shipped() {
    return GetShipped().database;
}
OString ModelDatabase::ShippedError() {
    return GetShipped().error;
}

bool ModelDatabase::HasModel(const OString& name) const {
    return m_impl->models.count(name.str()) != 0;
}

void ModelDatabase::GetModelNames(OStringArray& out) const {
    out.RemoveAll();
    for (const auto& m : m_impl->models)
        out.Add(OString(m.first));
}

bool ModelDatabase::HasKey(const OString& model, const OString& section, const OString& key) const {
    return m_impl->Find(model.str(), section.str(), key.str()) != nullptr;
}

bool ModelDatabase::GetBool(const OString& model, const OString& section, const OString& key,
                            bool& out) const {
    std::wstring owner;
    const Value* v = m_impl->Find(model.str(), section.str(), key.str(), &owner);
    if (!v)
        return false;
    if (AsBool(*v, out))
        return true;
    m_impl->Fail(owner, section.str(), key.str(), "boolean");
    return false;
}

bool ModelDatabase::GetInt(const OString& model, const OString& section, const OString& key,
                           int32_t& out) const {
    std::wstring owner;
    const Value* v = m_impl->Find(model.str(), section.str(), key.str(), &owner);
    if (!v)
        return false;
    if (AsInt(*v, out))
        return true;
    m_impl->Fail(owner, section.str(), key.str(), "32-bit integer");
    return false;
}

bool ModelDatabase::GetString(const OString& model, const OString& section, const OString& key,
                              OString& out) const {
    const Value* v = m_impl->Find(model.str(), section.str(), key.str());
    if (!v)
        return false;
    out = OString(AsText(*v));
    return true;
}

bool ModelDatabase::GetStringArray(const OString& model, const OString& section, const OString& key,
                                   OStringArray& out) const {
    out.RemoveAll();
    const Value* v = m_impl->Find(model.str(), section.str(), key.str());
    if (!v)
        return false;
    if (v->kind == Value::Array) {
        for (const Value& item : v->items)
            out.Add(OString(AsText(item)));
    } else {
        out.Add(OString(AsText(*v)));
    }
    return true;
}

bool ModelDatabase::GetFontProperty(const OString& model, const OString& group, const OString& font,
                                    const OString& property, OString& out) const {
    std::wstring name = model.str();
    for (size_t depth = 0; depth <= m_impl->models.size(); ++depth) {
        auto m = m_impl->models.find(name);
        if (m == m_impl->models.end())
            return false;
        auto g = m->second.fonts.find(group.str());
        if (g != m->second.fonts.end()) {
            auto f = g->second.find(font.str());
            if (f != g->second.end()) {
                auto p = f->second.find(property.str());
                if (p != f->second.end()) {
                    out = OString(p->second);
                    return true;
                }
            }
        }
        if (m->second.inherits.empty())
            return false;
        name = m->second.inherits;
    }
    return false;
}

OString ModelDatabase::LastCoercionError() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return OString(m_impl->lastError);
}
