#include "host/capitals.h"

#include <unicase.h>
#include <unistr.h>

#include <cstdint>

namespace host {

namespace {

const std::uint8_t* bytes_of(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Adds the capitals of `s`, which begins at a character.
void append_capitals(std::string& out, std::string_view s) {
    for (std::size_t at = 0; at < s.size();) {
        auto c = static_cast<unsigned char>(s[at]);
        if (c < 0x80) {
            out += ascii_upper(s[at++]);
            continue;
        }
        ucs4_t character;
        int length = u8_mbtoucr(&character, bytes_of(s) + at, s.size() - at);
        if (length < 0) {  // not UTF-8: the byte as it is
            out += s[at++];
            continue;
        }
        std::uint8_t capital[6];
        int capital_length = u8_uctomb(capital, uc_toupper(character), sizeof capital);
        out.append(reinterpret_cast<const char*>(capital), static_cast<std::size_t>(capital_length));
        at += static_cast<std::size_t>(length);
    }
}

}  // namespace

std::string in_capitals(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    append_capitals(out, s);
    return out;
}

int compare_capitals_beyond_ascii(std::string_view a, std::string_view b) {
    return std::string_view(in_capitals(a)).compare(in_capitals(b));
}

std::string_view other_small_letter(char capital) {
    switch (capital) {
    case 'I':
        return "\xC4\xB1";  // U+0131 LATIN SMALL LETTER DOTLESS I
    case 'S':
        return "\xC5\xBF";  // U+017F LATIN SMALL LETTER LONG S
    default:
        return "";
    }
}

}  // namespace host
