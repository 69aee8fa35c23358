// The PC keyboard's codes for what a terminal reports: a key by its name
// with Shift, Ctrl and Alt, or a character with them.
#pragma once

#include <cstdint>

#include "common/platform.h"

namespace host::pc {

// As the modifier parameter of a sequence counts them, less one; Meta acts
// as Alt.
enum Modifier : unsigned { shift = 1, alt = 2, ctrl = 4, meta = 8 };

enum class Named : std::uint8_t {
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    center,  // keypad 5 without Num Lock
    back_tab,
    f1,  // f1 + n - 1 for Fn, up to F12
};

constexpr Named function_key(int n) { return static_cast<Named>(static_cast<int>(Named::f1) + n - 1); }

// The key as the PC gives it; Alt wins over Ctrl, Ctrl over Shift, as in
// the BIOS. A combination the PC has no code for is unmapped().
common::Key named(Named key, unsigned modifiers);

// A character typed with modifiers: Ctrl makes control characters, Alt an
// extended key by the key's scan code.
common::Key character(std::uint32_t code, unsigned modifiers);

// A whole sequence with no PC equivalent: still one key, an extended one
// that no program gives a meaning.
common::Key unmapped();

}  // namespace host::pc
