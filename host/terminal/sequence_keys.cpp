#include "host/terminal/sequence_keys.h"

#include <cstdint>
#include <optional>

#include "host/terminal/pc_keys.h"

namespace host {

namespace {

using common::Key;
using pc::Named;
using Family = KeyDecoder::Family;

// The modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8.
unsigned modifiers_of(int parameter) { return parameter > 1 ? static_cast<unsigned>(parameter - 1) : 0; }

// The keys of "CSI n ~" by n, and of rxvt's "CSI n ^", "CSI n @", "CSI n $".
std::optional<Named> by_number(int n) {
    switch (n) {
    case 1:
    case 7:
        return Named::home;
    case 2:
        return Named::insert;
    case 3:
        return Named::del;
    case 4:
    case 8:
        return Named::end;
    case 5:
        return Named::page_up;
    case 6:
        return Named::page_down;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return pc::function_key(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return pc::function_key(n - 11);
    case 23:
    case 24:
        return pc::function_key(n - 12);
    default:
        return std::nullopt;
    }
}

// F13 to F20 ("CSI 25 ~" to "CSI 34 ~"): the shifted function keys of the
// Linux console from F1, of rxvt from F3.
int shifted_function_number(int n) {
    static const int codes[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i)
        if (codes[i] == n) return i + 1;
    return 0;
}

std::optional<Named> by_letter(char final) {
    switch (final) {
    case 'A':
        return Named::up;
    case 'B':
        return Named::down;
    case 'C':
        return Named::right;
    case 'D':
        return Named::left;
    case 'H':
        return Named::home;
    case 'F':
        return Named::end;
    case 'E':  // xterm's keypad 5
    case 'G':  // the Linux console's
        return Named::center;
    case 'P':
        return Named::f1;
    case 'Q':
        return pc::function_key(2);
    case 'R':
        return pc::function_key(3);
    case 'S':
        return pc::function_key(4);
    default:
        return std::nullopt;
    }
}

// rxvt's arrows with Shift ("CSI a" to "CSI d") or Ctrl ("SS3 a" to "SS3 d").
std::optional<Named> by_small_letter(char final) {
    if (final < 'a' || final > 'd') return std::nullopt;
    return by_letter(static_cast<char>(final - 'a' + 'A'));
}

Key key_by_number(const SequenceParameters& p, char final, Family family, unsigned extra) {
    unsigned modifiers = modifiers_of(p.values[1]) | extra;
    if (final == '^') modifiers |= pc::ctrl;
    if (final == '@') modifiers |= pc::ctrl | pc::shift;
    if (final == '$') modifiers |= pc::shift;
    int n = p.values[0];
    if (n == 27 && final == '~' && p.count >= 3)
        return pc::character(static_cast<std::uint32_t>(p.values[2]), modifiers);
    if (int f = shifted_function_number(n)) {
        if (family == Family::xterm) return pc::unmapped();
        return pc::named(pc::function_key(family == Family::linux_console ? f : f + 2),
                         modifiers | pc::shift);
    }
    if (auto key = by_number(n)) return pc::named(*key, modifiers);
    return pc::unmapped();
}

}  // namespace

Key csi_key(const SequenceParameters& p, char final, Family family, unsigned extra) {
    if (p.private_marker) return pc::unmapped();
    // st outside keypad mode: its Delete and Insert are editing commands.
    if (family == Family::st && final == 'P' && p.count == 0) return pc::named(Named::del, extra);
    if (family == Family::st && final == 'h' && p.count == 1 && p.values[0] == 4)
        return pc::named(Named::insert, extra);
    if (final == '~' || final == '^' || final == '@' || final == '$')
        return key_by_number(p, final, family, extra);
    if (final == 'u')
        return pc::character(static_cast<std::uint32_t>(p.values[0]), modifiers_of(p.values[1]) | extra);
    // "CSI 1 ; m A"; a few terminals leave the 1 out.
    unsigned modifiers = modifiers_of(p.count >= 2 ? p.values[1] : p.values[0]) | extra;
    if (final == 'Z') return pc::named(Named::back_tab, modifiers);
    if (auto key = by_letter(final)) return pc::named(*key, modifiers);
    if (auto key = by_small_letter(final)) return pc::named(*key, modifiers | pc::shift);
    return pc::unmapped();
}

Key ss3_key(const SequenceParameters& p, char final, unsigned extra) {
    unsigned modifiers = modifiers_of(p.values[p.count > 1 ? 1 : 0]) | extra;
    if (auto key = by_letter(final)) return pc::named(*key, modifiers);
    if (auto key = by_small_letter(final)) return pc::named(*key, modifiers | pc::ctrl);
    // The keypad in application mode types what is printed on it.
    static const char keypad[] = "*+,-./0123456789";
    if (final >= 'j' && final <= 'y')
        return pc::character(static_cast<unsigned char>(keypad[final - 'j']), modifiers);
    if (final == 'M') return pc::character('\r', modifiers);
    if (final == 'X') return pc::character('=', modifiers);
    return pc::unmapped();
}

}  // namespace host
