// The name table of the driver record's fields.
#include "ExtConfigFields.h"

#include <algorithm>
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

template <int Side>
bool SetMargin(extconfig& record, int32_t value) {
    return Store(record.BorderMargins[Side], value);
}
template <int Side>
int32_t GetMargin(const extconfig& record) {
    return record.BorderMargins[Side];
}
template <auto Member>
void SetWideText(extconfig& record, const wchar_t* text) {
    auto& field = record.*Member;
    const size_t capacity = sizeof(field) / sizeof(field[0]);
    size_t n = 0;
    for (; text && text[n] && n + 1 < capacity; ++n)
        field[n] = text[n];
    std::fill(field + n, field + capacity, L'\0');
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
template <int Side>
constexpr ExtConfigField Margin(const char* name) {
    return {name, ExtConfigField::Integer, &SetMargin<Side>, &GetMargin<Side>, nullptr};
}
template <auto Member>
constexpr ExtConfigField Text(const char* name) {
    return {name, ExtConfigField::Text, nullptr, nullptr, &SetWideText<Member>};
}
template <int Point>
constexpr ExtConfigField UserCommand(const char* name) {
    return {name, ExtConfigField::Text, nullptr, nullptr, &SetUserCommand<Point>};
}

const ExtConfigField kFields[] = {
    FrameworkField<&prtconfig::PaperWidth>("PaperWidth"),
    FrameworkField<&prtconfig::PaperLength>("PaperLength"),
    FrameworkField<&prtconfig::Orientation>("Orientation"),
    FrameworkField<&prtconfig::Copies>("Copies"),
    FrameworkField<&prtconfig::ResolutionX>("ResolutionX"),
    FrameworkField<&prtconfig::ResolutionY>("ResolutionY"),
    FrameworkField<&prtconfig::Options>("Options"),
    FrameworkField<&prtconfig::OffsetX>("OffsetX"),
    FrameworkField<&prtconfig::OffsetY>("OffsetY"),
    Field<&extconfig::PrintMethod>("PrintMethod"),
    Field<&extconfig::MediaType>("MediaType"),
    Field<&extconfig::BackFeed>("BackFeed"),
    Field<&extconfig::BackfeedPercentage>("BackfeedPercentage"),
    Field<&extconfig::SpeedPrint>("SpeedPrint"),
    Field<&extconfig::SpeedSlew>("SpeedSlew"),
    Field<&extconfig::SpeedBackfeed>("SpeedBackfeed"),
    Field<&extconfig::TopAdjustmentValue>("TopAdjustmentValue"),
    Field<&extconfig::RestPositionAdjustmentValue>("RestPositionAdjustmentValue"),
    Field<&extconfig::DarknessLevelRelative>("DarknessLevelRelative"),
    Field<&extconfig::DarknessLevelAbsolute>("DarknessLevelAbsolute"),
    Field<&extconfig::FeedMode>("FeedMode"),
    Field<&extconfig::GraphicsEncoding>("GraphicsEncoding"),
    Field<&extconfig::CutPause>("CutPause"),
    Field<&extconfig::NonCutPause>("NonCutPause"),
    Field<&extconfig::Interval>("Interval"),
    Field<&extconfig::Flags>("Flags"),
    Field<&extconfig::EpsonFlags>("EpsonFlags"),
    Field<&extconfig::CurrentPage>("CurrentPage"),
    Field<&extconfig::NewPage>("NewPage"),
    Field<&extconfig::CutMargin>("CutMargin"),
    Field<&extconfig::UncutAmount>("UncutAmount"),
    Field<&extconfig::RetractTimeout>("RetractTimeout"),
    Field<&extconfig::LoopLength>("LoopLength"),
    Field<&extconfig::WallCompensation>("WallCompensation"),
    Field<&extconfig::PresentLength>("PresentLength"),
    Field<&extconfig::CoatingCode>("CoatingCode"),
    Field<&extconfig::ColorCorrection>("ColorCorrection"),
    Field<&extconfig::BlackToCMYRatio>("BlackToCMYRatio"),
    Field<&extconfig::MaintenanceMode>("MaintenanceMode"),
    Field<&extconfig::LeftAdjust>("LeftAdjust"),
    Margin<0>("BorderMargins.Top"),
    Margin<1>("BorderMargins.Bottom"),
    Margin<2>("BorderMargins.Left"),
    Margin<3>("BorderMargins.Right"),
    Field<&extconfig::PaperFeedAdjustment>("PaperFeedAdjustment"),
    Field<&extconfig::BarWidth>("BarWidth"),
    Field<&extconfig::GapHeight>("GapHeight"),
    Field<&extconfig::MediaCoatingCode>("MediaCoatingCode"),
    Field<&extconfig::PrintQuality>("PrintQuality"),
    Field<&extconfig::InkDryingTime>("InkDryingTime"),
    Field<&extconfig::SuctionStrength>("SuctionStrength"),
    Field<&extconfig::ColorCorrectionMode>("ColorCorrectionMode"),
    Field<&extconfig::Brightness>("Brightness"),
    Field<&extconfig::Contrast>("Contrast"),
    Field<&extconfig::Saturation>("Saturation"),
    Field<&extconfig::Cyan>("Cyan"),
    Field<&extconfig::Magenta>("Magenta"),
    Field<&extconfig::Yellow>("Yellow"),
    Field<&extconfig::Intent>("Intent"),
    Text<&extconfig::InputProfile>("InputProfile"),
    Text<&extconfig::PrinterProfile>("PrinterProfile"),
    Text<&extconfig::SpotColorTable>("SpotColorTable"),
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
