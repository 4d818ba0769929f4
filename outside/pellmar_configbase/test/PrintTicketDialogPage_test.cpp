// PrintTicketDialogPage over real items of a window on the test display: each wrapper kind
// filled from its kind of property control and read back, the list refill rule, commits
// dropped while a group has them off, null controls, and selections shown.
#include "PrintTicketDialogPage.h"

#include "FrameworkStrings.h"
#include "PrintPropertyControl.h"
#include "UControl.h"
#include "ULocale.h"
#include "page_harness.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// A control of one framework kind that counts its commits and refreshes.
template <class Kind>
class Probe : public Kind {
public:
    // Initialises itself because a control that was never initialised refuses to commit. The label
    // id is set before the body runs, so a configuration read during Initialize already finds it.
    // The this-> is required, as the base depends on the template parameter.
    explicit Probe(uint32_t labelId = 0) : m_labelId(labelId) { this->Initialize(); }
    void GetControlConfiguration(PrintPropertyControlConfig& config) override {
        config.LabelId = m_labelId;
    }
    // Only counts, so a test can tell whether taking a value from the dialog refreshed the
    // control.
    void UpdateControl() override { ++updates; }
    int commits = 0;
    int updates = 0;

protected:
    void Commit_Derived(int32_t) override { ++commits; }

private:
    uint32_t m_labelId;
};

enum ItemId : int {
    // The rest number on from here, so each item of the window gets its own id, which Bound uses
    // to find it again.
    kCheck = 1001,
    kRadioA,
    kRadioB,
    kListInt,
    kListShort,
    kListByte,
    kSlider,
    kEdit,
    kLength,
    kLabel,
};

// A window (never shown: items keep their own visible state) holding one item of every kind, on the test's thread.
class Items : public UWindow {
public:
    // The common controls must be set up before the items are made, since the trackbar's window
    // class comes from that library and creating one fails while the class is unregistered.
    Items() {
        pagetest::InitControls();
        m_hwnd = CreateWindowExW(0, WC_DIALOG, L"Items", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400,
                                 nullptr, nullptr, nullptr, nullptr);
        Make(L"BUTTON", BS_AUTOCHECKBOX, kCheck);
        Make(L"BUTTON", BS_AUTORADIOBUTTON, kRadioA);
        Make(L"BUTTON", BS_AUTORADIOBUTTON, kRadioB);
        for (int id : {kListInt, kListShort, kListByte})
            Make(L"COMBOBOX", CBS_DROPDOWNLIST, id);
        Make(TRACKBAR_CLASSW, 0, kSlider);
        Make(L"EDIT", ES_AUTOHSCROLL, kEdit);
        Make(L"EDIT", ES_AUTOHSCROLL, kLength);
        Make(L"STATIC", 0, kLabel);
        // Gives the label a text of its own, so that tests can tell a label left alone from one
        // that was set.
        SetDlgItemTextW(m_hwnd, kLabel, L"template text");
    }
    // Destroying the parent destroys its child items too. The tests declare Items before Bound, so
    // the wrappers go first and the windows after them.
    ~Items() override { DestroyWindow(m_hwnd); }
    // A copy would hold the same window handle and destroy it a second time.
    Items(const Items&) = delete;
    Items& operator=(const Items&) = delete;

private:
    // For a child window the menu argument of CreateWindowExW carries the item's id, hence the
    // cast. Each item is placed 25 pixels below the one before, so they don't overlap.
    void Make(const wchar_t* windowClass, DWORD style, int id) {
        CreateWindowExW(0, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 10, 10 + m_next, 200,
                        20, m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                        nullptr);
        m_next += 25;
    }
    int m_next = 0;
};

// The entries of a list as "text=data" joined by ",", and the selected index.
template <class T>
std::string Entries(const UComboBox_Data<T>& list) {
    // Reads each entry's data by selecting it, so the list is left on its last entry. Check a
    // selection before calling this, and set it again afterwards if the test still needs it.
    std::string entries;
    for (int i = 0; i < list.GetCount(); ++i) {
        list.SetSelection(i);
        entries += (i ? "," : "") + list.GetItemText(i).ToUtf8() + "=" +
                   std::to_string(static_cast<int>(list.GetSelectedData(T())));
    }
    return entries;
}

