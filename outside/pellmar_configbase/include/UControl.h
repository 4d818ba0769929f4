// The framework's wrappers of a page's dialog items, and UTrigger, the change flag that
// pages set in Command and clear once Refresh(false) has filled the group.
//
// A wrapper is bound to one item of a page (Bind); an id the template lacks binds to
// nothing, and calls on such a wrapper do nothing and read as empty (an unbound UEdit keeps
// the text it was given, so records that carry edits work without a window).
// All of it runs on the UI thread that owns the page.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"
#include "UWindow.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

class PELLMAR_CONFIGBASE_API UControl : public UWindow {
public:
    UControl() = default;
    ~UControl() override;

    // Binds to item id of the page (or any window); false, bound to nothing, when the
    // window has no such item.
    bool Bind(const UWindow* page, int id);
    bool Bind(HWND parent, int id);
    bool IsBound() const { return m_hwnd != nullptr; }
    int GetId() const { return m_id; }

    void SetFont(HFONT font, bool redraw = true) const;

    // Moves, in the parent's client coordinates (pixels).
    RECT GetBounds() const;
    void SetBounds(const RECT& bounds) const;
    // To another item's row: same top, own left, width and height.
    void MoveToRow(const UControl& other) const;
    // Onto another item's bounds.
    void MoveToBounds(const UControl& other) const;
    void MoveBy(int dx, int dy) const;

protected:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    int m_id = 0;
};

class PELLMAR_CONFIGBASE_API UText : public UControl {};
class PELLMAR_CONFIGBASE_API UGroupBox : public UControl {};

class PELLMAR_CONFIGBASE_API UButton : public UControl {
public:
    void Click() const;
};

class PELLMAR_CONFIGBASE_API UCheckBox : public UControl {
public:
    bool IsChecked() const;
    void SetChecked(bool checked) const;
};

class PELLMAR_CONFIGBASE_API UEdit : public UControl {
public:
    OString GetText() const override;
    void SetText(const OString& text) override;
    // The text as a decimal number; fallback when it is not one.
    int GetInt(int fallback = 0) const;
    // Keeps a text that already reads as the value (what the user typed, and its caret).
    void SetInt(int value);
    void SetLimit(int characters) const;
    void SetReadOnly(bool readOnly) const;
    // EM_SETTABSTOPS in dialog units.
    void SetTabStops(const std::vector<int>& stops) const;

private:
    OString m_text;  // the text while no window is bound
};

// A length: shown in millimetres, held in microns.
class PELLMAR_CONFIGBASE_API UEdit_Measurement : public UEdit {
public:
    // Keeps a text that already reads as the length, as SetInt does.
    void SetMicrons(int microns);
    // "25.4" for 25400.
    static OString MicronsText(int microns);
    // Digits with at most one decimal point (and a leading minus where allowed).
    static bool IsDecimal(const OString& text, bool allowMinus);
    // The typed millimetres as microns; fallback when the text is not a number.
    int GetMicrons(int fallback = 0) const;
};

class PELLMAR_CONFIGBASE_API USlider : public UControl {
public:
    void SetRange(int minimum, int maximum) const;
    void SetPos(int position) const;
    int GetPos() const;
    void SetTicFrequency(int frequency) const;
    // How far one arrow key moves the slider.
    void SetLineSize(int size) const;
    // The item that shows the position as a number, kept up by SetPos and by the page's
    // scroll handling (ShowPosition); it lives as long as the slider's window.
    void LinkControl(const UControl& text) const;
    // Puts a slider window's position into its linked item, if it has one.
    static void ShowPosition(HWND slider);
};

// The arrows beside an edit (an up-down control whose buddy is the edit).
class PELLMAR_CONFIGBASE_API USpin : public UControl {
public:
    void SetRange(int minimum, int maximum) const;
};

class PELLMAR_CONFIGBASE_API UComboBox : public UControl {
public:
    void Clear() const;
    // The index of the new item, -1 when not bound.
    int Add(const OString& text) const;
    int GetCount() const;
    int GetSelection() const;  // -1 for none
    void SetSelection(int index) const;
    OString GetItemText(int index) const;
    // The revision of the option list that last filled this list (0: none, and after Clear);
    // PrintTicketDialogPage refills a list whose options changed since.
    uint32_t GetFilledRevision() const { return m_filledRevision; }
    void SetFilledRevision(uint32_t revision) const { m_filledRevision = revision; }

protected:
    void SetItemData(int index, LPARAM data) const;
    LPARAM GetItemData(int index) const;

private:
    mutable uint32_t m_filledRevision = 0;
};

