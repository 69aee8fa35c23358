// The path a jump takes: from a matching line up through its ancestors,
// each name in front of the path gathered so far ("\TOOLS\BIN\ZIP").
#pragma once

#include "common/text.h"
#include "wox/ancestry.h"
#include "wox/index_reader.h"

namespace wox {

// The ancestry holds the lines read before `line`; it is left as it is.
// An index that breaks the drawing's format fails with "Illegal function
// call", as the walk would on DOS.
common::Text jump_path(LineView line, const Ancestry& ancestry);

}  // namespace wox
