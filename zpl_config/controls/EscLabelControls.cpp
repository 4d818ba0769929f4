// ESC/Label print and media controls: configurations.
#include "EscLabelControls.h"

#include "FrameworkStrings.h"

void PropertyControl_EpsonUsePrinterBarWidth::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"EpsonUseCurrentBarWidth", kNamespaceEpson,
                      IDS_LABEL_EPSON_USE_PRINTER_BAR_WIDTH, IDS_GROUP_PRINT_HEAD});
}

void PropertyControl_EpsonBarWidth::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config,
             {"EpsonBarWidth", kNamespaceEpson, IDS_LABEL_EPSON_BAR_WIDTH, IDS_GROUP_PRINT_HEAD});
}

void PropertyControl_EpsonHeadMaintenanceMode::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"EpsonMaintenanceMode", kNamespaceEpson, IDS_LABEL_EPSON_MAINTENANCE,
                      IDS_GROUP_PRINT_HEAD});
}

void PropertyControl_EpsonBiDirectional::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"EpsonBiDirecationalPrint", kNamespaceEpson, IDS_LABEL_EPSON_BIDIRECTIONAL,
                      IDS_GROUP_PRINT_HEAD});
}

void PropertyControl_EpsonAutoSuction::GetControlConfiguration(PrintPropertyControlConfig& config) {
    Describe(config, {"EpsonAutoSuction", kNamespaceEpson, IDS_LABEL_EPSON_AUTO_SUCTION,
                      IDS_GROUP_PRINT_HEAD});
}

void PropertyControl_EpsonSuctionStrength::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"EpsonSuctionStrength", kNamespaceEpson, IDS_LABEL_EPSON_SUCTION_STRENGTH,
                      IDS_GROUP_PRINT_HEAD});
}

void PropertyControl_EpsonInkDryingTime::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"InkDryingTime", kNamespaceEpson, IDS_LABEL_EPSON_INK_DRYING_TIME,
                      IDS_GROUP_PRINT_HEAD});
}

void PropertyControl_EpsonMediaCoatingType::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"EpsonMediaCoatingType", kNamespaceEpson, IDS_LABEL_EPSON_MEDIA_COATING,
                      IDS_GROUP_MEDIA_HANDLING});
}

void PropertyControl_EpsonSetBeepAfterJob::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"EpsonSetBeepAfterJob", kNamespaceEpson, IDS_LABEL_EPSON_BEEP_AFTER_JOB,
                      IDS_GROUP_MEDIA_HANDLING});
}

void PropertyControl_EpsonPrintQuality::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"PrintQuality", kNamespaceEpson, IDS_LABEL_EPSON_PRINT_QUALITY,
                      IDS_GROUP_PRINT_QUALITY});
}

void PropertyControl_EpsonPaperFeedAdjustment::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"EpsonPaperFeedAdjustment", kNamespaceEpson,
                      IDS_LABEL_EPSON_PAPER_FEED_ADJUSTMENT, IDS_GROUP_MEDIA_HANDLING});
}

void PropertyControl_EpsonSetBorderlessPrinting::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"EpsonSetBorderlessPrinting", kNamespaceEpson, IDS_LABEL_EPSON_BORDERLESS,
                      IDS_GROUP_MEDIA_HANDLING});
}

void PropertyControl_EpsonSetFeatherEdges::GetControlConfiguration(
    PrintPropertyControlConfig& config) {
    Describe(config, {"EpsonSetFeatherEdges", kNamespaceEpson, IDS_LABEL_EPSON_FEATHER_EDGES,
                      IDS_GROUP_MEDIA_HANDLING});
}