// A list whose items carry values (int, short, unsigned char).
template <class T>
class UComboBox_Data : public UComboBox {
public:
    int Add(const OString& text, T value) const {
        const int index = UComboBox::Add(text);
        if (index >= 0)
            SetItemData(index, static_cast<LPARAM>(value));
        return index;
    }
    T GetSelectedData(T fallback) const {
        const int index = GetSelection();
        return index >= 0 ? static_cast<T>(GetItemData(index)) : fallback;
    }
    // Selects the first item of that value; false (selection unchanged) when none has it.
    bool SelectData(T value) const {
        for (int i = 0; i < GetCount(); ++i) {
            if (static_cast<T>(GetItemData(i)) == value) {
                SetSelection(i);
                return true;
            }
        }
        return false;
    }
};

// Speeds in microns per second, shown in inches per second.
class PELLMAR_CONFIGBASE_API UComboBox_Speed : public UComboBox_Data<int> {
public:
    int AddSpeed(int micronsPerSecond) const;
    static OString SpeedText(int micronsPerSecond);
};

// A group of radio buttons, one value per button.
template <class T>
class URadioButton_Data {
public:
    bool Bind(const UWindow* page, int id, T value) {
        m_buttons.push_back(Button{std::make_unique<UControl>(), value});
        return m_buttons.back().control->Bind(page, id);
    }
    T GetSelected(T fallback) const {
        for (const Button& b : m_buttons)
            if (b.control->IsBound() &&
                SendMessageW(b.control->GetHandle(), BM_GETCHECK, 0, 0) == BST_CHECKED)
                return b.value;
        return fallback;
    }
    void Select(T value) const {
        for (const Button& b : m_buttons)
            if (b.control->IsBound())
                SendMessageW(b.control->GetHandle(), BM_SETCHECK,
                             b.value == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void Enable(bool enable) const {
        for (const Button& b : m_buttons)
            b.control->Enable(enable);
    }
    void Show(bool show) const {
        for (const Button& b : m_buttons)
            b.control->Show(show);
    }

private:
    struct Button {
        std::unique_ptr<UControl> control;
        T value;
    };
    std::vector<Button> m_buttons;
};

class PELLMAR_CONFIGBASE_API UListView : public UControl {
public:
    void AddColumn(const OString& title, int width) const;
    void Clear() const;
    // A row of texts, one per column; its index, -1 when not bound.
    int AddRow(const std::vector<OString>& texts) const;
    int GetCount() const;
    int GetSelection() const;  // -1 for none
    void SetSelection(int index) const;
    OString GetCellText(int row, int column) const;
    void SetCellText(int row, int column, const OString& text) const;
    bool IsSelected(int row) const;
    void DeleteRow(int row) const;
    // Clicks select whole rows.
    void SetFullRowSelect() const;
    // Width of the list's inside, pixels.
    int GetClientWidth() const;

protected:
    void SetRowData(int row, LPARAM data) const;
    LPARAM GetRowData(int row) const;
};

template <class T>
class UListView_Data : public UListView {
public:
    int AddRow(const std::vector<OString>& texts, T value) const {
        const int row = UListView::AddRow(texts);
        if (row >= 0)
            SetRowData(row, static_cast<LPARAM>(value));
        return row;
    }
    T GetSelectedData(T fallback) const {
        const int row = GetSelection();
        return row >= 0 ? static_cast<T>(GetRowData(row)) : fallback;
    }
};

// A change flag. Setting a trigger sets every trigger chained to it (and theirs in turn);
// clearing clears only this one.
class PELLMAR_CONFIGBASE_API UTrigger {
public:
    UTrigger() = default;
    UTrigger(const UTrigger&) = delete;
    UTrigger& operator=(const UTrigger&) = delete;

    void Set();
    void Clear() { m_set = false; }
    bool IsSet() const { return m_set; }
    bool Get() const { return m_set; }
    // true sets (and passes it on), false clears.
    UTrigger& operator=(bool set) {
        set ? Set() : Clear();
        return *this;
    }
    // Whether it was set; clears it.
    bool Take();
    void Chain(UTrigger& next);

private:
    bool m_set = false;
    bool m_passing = false;  // inside Set, passing it down the chain
    std::vector<UTrigger*> m_chained;
};
