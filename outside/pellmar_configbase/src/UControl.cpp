// The item wrappers over their windows, and UTrigger.
#include "UControl.h"

#include "UWindow.h"

#include <commctrl.h>

#include <cmath>

// Wraps the controls of a dialog page so that callers use typed methods instead of window
// messages. Bind looks up the control's window, and the other calls act on that handle, mostly
// through Send, which does nothing when there is none. Edits also turn their text into whole
// numbers or into lengths, shown in millimetres and held in microns. UTrigger stands apart from
// the windows: a flag that is set, passed on to chained triggers and cleared when taken.
UControl::~UControl() = default;

bool UControl::Bind(const UWindow* page, int id) {
    return Bind(page ? page->GetHandle() : nullptr, id);
}

// A failed lookup clears any earlier handle, so the object never goes on using the old window; the
// id is kept either way.
bool UControl::Bind(HWND parent, int id) {
    m_id = id;
    m_hwnd = parent ? GetDlgItem(parent, id) : nullptr;
    return m_hwnd != nullptr;
}

// Returns 0 without a window. Where 0 would be a real answer, such as the first index, the callers
// test the handle themselves and return -1.
LRESULT UControl::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return m_hwnd ? SendMessageW(m_hwnd, message, wParam, lParam) : 0;
}

