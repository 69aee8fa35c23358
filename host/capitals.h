// The drive is seen as a DOS drive: names in capitals. DOS makes them by
// its code page's case map; names here are UTF-8, so a letter's capital is
// Unicode's: its simple mapping, one character for another, as towupper
// gives it in a UTF-8 locale, but the same whatever the user's locale.
// Bytes that are not UTF-8 stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace host {

inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool is_ascii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::string in_capitals(std::string_view s);

// The same from the first character that is not ASCII in either, where
// both begin a character.
int compare_capitals_beyond_ascii(std::string_view a, std::string_view b);

// As the two compare when both are in capitals, byte for byte: below 0,
// 0, or above 0. Inline for the listing's sort, where most names are ASCII
// all through.
inline int compare_in_capitals(std::string_view a, std::string_view b) {
    std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        auto byte_a = static_cast<unsigned char>(a[i]);
        auto byte_b = static_cast<unsigned char>(b[i]);
        if ((byte_a | byte_b) >= 0x80) return compare_capitals_beyond_ascii(a.substr(i), b.substr(i));
        auto upper_a = static_cast<unsigned char>(ascii_upper(a[i]));
        auto upper_b = static_cast<unsigned char>(ascii_upper(b[i]));
        if (upper_a != upper_b) return upper_a < upper_b ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

inline bool same_capitals(std::string_view a, std::string_view b) { return compare_in_capitals(a, b) == 0; }

// The characters other than an ASCII letter's own two whose capital is
// that letter: dotless i for I, long s for S. Empty for any other byte.
std::string_view other_small_letter(char capital);

}  // namespace host
