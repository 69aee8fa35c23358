// The drive is seen as a DOS drive: names in capitals, where only the ASCII
// letters change.
#pragma once

#include <string>
#include <string_view>

namespace host {

inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string in_capitals(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

}  // namespace host
