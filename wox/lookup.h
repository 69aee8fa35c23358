// The index lookup: from the capitalised command tail to the "cd" that
// takes the user to the first directory whose name begins with it.
#pragma once

#include "common/text.h"

namespace wox {

// Reads "\treeinfo.wox" up to the first matching line, hands the command
// interpreter the way there (or the no-match message) and ends the program.
[[noreturn]] void look_up(const common::Text& tail);

}  // namespace wox