// The items of a window, bound.
struct Bound {
    // Binds each wrapper to its item by id, so the window must already exist and outlive this. The
    // two radio buttons share one wrapper and stand for 7 and 9, the values a radio control has to
    // offer to match them.
    explicit Bound(const UWindow& window) {
        check.Bind(&window, kCheck);
        radio.Bind(&window, kRadioA, 7);
        radio.Bind(&window, kRadioB, 9);
        listInt.Bind(&window, kListInt);
        listShort.Bind(&window, kListShort);
        listByte.Bind(&window, kListByte);
        slider.Bind(&window, kSlider);
        edit.Bind(&window, kEdit);
        length.Bind(&window, kLength);
        label.Bind(&window, kLabel);
    }
    UCheckBox check;
    URadioButton_Data<int> radio;
    UComboBox_Data<int> listInt;
    UComboBox_Data<short> listShort;
    UComboBox_Data<unsigned char> listByte;
    USlider slider;
    UEdit edit;
    UEdit_Measurement length;
    UText label;
};

}  // namespace

// Each block takes the same round trip: fill a control, show it in its item, change the item as a
// user would, and take the value back with SetFromDialog. The values are picked to strain the type
// in between, such as a sign, a full byte or a length that needs rounding.
TEST(TicketDialogPage, EachItemKindShowsItsControlAndHandsTheUsersValueBack) {
    Items window;
    Bound items(window);
    PrintTicketDialogPage binder;

    Probe<PrintPropertyControl_CheckBox> check;
    check.SetChecked(true);
    // The item is to take over the enabled state as well as the value.
    check.SetEnabled(false);
    binder.InitializeDialogControl(items.check, &check);
    EXPECT_TRUE(items.check.IsChecked());
    EXPECT_FALSE(items.check.IsEnabled());
    items.check.SetChecked(false);
    binder.SetFromDialog(items.check, &check);
    EXPECT_FALSE(check.IsChecked());
    EXPECT_EQ(1, check.updates) << "a value taken from the dialog refreshes its control";

    Probe<PrintPropertyControl_Radio> radio;
    radio.AddOption(7, L"seven");
    radio.AddOption(9, L"nine");
    radio.SetSelectedOption(9);
    radio.SetVisible(false);
    binder.InitializeDialogControl(items.radio, &radio);
    EXPECT_EQ(9, items.radio.GetSelected(-1));
    // Reads the item's own style bit, because IsWindowVisible would answer false for any child of
    // a window that is never shown. Checking the second button shows that hiding reaches further
    // than the first.
    EXPECT_EQ(0, GetWindowLongPtrW(window.GetItem(kRadioB), GWL_STYLE) & WS_VISIBLE);
    items.radio.Select(7);
    binder.SetFromDialog(items.radio, &radio);
    EXPECT_EQ(7, radio.GetSelectedOption());

    // Lists of every item type, values as wide as the type takes.
    Probe<PrintPropertyControl_DropList> ints;
    ints.AddOption(-1, L"printer");
    // Too large for 16 bits, so it survives only if the int list carries the full width both ways.
    ints.AddOption(100000, L"large");
    ints.SetSelectedOption(100000);
    binder.InitializeDialogControl(items.listInt, &ints);
    EXPECT_EQ(1, items.listInt.GetSelection());
    EXPECT_EQ("printer=-1,large=100000", Entries(items.listInt));
    // Needed after Entries, which left the last entry selected; the first one stands for -1.
    items.listInt.SetSelection(0);
    binder.SetFromDialog(items.listInt, &ints);
    EXPECT_EQ(-1, ints.GetSelectedOption());

    Probe<PrintPropertyControl_DropList> shorts;
    shorts.AddOption(-1, L"printer");
    shorts.AddOption(3, L"three");
    shorts.SetSelectedOption(-1);
    binder.InitializeDialogControl(items.listShort, &shorts);
    EXPECT_EQ(0, items.listShort.GetSelection());
    // Moves the control to 3 first, so that the -1 expected afterwards can only have come from the
    // list and not from the control's starting value.
    items.listShort.SetSelection(1);
    binder.SetFromDialog(items.listShort, &shorts);
    EXPECT_EQ(3, shorts.GetSelectedOption());
    items.listShort.SetSelection(0);
    binder.SetFromDialog(items.listShort, &shorts);
    EXPECT_EQ(-1, shorts.GetSelectedOption()) << "a short item keeps its sign";

    Probe<PrintPropertyControl_DropList> bytes;
    bytes.AddOption(94, L"^");
    // The top of the unsigned byte range: read as a signed byte it would come back as -1.
    bytes.AddOption(255, L"0xFF");
    bytes.SetSelectedOption(255);
    binder.InitializeDialogControl(items.listByte, &bytes);
    EXPECT_EQ("^=94,0xFF=255", Entries(items.listByte));
    items.listByte.SetSelection(1);
    // Moves the control off 255 while the list still shows it, so the 255 expected next must have
    // been read from the item.
    bytes.SetSelectedOption(94);
    binder.SetFromDialog(items.listByte, &bytes);
    EXPECT_EQ(255, bytes.GetSelectedOption());

    Probe<PrintPropertyControl_Range> level;
    // A range on both sides of zero shows that negative limits and positions pass through the
    // trackbar's messages unharmed.
    level.SetMinimum(-25);
    level.SetMaximum(25);
    level.SetStep(5);
    level.SetCurrentValue(10);
    binder.InitializeDialogControl(items.slider, &level);
    EXPECT_EQ(10, items.slider.GetPos());
    EXPECT_EQ(-25, SendMessageW(items.slider.GetHandle(), TBM_GETRANGEMIN, 0, 0));
    EXPECT_EQ(25, SendMessageW(items.slider.GetHandle(), TBM_GETRANGEMAX, 0, 0));
    items.slider.SetPos(-15);
    binder.SetFromDialog(items.slider, &level);
    EXPECT_EQ(-15, level.GetCurrentValue());

    // An edit of a range: numbers are fitted into it, other text leaves the value alone.
    Probe<PrintPropertyControl_Range> interval;
    interval.SetMinimum(1);
    interval.SetMaximum(9999);
    interval.SetCurrentValue(12);
    binder.InitializeDialogControl(items.edit, &interval);
    EXPECT_EQ("12", items.edit.GetText().ToUtf8());
    const struct {
        const wchar_t* typed;
        int value;
    } typed[] = {{L"40", 40}, {L"123456", 9999}, {L"0", 1}, {L"1\r\nEND", 1}, {L"", 1}};
    // The rows share one control and depend on their order: "0" is fitted to 1, and the last two
    // texts expect to find that 1 still there.
    for (const auto& t : typed) {
        items.edit.SetText(t.typed);
        binder.SetFromDialog(items.edit, &interval);
        EXPECT_EQ(t.value, interval.GetCurrentValue()) << OString(t.typed).ToUtf8();
    }

    // Lengths show in millimetres whether the control holds microns or dots.
    Probe<PrintPropertyControl_MeasurementBox> microns;
    // 25400 microns are one inch, shown as 25.4 mm.
    microns.SetCurrentValue(25400);
    binder.InitializeDialogControl(items.length, &microns);
    EXPECT_EQ("25.4", items.length.GetText().ToUtf8());
    Probe<PrintPropertyControl_MeasurementBox> dots;
    dots.SetInternalMeasurementType(Pellmar::PrintTicketLib::PrintTicketMeasurement::kDots);
    // At 203 dots per inch, the 203 dots set below are again one inch. The same item therefore
    // shows 25.4 for a control that counts in another unit.
    dots.SetResolution(203);
    dots.SetMaximum(406, Pellmar::PrintTicketLib::PrintTicketMeasurement::kDots);
    dots.SetCurrentValue(203);
    binder.InitializeDialogControl(items.length, &dots);
    EXPECT_EQ("25.4", items.length.GetText().ToUtf8());
    // Half an inch is 203 / 2 = 101.5 dots. The control holds whole dots, so the value is rounded
    // up to 102.
    items.length.SetText(L"12.7");
    binder.SetFromDialog(items.length, &dots);
    EXPECT_EQ(102, dots.GetCurrentValueAsInt()) << "101.5 dots, rounded";
    // 100 mm come to about 799 dots, past the maximum of 406.
    items.length.SetText(L"100");
    binder.SetFromDialog(items.length, &dots);
    EXPECT_EQ(406, dots.GetCurrentValueAsInt()) << "a length past the limit is fitted onto it";
}

