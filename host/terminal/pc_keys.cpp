#include "host/terminal/pc_keys.h"

#include <cstring>

namespace host::pc {

namespace {

using common::Key;

constexpr std::uint8_t none = 0;
constexpr std::uint8_t no_pc_code = 0xFF;

struct Codes {
    std::uint8_t plain, shifted, control, alternate;
};

// By Named, in its order: the scan codes of the enhanced keyboard's BIOS.
constexpr Codes named_codes[] = {
    {72, 72, 141, 152},    // up
    {80, 80, 145, 160},    // down
    {75, 75, 115, 155},    // left
    {77, 77, 116, 157},    // right
    {71, 71, 119, 151},    // Home
    {79, 79, 117, 159},    // End
    {73, 73, 132, 153},    // PgUp
    {81, 81, 118, 161},    // PgDn
    {82, 82, 146, 162},    // Ins
    {83, 83, 147, 163},    // Del
    {76, 76, 143, none},   // keypad 5
    {15, 15, 148, 165},    // Shift-Tab; with Ctrl or Alt it is Ctrl- or Alt-Tab
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
};

Key extended_or_unmapped(std::uint8_t scan) { return Key::extended(scan == none ? no_pc_code : scan); }

// The scan code of the key that types c, for Alt with it: the US layout,
// a shifted symbol by the key it is on.
std::uint8_t scan_of(char c) {
    static const char* const rows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const std::uint8_t row_starts[] = {16, 30, 43};
    static const char shifted[] = "!@#$%^&*()_+{}:\"~|<>?";
    static const char unshifted[] = "1234567890-=[];'`\\,./";
    if (const char* s = std::strchr(shifted, c); s && c) c = unshifted[s - shifted];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + c - '1');
    if (c == '0') return 129;
    if (c == '-') return 130;
    if (c == '=') return 131;
    for (int r = 0; r < 3; ++r)
        if (const char* s = std::strchr(rows[r], c); s && c)
            return static_cast<std::uint8_t>(row_starts[r] + (s - rows[r]));
    return none;
}

Key alt_character(std::uint32_t code) {
    switch (code) {
    case 27:
        return Key::extended(1);  // Alt-Esc
    case 8:
    case 127:
        return Key::extended(14);  // Alt-Backspace
    case 9:
        return Key::extended(165);  // Alt-Tab
    case 10:
    case 13:
        return Key::extended(28);  // Alt-Enter
    case ' ':
        return Key::character(' ');
    default:
        break;
    }
    // Ctrl and Alt with a letter: the BIOS gives the Alt code.
    if (code >= 1 && code <= 26) code += 'a' - 1;
    return extended_or_unmapped(code < 128 ? scan_of(static_cast<char>(code)) : none);
}

Key control_character(std::uint32_t code) {
    if (code >= 'a' && code <= 'z') return Key::character(static_cast<char>(code - 'a' + 1));
    if (code >= '@' && code <= '_' && code != '@') return Key::character(static_cast<char>(code - '@'));
    switch (code) {
    case '@':
    case ' ':
    case '2':
        return Key::extended(3);  // NUL
    case '6':
        return Key::character(30);
    case '-':
        return Key::character(31);
    case 9:
        return Key::extended(148);  // Ctrl-Tab
    case 13:
        return Key::character(10);
    case 8:
    case 127:
        return Key::character(127);
    default:
        return unmapped();
    }
}

// Code points of Latin-1 that code page 437 has, with their bytes there.
struct Cp437 {
    std::uint16_t code_point;
    std::uint8_t byte;
};
constexpr Cp437 latin1_in_cp437[] = {
    {0xA0, 0xFF}, {0xA1, 0xAD}, {0xA2, 0x9B}, {0xA3, 0x9C}, {0xA5, 0x9D}, {0xAA, 0xA6}, {0xAB, 0xAE},
    {0xAC, 0xAA}, {0xB0, 0xF8}, {0xB1, 0xF1}, {0xB2, 0xFD}, {0xB5, 0xE6}, {0xB7, 0xFA}, {0xBA, 0xA7},
    {0xBB, 0xAF}, {0xBC, 0xAC}, {0xBD, 0xAB}, {0xBF, 0xA8}, {0xC4, 0x8E}, {0xC5, 0x8F}, {0xC6, 0x92},
    {0xC7, 0x80}, {0xC9, 0x90}, {0xD1, 0xA5}, {0xD6, 0x99}, {0xDC, 0x9A}, {0xDF, 0xE1}, {0xE0, 0x85},
    {0xE1, 0xA0}, {0xE2, 0x83}, {0xE4, 0x84}, {0xE5, 0x86}, {0xE6, 0x91}, {0xE7, 0x87}, {0xE8, 0x8A},
    {0xE9, 0x82}, {0xEA, 0x88}, {0xEB, 0x89}, {0xEC, 0x8D}, {0xED, 0xA1}, {0xEE, 0x8C}, {0xEF, 0x8B},
    {0xF1, 0xA4}, {0xF2, 0x95}, {0xF3, 0xA2}, {0xF4, 0x93}, {0xF6, 0x94}, {0xF7, 0xF6}, {0xF9, 0x97},
    {0xFA, 0xA3}, {0xFB, 0x96}, {0xFC, 0x81}, {0xFF, 0x98},
};

Key plain_character(std::uint32_t code) {
    if (code < 128) return Key::character(static_cast<char>(code));
    for (const Cp437& c : latin1_in_cp437)
        if (c.code_point == code) return Key::character(static_cast<char>(c.byte));
    return unmapped();
}

}  // namespace

Key named(Named key, unsigned modifiers) {
    const Codes& c = named_codes[static_cast<int>(key)];
    if (modifiers & (alt | meta)) return extended_or_unmapped(c.alternate);
    if (modifiers & ctrl) return extended_or_unmapped(c.control);
    if (modifiers & shift) return extended_or_unmapped(c.shifted);
    return Key::extended(c.plain);
}

Key character(std::uint32_t code, unsigned modifiers) {
    if (modifiers & (alt | meta)) return alt_character(code);
    if (modifiers & ctrl) return control_character(code);
    if (code == 9 && (modifiers & shift)) return Key::extended(15);
    return plain_character(code);
}

Key unmapped() { return Key::extended(no_pc_code); }

}  // namespace host::pc
