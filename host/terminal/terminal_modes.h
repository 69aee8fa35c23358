// The terminal's own modes that the stopwatch sets while it runs, each put
// back as it was found, and the key sequences its description names.
//
// Keypad-transmit mode makes the terminal send the sequences its terminfo
// entry lists (st, outside it, sends "CSI P" for Delete). xterm's Meta, by
// Debian's defaults, sets the eighth bit and so arrives as a UTF-8 letter:
// while the program runs it sends ESC before the key instead, as Alt does
// on the PC.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"

namespace host::terminal_modes {

// Appended when the terminal is taken, and again on continuing.
void append_taken(std::string& out);
// Appended when it is given back: what append_taken changed, undone.
void append_given_back(std::string& out);

// The cursor shown again after the program hid it: only the visibility,
// where terminfo's cnorm would also set the cursor's look (xterm's and
// alacritty's stop its blinking).
void append_cursor_shown(std::string& out);

// The keys of the terminal's entry: cursor, editing, keypad and F1 to F12.
std::vector<KeyDecoder::KnownKey> known_keys();

}  // namespace host::terminal_modes
