// Keys read from a terminal: the wait sleeps in the kernel on the terminal
// and on the signals' self-pipe together, and a sequence that arrives in
// pieces is one key as long as each piece comes within $ESCDELAY
// milliseconds of the one before.
#pragma once

#include <vector>

#include "common/platform.h"
#include "host/terminal/key_decoder.h"

namespace host {

class KeyReader {
public:
    // `known`: the terminal's own key sequences, from its description.
    explicit KeyReader(int fd, std::vector<KeyDecoder::KnownKey> known = {});

    enum class Outcome {
        key,    // `key` holds it
        none,   // not waiting, and no key there
        woken,  // a signal came: the caller looks at what was noted
        gone,   // nobody will type on this terminal again
    };
    Outcome read(bool wait, common::Key& key);

    // Typed-ahead input dropped, the kernel's and ours.
    void discard();

private:
    enum class Filled { bytes, timeout, woken, gone };
    Filled fill(int timeout_ms);

    int fd_;
    int escape_delay_ms_;
    bool gone_ = false;
    KeyDecoder decoder_;
};

}  // namespace host
