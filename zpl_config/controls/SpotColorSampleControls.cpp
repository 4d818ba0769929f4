// Spot-colour sample controls: configurations and behaviour.
#include "SpotColorSampleControls.h"

#include "FrameworkStrings.h"
#include "ZplSettings.h"

#include <iterator>

// How each control of this file describes itself to the framework: its row, read by the
// bases' GetControlConfiguration.
namespace {

// Ten numeric settings for printing spot-colour samples, all kept in the printer's registry. The
// rows tie each control class to its name, label and group by type, so a new control needs a row
// here besides its two methods. At start a control takes its limits and its stored value through
// InitializeSample; at commit CommitSample writes the value back under the same key. The controls
// keep no state of their own and do not depend on each other.
const ControlRow kRows[] = {
    {typeid(PropertyControl_SpotColorSampleReferenceR),
     {"SpotColorSampleReferenceR", kNamespaceEpson, IDS_LABEL_SAMPLE_REFERENCE_R,
      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0}},
    {typeid(PropertyControl_SpotColorSampleReferenceG),
     {"SpotColorSampleReferenceG", kNamespaceEpson, IDS_LABEL_SAMPLE_REFERENCE_G,
      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0}},
    {typeid(PropertyControl_SpotColorSampleReferenceB),
     {"SpotColorSampleReferenceB", kNamespaceEpson, IDS_LABEL_SAMPLE_REFERENCE_B,
      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0}},
    {typeid(PropertyControl_HueStepSize),
     {"HueStepSize", kNamespaceEpson, IDS_LABEL_SAMPLE_HUE_STEP_SIZE, IDS_GROUP_SPOT_COLOR_SAMPLES,
      PrintPropertyControlConfig::kFlagRegistry, 0}},
    {typeid(PropertyControl_HueSteps),
     {"HueSteps", kNamespaceEpson, IDS_LABEL_SAMPLE_HUE_STEPS, IDS_GROUP_SPOT_COLOR_SAMPLES,
      PrintPropertyControlConfig::kFlagRegistry, 0}},
    {typeid(PropertyControl_SaturationStepSize),
     {"SaturationStepSize", kNamespaceEpson, IDS_LABEL_SAMPLE_SATURATION_STEP_SIZE,
      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0}},
    {typeid(PropertyControl_SaturationSteps),
     {"SaturationSteps", kNamespaceEpson, IDS_LABEL_SAMPLE_SATURATION_STEPS,
      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0}},
    {typeid(PropertyControl_LuminanceStepSize),
     {"LuminanceStepSize", kNamespaceEpson, IDS_LABEL_SAMPLE_LUMINANCE_STEP_SIZE,
      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0}},
    {typeid(PropertyControl_LuminanceSteps),
     {"LuminanceSteps", kNamespaceEpson, IDS_LABEL_SAMPLE_LUMINANCE_STEPS,
      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0}},
    {typeid(PropertyControl_SpotColorPrintWarningThreshold),
     {"SpotColorPrintWarningThreshold", kNamespaceEpson, IDS_LABEL_SAMPLE_WARNING_THRESHOLD,
      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0}},
};

}  // namespace

// A const object at namespace scope is local to its file unless declared extern, so the keyword is
// what lets other files link to the table. The rows stay private and are reached through this
// pointer and count; std::size keeps the count right when rows are added.
extern const ControlTable kSpotColorSampleControlRows = {kRows, std::size(kRows)};

// --- behaviour ---------------------------------------------------------------------------------

namespace {

// A sample range: its limits and default, the stored value fitted into them.
void InitializeSample(PrintPropertyControl_Range& range, const PrinterRegistry& registry,
                      const wchar_t* key, const ZplSettings::Range& limits) {
    // The limits come from the caller, so the control offers the same range that ZplSettings
    // defines for the setting.
    range.SetMinimum(limits.Min);
    range.SetMaximum(limits.Max);
    range.SetStep(1);
    // The default is only what the control reports as such; the value shown is set separately from
    // the registry.
    range.SetDefault(limits.Default);
    // SampleValue receives the key but not the limits, so the fitting relies on its own knowledge
    // of the key. The limits passed to this function must be the ones belonging to that key, or
    // the control would show a range that does not match its value.
    range.SetCurrentValue(ZplSettings(registry).SampleValue(key));
}

// Written on every commit, changed or not.
void CommitSample(const PrintPropertyControl_Range& range, const PrinterRegistry& registry,
                  const wchar_t* key) {
    // There is no comparison with the value read at the start, so a setting that was absent is
    // stored at the first commit, and a stored value that had to be fitted is replaced by the
    // fitted one.
    ZplSettings(registry).SetSampleValue(key, range.GetCurrentValue());
}

}  // namespace

