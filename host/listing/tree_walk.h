// Reads a directory tree ahead of the one who draws it.
//
// Helper threads read directories from a shared stack, newest first, which
// follows the depth-first order of the drawing closely; the drawer waits
// only for a directory that is not read yet. With a single processor there
// are no helpers and the drawer reads each directory as it comes to it. What each directory holds is
// sorted as it is read, so the tree comes out the same on every run however
// the reads are shared out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

struct WalkedDir {
    std::string shown;  // the name the listing writes
    std::string path;   // on the host, until the directory is read
    std::unique_ptr<WalkedDir[]> children;
    std::size_t count = 0;
    std::atomic<bool> read{false};
};

class TreeWalk {
public:
    explicit TreeWalk(std::string root_path);
    // Stops the helpers, and waits for them, before the tree goes.
    ~TreeWalk();
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    // Reads the root here and starts the helpers on the rest. Returns 0,
    // or the errno when the root cannot be read.
    int begin();

    WalkedDir& root() { return root_; }
    // Waits until `dir` has been read: its children are known and are being
    // read in turn.
    void wait_until_read(WalkedDir& dir);
    // Drops what a drawn directory held; only once all of it has been read.
    static void forget_below(WalkedDir& dir);

    // Directories found so far, for a progress display.
    const std::atomic<std::size_t>& found() const { return found_; }

private:
    int read(WalkedDir& dir, bool follow_link);
    void share_out(WalkedDir* dirs, std::size_t count);
    void help();

    WalkedDir root_;
    std::atomic<std::size_t> found_{0};
    std::atomic<std::size_t> reads_{0};  // directories read so far

    std::mutex mutex_;
    std::condition_variable work_;
    std::vector<WalkedDir*> pending_;  // guarded by mutex_
    bool stopping_ = false;            // guarded by mutex_
    unsigned helper_count_ = 0;        // set before the first read
    std::vector<std::thread> helpers_;
};

}  // namespace host
