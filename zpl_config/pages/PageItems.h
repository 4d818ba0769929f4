// Showing and enabling several items of a page at once.
#pragma once

#include "UWindow.h"

#include <initializer_list>

inline void ShowItems(std::initializer_list<const UWindow*> items, bool show) {
    for (const UWindow* item : items)
        item->Show(show);
}

inline void EnableItems(std::initializer_list<const UWindow*> items, bool enable) {
    for (const UWindow* item : items)
        item->Enable(enable);
}
