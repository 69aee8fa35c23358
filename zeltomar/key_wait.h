// The wait for a key: keys typed ahead never count.
#pragma once

#include "common/text.h"

namespace zeltomar {

// Drains 32 reads of pending keys, then returns the text of the next key.
// The end of redirected standard input ends the program here.
common::Text wait_for_key();

}  // namespace zeltomar
