#include "host/interpreter/twins_at_once.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

#include "host/capitals.h"
#include "host/directory_entries.h"
#include "host/held_descriptor.h"
#include "host/host_paths.h"
#include "host/interpreter/case_twins.h"
#include "host/signals.h"

namespace host {

namespace {

// Beyond this many the threads contend more than they help: the reads
// share the kernel's caches of names and entries.
constexpr unsigned most_threads = 8;
// Fewer directories than this are read sooner than threads start.
constexpr std::size_t directories_worth_threads = 64;

bool is_name(std::string_view part) { return !part.empty() && part != "." && part != ".."; }

// An entry whose capitals are those of a name sought.
struct Twin {
    std::string name;
    unsigned char type;
};

// The entries of one directory that share their capitals with one of the
// names sought there.
class SoughtNames {
public:
    explicit SoughtNames(const std::vector<std::string_view>& names) {
        for (std::string_view name : names) {
            std::string capitals = in_capitals(name);
            if (capitals.size() >= lengths_.size()) lengths_.resize(capitals.size() + 1);
            lengths_[capitals.size()] = true;
            groups_.push_back({std::move(capitals), {}});
        }
        if (groups_.size() > few)
            for (std::size_t i = 0; i < groups_.size(); ++i) by_capitals_.emplace(groups_[i].capitals, i);
    }

    void take(std::string_view name, unsigned char type) {
        if (name == "." || name == "..") return;
        std::vector<Twin>* twins = nullptr;
        if (is_ascii(name)) {
            // Most entries are told apart by their length alone.
            if (name.size() >= lengths_.size() || !lengths_[name.size()]) return;
            capitals_.assign(name);
            for (char& c : capitals_) c = ascii_upper(c);
            twins = twins_of(capitals_);
        } else {
            twins = twins_of(in_capitals(name));
        }
        if (twins) twins->push_back({std::string(name), type});
    }

    // The twin the search enters first for `name`, the i-th name sought,
    // taking them in the search's order (host/interpreter/case_twins.h). ""
    // where none is a directory; nothing where an entry of unknown type
    // comes first, which is for the search to judge.
    std::optional<std::string> first_directory(std::size_t i, std::string_view name) {
        std::vector<Twin>& twins = group_of(i);
        std::sort(twins.begin(), twins.end(), [](const Twin& a, const Twin& b) { return a.name < b.name; });
        bool written_first = name_as_written_tried_first(name);
        std::vector<const Twin*> order;
        for (const Twin& twin : twins)
            if (written_first && twin.name == name)
                order.insert(order.begin(), &twin);
            else
                order.push_back(&twin);
        for (const Twin* twin : order) {
            if (twin->type == DT_UNKNOWN) return std::nullopt;
            if (twin->type == DT_DIR) return twin->name;
        }
        return std::string();
    }

private:
    struct Group {
        std::string capitals;
        std::vector<Twin> twins;
    };
    static constexpr std::size_t few = 8;

    std::vector<Twin>* twins_of(std::string_view capitals) {
        if (capitals.size() >= lengths_.size() || !lengths_[capitals.size()]) return nullptr;
        if (groups_.size() > few) {
            auto at = by_capitals_.find(capitals);
            return at == by_capitals_.end() ? nullptr : &groups_[at->second].twins;
        }
        for (Group& group : groups_)
            if (group.capitals == capitals) return &group.twins;
        return nullptr;
    }
    // Names with the same capitals share the first one's twins.
    std::vector<Twin>& group_of(std::size_t i) { return *twins_of(groups_[i].capitals); }

    std::vector<Group> groups_;
    std::vector<bool> lengths_;
    std::unordered_map<std::string_view, std::size_t> by_capitals_;
    std::string capitals_;
};

// For each name, the first real directory among its twins in a directory
// whose entries `read` hands over, by name and type ("" for none); nothing
// for every name when the directory cannot be read to its end.
template <class Read>
std::vector<std::optional<std::string>> first_directories(const std::vector<std::string_view>& names,
                                                          Read read) {
    std::vector<std::optional<std::string>> found(names.size());
    SoughtNames sought(names);
    if (!read([&](std::string_view name, unsigned char type) { sought.take(name, type); })) return found;
    for (std::size_t i = 0; i < names.size(); ++i) found[i] = sought.first_directory(i, names[i]);
    return found;
}

// Big enough for most roots in one call.
constexpr std::size_t root_batch_size = 128 * 1024;

}  // namespace

void TwinsAtOnce::read_root(const std::string& root, RootEntries& into) {
    HeldDescriptor fd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.ok()) return;
    for (;;) {
        std::vector<char>& batch = into.batches.emplace_back(root_batch_size);
        ssize_t got = getdents64(fd.get(), batch.data(), batch.size());
        if (got < 0 && errno == EINTR) {
            into.batches.pop_back();
            continue;
        }
        if (got <= 0) {
            into.batches.pop_back();
            into.whole = got == 0;
            return;
        }
        batch.resize(static_cast<std::size_t>(got));
    }
}

