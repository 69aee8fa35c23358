#include "host/listing/tree_walk.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "host/listing/open_chain.h"
#include "host/listing/subdirectories.h"
#include "host/signals.h"
#include "host/system_io.h"

namespace host {

namespace {

// Children taken from the top of the shared stack at a time, and reads on
// one's own below them before giving the rest back: few enough that the
// readers stay close to the drawing, enough that the stack is seldom locked.
constexpr std::uint32_t children_taken = 16;
constexpr unsigned reads_alone = 256;
// Readers there may be when the disk keeps them waiting; the ids of what
// they read tell them apart in 8 bits.
constexpr unsigned most_readers = 64;
// A cached read takes microseconds, one from the disk a good part of a
// millisecond: readers that take this long on average wait on the disk.
// Judged over enough reads that one preemption does not count.
constexpr auto slow_read = std::chrono::microseconds(100);
constexpr unsigned reads_judged = 16;
// Open directories each reader keeps for the way back up.
constexpr unsigned held_with_own_table = 64;
constexpr unsigned held_with_shared_table = 4;
// The drawer looks again this often before it sleeps: most reads end sooner.
constexpr int drawer_spins = 2000;

unsigned processors() {
    unsigned count = std::thread::hardware_concurrency();
    // The processors this process may run on, which can be fewer.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) count = CPU_COUNT(&allowed);
    return std::max(count, 1u);
}

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

std::string real_path(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string out(real);
    free(real);
    return out;
}

// The bell is a plain futex: the drawer has spun already, and a waker
// knows that the drawer waits.
void wait_for_bell(std::atomic<std::uint32_t>& bell, std::uint32_t rung) {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&bell), FUTEX_WAIT_PRIVATE, rung, nullptr, nullptr,
            0);
}

void ring(std::atomic<std::uint32_t>& bell) {
    bell.fetch_add(1);
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&bell), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace

// More than one directory to read, so that one can be given away: a lone
// chain of directories is best read by one reader.
bool TreeWalk::can_share(const std::vector<Batch>& local) {
    return local.size() > 1 || (!local.empty() && local.back().end - local.back().next > 1);
}

struct TreeWalk::Reader {
    Reader(int root_fd, unsigned number, unsigned most_held, DirectoryRecorder* recorder)
        : chain(root_fd, most_held), number(number), recorder(recorder) {}

    std::uint64_t next_id() { return ++reads << 8 | number; }

    OpenChain chain;
    std::vector<Subdirectory> found;
    std::uint64_t reads = 0;
    unsigned number;              // 0 for the drawer
    DirectoryRecorder* recorder;  // none when nothing is recorded
};

TreeWalk::TreeWalk(std::string root_path, const WalkSettings& settings)
    : root_path_(std::move(root_path)),
      exclusions_(settings.exclusions),
      recording_(settings.record_fd >= 0),
      most_ahead_(std::max<std::size_t>(settings.most_ahead, 1)) {
    // With one processor, handing each directory to a reader and waiting
    // for it only adds the switches between them.
    unsigned count = processors();
    unsigned per_processor = count < 2 ? 0 : count;
    unsigned wanted = settings.readers == WalkSettings::per_processor ? per_processor : settings.readers;
    readers_wanted_ = std::min(wanted, most_readers);
}

TreeWalk::~TreeWalk() {
    stop_readers();
    drawer_.reset();
    if (root_fd_ >= 0) close(root_fd_);
    free_tree();
}

void TreeWalk::stop_readers() {
    stop_reading_ = true;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& reader : readers_) reader.join();
    readers_.clear();
}

bool TreeWalk::write_record(int fd) {
    stop_readers();
    std::vector<const DirectoryRecorder*> parts;
    for (const DirectoryRecorder& part : recorders_) parts.push_back(&part);
    return write_all(fd, directory_record(parts));
}

DirectoryRecorder* TreeWalk::new_recorder() { return recording_ ? &recorders_.emplace_back() : nullptr; }

