// Bytes from a terminal turned into PC keys: characters as themselves, and
// the escape sequences of function and cursor keys, in either their CSI
// ("ESC [") or their SS3 ("ESC O") form, as a zero and the key's scan code.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "common/platform.h"

namespace host {

class KeyDecoder {
public:
    void feed(const char* bytes, std::size_t count) { pending_.append(bytes, count); }
    void discard() { pending_.clear(); }

    // The next whole key, if one is there. Sequences the PC keyboard has no
    // key for are dropped whole. A lone ESC, or the start of a sequence
    // that never finished, waits for more bytes unless `settled` says that
    // no more came in time: then it is the Escape key, and what follows it
    // is read as characters.
    std::optional<common::Key> next(bool settled);

    // An ESC that more bytes could still turn into a sequence.
    bool incomplete() const;

private:
    std::string pending_;
};

}  // namespace host
