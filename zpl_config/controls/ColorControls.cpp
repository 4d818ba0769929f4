// Colour adjustment and colour-management controls: configurations.
#include "ColorControls.h"

#include "FrameworkStrings.h"

void PropertyControl_EpsonUseDefaultCMY::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"EpsonUseDefaultCMY", kNamespaceEpson, IDS_LABEL_EPSON_USE_DEFAULT_CMY,
                      IDS_GROUP_PRINT_SETTINGS});
}

void PropertyControl_EpsonBlackCMYratio::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"EpsonBlackCMYRatio", kNamespaceEpson, IDS_LABEL_EPSON_BLACK_CMY_RATIO,
                      IDS_GROUP_PRINT_SETTINGS});
}

void PropertyControl_EpsonColorCorrectionMode::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"EpsonColorCorrectionMode", kNamespaceEpson, IDS_LABEL_EPSON_COLOR_CORRECTION,
                      IDS_GROUP_PRINT_SETTINGS});
}

void PropertyControl_Brightness::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config,
             {"Brightness", kNamespaceEpson, IDS_LABEL_BRIGHTNESS, IDS_GROUP_COLOR_ADJUSTMENT});
}

void PropertyControl_Contrast::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config, {"Contrast", kNamespaceEpson, IDS_LABEL_CONTRAST, IDS_GROUP_COLOR_ADJUSTMENT});
}

void PropertyControl_Saturation::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config,
             {"Saturation", kNamespaceEpson, IDS_LABEL_SATURATION, IDS_GROUP_COLOR_ADJUSTMENT});
}

void PropertyControl_Cyan::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config, {"Cyan", kNamespaceEpson, IDS_LABEL_CYAN, IDS_GROUP_COLOR_ADJUSTMENT});
}

void PropertyControl_Magenta::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config, {"Magenta", kNamespaceEpson, IDS_LABEL_MAGENTA, IDS_GROUP_COLOR_ADJUSTMENT});
}

void PropertyControl_Yellow::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config, {"Yellow", kNamespaceEpson, IDS_LABEL_YELLOW, IDS_GROUP_COLOR_ADJUSTMENT});
}

void PropertyControl_EnumerateAllProfiles::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"EnumerateAllProfiles", kNamespaceEpson, IDS_LABEL_ENUMERATE_ALL_PROFILES,
                      IDS_GROUP_COLOR_MANAGEMENT});
}

void PropertyControl_InputProfile::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config, {"InputProfile", kNamespaceEpson, IDS_LABEL_INPUT_PROFILE,
                      IDS_GROUP_COLOR_MANAGEMENT});
}

void PropertyControl_Intent::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config, {"Intent", kNamespaceEpson, IDS_LABEL_INTENT, IDS_GROUP_COLOR_MANAGEMENT});
}

void PropertyControl_PrinterProfile::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config, {"PrinterProfile", kNamespaceEpson, IDS_LABEL_PRINTER_PROFILE,
                      IDS_GROUP_COLOR_MANAGEMENT});
}

void PropertyControl_SpotColorTable::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config, {"SpotColorTable", kNamespaceEpson, IDS_LABEL_SPOT_COLOR_TABLE,
                      IDS_GROUP_SPOT_COLORS, 0, PrintPropertyControlConfig::kDelayedConfiguration});
}
