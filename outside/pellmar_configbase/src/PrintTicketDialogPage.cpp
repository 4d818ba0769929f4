// PrintTicketDialogPage: dialog items filled from property controls and back.
#include "PrintTicketDialogPage.h"

#include "MathUtility.h"
#include "ULocale.h"

namespace {
// Enabled and visible as the control says.
template <class Item>
void ShowState(const Item& item, const PrintPropertyControl& control) {
    // Both flags are written on every call, so an item disabled or hidden by an earlier state
    // comes back as soon as its control allows it.
    item.Enable(control.IsEnabled());
    item.Show(control.IsVisible());
}
}  // namespace

// While a group's commits are off, CommitItem returns false before it reads the item or changes
// the control. A null group is accepted and does nothing.
void PrintTicketDialogPage::DisableCommits(PrintPropertyControlGroup* group) {
    if (group)
        group->SetCommitsEnabled(false);
}

// Lets CommitItem through again. Nothing turned away in the meantime is replayed: such an edit
// reaches its control at the next SetFromDialog or CommitFromDialog for that item.
void PrintTicketDialogPage::EnableCommits(PrintPropertyControlGroup* group) {
    if (group)
        group->SetCommitsEnabled(true);
}

// --- control into item ----------------------------------------------------------------------

void PrintTicketDialogPage::InitializeDialogControl(UCheckBox& item,
                                                    PrintPropertyControl_CheckBox* control) {
    // A null control leaves the item exactly as it was, text, state and visibility included. The
    // other overloads keep the same rule, so a page can pass on a control it does not have.
    if (!control)
        return;
    item.SetChecked(control->IsChecked());
    ShowState(item, *control);
}

void PrintTicketDialogPage::InitializeDialogControl(URadioButton_Data<int>& item,
                                                    PrintPropertyControl_OptionListBase* control) {
    if (!control)
        return;
    // What goes in is the option's value, not its position in the option list; the combo boxes
    // match the same value against the data of their entries.
    item.Select(control->GetSelectedOption());
    ShowState(item, *control);
}

// Rebuilds the list from the control's options, unless the item already holds the current ones.
// Each entry carries the option's value as data, which ShowSelection later searches for and
// SetFromList writes back. Clearing the list can lose the selection, so the selection has to be
// set after this call.
template <class T>
void PrintTicketDialogPage::FillList(UComboBox_Data<T>& item,
                                     PrintPropertyControl_OptionListBase& control, bool fillList) {
    const PrintPropertyOptionList& options = control.GetOptions();
    // All three conditions must hold to keep the list. Filled at revision 7 with options still at
    // 7, it stays; options at 8, an empty list or fillList set to true each cause a refill.
    if (!fillList && item.GetCount() > 0 && item.GetFilledRevision() == options.GetRevision())
        return;
    item.Clear();
    for (int i = 0; i < options.GetCount(); ++i)
        item.Add(options.GetItem(i).Text, static_cast<T>(options.GetItem(i).Value));
    // Recorded after the entries are in, so that the next call can tell whether the list still
    // matches the options.
    item.SetFilledRevision(options.GetRevision());
}

// Brings list and selection in line with the control but leaves the enabled and visible state
// alone. InitializeList adds that state; SetDropBoxSelection does without it.
template <class T>
void PrintTicketDialogPage::ShowSelection(UComboBox_Data<T>& item,
                                          PrintPropertyControl_OptionListBase& control,
                                          bool fillList) {
    FillList(item, control, fillList);
    // HasSelection is asked first, so a control without a selection never has its option value
    // searched for. If there is none, or no entry carries the value, -1 clears the selection;
    // otherwise the entry chosen earlier could stay on show as if it were the control's.
    if (!control.GetOptions().HasSelection() ||
        !item.SelectData(static_cast<T>(control.GetSelectedOption())))
        item.SetSelection(-1);
}

// Shared body of the three combo box overloads, which differ just in the data type T of the
// entries. The null check has to come first because ShowSelection and ShowState take the control
// by reference.
template <class T>
void PrintTicketDialogPage::InitializeList(UComboBox_Data<T>& item,
                                           PrintPropertyControl_OptionListBase* control,
                                           bool fillList) {
    if (!control)
        return;
    ShowSelection(item, *control, fillList);
    ShowState(item, *control);
}

void PrintTicketDialogPage::InitializeDialogControl(UComboBox_Data<int>& item,
                                                    PrintPropertyControl_OptionListBase* control,
                                                    bool fillList) {
    InitializeList(item, control, fillList);
}
void PrintTicketDialogPage::InitializeDialogControl(UComboBox_Data<short>& item,
                                                    PrintPropertyControl_OptionListBase* control,
                                                    bool fillList) {
    InitializeList(item, control, fillList);
}
void PrintTicketDialogPage::InitializeDialogControl(UComboBox_Data<unsigned char>& item,
                                                    PrintPropertyControl_OptionListBase* control,
                                                    bool fillList) {
    InitializeList(item, control, fillList);
}