int TreeWalk::begin() {
    root_fd_ = open(root_path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_fd_ < 0) return errno;
    // Mount points are named by their real paths; without one, nothing is
    // known to be pruned.
    if (std::string real = real_path(root_path_); !real.empty() && !PrunedMounts::read_below(real, mounts_))
        return mounts_unknown;
    root_.mounts = mounts_.top();

    drawer_ = std::make_unique<Reader>(root_fd_, 0, held_with_own_table, new_recorder());
    read(root_, *drawer_, nullptr);
    if (root_.count > 0) pending_.push_back({&root_, 0, root_.count});
    most_readers_ = std::min(readers_wanted_ * 4, most_readers);
    for (unsigned i = 0; i < readers_wanted_; ++i) start_reader();
    return 0;
}

// A thread the system will not give only makes the walk slower: with none
// at all, the drawer reads for itself.
void TreeWalk::start_reader() {
    unsigned number = static_cast<unsigned>(readers_.size()) + 1;
    try {
        readers_.emplace_back(&TreeWalk::run_reader, this, number, new_recorder());
    } catch (const std::system_error&) {
    }
}

// A table of its own spares the reader the lock of the shared one on every
// open and close. The copy holds what the process had open when it was
// made, the root among them, which is all a reader needs of it. Signals go
// to the other threads: a handler that writes to a descriptor of the
// process must find it in the table it runs with.
void TreeWalk::run_reader(unsigned number, DirectoryRecorder* recorder) {
    keep_signals_off_this_thread();
    bool own_table = unshare(CLONE_FILES) == 0;
    Reader reader(root_fd_, number, own_table ? held_with_own_table : held_with_shared_table, recorder);
    std::vector<Batch> local;
    while (take(local)) read_some(local, reader);
}

// Within the bound, anything. While the drawer waits, up to twice the
// bound, since what it waits for may lie anywhere among the first pending,
// and beyond that only what it waits for, which is then the very first.
// Called with the lock held and something pending.
bool TreeWalk::may_read_ahead() const {
    std::size_t drawn = drawn_.load();
    std::size_t ahead = found_.load() + 1 - drawn;
    std::size_t bound = most_ahead();
    if (ahead <= bound || reading_close_behind(drawn)) return true;
    const WalkedDir* awaited = waiting_for_.load();
    if (awaited == nullptr) return false;
    const Batch& first = pending_.back();
    return ahead <= 2 * bound || &first.parent->children[first.next] == awaited;
}

// What a wide directory holds is found, and held, all at once, however far
// the drawer is: a few of its subdirectories read just ahead of the drawer
// add little to that, and keep the readers going through it side by side.
bool TreeWalk::reading_close_behind(std::size_t drawn) const {
    return read_.load(std::memory_order_relaxed) - std::min(drawn, read_.load()) <= close_behind;
}

// Reads from the disk take a thousand times as long as cached ones, and
// the drawer, which needs them one after the other, keeps waiting unless
// far more is read ahead.
std::size_t TreeWalk::most_ahead() const {
    constexpr std::size_t on_the_disk = 4;
    return on_disk_.load(std::memory_order_relaxed) ? most_ahead_ * on_the_disk : most_ahead_;
}

// Gives back what `local` holds, on top so that it stays first, and takes
// the next few directories from the top; false when the walk is over.
bool TreeWalk::take(std::vector<Batch>& local) {
    std::unique_lock lock(mutex_);
    for (const Batch& batch : local) give_back(batch);
    local.clear();
    for (;;) {
        if (stopping_) return false;
        if (!pending_.empty()) {
            paused_.fetch_add(1);
            if (may_read_ahead()) {
                paused_.fetch_sub(1);
                break;
            }
            work_.wait(lock);
            paused_.fetch_sub(1);
        } else {
            idle_.fetch_add(1);
            work_.wait(lock);
            idle_.fetch_sub(1);
        }
    }
    Batch& top = pending_.back();
    std::uint32_t count = std::min(top.end - top.next, children_taken);
    local.push_back({top.parent, top.next, top.next + count});
    top.next += count;
    if (top.next == top.end) pending_.pop_back();
    if (!pending_.empty() && idle_.load() > 0) work_.notify_one();
    return true;
}

