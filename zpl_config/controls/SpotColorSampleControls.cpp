// Spot-colour sample controls: configurations.
#include "SpotColorSampleControls.h"

#include "FrameworkStrings.h"

void PropertyControl_SpotColorSampleReferenceR::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"SpotColorSampleReferenceR", kNamespaceEpson, IDS_LABEL_SAMPLE_REFERENCE_R,
                      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0});
}

void PropertyControl_SpotColorSampleReferenceG::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"SpotColorSampleReferenceG", kNamespaceEpson, IDS_LABEL_SAMPLE_REFERENCE_G,
                      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0});
}

void PropertyControl_SpotColorSampleReferenceB::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"SpotColorSampleReferenceB", kNamespaceEpson, IDS_LABEL_SAMPLE_REFERENCE_B,
                      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0});
}

void PropertyControl_HueStepSize::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config, {"HueStepSize", kNamespaceEpson, IDS_LABEL_SAMPLE_HUE_STEP_SIZE,
                      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0});
}

void PropertyControl_HueSteps::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config, {"HueSteps", kNamespaceEpson, IDS_LABEL_SAMPLE_HUE_STEPS,
                      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0});
}

void PropertyControl_SaturationStepSize::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"SaturationStepSize", kNamespaceEpson, IDS_LABEL_SAMPLE_SATURATION_STEP_SIZE,
                      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0});
}

void PropertyControl_SaturationSteps::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config, {"SaturationSteps", kNamespaceEpson, IDS_LABEL_SAMPLE_SATURATION_STEPS,
                      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0});
}

void PropertyControl_LuminanceStepSize::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"LuminanceStepSize", kNamespaceEpson, IDS_LABEL_SAMPLE_LUMINANCE_STEP_SIZE,
                      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0});
}

void PropertyControl_LuminanceSteps::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config, {"LuminanceSteps", kNamespaceEpson, IDS_LABEL_SAMPLE_LUMINANCE_STEPS,
                      IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0});
}

void PropertyControl_SpotColorPrintWarningThreshold::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config,
             {"SpotColorPrintWarningThreshold", kNamespaceEpson, IDS_LABEL_SAMPLE_WARNING_THRESHOLD,
              IDS_GROUP_SPOT_COLOR_SAMPLES, PrintPropertyControlConfig::kFlagRegistry, 0});
}