// Works down the order in which a label finds its text: the control's display name, then the text
// of its label id, then whatever the template put there.
TEST(TicketDialogPage, ALabelShowsItsControlsNameElseItsLabelTextElseKeepsTheTemplates) {
    Items window;
    Bound items(window);
    PrintTicketDialogPage binder;
    const uint32_t labelId = IDS_QUERY_MEMORY_STATUS;
    // Looked up instead of written out, so the test follows the string table if the wording
    // changes. The check after it makes sure there is a text to tell from an empty one.
    const std::string labelText = ULocale().GetString(labelId).ToUtf8();
    ASSERT_NE("", labelText);

    // Built with label id 0 and no display name, so there is nothing to show and the template's
    // text has to stay.
    Probe<PrintPropertyControl_Range> unnamed;
    binder.InitializeDialogControl(items.label, &unnamed);
    EXPECT_EQ("template text", items.label.GetText().ToUtf8());
    Probe<PrintPropertyControl_Range> labelled(labelId);
    labelled.SetEnabled(false);
    binder.InitializeDialogControl(items.label, &labelled);
    EXPECT_EQ(labelText, items.label.GetText().ToUtf8());
    EXPECT_FALSE(items.label.IsEnabled()) << "a label follows its control's state";
    // The label id is still set here, so this shows the name winning over it.
    labelled.SetDisplayName(L"Cut after");
    binder.InitializeDialogControl(items.label, &labelled);
    EXPECT_EQ("Cut after", items.label.GetText().ToUtf8());
}

