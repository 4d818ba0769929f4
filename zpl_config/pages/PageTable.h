// Every page and dialog of the module: its class, the framework's template name (a name
// with a colon uses the framework's path syntax) and its help topic (null: the framework's
// default topic). Pages answer HelpTopic from here.
#pragma once

#include <cstddef>

namespace pages {

struct PageInfo {
    const char* ClassName;
    const wchar_t* Template;
    const char* HelpTopic;
};

// Some templates serve two classes' rows (the two RFID tabs of one class), and one class has
// two templates (the media dialog of CW-C4xxx models and of the others).
extern const PageInfo kPageTable[];
extern const size_t kPageCount;

// The row of a class (the first when it has several); null for a name not in the table.
const PageInfo* FindPage(const char* className);
// The help topic of a class; "" for the framework's default or an unknown class.
const char* HelpTopicOf(const char* className);

}  // namespace pages