void PrintTicketDialogPage::InitializeDialogControl(USlider& item,
                                                    PrintPropertyControl_Range* control) {
    if (!control)
        return;
    // The range goes in before the position, so that the position is set against this control's
    // limits and not against those left from an earlier setting.
    item.SetRange(control->GetMinimum(), control->GetMaximum());
    // A step of zero or less gives no usable tick spacing, so the slider keeps the one it has.
    if (control->GetStep() > 0)
        item.SetTicFrequency(control->GetStep());
    item.SetPos(control->GetCurrentValue());
    ShowState(item, *control);
}

void PrintTicketDialogPage::InitializeDialogControl(UEdit& item,
                                                    PrintPropertyControl_Range* control) {
    if (!control)
        return;
    item.SetInt(control->GetCurrentValue());
    ShowState(item, *control);
}

void PrintTicketDialogPage::InitializeDialogControl(UEdit_Measurement& item,
                                                    PrintPropertyControl_MeasurementBox* control) {
    if (!control)
        return;
    // The value is passed in microns on the way in and on the way back in SetFromDialog; turning
    // it into a displayed unit is left to the item.
    item.SetMicrons(control->GetCurrentMicrons());
    ShowState(item, *control);
}

// Picks the text in two steps: the control's display name if it has one, else the string its
// configuration names by LabelId. With neither, the item keeps its present text, but its enabled
// and visible state is still updated.
void PrintTicketDialogPage::InitializeDialogControl(UText& item, PrintPropertyControl* control) {
    if (!control)
        return;
    OString text = control->GetDisplayName();
    if (text.IsEmpty()) {
        PrintPropertyControlConfig config;
        control->GetControlConfiguration(config);
        const ULocale fallback;
        // A control without a locale of its own uses a default-constructed one. That object is
        // declared in this block so that it outlives the lookup through the pointer.
        const ULocale* locale = control->GetLocale() ? control->GetLocale() : &fallback;
        // A LabelId of 0 means no label and skips the lookup.
        text = config.LabelId ? locale->GetString(config.LabelId) : OString();
    }
    if (!text.IsEmpty())
        item.SetText(text);
    ShowState(item, *control);
}

// --- item into control ----------------------------------------------------------------------

void PrintTicketDialogPage::SetFromDialog(UCheckBox& item, PrintPropertyControl_CheckBox* control) {
    if (!control)
        return;
    control->SetChecked(item.IsChecked());
    // Runs after the new value is in place, so the control updates itself from what the user
    // chose. SetFromDialog stops here; CommitItem goes on to commit.
    control->UpdateControl();
}

void PrintTicketDialogPage::SetFromDialog(URadioButton_Data<int>& item,
                                          PrintPropertyControl_OptionListBase* control) {
    if (!control)
        return;
    // The control is read before it is written: its present option is the argument to GetSelected,
    // and whatever comes back is stored.
    control->SetSelectedOption(item.GetSelected(control->GetSelectedOption()));
    control->UpdateControl();
}

template <class T>
void PrintTicketDialogPage::SetFromList(UComboBox_Data<T>& item,
                                        PrintPropertyControl_OptionListBase* control) {
    if (!control)
        return;
    // A combo box without a selection reports a negative index. The control then keeps its option
    // instead of receiving T(), which is 0 and could be mistaken for a real choice. UpdateControl
    // runs in either case.
    if (item.GetSelection() >= 0)
        control->SetSelectedOption(static_cast<int32_t>(item.GetSelectedData(T())));
    control->UpdateControl();
}

void PrintTicketDialogPage::SetFromDialog(UComboBox_Data<int>& item,
                                          PrintPropertyControl_OptionListBase* control) {
    SetFromList(item, control);
}
void PrintTicketDialogPage::SetFromDialog(UComboBox_Data<short>& item,
                                          PrintPropertyControl_OptionListBase* control) {
    SetFromList(item, control);
}
void PrintTicketDialogPage::SetFromDialog(UComboBox_Data<unsigned char>& item,
                                          PrintPropertyControl_OptionListBase* control) {
    SetFromList(item, control);
}

void PrintTicketDialogPage::SetFromDialog(USlider& item, PrintPropertyControl_Range* control) {
    if (!control)
        return;
    control->SetCurrentValue(item.GetPos());
    control->UpdateControl();
}

