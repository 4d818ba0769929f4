// Showing and enabling several items of a page at once.
#pragma once

#include "UControl.h"
#include "UWindow.h"

#include <windows.h>

#include <initializer_list>

inline void ShowItems(std::initializer_list<const UWindow*> items, bool show) {
    for (const UWindow* item : items)
        item->Show(show);
}

inline void EnableItems(std::initializer_list<const UWindow*> items, bool enable) {
    for (const UWindow* item : items)
        item->Enable(enable);
}

// Whether the user typed into an edit since its text was last set. A text the page set
// raises EN_UPDATE too: on Windows while the text is set, inside the page's refresh; under
// wine it can come at the edit's next paint, after the refresh ended. Committing that would
// write back the value as shown (a length rounded to 0.1 mm), so the edit's modify flag,
// which setting a text clears and typing sets, decides on both.
inline bool TypedByUser(const UEdit& edit) {
    return edit.GetHandle() && SendMessageW(edit.GetHandle(), EM_GETMODIFY, 0, 0) != 0;
}
