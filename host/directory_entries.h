// The entries of a directory, read in large batches straight from the
// kernel: the tree listing and the drive's search for a name's twins both
// read directories this way.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace host {

namespace detail {
// Big enough that most directories come in one call.
inline constexpr std::size_t entries_buffer_size = 32 * 1024;
// The batch buffer of the calling thread, entries_buffer_size bytes.
char* entries_buffer();
}  // namespace detail

// Calls `take` with each entry of the directory open for reading as `fd`
// ("." and ".." among them), in the file system's order. `take` must not
// read a directory itself: the batch lives in a buffer of the thread's.
// True when the directory was read to its end; false after a failure, with
// errno set and the entries read before it given.
template <typename Take>
bool for_each_entry(int fd, Take take) {
    char* buffer = detail::entries_buffer();
    for (;;) {
        ssize_t got = getdents64(fd, buffer, detail::entries_buffer_size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        for (ssize_t at = 0; at < got;) {
            const auto& entry = *reinterpret_cast<const dirent64*>(buffer + at);
            at += entry.d_reclen;
            take(entry);
        }
    }
}

}  // namespace host