TwinsAtOnce::TwinsAtOnce(std::string root, unsigned threads)
    : root_(std::move(root)),
      threads_(std::max(threads, 1u)),
      helpers_(threads_ - 1),
      root_fd_(open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    Node& top = nodes_.emplace_back();
    top.found = true;
    top.path = root_;
    try {
        root_reader_ = std::thread([this] {
            keep_signals_off_this_thread();
            read_root(root_, root_entries_);
            recorded_.load();
        });
    } catch (const std::system_error&) {
        read_root(root_, root_entries_);
        recorded_.load();
    }
}

TwinsAtOnce::~TwinsAtOnce() {
    if (root_reader_.joinable()) root_reader_.join();
    if (root_fd_ >= 0) close(root_fd_);
}

unsigned TwinsAtOnce::threads_for_this_machine() {
    unsigned count = std::thread::hardware_concurrency();
    // The processors this process may run on, which can be fewer.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) count = CPU_COUNT(&allowed);
    return std::clamp(count, 1u, most_threads);
}

void TwinsAtOnce::find(const std::vector<std::string_view>& dos_paths) {
    last_found_.clear();
    last_found_.reserve(dos_paths.size());
    for (std::string_view path : dos_paths) last_found_.push_back(node_for(path));
    resolve_waiting();
}

bool TwinsAtOnce::found(std::size_t i, std::string& path) const {
    const Node* node = last_found_[i];
    if (!node || !node->found) return false;
    path = node->path;
    return true;
}

// The node for the path and each of its prefixes, new ones waiting to be
// resolved; none for a path that is not a directory's from the root.
TwinsAtOnce::Node* TwinsAtOnce::node_for(std::string_view dos_path) {
    if (dos_path.empty() || dos_path[0] != '\\') return nullptr;
    names_.clear();
    for (std::size_t at = 1; at <= dos_path.size();) {
        std::size_t end = std::min(dos_path.find('\\', at), dos_path.size());
        names_.push_back(dos_path.substr(at, end - at));
        if (!is_name(names_.back())) return nullptr;
        at = end + 1;
    }
    if (last_chain_.empty()) last_chain_.push_back(&nodes_.front());
    std::size_t shared = 0;
    while (shared < names_.size() && shared + 1 < last_chain_.size() &&
           last_chain_[shared + 1]->name == names_[shared])
        ++shared;
    last_chain_.resize(shared + 1);
    for (std::size_t depth = shared; depth < names_.size(); ++depth)
        last_chain_.push_back(child_for(*last_chain_[depth], names_[depth]));
    return last_chain_.back();
}

namespace {

std::size_t child_hash(const void* parent, std::string_view name) {
    return std::hash<std::string_view>()(name) ^ (std::hash<const void*>()(parent) * 0x9E3779B97F4A7C15u);
}

}  // namespace

TwinsAtOnce::Node* TwinsAtOnce::child_for(Node& parent, std::string_view name) {
    if (2 * (child_count_ + 1) > children_.size()) grow_children();
    std::size_t hash = child_hash(&parent, name);
    std::size_t mask = children_.size() - 1;
    std::size_t at = hash & mask;
    // Below a node met only now there is none to look up.
    for (; children_[at].node; at = (at + 1) & mask) {
        const Slot& slot = children_[at];
        if (parent.has_children && slot.hash == hash && slot.node->parent == &parent &&
            slot.node->name == name)
            return slot.node;
    }
    parent.has_children = true;
    Node& node = nodes_.emplace_back();
    node.parent = &parent;
    node.name = kept_name(name);
    node.depth = parent.depth + 1;
    children_[at] = Slot{hash, &node};
    ++child_count_;
    if (!parent.first_waiting) {
        if (parents_by_level_.size() <= node.depth) parents_by_level_.resize(node.depth + 1);
        parents_by_level_[node.depth].push_back(&parent);
    }
    node.next_waiting = parent.first_waiting;
    parent.first_waiting = &node;
    return &node;
}

