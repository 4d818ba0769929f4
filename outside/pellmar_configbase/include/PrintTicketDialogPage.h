// PrintTicketDialogPage: binds a page's dialog items to property controls. InitializeDialogControl
// fills an item from its control (value, enabled and visible state; a label's text),
// SetFromDialog takes the item's value into the control and runs the control's UpdateControl,
// CommitFromDialog does that and commits the control. A page's refresh switches its group's
// commits off (DisableCommits) so that notifications raised while items are filled commit
// nothing; a CommitFromDialog meanwhile is dropped.
//
// A list is filled from its control's option list when asked to refill, when it is empty, or
// when the option list changed since it last filled that list (the list's revision). A null
// control (one not registered for the model) is allowed everywhere and does nothing; the page
// hides its item where it must.
//
// One object per UI object, used on the UI thread of its pages; it keeps no state of its own.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"
#include "PrintPropertyControl.h"
#include "UControl.h"

#include <cstdint>

class ULocale;

class PELLMAR_CONFIGBASE_API PrintTicketDialogPage {
public:
    PrintTicketDialogPage() = default;
    virtual ~PrintTicketDialogPage() = default;

    // Commits of the group's controls off / on (a null group: nothing).
    void DisableCommits(PrintPropertyControlGroup* group);
    void EnableCommits(PrintPropertyControlGroup* group);

    // --- control into item ------------------------------------------------------------------
    void InitializeDialogControl(UCheckBox& item, PrintPropertyControl_CheckBox* control);
    void InitializeDialogControl(URadioButton_Data<int>& item,
                                 PrintPropertyControl_OptionListBase* control);
    // fillList: empty the list and fill it again from the options, whatever it holds.
    void InitializeDialogControl(UComboBox_Data<int>& item,
                                 PrintPropertyControl_OptionListBase* control,
                                 bool fillList = true);
    void InitializeDialogControl(UComboBox_Data<short>& item,
                                 PrintPropertyControl_OptionListBase* control,
                                 bool fillList = true);
    void InitializeDialogControl(UComboBox_Data<unsigned char>& item,
                                 PrintPropertyControl_OptionListBase* control,
                                 bool fillList = true);
    // Limits and position (the tick frequency is the range's step).
    void InitializeDialogControl(USlider& item, PrintPropertyControl_Range* control);
    // The current value as a decimal number.
    void InitializeDialogControl(UEdit& item, PrintPropertyControl_Range* control);
    // The length in millimetres.
    void InitializeDialogControl(UEdit_Measurement& item,
                                 PrintPropertyControl_MeasurementBox* control);
    // A control's label: its display name, else the text of its configuration's label id
    // (the template's text stays when both are empty); enabled and visible as the control.
    void InitializeDialogControl(UText& item, PrintPropertyControl* control);

    // --- item into control ------------------------------------------------------------------
    void SetFromDialog(UCheckBox& item, PrintPropertyControl_CheckBox* control);
    void SetFromDialog(URadioButton_Data<int>& item, PrintPropertyControl_OptionListBase* control);
    // The selected entry's data; nothing changes while the list has no selection.
    void SetFromDialog(UComboBox_Data<int>& item, PrintPropertyControl_OptionListBase* control);
    void SetFromDialog(UComboBox_Data<short>& item, PrintPropertyControl_OptionListBase* control);
    void SetFromDialog(UComboBox_Data<unsigned char>& item,
                       PrintPropertyControl_OptionListBase* control);
    void SetFromDialog(USlider& item, PrintPropertyControl_Range* control);
    // A text that is not a number leaves the value as it was; the range fits the rest.
    void SetFromDialog(UEdit& item, PrintPropertyControl_Range* control);
    void SetFromDialog(UEdit_Measurement& item, PrintPropertyControl_MeasurementBox* control);

    // SetFromDialog, then the control's Commit; false, and nothing done, while commits of the
    // control's group are off (or for a null control).
    bool CommitFromDialog(UCheckBox& item, PrintPropertyControl_CheckBox* control);
    bool CommitFromDialog(URadioButton_Data<int>& item,
                          PrintPropertyControl_OptionListBase* control);
    bool CommitFromDialog(UComboBox_Data<int>& item, PrintPropertyControl_OptionListBase* control);
    bool CommitFromDialog(UComboBox_Data<short>& item,
                          PrintPropertyControl_OptionListBase* control);
    bool CommitFromDialog(UComboBox_Data<unsigned char>& item,
                          PrintPropertyControl_OptionListBase* control);
    bool CommitFromDialog(USlider& item, PrintPropertyControl_Range* control);
    bool CommitFromDialog(UEdit& item, PrintPropertyControl_Range* control);
    bool CommitFromDialog(UEdit_Measurement& item, PrintPropertyControl_MeasurementBox* control);

    // Shows the control's selected option in the list (filling the list first when it is empty
    // or its options changed); nothing selected when no entry has that value.
    void SetDropBoxSelection(UComboBox_Data<int>& item,
                             PrintPropertyControl_OptionListBase* control);
    void SetDropBoxSelection(UComboBox_Data<short>& item,
                             PrintPropertyControl_OptionListBase* control);
    void SetDropBoxSelection(UComboBox_Data<unsigned char>& item,
                             PrintPropertyControl_OptionListBase* control);

    // Display text of a print speed in microns per second: inches and millimetres per second.
    static OString CreateSpeedString(int32_t micronsPerSecond, const ULocale* locale);

private:
    template <class T>
    void FillList(UComboBox_Data<T>& item, PrintPropertyControl_OptionListBase& control,
                  bool fillList);
    template <class T>
    void ShowSelection(UComboBox_Data<T>& item, PrintPropertyControl_OptionListBase& control,
                       bool fillList);
    template <class T>
    void InitializeList(UComboBox_Data<T>& item, PrintPropertyControl_OptionListBase* control,
                        bool fillList);
    template <class T>
    void SetFromList(UComboBox_Data<T>& item, PrintPropertyControl_OptionListBase* control);
    template <class Item, class Control>
    bool CommitItem(Item& item, Control* control);
};
