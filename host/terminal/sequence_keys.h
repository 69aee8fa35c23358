// The key a whole CSI ("ESC [") or SS3 ("ESC O") sequence stands for, by
// its parameters and final byte, as the PC keyboard gives it.
#pragma once

#include "common/platform.h"
#include "host/terminal/key_decoder.h"

namespace host {

struct SequenceParameters {
    int values[3] = {0, 0, 0};
    int count = 0;
    bool private_marker = false;
};

// `extra`: modifiers the sequence does not say, such as an ESC before it
// for Alt (pc::Modifier bits).
common::Key csi_key(const SequenceParameters& p, char final, KeyDecoder::Family family, unsigned extra);
common::Key ss3_key(const SequenceParameters& p, char final, unsigned extra);

}  // namespace host
