// The index lookup: from the capitalised command tail to the "cd" that
// takes the user to the first directory whose name begins with it.
#pragma once

#include "common/text.h"

namespace wox {

// How the index is read: plain runs of lines that cannot match passed over
// in bulk, or every line read on its own. The results are the same; the
// second way is the plain one that the first is checked against.
enum class Reading { in_runs, line_by_line };

// Reads "\treeinfo.wox" up to the first matching line, hands the command
// interpreter the way there (or the no-match message) and ends the program.
[[noreturn]] void look_up(const common::Text& tail, Reading reading = Reading::in_runs);

}  // namespace wox
