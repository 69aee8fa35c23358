// The steps of a lookup that a read from a resume point shares with a read
// from the index's start.
#pragma once

#include <cstdint>

#include "common/platform.h"
#include "wox/index_reader.h"
#include "wox/lookup.h"

namespace wox {

// The first matching line, and where in the file it begins.
struct FirstMatch {
    IndexLine line;
    std::uint64_t at;
};

// Reads on to the first matching line, the lines that can be its ancestors
// kept on the way where the reader keeps them. No match ends the program,
// with the no-match message.
FirstMatch read_to_first_match(IndexReader& index, LineView wanted, Reading reading);

// Reads on to the first matching line and takes the user there.
[[noreturn]] void jump_to_first_match(IndexReader& index, LineView wanted, Reading reading);

// The lookup for an index open as `handle` that the platform keeps resume
// points for (wox/resume_points.cpp). Where none are ever kept (DOS) it is
// never called, and a stand-in takes its place.
[[noreturn]] void look_up_from_resume_point(common::Handle handle, LineView wanted, Reading reading);

}  // namespace wox