// A refill costs the list its entries, so without being asked the binder refills only when the
// list is empty or was filled from another revision of the options. The tests add an entry the
// control doesn't know: if it is gone, the list was refilled.
TEST(TicketDialogPage, AListIsFilledAgainWhenAskedWhenEmptyOrWhenItsOptionsChangedSince) {
    Items window;
    Bound items(window);
    PrintTicketDialogPage binder;
    Probe<PrintPropertyControl_DropList> pause;
    pause.AddOption(0, L"each label");
    pause.AddOption(1, L"interval");
    pause.SetSelectedOption(1);

    // The false says that no refill is asked for; leaving the argument out, as further down, asks
    // for one.
    binder.InitializeDialogControl(items.listInt, &pause, false);
    EXPECT_EQ("each label=0,interval=1", Entries(items.listInt)) << "an empty list is filled";
    // An entry the control never had tells whether the list was filled again.
    items.listInt.Add(L"stranger", 5);
    // Choosing another option does not count as changing the options, so the list keeps its
    // entries and only moves its selection.
    pause.SetSelectedOption(0);
    binder.InitializeDialogControl(items.listInt, &pause, false);
    // Has to come before Entries, which moves the selection.
    EXPECT_EQ(0, items.listInt.GetSelection()) << "the selection follows without a refill";
    EXPECT_EQ("each label=0,interval=1,stranger=5", Entries(items.listInt));

    // Initialising a control again rebuilds its options: the list follows them.
    pause.Clear();
    pause.AddOption(0, L"each label");
    pause.AddOption(1, L"interval");
    pause.AddOption(4, L"never");
    pause.SetSelectedOption(4);
    binder.InitializeDialogControl(items.listInt, &pause, false);
    EXPECT_EQ("each label=0,interval=1,never=4", Entries(items.listInt));
    binder.InitializeDialogControl(items.listInt, &pause, false);
    EXPECT_EQ(2, items.listInt.GetSelection());

    // Another control's options are other options, however alike.
    Probe<PrintPropertyControl_DropList> twin;
    twin.AddOption(0, L"each label");
    items.listInt.Add(L"stranger", 5);
    // The options come from a different control than the ones the list was filled from, so it is
    // refilled without being asked. Revisions must therefore differ between controls, not just
    // between states of one control.
    binder.InitializeDialogControl(items.listInt, &twin, false);
    EXPECT_EQ("each label=0", Entries(items.listInt));

    items.listInt.Add(L"stranger", 5);
    binder.InitializeDialogControl(items.listInt, &twin);
    EXPECT_EQ("each label=0", Entries(items.listInt)) << "a refill asked for empties the list";

    // A list whose page emptied it is filled from the control again.
    items.listInt.Clear();
    // The control's options have not changed since the last fill, so only the list being empty can
    // cause this refill.
    binder.InitializeDialogControl(items.listInt, &twin, false);
    EXPECT_EQ("each label=0", Entries(items.listInt));
}

