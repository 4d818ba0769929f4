// ModelDatabase: the printer model database, read from JSON text (UTF-8).
//
//   { "format": 1,
//     "models": {
//       "<model name>": { "inherits": "<other model>",           (optional)
//                         "Model":    { "<key>": value, ... },
//                         "Features": { ... }, "RFID": { ... }, "BarCode": { ... },
//                         "FontGroups": { "<group>": { "<font>": { "<property>": "text" } } } } } }
//
// Any section name is allowed; a key not found in a model is looked up in the model it
// inherits from, and so on. Values are booleans, numbers, texts or arrays of those; lengths
// are texts with units ("4 in", "101.6 mm", see Measurement). ZPL keys begin with "~";
// the framework's own facts use plain keys (see PrinterModel.h).
//
// Loading checks the whole text and throws ModelDatabaseError with a message naming the
// parse position, or the model and section/key of a value of a kind that is not allowed,
// an unknown "inherits" target or an inheritance cycle.
//
// Coercion when a value is read (one rule for every getter):
//   bool:   true/false; a number (non-zero is true); a text "true"/"yes"/"on"/"1" or
//           "false"/"no"/"off"/"0"/"" (any case). Anything else: the default.
//   int:    an integral number; a fractional number rounded to nearest; true 1, false 0;
//           a text holding one decimal integer, or "0x" and hex digits (blanks around
//           allowed). Else the default.
//   string: a text as it is; a number as decimal text; a bool as "true"/"false"; an array as
//           its entries' texts joined with ",".
//   list:   an array, each entry as string; a single scalar as a one-element list.
//   flag:   the entries of the list, each also split at "," and trimmed, compared with the
//           flag without regard to case.
// A value that cannot be coerced gives the default and a message in LastCoercionError().
#pragma once

#include "OString.h"

#include <memory>
#include <stdexcept>

class PELLMAR_CORE_API ModelDatabaseError : public std::runtime_error {
public:
    explicit ModelDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

class PELLMAR_CORE_API ModelDatabase {
public:
    // Parses the text; throws ModelDatabaseError on bad input.
    static std::shared_ptr<const ModelDatabase> FromJson(const std::string& utf8Json);
    // The database shipped inside this DLL (parsed once). When the shipped text is bad, an
    // empty database, and the message in ShippedError().
    static std::shared_ptr<const ModelDatabase> Shipped();
    static OString ShippedError();

    ~ModelDatabase();
    ModelDatabase(const ModelDatabase&) = delete;
    ModelDatabase& operator=(const ModelDatabase&) = delete;

    bool HasModel(const OString& name) const;
    void GetModelNames(OStringArray& out) const;  // sorted; out cleared first

    // Raw lookups with inheritance; false when the key is not defined.
    bool GetBool(const OString& model, const OString& section, const OString& key, bool& out) const;
    bool GetInt(const OString& model, const OString& section, const OString& key,
                int32_t& out) const;
    bool GetString(const OString& model, const OString& section, const OString& key,
                   OString& out) const;
    bool GetStringArray(const OString& model, const OString& section, const OString& key,
                        OStringArray& out) const;
    bool HasKey(const OString& model, const OString& section, const OString& key) const;
    bool GetFontProperty(const OString& model, const OString& group, const OString& font,
                         const OString& property, OString& out) const;

    // Message of the last value that could not be coerced (empty when none), naming model,
    // section and key. Written under the database's own mutex.
    OString LastCoercionError() const;

    struct Impl;

private:
    explicit ModelDatabase(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
