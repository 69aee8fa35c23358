// The floor for a walk of a directory tree: every directory opened and read
// once, in parallel, and nothing else: no sorting, no drawing, no order.
// Each thread has its own descriptor table and walks depth first with a
// descriptor for each level it stands in, opening each directory relative
// to its parent; an idle thread is handed the shallowest directory not yet
// begun of a busy one, as a path from the root.
//   raw_walk DIR [THREADS]     (prints the number of directories below DIR)
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

int root_fd = -1;
std::atomic<long> directories{0};

std::mutex mutex;
std::condition_variable work;
std::vector<std::string> handed;  // paths below the root, guarded by mutex
unsigned busy = 0;                // threads walking, guarded by mutex
std::atomic<unsigned> idle{0};
bool done = false;

struct Level {
    int fd;
    std::string name;                  // relative to the level above
    std::vector<std::string> pending;  // subdirectories not yet begun
};

void read_into(int fd, std::vector<std::string>& out) {
    alignas(dirent64) char buffer[32 * 1024];
    for (ssize_t got; (got = getdents64(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto& entry = *reinterpret_cast<const dirent64*>(buffer + at);
            at += entry.d_reclen;
            const char* name = entry.d_name;
            if (entry.d_type != DT_DIR || (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]))))
                continue;
            out.emplace_back(name);
        }
    }
}

// Gives the shallowest directory not yet begun to whoever is idle.
void hand_off(std::vector<Level>& levels) {
    for (std::size_t depth = 0; depth < levels.size(); ++depth) {
        if (levels[depth].pending.empty()) continue;
        std::string path;
        for (std::size_t up = 0; up <= depth; ++up) path += levels[up].name + '/';
        path += levels[depth].pending.back();
        levels[depth].pending.pop_back();
        {
            std::lock_guard lock(mutex);
            handed.push_back(std::move(path));
        }
        work.notify_one();
        return;
    }
}

void walk_from(const std::string& path) {
    std::vector<Level> levels;
    int fd = openat(root_fd, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (path != ".") directories.fetch_add(1, std::memory_order_relaxed);
    if (fd < 0) return;
    levels.push_back({fd, path, {}});
    read_into(fd, levels.back().pending);
    while (!levels.empty()) {
        Level& top = levels.back();
        if (top.pending.empty()) {
            close(top.fd);
            levels.pop_back();
            continue;
        }
        std::string name = std::move(top.pending.back());
        top.pending.pop_back();
        int child = openat(top.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        directories.fetch_add(1, std::memory_order_relaxed);
        if (child < 0) continue;
        levels.push_back({child, std::move(name), {}});
        read_into(child, levels.back().pending);
        if (idle.load(std::memory_order_relaxed) > 0) hand_off(levels);
    }
}

void run() {
    unshare(CLONE_FILES);
    std::unique_lock lock(mutex);
    for (;;) {
        while (handed.empty() && !done) {
            if (busy == 0) {
                done = true;
                work.notify_all();
                break;
            }
            idle.fetch_add(1);
            work.wait(lock);
            idle.fetch_sub(1);
        }
        if (done) return;
        std::string path = std::move(handed.back());
        handed.pop_back();
        ++busy;
        lock.unlock();
        walk_from(path);
        lock.lock();
        --busy;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: raw_walk DIR [THREADS]\n");
        return 2;
    }
    root_fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0) {
        std::fprintf(stderr, "raw_walk: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    unsigned threads =
        argc == 3 ? static_cast<unsigned>(std::atoi(argv[2])) : std::thread::hardware_concurrency();
    handed.emplace_back(".");
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < std::max(threads, 1u); ++i) pool.emplace_back(run);
    for (std::thread& thread : pool) thread.join();
    std::printf("%ld\n", directories.load());
}