// Red, green and blue share one range but have separate keys.
void PropertyControl_SpotColorSampleReferenceR::Initialize_Derived() {
    InitializeSample(*this, Registry(), ZplSettings::kSampleColorReferenceR,
                     ZplSettings::kColorReferenceRange);
}
// The commit type is ignored here and in the other commits below, so every kind of commit writes.
// The key must be the one used at initialisation, otherwise the setting would be read from one
// place and saved in another.
void PropertyControl_SpotColorSampleReferenceR::Commit_Derived(int32_t) {
    CommitSample(*this, Registry(), ZplSettings::kSampleColorReferenceR);
}

void PropertyControl_SpotColorSampleReferenceG::Initialize_Derived() {
    InitializeSample(*this, Registry(), ZplSettings::kSampleColorReferenceG,
                     ZplSettings::kColorReferenceRange);
}
void PropertyControl_SpotColorSampleReferenceG::Commit_Derived(int32_t) {
    CommitSample(*this, Registry(), ZplSettings::kSampleColorReferenceG);
}

void PropertyControl_SpotColorSampleReferenceB::Initialize_Derived() {
    InitializeSample(*this, Registry(), ZplSettings::kSampleColorReferenceB,
                     ZplSettings::kColorReferenceRange);
}
void PropertyControl_SpotColorSampleReferenceB::Commit_Derived(int32_t) {
    CommitSample(*this, Registry(), ZplSettings::kSampleColorReferenceB);
}

// The size of a step and the number of steps are separate settings with separate limits; each is
// fitted without regard to the other.
void PropertyControl_HueStepSize::Initialize_Derived() {
    InitializeSample(*this, Registry(), ZplSettings::kSampleHueStepSize,
                     ZplSettings::kHueStepSizeRange);
}
void PropertyControl_HueStepSize::Commit_Derived(int32_t) {
    CommitSample(*this, Registry(), ZplSettings::kSampleHueStepSize);
}

// The count has its own range, kHueStepsRange; the similar name of the step-size range makes the
// two easy to mix up.
void PropertyControl_HueSteps::Initialize_Derived() {
    InitializeSample(*this, Registry(), ZplSettings::kSampleHueSteps, ZplSettings::kHueStepsRange);
}
void PropertyControl_HueSteps::Commit_Derived(int32_t) {
    CommitSample(*this, Registry(), ZplSettings::kSampleHueSteps);
}

// Saturation follows the same pair of size and count as hue, with limits of its own.
void PropertyControl_SaturationStepSize::Initialize_Derived() {
    InitializeSample(*this, Registry(), ZplSettings::kSampleSaturationStepSize,
                     ZplSettings::kSaturationStepSizeRange);
}
void PropertyControl_SaturationStepSize::Commit_Derived(int32_t) {
    CommitSample(*this, Registry(), ZplSettings::kSampleSaturationStepSize);
}

void PropertyControl_SaturationSteps::Initialize_Derived() {
    InitializeSample(*this, Registry(), ZplSettings::kSampleSaturationSteps,
                     ZplSettings::kSaturationStepsRange);
}
void PropertyControl_SaturationSteps::Commit_Derived(int32_t) {
    CommitSample(*this, Registry(), ZplSettings::kSampleSaturationSteps);
}

// Luminance has its own limits too, so changing one of the three colour dimensions leaves the
// other two as they are.
void PropertyControl_LuminanceStepSize::Initialize_Derived() {
    InitializeSample(*this, Registry(), ZplSettings::kSampleLuminanceStepSize,
                     ZplSettings::kLuminanceStepSizeRange);
}
void PropertyControl_LuminanceStepSize::Commit_Derived(int32_t) {
    CommitSample(*this, Registry(), ZplSettings::kSampleLuminanceStepSize);
}

void PropertyControl_LuminanceSteps::Initialize_Derived() {
    InitializeSample(*this, Registry(), ZplSettings::kSampleLuminanceSteps,
                     ZplSettings::kLuminanceStepsRange);
}
void PropertyControl_LuminanceSteps::Commit_Derived(int32_t) {
    CommitSample(*this, Registry(), ZplSettings::kSampleLuminanceSteps);
}

// The threshold is handled like the sample dimensions: this control only shows and stores the
// number, and acts on nothing when it is reached.
void PropertyControl_SpotColorPrintWarningThreshold::Initialize_Derived() {
    InitializeSample(*this, Registry(), ZplSettings::kSampleWarningThreshold,
                     ZplSettings::kWarningThresholdRange);
}
void PropertyControl_SpotColorPrintWarningThreshold::Commit_Derived(int32_t) {
    CommitSample(*this, Registry(), ZplSettings::kSampleWarningThreshold);
}
