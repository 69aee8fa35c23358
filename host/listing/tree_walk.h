// Reads a directory tree ahead of the one who draws it.
//
// Readers take directories in the drawing's order, as closely as a shared
// stack allows: each takes a few children of the topmost directory, walks
// below them depth first for a while on its own, and gives back what it
// has not read, on top, at once. What each directory holds is sorted as it
// is read, so the tree comes out the same on every run however the reads
// are shared out.
//
// Each reader has a descriptor table of its own and opens every directory
// relative to its parent (see OpenChain), so readers never contend for one
// table and no depth is too deep. Read-ahead is bounded: readers pause
// while too many directories wait to be drawn, unless the drawer waits
// itself (and then up to twice as many, or for the one it waits for
// alone); they go on once the drawer has come a quarter of the bound
// further. Readers that wait on the disk get company, so that more reads
// are in flight, and may read four times as far ahead. With a single processor there are no readers and the
// drawer reads each directory as it comes to it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/directory_record.h"
#include "host/listing/exclusions.h"
#include "host/listing/pruned_mounts.h"
#include "host/listing/subdirectories.h"
#include "host/listing/walk_settings.h"
#include "host/listing/walked_dir.h"

namespace host {

class TreeWalk {
public:
    TreeWalk(std::string root_path, const WalkSettings& settings);
    // Stops the readers, and waits for them, before the tree goes.
    ~TreeWalk();
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    // Reads the root here and starts the readers on the rest. Returns 0,
    // the errno when the root cannot be read, or mounts_unknown.
    int begin();

    WalkedDir& root() { return root_; }
    // Waits until `dir` has been read: its children are known and are being
    // read in turn.
    void wait_until_read(WalkedDir& dir);
    // Drops what a drawn directory held; only once all of it has been read.
    void forget_below(WalkedDir& dir);

    // Once the whole tree is drawn: stops the readers and writes the record
    // of what they read into `fd`; false when it could not be written.
    bool write_record(int fd);

    // Directories found so far, for a progress display.
    const std::atomic<std::size_t>& found() const { return found_; }

    // The errno of a directory that could not be opened for want of
    // descriptors or memory, which says nothing of the directory itself:
    // the drawing is then not the tree. 0 when there was none.
    int shortage() const { return shortage_.load(); }

private:
    // Children `next` to `end` of `parent`, still to be read.
    struct Batch {
        WalkedDir* parent;
        std::uint32_t next;
        std::uint32_t end;
    };
    struct Reader;

    void start_reader();
    void stop_readers();
    DirectoryRecorder* new_recorder();
    void run_reader(unsigned number, DirectoryRecorder* recorder);
    bool take(std::vector<Batch>& local);
    static bool can_share(const std::vector<Batch>& local);
    void give_back(const Batch& batch);
    static bool drawn_before(const WalkedDir* a, const WalkedDir* b);
    void read_some(std::vector<Batch>& local, Reader& reader);
    void read(WalkedDir& dir, Reader& reader, std::vector<Batch>* local);
    void leave_out_excluded(const WalkedDir& dir, std::vector<Subdirectory>& found) const;
    std::string path_of(const WalkedDir& dir) const;
    bool may_read_ahead() const;
    bool reading_close_behind(std::size_t drawn) const;
    // Directories read but not yet drawn that are always let be.
    static constexpr std::size_t close_behind = 4096;
    std::size_t most_ahead() const;
    bool waiting_on_disk();
    void count_drawn();
    void free_tree();

    std::string root_path_;
    Exclusions exclusions_;
    bool recording_;
    // A part of the record for each reader and the drawer; the deque keeps
    // each where it is.
    std::deque<DirectoryRecorder> recorders_;
    int root_fd_ = -1;
    std::atomic<int> shortage_{0};
    PrunedMounts mounts_;
    WalkedDir root_;

    // Directories found below the root, and those the drawer has come to,
    // the root among them: one more than found when all are drawn.
    std::atomic<std::size_t> found_{0};
    std::atomic<std::size_t> read_{0};   // directories read, the root among them
    std::atomic<std::size_t> drawn_{0};  // as last told by the drawer
    std::size_t drawn_here_ = 0;         // the drawer's own count

    // The drawer waits on the bell for the directory it names here.
    std::atomic<WalkedDir*> waiting_for_{nullptr};
    std::atomic<std::uint32_t> bell_{0};
    // Turns of reading alone that were timed, and how many were slow.
    std::atomic<unsigned> judged_{0};
    std::atomic<unsigned> slow_{0};
    std::atomic<bool> on_disk_{false};  // reads have been seen to wait on it

    std::mutex mutex_;
    std::condition_variable work_;
    std::vector<Batch> pending_;  // guarded by mutex_; the drawing's order, the first last
    bool stopping_ = false;       // guarded by mutex_
    std::atomic<bool> stop_reading_{false};
    std::atomic<unsigned> idle_{0};    // readers with nothing to take
    std::atomic<unsigned> paused_{0};  // readers held back by the bound

    std::size_t most_ahead_;  // directories found and not yet drawn
    unsigned readers_wanted_;
    unsigned most_readers_ = 0;  // when the disk keeps them waiting
    std::vector<std::thread> readers_;
    std::unique_ptr<Reader> drawer_;  // reads for the drawer alone
};

}  // namespace host
