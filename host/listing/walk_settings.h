// How the tree walk shares out its reads, and what it leaves out. The
// defaults are the program's; tests and benchmarks change them to see the
// same tree read other ways.
#pragma once

#include <cstddef>

#include "host/listing/exclusions.h"

namespace host {

struct WalkSettings {
    // Directories left out with everything below them; the root is always
    // drawn.
    Exclusions exclusions{};
    // Threads reading ahead at first; 0 leaves the reading to the drawer,
    // and the default is one for each processor (none for a single one).
    static constexpr unsigned per_processor = ~0u;
    unsigned readers = per_processor;
    // Directories found but not yet drawn before readers pause.
    std::size_t most_ahead = 64 * 1024;
    // Where a walk that went well writes the record of what it read
    // (host/directory_record.h); -1 for nowhere.
    int record_fd = -1;
};

}  // namespace host
