// The open directories one reader of the tree walk keeps, in its own
// descriptor table: a line of them from somewhere below the root down to
// the one it read last, as a plain depth-first walk keeps them. A directory
// is opened relative to its parent, so no path ever grows with the depth;
// the line is capped, and a directory whose parent has been let go is
// reached again from the nearest ancestor still held, or from the root.
#pragma once

#include <cstdint>
#include <vector>

#include "host/listing/walked_dir.h"

namespace host {

class OpenChain {
public:
    // `root_fd` stays the caller's; at most `most_held` (1 or more)
    // others are kept.
    OpenChain(int root_fd, unsigned most_held) : root_fd_(root_fd), most_held_(most_held) {}
    ~OpenChain() { let_go_below(0); }
    OpenChain(const OpenChain&) = delete;
    OpenChain& operator=(const OpenChain&) = delete;

    // A descriptor of `dir` (its id given), opened down from its nearest
    // ancestor held and then held itself, for its children; -1 with errno
    // when some step cannot be opened. `dir` and its ancestors must not be
    // freed meanwhile.
    int open(const WalkedDir& dir);

private:
    struct Held {
        std::uint64_t id;
        int fd;
    };
    bool holds(const WalkedDir& dir) const;
    // Keeps `fd` of `dir`, a child of the last one held.
    void hold(const WalkedDir& dir, int fd);
    void let_go_below(std::uint32_t depth);

    int root_fd_;
    unsigned most_held_;
    std::vector<Held> held_;               // each the parent of the next
    std::uint32_t first_depth_ = 1;        // the depth of held_[0]
    std::vector<const WalkedDir*> steps_;  // the way down from the nearest held
};

}  // namespace host