std::string_view TwinsAtOnce::kept_name(std::string_view name) {
    constexpr std::size_t block = 64 * 1024;
    if (name.size() > name_room_) {
        name_room_ = std::max(block, name.size());
        names_kept_.emplace_back(new char[name_room_]);
        name_next_ = names_kept_.back().get();
    }
    char* kept = name_next_;
    std::copy(name.begin(), name.end(), kept);
    name_next_ += name.size();
    name_room_ -= name.size();
    return {kept, name.size()};
}

void TwinsAtOnce::grow_children() {
    std::vector<Slot> slots(std::max<std::size_t>(64, 2 * children_.size()));
    std::size_t mask = slots.size() - 1;
    for (const Slot& slot : children_) {
        if (!slot.node) continue;
        std::size_t at = slot.hash & mask;
        while (slots[at].node) at = (at + 1) & mask;
        slots[at] = slot;
    }
    children_.swap(slots);
}

void TwinsAtOnce::wait_for_root() {
    if (root_reader_.joinable()) root_reader_.join();
}

// A level at a time, since a directory is read where its parent was found;
// within a level the threads take the next parent to read as they go. A
// level's results are all written before any thread goes on to the next.
void TwinsAtOnce::resolve_waiting() {
    wait_for_root();
    std::size_t reads = 0;
    for (const auto& level : parents_by_level_) reads += level.size();
    unsigned threads = helpers_.participants(reads >= directories_worth_threads ? threads_ : 1);
    std::unique_ptr<std::atomic<std::size_t>[]> next(
        new std::atomic<std::size_t>[parents_by_level_.size()]());
    std::barrier level_done(static_cast<std::ptrdiff_t>(threads));
    auto work = [&] {
        for (std::size_t level = 0; level < parents_by_level_.size(); ++level) {
            const std::vector<Node*>& parents = parents_by_level_[level];
            for (std::size_t i; (i = next[level].fetch_add(1)) < parents.size();)
                resolve_children(*parents[i]);
            level_done.arrive_and_wait();
        }
    };
    helpers_.run(threads, work);
    parents_by_level_.clear();
}

void TwinsAtOnce::resolve_children(Node& parent) {
    std::vector<Node*> children;
    std::vector<std::string_view> names;
    for (Node* child = parent.first_waiting; child; child = child->next_waiting) {
        children.push_back(child);
        names.push_back(child->name);
    }
    parent.first_waiting = nullptr;
    std::vector<std::optional<std::string>> twins(names.size());
    if (&parent == &nodes_.front()) {
        twins = first_directories(names, [&](auto take) {
            for (const std::vector<char>& batch : root_entries_.batches)
                for (std::size_t at = 0; at < batch.size();) {
                    const auto& entry = *reinterpret_cast<const dirent64*>(batch.data() + at);
                    at += entry.d_reclen;
                    take(entry.d_name, entry.d_type);
                }
            return root_entries_.whole;
        });
    } else if (parent.found) {
        const std::string& path = parent.path;
        twins = first_directories(names, [&](auto take) {
            // What the last rebuild found there, while that still holds.
            struct stat st;
            if (stat_directory(path, st) && recorded_.for_each_entry(st, path, take)) return true;
            HeldDescriptor fd(open_directory(path));
            return fd.ok() &&
                   for_each_entry(fd.get(), [&](const dirent64& entry) { take(entry.d_name, entry.d_type); });
        });
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        Node& child = *children[i];
        if (twins[i] && !twins[i]->empty()) {
            child.found = true;
            child.path = joined(parent.path, *twins[i]);
        } else if (std::optional<std::string> path = searched(child)) {
            child.found = true;
            child.path = std::move(*path);
        }
    }
}

// The whole search, as the CD makes it.
std::optional<std::string> TwinsAtOnce::searched(const Node& node) const {
    std::vector<std::string_view> names(node.depth);
    for (const Node* n = &node; n->parent; n = n->parent) names[n->depth - 1] = n->name;
    return find_case_twins(root_, names, Leaf::directory);
}

// Below the root, from the root already open: no walk from the top of
// the file system for each directory.
std::pair<int, const char*> TwinsAtOnce::from_root(const std::string& path) const {
    std::string_view below(path);
    if (root_fd_ >= 0 && below.size() > root_.size() + 1 && below.starts_with(root_) &&
        below[root_.size()] == '/')
        return {root_fd_, path.c_str() + root_.size() + 1};
    return {AT_FDCWD, path.c_str()};
}

int TwinsAtOnce::open_directory(const std::string& path) const {
    auto [at, name] = from_root(path);
    return openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool TwinsAtOnce::stat_directory(const std::string& path, struct stat& st) const {
    auto [at, name] = from_root(path);
    return fstatat(at, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace host
