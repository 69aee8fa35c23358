#include "host/listing/tree_walk.h"

#include <sched.h>

#include <algorithm>

#include "host/listing/subdirectories.h"

namespace host {

namespace {

// Beyond this the reads contend in the kernel more than they gain.
constexpr unsigned most_helpers = 8;

// With one processor, handing each directory to a helper and waiting for
// it only adds the switches between them: the drawer reads for itself.
unsigned helper_count() {
    unsigned processors = std::thread::hardware_concurrency();
    // The processors this process may run on, which can be fewer.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) processors = CPU_COUNT(&allowed);
    return processors < 2 ? 0 : std::min(processors, most_helpers);
}

}  // namespace

TreeWalk::TreeWalk(std::string root_path) { root_.path = std::move(root_path); }

TreeWalk::~TreeWalk() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

int TreeWalk::begin() {
    helper_count_ = helper_count();
    if (int error = read(root_, true)) return error;
    for (unsigned i = 0; i < helper_count_; ++i) helpers_.emplace_back(&TreeWalk::help, this);
    return 0;
}

// The wait is on the walk's own count of reads, not on the directory: the
// drawer may free a directory as soon as it is marked read, so a helper
// must not touch it after that.
void TreeWalk::wait_until_read(WalkedDir& dir) {
    if (helper_count_ == 0 && !dir.read.load(std::memory_order_relaxed)) read(dir, false);
    while (!dir.read.load(std::memory_order_acquire)) {
        std::size_t seen = reads_.load(std::memory_order_acquire);
        if (dir.read.load(std::memory_order_acquire)) break;
        reads_.wait(seen, std::memory_order_acquire);
    }
}

void TreeWalk::forget_below(WalkedDir& dir) {
    dir.children.reset();
    dir.count = 0;
}

// A directory that cannot be read is still listed: it just has no children.
int TreeWalk::read(WalkedDir& dir, bool follow_link) {
    std::vector<Subdirectory> found;
    int error = read_subdirectories(dir.path, follow_link, found);

    auto children = std::make_unique<WalkedDir[]>(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        children[i].shown = std::move(found[i].shown);
        children[i].path = dir.path + '/' + found[i].name;
    }
    found_.fetch_add(found.size(), std::memory_order_relaxed);
    if (helper_count_ > 0) share_out(children.get(), found.size());

    dir.children = std::move(children);
    dir.count = found.size();
    std::string().swap(dir.path);
    dir.read.store(true, std::memory_order_release);
    reads_.fetch_add(1, std::memory_order_release);
    reads_.notify_all();
    return error;
}

void TreeWalk::share_out(WalkedDir* dirs, std::size_t count) {
    {
        std::lock_guard lock(mutex_);
        // Pushed last to first, so the first is read first.
        for (std::size_t i = count; i-- > 0;) pending_.push_back(&dirs[i]);
    }
    // One waiting helper for each new directory, not the whole crowd.
    for (std::size_t i = 0; i < count && i < helper_count_; ++i) work_.notify_one();
}

void TreeWalk::help() {
    for (;;) {
        WalkedDir* dir;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (stopping_) return;
            dir = pending_.back();
            pending_.pop_back();
        }
        read(*dir, false);
    }
}

}  // namespace host
