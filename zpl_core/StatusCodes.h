// The framework's status numbers that the status object sets: printer states, conditions
// and warnings, under this system's names, and the further numbers of the ESC/Label replies
// and of the parallel port's state.
#pragma once

#include <cstdint>

namespace StatusCode {
enum : uint32_t {
    // States.
    StatusReady = 1,
    StatusBusy = 3,
    StatusPaused = 4,
    StatusLabelWaiting = 8,
    // Conditions.
    StatusPaperOut = 0x10001,
    StatusRibbonOut = 0x10002,
    StatusHeadOpen = 0x10012,
    StatusCoverOpen = 0x10019,
    StatusCorruptRam = 0x10023,
    StatusBufferFull = 0x10024,
    StatusCutterFault = 0x10033,
    StatusHeadTooCold = 0x10039,
    StatusHeadTooHot = 0x1003A,
    StatusMotorTooHot = 0x10043,
    StatusBadHeadElement = 0x1005E,
    StatusHeadDetectionError = 0x1005D,
    StatusInvalidFirmwareConfig = 0x10062,
    StatusHeadThermistorOpen = 0x1005F,
    // Warnings.
    WarningCalibrateMedia = 0x2000A,
    WarningCleanHead = 0x20008,
    WarningReplaceHead = 0x20009,
    WarningMediaNearEnd = 0x20000,

    // ESC/Label error, mechanism and warning fields.
    EscPaperFault = 0x10004,      // CI, CM, IE
    EscMechanismError = 0x10010,  // NI; mechanism ER, WT, FC, CL, UP
    EscCutterError = 0x10011,     // CF, CS
    EscMediaError = 0x10030,      // LT, MF, MN
    EscPaperJam = 0x10031,        // SJ
    EscServiceError = 0x1003B,    // SS, ST
    EscFatalError = 0xA1000000,   // FE
    EscMechanismStopped = 3,      // SP
    EscMechanismPrinting = 2,     // PR
    EscMechanismPaused = 4,       // PS
    EscMechanismOff = 9,          // OF
    EscWarningInkLow = 0x20003,   // WN,I,1
    EscWarningOther = 0x20040,

    // Parallel port states.
    ParallelOffline = 5,
    ParallelPaperOut = 0x10001,
    ParallelError = 12,
};
}  // namespace StatusCode