// Commits are switched off for a group, not for the whole page, and a refused commit must leave
// the control as if it had not been tried. The same item is offered to a control inside the group
// and one outside it.
TEST(TicketDialogPage, CommitsAreDroppedWhileTheControlsGroupHasThemOff) {
    Items window;
    Bound items(window);
    PrintTicketDialogPage binder;
    // Declared before the controls, so it is destroyed after them: a control takes itself out of
    // its group as it goes and needs the group to be still there.
    PrintPropertyControlGroup group;
    Probe<PrintPropertyControl_Range> interval;
    interval.SetMaximum(100);
    interval.SetCurrentValue(12);
    group.Add(&interval);
    Probe<PrintPropertyControl_Range> outside;  // in no group: always commits
    outside.SetMaximum(100);

    items.edit.SetText(L"40");
    binder.DisableCommits(&group);
    EXPECT_FALSE(binder.CommitFromDialog(items.edit, &interval));
    EXPECT_EQ(0, interval.commits);
    EXPECT_EQ(12, interval.GetCurrentValue()) << "a dropped commit takes nothing from the item";
    // Taken although commits are off, because the control belongs to no group. The text 40 was in
    // the item all along, so the refusal above was not due to the value.
    EXPECT_TRUE(binder.CommitFromDialog(items.edit, &outside));
    EXPECT_EQ(40, outside.GetCurrentValue());

    binder.EnableCommits(&group);
    // Once commits are on again, one call does all three steps: it takes 40 from the item,
    // refreshes the control and commits it, each once.
    EXPECT_TRUE(binder.CommitFromDialog(items.edit, &interval));
    EXPECT_EQ(1, interval.commits);
    EXPECT_EQ(40, interval.GetCurrentValue());
    EXPECT_EQ(1, interval.updates);

    // A control that was never initialised has nothing to commit.
    PrintPropertyControl_CheckBox fresh;
    EXPECT_FALSE(binder.CommitFromDialog(items.check, &fresh));

    // A control leaves its group as it goes.
    {
        // Ends its life at the closing brace, and the count drops from two to one without anyone
        // removing it from the group.
        Probe<PrintPropertyControl_CheckBox> brief;
        group.Add(&brief);
        EXPECT_EQ(2u, group.GetControls().size());
    }
    EXPECT_EQ(1u, group.GetControls().size());
}

// A page may hold null for a control its driver doesn't offer. Each item first gets a state that
// any write would disturb, then goes through the calls with null, and is compared at the end.
TEST(TicketDialogPage, ANullControlLeavesItsItemAlone) {
    Items window;
    Bound items(window);
    PrintTicketDialogPage binder;
    items.check.SetChecked(true);
    items.listInt.Add(L"kept", 3);
    items.listInt.SetSelection(0);
    items.edit.SetText(L"kept");
    items.slider.SetRange(0, 10);
    items.slider.SetPos(4);

    // A null group is accepted as well, and must not switch off anything.
    binder.DisableCommits(nullptr);
    binder.InitializeDialogControl(items.check, nullptr);
    binder.InitializeDialogControl(items.radio, nullptr);
    binder.InitializeDialogControl(items.listInt, nullptr);
    binder.InitializeDialogControl(items.listShort, nullptr, false);
    binder.InitializeDialogControl(items.listByte, nullptr);
    binder.InitializeDialogControl(items.slider, nullptr);
    binder.InitializeDialogControl(items.edit, nullptr);
    binder.InitializeDialogControl(items.length, nullptr);
    binder.InitializeDialogControl(items.label, nullptr);
    binder.SetFromDialog(items.check, nullptr);
    binder.SetFromDialog(items.listShort, nullptr);
    binder.SetFromDialog(items.length, nullptr);
    // With no control there is nothing to commit, which is reported as false, as for a refused
    // commit.
    EXPECT_FALSE(binder.CommitFromDialog(items.listInt, nullptr));
    EXPECT_FALSE(binder.CommitFromDialog(items.slider, nullptr));
    EXPECT_FALSE(binder.CommitFromDialog(items.radio, nullptr));
    // Would empty or deselect the list if null were taken for a control without options; the entry
    // "kept" is still expected below.
    binder.SetDropBoxSelection(items.listInt, nullptr);
    binder.EnableCommits(nullptr);

    EXPECT_TRUE(items.check.IsChecked());
    EXPECT_EQ("kept=3", Entries(items.listInt));
    EXPECT_EQ("kept", items.edit.GetText().ToUtf8());
    EXPECT_EQ(4, items.slider.GetPos());
    EXPECT_EQ("template text", items.label.GetText().ToUtf8());
    EXPECT_TRUE(items.edit.IsVisible());
}