void PrintTicketDialogPage::SetFromDialog(UEdit& item, PrintPropertyControl_Range* control) {
    if (!control)
        return;
    // The control's present value goes into GetInt, and the result replaces it. The measurement
    // overload works the same way in microns.
    control->SetCurrentValue(item.GetInt(control->GetCurrentValue()));
    control->UpdateControl();
}

void PrintTicketDialogPage::SetFromDialog(UEdit_Measurement& item,
                                          PrintPropertyControl_MeasurementBox* control) {
    if (!control)
        return;
    control->SetCurrentMicrons(item.GetMicrons(control->GetCurrentMicrons()));
    control->UpdateControl();
}

// --- commits ----------------------------------------------------------------------------------

template <class Item, class Control>
bool PrintTicketDialogPage::CommitItem(Item& item, Control* control) {
    // False covers three outcomes: no control, commits switched off for the group, or a Commit
    // that itself returned false. In the first two the control has not been touched.
    if (!control)
        return false;
    // A control that belongs to no group has no switch to consult and can always commit.
    const PrintPropertyControlGroup* group = control->GetGroup();
    if (group && !group->AreCommitsEnabled())
        return false;
    // Overload resolution on the item and control types picks the matching SetFromDialog, so a new
    // item type needs its own overload there before it can be committed. The value must be in the
    // control before Commit runs.
    SetFromDialog(item, control);
    return control->Commit();
}

bool PrintTicketDialogPage::CommitFromDialog(UCheckBox& item,
                                             PrintPropertyControl_CheckBox* control) {
    return CommitItem(item, control);
}
bool PrintTicketDialogPage::CommitFromDialog(URadioButton_Data<int>& item,
                                             PrintPropertyControl_OptionListBase* control) {
    return CommitItem(item, control);
}
bool PrintTicketDialogPage::CommitFromDialog(UComboBox_Data<int>& item,
                                             PrintPropertyControl_OptionListBase* control) {
    return CommitItem(item, control);
}
bool PrintTicketDialogPage::CommitFromDialog(UComboBox_Data<short>& item,
                                             PrintPropertyControl_OptionListBase* control) {
    return CommitItem(item, control);
}
bool PrintTicketDialogPage::CommitFromDialog(UComboBox_Data<unsigned char>& item,
                                             PrintPropertyControl_OptionListBase* control) {
    return CommitItem(item, control);
}
bool PrintTicketDialogPage::CommitFromDialog(USlider& item, PrintPropertyControl_Range* control) {
    return CommitItem(item, control);
}
bool PrintTicketDialogPage::CommitFromDialog(UEdit& item, PrintPropertyControl_Range* control) {
    return CommitItem(item, control);
}
bool PrintTicketDialogPage::CommitFromDialog(UEdit_Measurement& item,
                                             PrintPropertyControl_MeasurementBox* control) {
    return CommitItem(item, control);
}

// --- selections -------------------------------------------------------------------------------

void PrintTicketDialogPage::SetDropBoxSelection(UComboBox_Data<int>& item,
                                                PrintPropertyControl_OptionListBase* control) {
    // Passing false keeps a list that is still current, so usually just the selection moves; an
    // empty or outdated list is still refilled first.
    if (control)
        ShowSelection(item, *control, false);
}
void PrintTicketDialogPage::SetDropBoxSelection(UComboBox_Data<short>& item,
                                                PrintPropertyControl_OptionListBase* control) {
    if (control)
        ShowSelection(item, *control, false);
}
void PrintTicketDialogPage::SetDropBoxSelection(UComboBox_Data<unsigned char>& item,
                                                PrintPropertyControl_OptionListBase* control) {
    if (control)
        ShowSelection(item, *control, false);
}

// --- texts ------------------------------------------------------------------------------------

OString PrintTicketDialogPage::CreateSpeedString(int32_t micronsPerSecond, const ULocale*) {
    // Tenths of an inch per second, rounded; whole millimetres per second.
    const int32_t tenthsOfInch = MathUtility::MulDivS(micronsPerSecond, 10, 25400);
    // An inch is 25400 microns. At 152400 microns per second the two results are 60 tenths of an
    // inch and 152 millimetres.
    const int32_t millimetres = MathUtility::MulDivS(micronsPerSecond, 1, 1000);
    // Whole inches drop the decimal: 60 tenths give "6 ips (152 mm/s)".
    if (tenthsOfInch % 10 == 0)
        return OString::Format(L"%d ips (%d mm/s)", tenthsOfInch / 10, millimetres);
    // Quotient and remainder form the decimal without floating point: 38100 microns per second are
    // 15 tenths and give "1.5 ips (38 mm/s)".
    return OString::Format(L"%d.%d ips (%d mm/s)", tenthsOfInch / 10, tenthsOfInch % 10,
                           millimetres);
}
