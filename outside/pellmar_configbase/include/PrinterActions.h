// The framework's printer actions (its printer_action numbers) that a driver may offer, and
// the bits of a driver's answer to "is this action offered, and how". The feature lists of
// the context managers ask the driver's UI object about each action of kPrinterActions. The
// framework interprets the bits beyond the first.
#pragma once

#include <cstdint>

enum printer_action : uint32_t {
    PA_CUT = 3,
    PA_FEED = 4,
    PA_RESET = 7,
    PA_FACTORY_DEFAULTS = 8,
    PA_CALIBRATE = 9,
    PA_PRINT_CONFIGURATION = 10,
    PA_MEMORY = 12,
    PA_RFID_OPTIONS = 13,
    PA_INFORMATION = 15,
    PA_CONFIGURE = 17,
    PA_LIST_ALL_FILES = 19,
    PA_LIST_FONTS = 20,
    PA_LIST_FORMATS = 21,
    PA_LIST_GRAPHICS = 22,
    PA_LIST_RESIDENT_FONTS = 23,
    PA_LIST_RESIDENT_BARCODES = 24,
    PA_SENSOR_GRAPH = 25,
    PA_SET_LABEL_LENGTH = 26,
    PA_SETUP_CUTTER = 27,
    PA_COMMUNICATIONS_DIAGNOSTICS = 1002,
    PA_PRINTER_OPTIONS = 1016,
    PA_HEAT_RATE_ADJUSTMENT = 1018,
    PA_SENSOR_ADJUSTMENT = 1019,
    PA_POWER_MANAGEMENT = 1023,
    PA_ACTION_1025 = 1025,
    PA_ARGOX_CUTTER_SETUP = 1030,
    PA_SAVE_SETTINGS = 1034,
    PA_NOZZLE_CHECK = 1039,
    PA_CLEAN_HEAD = 1047,
    PA_PRINT_SPOT_COLOR_SAMPLES = 1048,
    PA_SET_CUTTER_TYPE = 1049,
};

// Bits of the support answer.
enum PrinterActionFlags : uint32_t {
    kActionOffered = 0x01,
    kActionFlag2 = 0x02,
    kActionFlag16 = 0x10,
    kActionFlag32 = 0x20,
};

// Every action a driver may offer, in the order of the feature lists.
constexpr printer_action kPrinterActions[] = {
    PA_CUT,
    PA_FEED,
    PA_RESET,
    PA_FACTORY_DEFAULTS,
    PA_CALIBRATE,
    PA_PRINT_CONFIGURATION,
    PA_MEMORY,
    PA_RFID_OPTIONS,
    PA_INFORMATION,
    PA_CONFIGURE,
    PA_LIST_ALL_FILES,
    PA_LIST_FONTS,
    PA_LIST_FORMATS,
    PA_LIST_GRAPHICS,
    PA_LIST_RESIDENT_FONTS,
    PA_LIST_RESIDENT_BARCODES,
    PA_SENSOR_GRAPH,
    PA_SET_LABEL_LENGTH,
    PA_SETUP_CUTTER,
    PA_COMMUNICATIONS_DIAGNOSTICS,
    PA_PRINTER_OPTIONS,
    PA_HEAT_RATE_ADJUSTMENT,
    PA_SENSOR_ADJUSTMENT,
    PA_POWER_MANAGEMENT,
    PA_ACTION_1025,
    PA_ARGOX_CUTTER_SETUP,
    PA_SAVE_SETTINGS,
    PA_NOZZLE_CHECK,
    PA_CLEAN_HEAD,
    PA_PRINT_SPOT_COLOR_SAMPLES,
    PA_SET_CUTTER_TYPE,
};
