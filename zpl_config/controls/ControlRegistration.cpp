// The registration steps of the property controls and their model conditions.
#include "ControlRegistration.h"

#include "ColorControls.h"
#include "DarknessSpeedControls.h"
#include "EscLabelControls.h"
#include "KioskControls.h"
#include "MediaControls.h"
#include "PrinterSettingsControls.h"
#include "SpotColorSampleControls.h"
#include "extmodel.h"

namespace {

// Decides from a model's capabilities which property controls it gets, and enters each one in both
// the framework's factory and the typed block. RegisterExtPropertyControls turns the model's
// answers into conditions and passes lists of control classes to a Registrar, which makes one
// registration per class, from left to right. A control whose condition fails is not created and
// its block entry is left as it was, so users of the block have to expect null entries.
class Registrar {
public:
    Registrar(PrintPropertyControlFactory& factory, PropertyControlBlock& block)
        : m_factory(factory), m_block(block) {}

    // Each control through the RegisterControl overload of its framework kind.
    template <class... Controls>
    void Add() {
        (Register<Controls>(), ...);
    }

private:
    // The framework stores the control it made in an entry of the control's kind; the
    // block's entry takes it as its own class.
    template <class T>
    void Register() {
        // The pointer has the framework kind's type because that type selects the RegisterControl
        // overload.
        typename T::Kind* made = nullptr;
        // On failure the block entry stays unchanged. The downcast holds only because the creator
        // passed here is the one instantiated for the same T.
        if (PrintPropertyControlGroup_Bindings::RegisterControl(&m_factory, &made,
                                                                &CreatePropertyControl<T>, false))
            m_block.*T::kBlockEntry = static_cast<T*>(made);
    }

    // Both are references, so a Registrar must not outlive the factory or the block; the one below
    // is a local of the registration call.
    PrintPropertyControlFactory& m_factory;
    PropertyControlBlock& m_block;
};

}  // namespace

