// The path a jump takes: from a matching line up through its ancestors,
// each name in front of the path gathered so far ("\TOOLS\BIN\ZIP").
#pragma once

#include "common/site.h"
#include "common/text.h"
#include "wox/ancestry.h"
#include "wox/index_line.h"

namespace wox {

// The ancestry holds the lines read before `line`. An index that breaks
// the drawing's format fails with "Illegal function call", as the walk
// would on DOS, and so does a path too long for the command line it is
// for, reported at `hand_over`; or, with `too_long` given, set there and
// an empty path returned.
common::Text jump_path(LineView line, const Ancestry& ancestry, common::Site hand_over,
                       bool* too_long = nullptr);

}  // namespace wox