// Kept in the drawing's order, the first on top, so that whatever the
// drawer waits for is taken next, and the bound on what lies ahead holds.
void TreeWalk::give_back(const Batch& batch) {
    const WalkedDir* first = &batch.parent->children[batch.next];
    auto later = std::partition_point(pending_.begin(), pending_.end(), [first](const Batch& held) {
        return drawn_before(first, &held.parent->children[held.next]);
    });
    pending_.insert(later, batch);
}

// Whether `a` comes before `b` in the drawing. Their lines of ancestors are
// alive while either is still to be read.
bool TreeWalk::drawn_before(const WalkedDir* a, const WalkedDir* b) {
    if (a == b) return false;
    const WalkedDir* top_a = a;
    const WalkedDir* top_b = b;
    while (top_a->depth > top_b->depth) top_a = top_a->parent;
    while (top_b->depth > top_a->depth) top_b = top_b->parent;
    // One lies below the other: the upper one's line comes first.
    if (top_a == top_b) return a->depth < b->depth;
    while (top_a->parent != top_b->parent) {
        top_a = top_a->parent;
        top_b = top_b->parent;
    }
    // Siblings: in one array, in the drawing's order.
    return top_a < top_b;
}

// Depth first below what was taken, until it is done, the time is up, or
// someone has nothing to do and should have a share.
void TreeWalk::read_some(std::vector<Batch>& local, Reader& reader) {
    auto start = std::chrono::steady_clock::now();
    unsigned reads = 0;
    while (!local.empty() && reads < reads_alone && !stop_reading_.load(std::memory_order_relaxed)) {
        Batch& top = local.back();
        WalkedDir& dir = top.parent->children[top.next++];
        if (top.next == top.end) local.pop_back();
        read(dir, reader, &local);
        ++reads;
        if (idle_.load(std::memory_order_relaxed) > 0 && can_share(local)) break;
    }
    if (reads >= reads_judged) {
        judged_.fetch_add(1, std::memory_order_relaxed);
        if (std::chrono::steady_clock::now() - start > slow_read * reads)
            slow_.fetch_add(1, std::memory_order_relaxed);
    }
}

// A directory that cannot be read is still listed: it just has no children;
// one that could not be opened for want of resources is noted as well.
// Once it is marked read the drawer may free it, so nothing touches it
// after that.
void TreeWalk::read(WalkedDir& dir, Reader& reader, std::vector<Batch>* local) {
    dir.id = reader.next_id();
    read_.fetch_add(1, std::memory_order_relaxed);
    std::vector<Subdirectory>& found = reader.found;
    found.clear();
    // The root is read through a descriptor of its own: the shared one's
    // offset is every reader's.
    int fd =
        dir.depth == 0 ? openat(root_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : reader.chain.open(dir);
    if (fd >= 0) {
        bool recorded = reader.recorder != nullptr && reader.recorder->begin(fd);
        bool whole = read_subdirectories(fd, dir.mounts, found, recorded ? reader.recorder : nullptr);
        if (recorded) reader.recorder->end(whole);
    }
    if (!exclusions_.empty()) leave_out_excluded(dir, found);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOMEM)) {
        int none = 0;
        shortage_.compare_exchange_strong(none, errno);
    }
    if (dir.depth == 0 && fd >= 0) close(fd);

    auto count = static_cast<std::uint32_t>(found.size());
    if (count > 0) {
        dir.children = std::make_unique<WalkedDir[]>(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            WalkedDir& child = dir.children[i];
            child.name = std::move(found[i].name);
            child.mounts = found[i].mounts;
            child.parent = &dir;
            child.depth = dir.depth + 1;
        }
        dir.count = count;
        found_.fetch_add(count, std::memory_order_relaxed);
        if (local != nullptr) local->push_back({&dir, 0, count});
    }

    WalkedDir* self = &dir;
    dir.read.store(true);
    if (waiting_for_.load() == self) ring(bell_);
}

