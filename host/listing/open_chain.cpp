#include "host/listing/open_chain.h"

#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

// Only the root may be reached through a link: a directory of the walk that
// has become one meanwhile is not followed.
constexpr int open_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

// Ids, not addresses, tell the held directories apart: a drawn directory's
// place may be taken by a new one.
bool OpenChain::holds(const WalkedDir& dir) const {
    if (dir.depth < first_depth_) return false;
    std::uint32_t at = dir.depth - first_depth_;
    return at < held_.size() && held_[at].id == dir.id;
}

int OpenChain::open(const WalkedDir& dir) {
    steps_.clear();
    const WalkedDir* from = &dir;
    while (from->depth > 0 && !holds(*from)) {
        steps_.push_back(from);
        from = from->parent;
    }
    let_go_below(from->depth);
    int fd = from->depth == 0 ? root_fd_ : held_.back().fd;
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
        fd = openat(fd, (*step)->name.c_str(), open_flags);
        if (fd < 0) return -1;
        hold(**step, fd);
    }
    return fd;
}

void OpenChain::hold(const WalkedDir& dir, int fd) {
    if (held_.empty()) first_depth_ = dir.depth;
    if (held_.size() == most_held_) {
        close(held_.front().fd);
        held_.erase(held_.begin());
        ++first_depth_;
    }
    held_.push_back({dir.id, fd});
}

// Closes what is held deeper than `depth`.
void OpenChain::let_go_below(std::uint32_t depth) {
    std::size_t keep = depth < first_depth_ ? 0 : depth - first_depth_ + 1;
    while (held_.size() > keep) {
        close(held_.back().fd);
        held_.pop_back();
    }
}

}  // namespace host
