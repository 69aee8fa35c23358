// Keys from the keyboard service of the BIOS (INT 16h).
#pragma once

#include "common/platform.h"

namespace dos {

// The key waiting, taken; nothing when none waits.
common::Key poll_bios_key();
// The next key, waiting for it.
common::Key wait_bios_key();

}  // namespace dos
