// The property controls of the configuration module, in the order of the UI object's control
// block: X(name, kind) for each, where the control's class is PropertyControl_<name> and kind
// is one of DropList, Range, CheckBox, RadioGroup, Measurement. Every list of controls (the
// block's entries, their count, lookups by class) is made from this one list.
#pragma once

// Keeps one list of controls and expands it with different macros passed as X, so that the class
// declarations, the block's pointers and the count cannot drift apart. Each use defines a small
// macro taking name and kind, expands the list and undefines the macro again. None of the
// expansions in this header uses kind; it is there for code that treats the kinds differently.
// Each entry but the last must end in a backslash, and a // comment inside would swallow the
// entries after it, because lines are joined before comments are removed.
#define ZPL_PROPERTY_CONTROLS(X)                                                                   \
    X(SpeedPrint, DropList)                                                                        \
    X(SpeedSlew, DropList)                                                                         \
    X(SpeedBackfeed, DropList)                                                                     \
    X(GraphicsEncoding, DropList)                                                                  \
    X(EpsonColorCorrectionMode, DropList)                                                          \
    X(EpsonHeadMaintenanceMode, DropList)                                                          \
    X(PrintMethod, DropList)                                                                       \
    X(MediaType, DropList)                                                                         \
    X(FeedMode, DropList)                                                                          \
    X(CutPause, DropList)                                                                          \
    X(BackFeed, DropList)                                                                          \
    X(EpsonMediaCoatingType, DropList)                                                             \
    X(CurrentPage_Kiosk, DropList)                                                                 \
    X(NewPage_Kiosk, DropList)                                                                     \
    X(FirmwareVersion, DropList)                                                                   \
    X(ControlPrefix, DropList)                                                                     \
    X(FormatPrefix, DropList)                                                                      \
    X(HexDataPrefix, DropList)                                                                     \
    X(RTCTimeMode, DropList)                                                                       \
    X(PowerUp, DropList)                                                                           \
    X(HeadClose, DropList)                                                                         \
    X(InputProfile, DropList)                                                                      \
    X(Intent, DropList)                                                                            \
    X(PrinterProfile, DropList)                                                                    \
    X(EpsonPrintQuality, DropList)                                                                 \
    X(SpotColorTable, DropList)                                                                    \
    X(DarknessLevelRelative, Range)                                                                \
    X(DarknessLevelAbsolute, Range)                                                                \
    X(EpsonBlackCMYratio, Range)                                                                   \
    X(EpsonBarWidth, Range)                                                                        \
    X(Interval, Range)                                                                             \
    X(BackfeedPercentage, Range)                                                                   \
    X(EpsonPaperFeedAdjustment, Range)                                                             \
    X(RetractTimeout_Kiosk, Range)                                                                 \
    X(TimeInterval, Range)                                                                         \
    X(Brightness, Range)                                                                           \
    X(Contrast, Range)                                                                             \
    X(Saturation, Range)                                                                           \
    X(Cyan, Range)                                                                                 \
    X(Magenta, Range)                                                                              \
    X(Yellow, Range)                                                                               \
    X(EpsonSuctionStrength, Range)                                                                 \
    X(EpsonInkDryingTime, Range)                                                                   \
    X(HueStepSize, Range)                                                                          \
    X(HueSteps, Range)                                                                             \
    X(SaturationStepSize, Range)                                                                   \
    X(SaturationSteps, Range)                                                                      \
    X(LuminanceStepSize, Range)                                                                    \
    X(LuminanceSteps, Range)                                                                       \
    X(SpotColorSampleReferenceR, Range)                                                            \
    X(SpotColorSampleReferenceG, Range)                                                            \
    X(SpotColorSampleReferenceB, Range)                                                            \
    X(SpotColorPrintWarningThreshold, Range)                                                       \
    X(UsePrinterDarkness, CheckBox)                                                                \
    X(UseSpeedSettings, CheckBox)                                                                  \
    X(CitizenUseDoubleHeat, CheckBox)                                                              \
    X(EpsonUsePrinterBarWidth, CheckBox)                                                           \
    X(PauseAfterCut, CheckBox)                                                                     \
    X(SetTopAdjustment, CheckBox)                                                                  \
    X(SetRestPositionAdjustment, CheckBox)                                                         \
    X(EpsonSetBeepAfterJob, CheckBox)                                                              \
    X(EpsonSetBorderlessPrinting, CheckBox)                                                        \
    X(EpsonSetFeatherEdges, CheckBox)                                                              \
    X(ReprintAfterError, CheckBox)                                                                 \
    X(DetectMissingLabel, CheckBox)                                                                \
    X(Require7BitCompatibleData, CheckBox)                                                         \
    X(EnumerateAllProfiles, CheckBox)                                                              \
    X(EpsonBiDirectional, CheckBox)                                                                \
    X(EpsonAutoSuction, CheckBox)                                                                  \
    X(EpsonUseDefaultCMY, CheckBox)                                                                \
    X(DarknessMethod, RadioGroup)                                                                  \
    X(TopAdjustmentValue, Measurement)                                                             \
    X(RestPositionAdjustmentValue, Measurement)                                                    \
    X(GapHeight, Measurement)                                                                      \
    X(CutMargin_Kiosk, Measurement)                                                                \
    X(UncutAmount_Kiosk, Measurement)                                                              \
    X(LoopLength_Kiosk, Measurement)                                                               \
    X(WallCompensation_Kiosk, Measurement)                                                         \
    X(PresentLength_Kiosk, Measurement)

