// Completion candidates: what the shells' completion offers for a typed
// beginning. wox runs this program instead of its own when the completion
// functions ask for it, so the command tail stays the search text whatever
// it holds.
//
// For the capitalised tail it lists, one a line, each name in the index
// that the lookup would match, once, in the index's order, and after a tab
// the path that a jump to that name would take: the first line it matches,
// which for a name that begins an earlier, longer one is that longer one's
// line. A name matched after a hyphen inside it is offered from there on
// ("ZIG" for "X-ZIG"). At most the first 10,000 names are listed. An empty
// tail lists every directory, each by its whole name. A missing or empty
// index lists nothing. A name that the listing would have left out
// (common/tree_drawing.h: control characters, C1 and DEL among them, a
// "/"), or a path through one, is not offered.
#pragma once

#include <cstddef>

#include "common/frame.h"

namespace wox {

extern const common::Program candidates_program;

// Where the list goes, a block at a time: standard output. The fallback
// hands each byte to the platform's direct output, as the failure report
// does; the host puts its own writer here, which writes the block at once
// and returns false when standard output is gone. A writer that returns
// false ends the list.
using CandidateWriter = bool (*)(const char* bytes, std::size_t size);
extern CandidateWriter write_candidates;

}  // namespace wox
