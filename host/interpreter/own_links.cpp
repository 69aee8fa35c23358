#include "host/interpreter/own_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string_view>
#include <vector>

#include "host/host_paths.h"
#include "host/system_io.h"

namespace host {

namespace {

constexpr int most_links = 40;  // as the kernel's own lookup allows

bool trusted(const struct stat& link) { return link.st_uid == geteuid() || link.st_uid == 0; }

bool read_link(const std::string& path, std::string& to) {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            to.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::string> parts_of(std::string_view path) {
    std::vector<std::string> parts;
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t to = path.find('/', from);
        if (to == std::string_view::npos) to = path.size();
        if (to > from) parts.emplace_back(path.substr(from, to - from));
        from = to + 1;
    }
    return parts;
}

}  // namespace

bool follow_own_links(const std::string& path, std::string& target) {
    std::string resolved = directory_of(path);
    if (!resolved.starts_with('/')) resolved = joined(working_directory(), resolved);
    std::deque<std::string> rest{name_of(path)};

    for (int links = 0; !rest.empty();) {
        std::string part = std::move(rest.front());
        rest.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            resolved = directory_of(resolved);
            continue;
        }
        std::string next = joined(resolved, part);
        struct stat st;
        if (lstat(next.c_str(), &st) != 0) {
            if (errno != ENOENT || !rest.empty()) return false;
            target = next;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved = next;  // a file in the middle fails at the next lstat
            continue;
        }
        if (!trusted(st)) {
            errno = EACCES;
            return false;
        }
        std::string to;
        if (++links > most_links) {
            errno = ELOOP;
            return false;
        }
        if (!read_link(next, to)) return false;
        if (to.starts_with('/')) resolved = "/";
        std::vector<std::string> parts = parts_of(to);
        rest.insert(rest.begin(), parts.begin(), parts.end());
    }
    target = resolved;
    return true;
}

}  // namespace host
