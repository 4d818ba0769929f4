// The name table of the driver record's fields.
#include "ExtConfigFields.h"

#include <cstring>
#include <limits>

namespace {

template <class T>
bool Store(T& member, int32_t value) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4, "16- and 32-bit fields");
    if (sizeof(T) == 2) {
        if (value < std::numeric_limits<int16_t>::min() ||
            value > std::numeric_limits<int16_t>::max())
            return false;
        const int16_t narrow = static_cast<int16_t>(value);
        std::memcpy(&member, &narrow, sizeof(narrow));
    } else {
        std::memcpy(&member, &value, sizeof(value));
    }
    return true;
}

template <auto Member>
bool SetField(extconfig& record, int32_t value) {
    return Store(record.*Member, value);
}
template <auto Member>
int32_t GetField(const extconfig& record) {
    return static_cast<int32_t>(record.*Member);
}
template <auto Member>
bool SetFrameworkField(extconfig& record, int32_t value) {
    return Store(record.Framework.*Member, value);
}
template <auto Member>
int32_t GetFrameworkField(const extconfig& record) {
    return static_cast<int32_t>(record.Framework.*Member);
}
template <int Point>
void SetUserCommand(extconfig& record, const wchar_t* text) {
    static_assert(Point >= 0 && Point < prtconfig::kUserCommandPoints, "an insertion point");
    record.Framework.SetUserCommand(Point, text);
}

template <auto Member>
constexpr ExtConfigField Field(const char* name) {
    return {name, ExtConfigField::Integer, &SetField<Member>, &GetField<Member>, nullptr};
}
template <auto Member>
constexpr ExtConfigField FrameworkField(const char* name) {
    return {name, ExtConfigField::Integer, &SetFrameworkField<Member>, &GetFrameworkField<Member>,
            nullptr};
}
template <int Point>
constexpr ExtConfigField UserCommand(const char* name) {
    return {name, ExtConfigField::Text, nullptr, nullptr, &SetUserCommand<Point>};
}

const ExtConfigField kFields[] = {
    FrameworkField<&prtconfig::PaperWidth>("PaperWidth"),
    FrameworkField<&prtconfig::PaperLength>("PaperLength"),
    FrameworkField<&prtconfig::Copies>("Copies"),
    Field<&extconfig::PrintMethod>("PrintMethod"),
    Field<&extconfig::MediaType>("MediaType"),
    Field<&extconfig::FeedMode>("FeedMode"),
    Field<&extconfig::GraphicsEncoding>("GraphicsEncoding"),
    Field<&extconfig::CutPause>("CutPause"),
    Field<&extconfig::NonCutPause>("NonCutPause"),
    Field<&extconfig::Interval>("Interval"),
    Field<&extconfig::Flags>("Flags"),
    // The user's command texts by insertion point.
    UserCommand<0>("UserCommand.JobStart"),
    UserCommand<1>("UserCommand.JobEnd"),
    UserCommand<2>("UserCommand.FormatStart"),
    UserCommand<3>("UserCommand.PageEnd"),
};

}  // namespace

namespace ExtConfigFields {

const ExtConfigField* Find(const std::string& name) {
    for (const ExtConfigField& field : kFields)
        if (name == field.Name)
            return &field;
    return nullptr;
}

}  // namespace ExtConfigFields