void RegisterExtPropertyControls(PrintPropertyControlFactory& factory, PropertyControlBlock& block,
                                 const extmodel& model) {
    // The two flags are tested separately and in combination, so a new condition should consider
    // all four pairings.
    const bool escLabel = model.IsESCLabelLanguage();
    const bool colorWorks = model.IsCWCModel();
    Registrar r(factory, block);

    r.Add<PropertyControl_UsePrinterDarkness>();
    // ESC/Label models get no darkness method or absolute level, but still the relative level that
    // follows.
    if (!escLabel)
        r.Add<PropertyControl_DarknessMethod, PropertyControl_DarknessLevelAbsolute>();
    r.Add<PropertyControl_DarknessLevelRelative>();
    if (!colorWorks)
        r.Add<PropertyControl_UseSpeedSettings, PropertyControl_SpeedPrint>();
    // Both conditions are needed: a CPLZ model without double heat gets no such control.
    if (model.IsCPLZLanguage() && model.SupportsDoubleHeat())
        r.Add<PropertyControl_CitizenUseDoubleHeat>();
    if (escLabel && colorWorks)
        r.Add<PropertyControl_EpsonUseDefaultCMY>();
    if (escLabel)
        r.Add<PropertyControl_EpsonBlackCMYratio, PropertyControl_EpsonColorCorrectionMode,
              PropertyControl_EpsonUsePrinterBarWidth, PropertyControl_EpsonBarWidth>();
    // For an ESC/Label model exactly one of this step and the next applies: head maintenance when
    // colorWorks is false, the four ink and suction controls when it is true.
    if (escLabel && !colorWorks)
        r.Add<PropertyControl_EpsonHeadMaintenanceMode>();
    if (escLabel && colorWorks)
        r.Add<PropertyControl_EpsonBiDirectional, PropertyControl_EpsonAutoSuction,
              PropertyControl_EpsonSuctionStrength, PropertyControl_EpsonInkDryingTime>();
    // Calls run in registration order, so merging this list with the earlier one under the same
    // condition would move its controls ahead of those in between.
    if (!escLabel)
        r.Add<PropertyControl_SpeedSlew, PropertyControl_SpeedBackfeed,
              PropertyControl_GraphicsEncoding>();
    if (!escLabel)
        r.Add<PropertyControl_PrintMethod>();
    // No condition here: these five are registered for every model, whatever its language.
    r.Add<PropertyControl_MediaType, PropertyControl_FeedMode, PropertyControl_CutPause,
          PropertyControl_PauseAfterCut, PropertyControl_Interval>();
    if (!escLabel)
        r.Add<PropertyControl_SetTopAdjustment, PropertyControl_TopAdjustmentValue>();
    // This asks a different question from colorWorks: a model for which IsCWCModel() is true and
    // IsCWC4xxxModel() is false still gets the rest position pair.
    if (!model.IsCWC4xxxModel())
        r.Add<PropertyControl_SetRestPositionAdjustment,
              PropertyControl_RestPositionAdjustmentValue>();
    if (escLabel)
        r.Add<PropertyControl_EpsonMediaCoatingType, PropertyControl_EpsonSetBeepAfterJob>();
    if (escLabel && colorWorks)
        r.Add<PropertyControl_EpsonPrintQuality>();
    if (escLabel && !colorWorks)
        r.Add<PropertyControl_EpsonPaperFeedAdjustment, PropertyControl_EpsonSetBorderlessPrinting,
              PropertyControl_EpsonSetFeatherEdges>();
    // Depends on the command alone, so the language flag plays no part in the backfeed controls.
    if (model.SupportsJSCommand())
        r.Add<PropertyControl_BackFeed, PropertyControl_BackfeedPercentage>();
    // One call under a joined condition registers the control once, even for a model that meets
    // both halves.
    if (model.SupportsArgoxMediaFeed() || colorWorks)
        r.Add<PropertyControl_GapHeight>();
    if (model.IsKioskPrinter())
        r.Add<PropertyControl_CutMargin_Kiosk, PropertyControl_UncutAmount_Kiosk,
              PropertyControl_CurrentPage_Kiosk, PropertyControl_NewPage_Kiosk,
              PropertyControl_RetractTimeout_Kiosk, PropertyControl_LoopLength_Kiosk,
              PropertyControl_WallCompensation_Kiosk, PropertyControl_PresentLength_Kiosk>();
    // Only colorWorks counts here, unlike the steps above that also require ESC/Label. The spot
    // colour sample controls belong to this list too, so they are absent from all other models.
    if (colorWorks)
        r.Add<PropertyControl_Brightness, PropertyControl_Contrast, PropertyControl_Saturation,
              PropertyControl_Cyan, PropertyControl_Magenta, PropertyControl_Yellow,
              PropertyControl_EnumerateAllProfiles, PropertyControl_InputProfile,
              PropertyControl_Intent, PropertyControl_PrinterProfile,
              PropertyControl_SpotColorTable, PropertyControl_SpotColorSampleReferenceR,
              PropertyControl_SpotColorSampleReferenceG, PropertyControl_SpotColorSampleReferenceB,
              PropertyControl_HueStepSize, PropertyControl_HueSteps,
              PropertyControl_SaturationStepSize, PropertyControl_SaturationSteps,
              PropertyControl_LuminanceStepSize, PropertyControl_LuminanceSteps,
              PropertyControl_SpotColorPrintWarningThreshold>();
    r.Add<PropertyControl_Require7BitCompatibleData, PropertyControl_ControlPrefix,
          PropertyControl_FormatPrefix, PropertyControl_HexDataPrefix>();
    // The last step leaves ESC/Label models without the reprint, clock, firmware, power-up and
    // head-close controls, so code that reads those block entries must allow for null.
    if (!escLabel)
        r.Add<PropertyControl_ReprintAfterError, PropertyControl_DetectMissingLabel,
              PropertyControl_RTCTimeMode, PropertyControl_TimeInterval,
              PropertyControl_FirmwareVersion, PropertyControl_PowerUp,
              PropertyControl_HeadClose>();
}
