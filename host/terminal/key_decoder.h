// Bytes from a terminal turned into PC keys. Characters are themselves (a
// UTF-8 character is one key, its code page 437 byte); the sequences that
// xterm in either cursor mode, the Linux console, rxvt, st, tmux and screen send
// for function, cursor and keypad keys, with Shift, Ctrl, Alt and Meta, are
// the PC's extended keys; ESC before a character (Alt or Meta) is the PC's
// Alt with that key.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/platform.h"
#include "host/terminal/pc_keys.h"

namespace host {

class KeyDecoder {
public:
    // What "CSI 25 ~" to "CSI 34 ~" (F13 to F20) stand for: the Linux
    // console sends them for Shift-F1 to Shift-F8, rxvt for Shift-F3 to
    // Shift-F10, xterm for keys a PC does not have. st, outside keypad
    // mode, sends "CSI P" for Delete and "CSI 4 h" for Insert.
    enum class Family { xterm, linux_console, rxvt, st };
    // A key's sequence as the terminal's own description gives it.
    struct KnownKey {
        std::string bytes;
        pc::Named key;
    };
    // `known` sequences are read as their keys before any guess by the
    // family; only those led by ESC are taken, a single byte being a character.
    explicit KeyDecoder(Family family = Family::xterm, std::vector<KnownKey> known = {});
    // The family by the terminal's name ($TERM).
    static Family family_of(const char* term);

    void feed(const char* bytes, std::size_t count) { pending_.append(bytes, count); }
    void discard() { pending_.clear(); }

    // The next whole key, if one is there. The start of a sequence or of a
    // character waits for more bytes unless `settled` says that no more
    // came in time: then a lone ESC is the Escape key, ESC and the start of
    // a sequence is Alt with its first character, and the rest is read anew.
    std::optional<common::Key> next(bool settled);

    // Bytes that more bytes could still make into another key.
    bool incomplete() const;

private:
    std::optional<common::Key> known_key(std::size_t& length) const;

    Family family_;
    std::vector<KnownKey> known_;
    std::string pending_;
};

}  // namespace host