void UControl::SetFont(HFONT font, bool redraw) const {
    Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw ? TRUE : FALSE);
}
RECT UControl::GetBounds() const {
    RECT rc = {};
    if (!m_hwnd)
        return rc;
    GetWindowRect(m_hwnd, &rc);
    // Turns screen coordinates into the parent's client coordinates, which SetWindowPos expects
    // for a child window. The rectangle is passed as two points.
    MapWindowPoints(nullptr, GetParent(m_hwnd), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}
void UControl::SetBounds(const RECT& bounds) const {
    if (m_hwnd)
        SetWindowPos(m_hwnd, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                     bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
}
// Takes only the other control's top and keeps its own left edge and size: from top 40 to a
// control at 100 it moves down by 60. Both should have the same parent, as each position is
// relative to its own.
void UControl::MoveToRow(const UControl& other) const {
    if (!m_hwnd || !other.m_hwnd)
        return;
    RECT own = GetBounds();
    const LONG top = other.GetBounds().top;
    OffsetRect(&own, 0, top - own.top);
    SetBounds(own);
}
void UControl::MoveToBounds(const UControl& other) const {
    if (m_hwnd && other.m_hwnd)
        SetBounds(other.GetBounds());
}
void UControl::MoveBy(int dx, int dy) const {
    if (!m_hwnd)
        return;
    RECT own = GetBounds();
    OffsetRect(&own, dx, dy);
    SetBounds(own);
}

// Acts like a press by the user, so the parent gets the usual click notification.
void UButton::Click() const {
    Send(BM_CLICK);
}

bool UCheckBox::IsChecked() const {
    // A check box in the third, undetermined state counts as not checked.
    return Send(BM_GETCHECK) == BST_CHECKED;
}
void UCheckBox::SetChecked(bool checked) const {
    Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

// Before there is a window the text lives in m_text, so the number methods built on GetText and
// SetText work then too.
OString UEdit::GetText() const {
    return m_hwnd ? UWindow::GetText() : m_text;
}
void UEdit::SetText(const OString& text) {
    if (m_hwnd)
        UWindow::SetText(text);
    else
        m_text = text;
}
namespace {
// Accepts one optional sign and then digits only, with blanks around them ignored: "-12" is read,
// while "+", "1.5" and empty text are refused. The value is left alone on failure.
bool ReadInt(const OString& shown, int& value) {
    const OString text = shown.Trimmed();
    if (text.IsEmpty())
        return false;
    int i = (text[0] == L'-' || text[0] == L'+') ? 1 : 0;
    if (i == text.GetLength())
        return false;
    for (; i < text.GetLength(); ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    value = text.ToInt();
    return true;
}
bool ReadMicrons(const OString& shown, int& microns) {
    const OString text = shown.Trimmed();
    if (!UEdit_Measurement::IsDecimal(text, true))
        return false;
    // Rounds to the nearest micron, because a decimal like 12.34 has no exact double and cutting
    // off could lose one.
    microns = static_cast<int>(std::llround(text.ToDouble() * 1000.0));
    return true;
}
}  // namespace

// The fallback also covers text still being typed, such as a lone minus.
int UEdit::GetInt(int fallback) const {
    int value = 0;
    return ReadInt(GetText(), value) ? value : fallback;
}
void UEdit::SetInt(int value) {
    // Pages fill their edits again after the user's every key: a text that already reads
    // as the value stays as typed, with its caret and selection.
    int shown = 0;
    // "007" already reads as 7 and is left alone. Text that can't be read is always replaced.
    if (!ReadInt(GetText(), shown) || shown != value)
        SetText(OString::FromInt(value));
}
// Limits what the user types; text set by the program isn't cut.
void UEdit::SetLimit(int characters) const {
    Send(EM_SETLIMITTEXT, static_cast<WPARAM>(characters));
}
void UEdit::SetReadOnly(bool readOnly) const {
    Send(EM_SETREADONLY, readOnly ? TRUE : FALSE);
}
void UEdit::SetTabStops(const std::vector<int>& stops) const {
    std::vector<INT> units(stops.begin(), stops.end());
    Send(EM_SETTABSTOPS, units.size(), reinterpret_cast<LPARAM>(units.data()));
    // Setting tab stops doesn't repaint the control, so text already shown would keep its old
    // columns.
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, TRUE);
}

OString UEdit_Measurement::MicronsText(int microns) {
    // Millimetres with at most two decimals, without trailing zeros.
    const long long hundredths = std::llround(microns / 10.0);
    OString text = OString::Format(L"%lld", hundredths / 100);
    // The whole part of a small negative length is 0 and loses its sign: -50 microns are -5
    // hundredths, which would read "0.05" without this line instead of "-0.05".
    if (hundredths < 0 && hundredths / 100 == 0)
        text = L"-" + text;
    const long long rest = std::llabs(hundredths % 100);
    // The two-digit form keeps a leading zero, so a rest of 5 is ".05"; a rest of 30 is shortened
    // to ".3".
    if (rest % 10)
        text += OString::Format(L".%02lld", rest);
    else if (rest)
        text += OString::Format(L".%lld", rest / 10);
    return text;
}
void UEdit_Measurement::SetMicrons(int microns) {
    // As SetInt: a text that already reads as the length stays as typed.
    int shown = 0;
    if (!ReadMicrons(GetText(), shown) || shown != microns)
        SetText(MicronsText(microns));
}
// Needs at least one digit and allows one point, so ".5" and "5." pass while ".", "-" and "1.2.3"
// don't. A minus counts only as the first character.
bool UEdit_Measurement::IsDecimal(const OString& text, bool allowMinus) {
    bool digit = false, point = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c >= L'0' && c <= L'9')
            digit = true;
        else if (c == L'.' && !point)
            point = true;
        else if (!(allowMinus && i == 0 && c == L'-'))
            return false;
    }
    return digit;
}
int UEdit_Measurement::GetMicrons(int fallback) const {
    int microns = 0;
    return ReadMicrons(GetText(), microns) ? microns : fallback;
}

void USlider::SetRange(int minimum, int maximum) const {
    // Only the second message asks for a redraw, so the slider isn't painted with half of the new
    // range.
    Send(TBM_SETRANGEMIN, FALSE, minimum);
    Send(TBM_SETRANGEMAX, TRUE, maximum);
}
namespace {
// The slider's window property naming the item that shows its position.
const wchar_t kLinkedTextProperty[] = L"Pellmar.SliderText";
}  // namespace

void USlider::SetPos(int position) const {
    Send(TBM_SETPOS, TRUE, position);
    // Moving the slider by message doesn't notify the parent, so the linked text has to be
    // refreshed here.
    if (m_hwnd)
        ShowPosition(m_hwnd);
}
void USlider::LinkControl(const UControl& text) const {
    if (!m_hwnd)
        return;
    // Stored on the window and not in this object, so ShowPosition can find the text from the
    // slider's handle alone.
    SetPropW(m_hwnd, kLinkedTextProperty, text.GetHandle());
    ShowPosition(m_hwnd);
}
void USlider::ShowPosition(HWND slider) {
    HWND text = static_cast<HWND>(GetPropW(slider, kLinkedTextProperty));
    // The linked item may have been destroyed before the slider, so its handle is tested before
    // use.
    if (!text || !IsWindow(text))
        return;
    // Asks the slider for the position, so the text shows what it really took after limiting the
    // value to its range.
    const int position = static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    SetWindowTextW(text, OString::Format(L"%d", position).c_str());
}
int USlider::GetPos() const {
    return static_cast<int>(Send(TBM_GETPOS));
}
void USlider::SetTicFrequency(int frequency) const {
    Send(TBM_SETTICFREQ, static_cast<WPARAM>(frequency));
}
void USlider::SetLineSize(int size) const {
    Send(TBM_SETLINESIZE, 0, size);
}
void USpin::SetRange(int minimum, int maximum) const {
    // The 32-bit message is used because the older one holds only 16-bit limits.
    Send(UDM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
}

void UComboBox::Clear() const {
    Send(CB_RESETCONTENT);
    m_filledRevision = 0;
}
int UComboBox::Add(const OString& text) const {
    if (!m_hwnd)
        return -1;
    const LRESULT index = Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Both error codes are negative and become -1. In a sorted box the index is where the text
    // landed, not necessarily the end.
    return index < 0 ? -1 : static_cast<int>(index);
}
int UComboBox::GetCount() const {
    return m_hwnd ? static_cast<int>(Send(CB_GETCOUNT)) : 0;
}
int UComboBox::GetSelection() const {
    return m_hwnd ? static_cast<int>(Send(CB_GETCURSEL)) : -1;
}
// An index of -1 clears the selection. The parent gets no selection-change notification for a
// change made this way.
void UComboBox::SetSelection(int index) const {
    Send(CB_SETCURSEL, static_cast<WPARAM>(index));
}
OString UComboBox::GetItemText(int index) const {
    if (!m_hwnd)
        return OString();
    const LRESULT length = Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (length <= 0)
        return OString();
    // The reported length leaves out the terminator that the next message writes, so there is room
    // for one more character, cut off again afterwards.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    Send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(length));
    return OString(std::move(text));
}
void UComboBox::SetItemData(int index, LPARAM data) const {
    Send(CB_SETITEMDATA, static_cast<WPARAM>(index), data);
}
LPARAM UComboBox::GetItemData(int index) const {
    // An invalid index gives -1, which can't be told from stored data of -1.
    return Send(CB_GETITEMDATA, static_cast<WPARAM>(index));
}

OString UComboBox_Speed::SpeedText(int micronsPerSecond) {
    // Inches per second, one decimal where the speed is not whole.
    const long long tenths = std::llround(micronsPerSecond / 2540.0);
    return tenths % 10 ? OString::Format(L"%lld.%lld in/s", tenths / 10, tenths % 10)
                       : OString::Format(L"%lld in/s", tenths / 10);
}
int UComboBox_Speed::AddSpeed(int micronsPerSecond) const {
    return Add(SpeedText(micronsPerSecond), micronsPerSecond);
}

void UListView::AddColumn(const OString& title, int width) const {
    if (!m_hwnd)
        return;
    // The new column goes behind the existing ones, whose number the list's header control knows.
    const int columns = static_cast<int>(
        SendMessageW(reinterpret_cast<HWND>(Send(LVM_GETHEADER)), HDM_GETITEMCOUNT, 0, 0));
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(title.c_str());
    column.cx = width;
    Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(columns < 0 ? 0 : columns),
         reinterpret_cast<LPARAM>(&column));
}
void UListView::Clear() const {
    Send(LVM_DELETEALLITEMS);
}
// The first text creates the row and the others fill its further columns, which must have been
// added before to be visible. Returns the row's actual index, or -1 without a window, without
// texts or when the insertion fails.
int UListView::AddRow(const std::vector<OString>& texts) const {
    if (!m_hwnd || texts.empty())
        return -1;
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = GetCount();
    item.pszText = const_cast<wchar_t*>(texts[0].c_str());
    const int row = static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0)
        return -1;
    for (size_t column = 1; column < texts.size(); ++column) {
        LVITEMW cell = {};
        cell.iSubItem = static_cast<int>(column);
        cell.pszText = const_cast<wchar_t*>(texts[column].c_str());
        Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    }
    return row;
}
int UListView::GetCount() const {
    return m_hwnd ? static_cast<int>(Send(LVM_GETITEMCOUNT)) : 0;
}
int UListView::GetSelection() const {
    // Starting at -1 searches from the first row, so with several rows selected the topmost is
    // returned.
    return m_hwnd ? static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED))
                  : -1;
}
// Sets selection and focus together. In a list that allows several, rows already selected stay
// selected.
void UListView::SetSelection(int index) const {
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    Send(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
}
OString UListView::GetCellText(int row, int column) const {
    if (!m_hwnd)
        return OString();
    wchar_t text[512] = {};
    LVITEMW cell = {};
    cell.iSubItem = column;
    cell.pszText = text;
    // Longer cell text is cut to 511 characters and the terminator.
    cell.cchTextMax = 512;
    Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    return OString(text);
}
void UListView::SetCellText(int row, int column, const OString& text) const {
    LVITEMW cell = {};
    cell.iSubItem = column;
    cell.pszText = const_cast<wchar_t*>(text.c_str());
    Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}
bool UListView::IsSelected(int row) const {
    return m_hwnd &&
           (Send(LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED) != 0;
}
// Rows below move up by one, so several rows must be deleted from the bottom upwards.
void UListView::DeleteRow(int row) const {
    Send(LVM_DELETEITEM, static_cast<WPARAM>(row));
}
void UListView::SetFullRowSelect() const {
    // The first argument is a mask: only this style bit changes and the other extended styles
    // stay.
    Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}
int UListView::GetClientWidth() const {
    RECT inside = {};
    if (!m_hwnd || !GetClientRect(m_hwnd, &inside))
        return 0;
    return inside.right - inside.left;
}
void UListView::SetRowData(int row, LPARAM data) const {
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    item.lParam = data;
    Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}
LPARAM UListView::GetRowData(int row) const {
    // Zeroed first, so 0 is returned when there is no window to ask.
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.lParam;
}

// Sets this trigger before passing the call on. With two triggers chained to each other, the
// second calls back into the first, which returns at once, and both end up set.
void UTrigger::Set() {
    if (m_passing)
        return;  // a chain that loops back ends here
    m_set = true;
    m_passing = true;
    for (UTrigger* next : m_chained)
        next->Set();
    m_passing = false;
}
// Reading clears the flag, so one Set is seen by one Take. Chained triggers keep their own flags
// and must be taken separately.
bool UTrigger::Take() {
    const bool was = m_set;
    m_set = false;
    return was;
}
void UTrigger::Chain(UTrigger& next) {
    // Keeps only the address, so the chained trigger must still exist whenever this one is set. A
    // Set made before chaining isn't passed on later.
    m_chained.push_back(&next);
}