void TreeWalk::wait_until_read(WalkedDir& dir) {
    count_drawn();
    if (dir.read.load(std::memory_order_acquire)) return;
    if (readers_.empty()) return read(dir, *drawer_, nullptr);
    for (int spin = 0; spin < drawer_spins; ++spin) {
        if (dir.read.load(std::memory_order_acquire)) return;
        relax();
    }
    // Readers held back by the bound go on: the drawer needs them.
    waiting_for_.store(&dir);
    if (paused_.load() > 0) {
        std::lock_guard lock(mutex_);
        work_.notify_all();
    }
    if (waiting_on_disk()) {
        for (int i = 0; i < 2 && readers_.size() < most_readers_; ++i) start_reader();
    }
    for (;;) {
        std::uint32_t rung = bell_.load();
        if (dir.read.load()) break;
        wait_for_bell(bell_, rung);
    }
    waiting_for_.store(nullptr);
}

// Readers that wait on the disk leave the processors idle: more of them
// keep the disk busier. Most of their turns must have been slow, lately:
// one preempted now and then is no sign. Once seen, it is taken to hold
// for the rest of the walk.
bool TreeWalk::waiting_on_disk() {
    constexpr unsigned enough_turns = 8;
    if (judged_.load(std::memory_order_relaxed) < enough_turns) return false;
    unsigned judged = judged_.exchange(0, std::memory_order_relaxed);
    unsigned slow = slow_.exchange(0, std::memory_order_relaxed);
    if (slow * 2 <= judged) return false;
    on_disk_.store(true, std::memory_order_relaxed);
    return true;
}

// What the user excludes is never read, nor anything below it.
void TreeWalk::leave_out_excluded(const WalkedDir& dir, std::vector<Subdirectory>& found) const {
    std::string path = exclusions_.by_path() ? path_of(dir) : std::string();
    const std::size_t stem = path.size();
    std::erase_if(found, [&](const Subdirectory& sub) {
        if (exclusions_.by_path()) {
            path.resize(stem);
            path += '/';
            path += sub.name;
        }
        return exclusions_.excludes(sub.name.c_str(), path);
    });
}

// Its ancestors' names stay until all below them is drawn.
std::string TreeWalk::path_of(const WalkedDir& dir) const {
    std::vector<const WalkedDir*> way_down;
    for (const WalkedDir* at = &dir; at->depth > 0; at = at->parent) way_down.push_back(at);
    std::string path = root_path_ == "/" ? "" : root_path_;
    for (auto at = way_down.rbegin(); at != way_down.rend(); ++at) {
        path += '/';
        path += (*at)->name;
    }
    return path;
}

void TreeWalk::forget_below(WalkedDir& dir) {
    dir.children.reset();
    dir.count = 0;
}

// The drawer comes to each directory once, when it has drawn its line. It
// tells the readers now and then how far it is; paused ones go on once it
// has come far enough.
void TreeWalk::count_drawn() {
    constexpr std::size_t told_every = 1024;
    if (++drawn_here_ % told_every != 0) return;
    drawn_.store(drawn_here_);
    if (paused_.load() > 0 &&
        (found_.load() + 1 - drawn_here_ <= most_ahead() * 3 / 4 || reading_close_behind(drawn_here_))) {
        std::lock_guard lock(mutex_);
        work_.notify_all();
    }
}

// What is left when the drawing stopped early, without a recursion as deep
// as the tree.
void TreeWalk::free_tree() {
    std::vector<std::pair<std::unique_ptr<WalkedDir[]>, std::uint32_t>> arrays;
    arrays.emplace_back(std::move(root_.children), root_.count);
    while (!arrays.empty()) {
        auto [array, count] = std::move(arrays.back());
        arrays.pop_back();
        for (std::uint32_t i = 0; i < count && array; ++i)
            if (array[i].children) arrays.emplace_back(std::move(array[i].children), array[i].count);
    }
}

}  // namespace host
