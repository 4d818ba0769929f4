// Commands written with the printer's own prefixes: every "^" of a command text becomes the
// format prefix and every "~" the control prefix.
#pragma once

#include <string>

inline std::string WithCommandPrefixes(std::string text, char formatPrefix, char controlPrefix) {
    for (char& c : text) {
        if (c == '^')
            c = formatPrefix;
        else if (c == '~')
            c = controlPrefix;
    }
    return text;
}
