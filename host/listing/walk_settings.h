// How the tree walk shares out its reads. The defaults are the program's;
// tests and benchmarks change them to see the same tree read other ways.
#pragma once

#include <cstddef>

namespace host {

struct WalkSettings {
    // Threads reading ahead at first; 0 leaves the reading to the drawer,
    // and the default is one for each processor (none for a single one).
    static constexpr unsigned per_processor = ~0u;
    unsigned readers = per_processor;
    // Directories found but not yet drawn before readers pause.
    std::size_t most_ahead = 64 * 1024;
};

}  // namespace host