// The control classes (made by the controls' own files).
#define ZPL_DECLARE_PROPERTY_CONTROL_CLASS(name, kind) class PropertyControl_##name;
// Expands to one forward declaration per entry, for example "class PropertyControl_Interval;".
// Incomplete types are enough because the block holds only pointers, so this header needs none of
// the control headers. Code that calls a control, or converts its pointer to a base class, must
// include that control's own definition. A misspelt name still compiles here, since it merely
// declares another class, and shows up only where the real class is used.
ZPL_PROPERTY_CONTROLS(ZPL_DECLARE_PROPERTY_CONTROL_CLASS)
#undef ZPL_DECLARE_PROPERTY_CONTROL_CLASS

// One pointer per control class, null until the control is registered. The block does not
// own the controls: the framework's control factory does.
struct PropertyControlBlock {
// The ## joins the entry's name to the class prefix, and the same name becomes the member:
// Interval gives "PropertyControl_Interval* Interval = nullptr;". Names must therefore be unique
// in the list, as a repeated one would declare the same member twice and fail to compile. The
// initializer makes a newly created block all null, so a reader has to test a pointer before using
// it.
#define ZPL_PROPERTY_CONTROL_ENTRY(name, kind) PropertyControl_##name* name = nullptr;
    // Members are laid out in list order, so moving an entry moves its pointer: SpeedPrint is at
    // offset 0, SpeedSlew one pointer further, PresentLength_Kiosk last. Code that treats the
    // block as an array of pointers depends on this order. A new control belongs in the list,
    // never as a separate member here, or the count and the size check below would no longer agree
    // with the block.
    ZPL_PROPERTY_CONTROLS(ZPL_PROPERTY_CONTROL_ENTRY)
#undef ZPL_PROPERTY_CONTROL_ENTRY
};

// Number of entries of the block.
#define ZPL_COUNT_PROPERTY_CONTROL(name, kind) +1
// Each entry expands to "+1" and the leading 0 gives the first plus something to add to, so a list
// of three entries would read 0 +1 +1 +1, which is 3. The result is a compile-time constant,
// usable as an array bound and in the assertions below. Both macro parameters are ignored; only
// the number of entries matters.
constexpr unsigned kPropertyControlCount = 0 ZPL_PROPERTY_CONTROLS(ZPL_COUNT_PROPERTY_CONTROL);
#undef ZPL_COUNT_PROPERTY_CONTROL
// Adding or removing an entry stops the build until this number is changed too, which makes a
// change in the block's size a deliberate step. The 79 are 26 drop lists, 27 ranges, 17 check
// boxes, 1 radio group and 8 measurements. Swapping two entries passes unnoticed, because the
// count stays the same; order has to be watched by hand.
static_assert(kPropertyControlCount == 79, "the control block has 79 entries");
// With 8-byte pointers the block must take 79 * 8 = 632 bytes, with 4-byte pointers 316. A further
// data member, a virtual function or padding would enlarge the struct and fail here. Together with
// the count this lets the block be walked as consecutive pointer-sized slots, slot n belonging to
// entry n of the list, counted from 0. The pointers have different class types, so a slot's type
// must be taken from its entry.
static_assert(sizeof(PropertyControlBlock) == kPropertyControlCount * sizeof(void*),
              "one pointer per control, nothing between them");
