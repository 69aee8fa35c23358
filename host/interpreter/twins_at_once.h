// The drive's search for twins (host/interpreter/case_twins.h) made for
// many DOS paths at once, each with the answer the search gives it alone.
//
// A list of thousands of paths shares most of its directories, and a
// search per path would read the upper ones over and over. Here the paths
// form a tree, walked a level at a time: each directory on the way is read
// once, by one of several threads, and its entries are compared only with
// the names sought in it. A name is resolved in the search's own order:
// the name as written, then its twins in byte order, the first real
// directory among them. Below where its parent was found that is where the
// search ends too, when it ends at all; anything else (a parent's first
// choice that does not hold the name, a directory that cannot be read, an
// entry of unknown type) is left to the search itself.
//
// A directory is not read at all where the record the last rebuild left of
// it still holds (host/directory_record.h): a status of it tells so, at a
// small part of a read's cost, and the record hands over its entries.
//
// Results are kept from one call to the next, so a list given in parts
// reads its upper directories once. The root, which every list reads, is
// read from the start, while the list is still being made, and the record
// is loaded meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/directory_record.h"
#include "host/helper_threads.h"

namespace host {

class TwinsAtOnce {
public:
    // Below the drive's root `root`, with up to `threads` threads reading
    // (the caller's own among them).
    TwinsAtOnce(std::string root, unsigned threads);
    ~TwinsAtOnce();
    TwinsAtOnce(const TwinsAtOnce&) = delete;
    TwinsAtOnce& operator=(const TwinsAtOnce&) = delete;

    // Finds the host directory that a CD to each of `dos_paths` ("\SRC\PROJ",
    // from the root) enters.
    void find(const std::vector<std::string_view>& dos_paths);
    // The threads that read, started so that the first find does not wait
    // for them; lent to others for work of their own between finds.
    HelperThreads& helpers() {
        helpers_.start();
        return helpers_;
    }
    // Waits for the root's entries and the record, which every find needs.
    void wait_for_root();
    // The directory found for the i-th path of the last find into `path`;
    // false for a path that leads nowhere.
    bool found(std::size_t i, std::string& path) const;

    // The threads worth starting on this machine.
    static unsigned threads_for_this_machine();

private:
    struct Node {
        Node* parent = nullptr;
        std::string_view name;  // as the DOS path writes it, kept in names_kept_
        std::size_t depth = 0;
        // Found at the host path `path`, or not at all. Each child's path
        // is its parent's and the twin found there, made once.
        bool found = false;
        bool has_children = false;  // has been met as a parent
        std::string path;
        // The children still to resolve, each leading to the next.
        Node* first_waiting = nullptr;
        Node* next_waiting = nullptr;
    };
    // A node in the table of every parent's children, with the hash of its
    // parent and name.
    struct Slot {
        std::size_t hash = 0;
        Node* node = nullptr;
    };
    // The root's entries as the kernel gave them, read once.
    struct RootEntries {
        std::vector<std::vector<char>> batches;
        bool whole = false;
    };
    static void read_root(const std::string& root, RootEntries& into);

    Node* node_for(std::string_view dos_path);
    Node* child_for(Node& parent, std::string_view name);
    std::string_view kept_name(std::string_view name);
    void grow_children();
    void resolve_waiting();
    void resolve_children(Node& parent);
    std::optional<std::string> searched(const Node& node) const;
    std::pair<int, const char*> from_root(const std::string& path) const;
    int open_directory(const std::string& path) const;
    bool stat_directory(const std::string& path, struct stat& st) const;

    std::string root_;
    unsigned threads_;
    HelperThreads helpers_;
    int root_fd_ = -1;
    RootEntries root_entries_;
    DirectoryRecord recorded_;  // loaded while the root is read
    std::thread root_reader_;
    // Every path met so far, its prefixes among them; the deque keeps each
    // node where it is. Their names are kept in blocks of their own, and the
    // nodes found by parent and name in a table open to probing: thousands
    // are made for each list, and each allocation counts.
    std::deque<Node> nodes_;
    std::vector<std::unique_ptr<char[]>> names_kept_;
    char* name_next_ = nullptr;
    std::size_t name_room_ = 0;
    std::vector<Slot> children_;
    std::size_t child_count_ = 0;
    // The nodes of the path met last, from the top: a list comes in the
    // index's order, so a path mostly shares its upper part with the one
    // before it, and finds it without a look-up.
    std::vector<Node*> last_chain_;
    std::vector<std::string_view> names_;  // of the path being met
    // The nodes with children to resolve, by the children's depth.
    std::vector<std::vector<Node*>> parents_by_level_;
    std::vector<const Node*> last_found_;
};

}  // namespace host