// SetDropBoxSelection fills an empty list and moves its selection, but leaves the enabled state
// alone, unlike InitializeDialogControl. The last part covers a list that does not contain the
// control's value.
TEST(TicketDialogPage, ADropBoxShowsItsControlsSelectionAndNothingForAValueItLacks) {
    Items window;
    Bound items(window);
    PrintTicketDialogPage binder;
    Probe<PrintPropertyControl_DropList> prefix;
    // Each byte is shown as its own character, at positions 0, 1 and 2 in this order, so 126 is
    // expected at 2 and 94 at 1.
    for (int byte : {92, 94, 126})
        prefix.AddOption(byte, OString::Format(L"%c", byte));
    prefix.SetSelectedOption(126);
    // Disabled so that the item, still enabled afterwards, shows that this state was not passed
    // on.
    prefix.SetEnabled(false);

    binder.SetDropBoxSelection(items.listByte, &prefix);
    EXPECT_EQ(2, items.listByte.GetSelection()) << "an empty list is filled first";
    EXPECT_TRUE(items.listByte.IsEnabled()) << "only the selection is shown";
    prefix.SetSelectedOption(94);
    binder.SetDropBoxSelection(items.listByte, &prefix);
    EXPECT_EQ(1, items.listByte.GetSelection());

    // The list shows other values than the control now holds.
    items.listByte.Clear();
    items.listByte.Add(L"0x01", 1);
    // Marks the hand-made entry as filled from the control's present options. Without this the
    // binder would take the list for outdated and refill it, and 94 would be found.
    items.listByte.SetFilledRevision(prefix.GetOptions().GetRevision());
    binder.SetDropBoxSelection(items.listByte, &prefix);
    // The control holds 94 and the list offers only 1, so nothing is selected instead of a wrong
    // entry.
    EXPECT_EQ(-1, items.listByte.GetSelection());
}

// Separates the two ways a linked item gets its text: initialising the slider writes it at once,
// while a later move needs ShowPosition.
TEST(TicketDialogPage, ALinkedItemShowsTheSlidersPositionAsItMoves) {
    Items window;
    Bound items(window);
    PrintTicketDialogPage binder;
    Probe<PrintPropertyControl_Range> level;
    level.SetMaximum(30);
    level.SetCurrentValue(12);
    // Linked before the slider is initialised, so that the edit already receives the starting
    // value 12.
    items.slider.LinkControl(items.edit);
    binder.InitializeDialogControl(items.slider, &level);
    EXPECT_EQ("12", items.edit.GetText().ToUtf8());
    // The user's move reaches the page as a scroll, which shows it before the page hears it.
    SendMessageW(items.slider.GetHandle(), TBM_SETPOS, TRUE, 21);
    EXPECT_EQ("12", items.edit.GetText().ToUtf8());
    // Static and given only the window handle, as a scroll message would supply it; it finds the
    // linked item from that and writes the present position, 21.
    USlider::ShowPosition(items.slider.GetHandle());
    EXPECT_EQ("21", items.edit.GetText().ToUtf8());
}
