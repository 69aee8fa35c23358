/*
 * Takes paths apart and joins them by their slashes alone, so a path need not exist.
 */
#include "host/host_paths.h"

namespace host {

std::string joined(const std::string& dir, std::string_view name) {
    std::string_view above = dir;
    // Without this, "a" below the root would come out as "//a".
    if (above == "/") above = "";
    std::string path;
    path.reserve(above.size() + 1 + name.size());
    path += above;
    path += '/';
    path += name;
    return path;
}

std::string directory_of(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// For a bare name find_last_of gives npos, and adding 1 wraps to 0, so the whole name is returned.
std::string name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string without_extra_slashes(std::string_view path) {
    std::string tidy;
    for (char c : path)
        if (c != '/' || tidy.empty() || tidy.back() != '/') tidy += c;
    while (tidy.size() > 1 && tidy.back() == '/') tidy.pop_back();
    return tidy;
}

bool is_plain_absolute(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    // Each round starts on a slash and compares the component after it whole: "/a/../b" is
    // refused, "/a/..b" passes.
    for (std::size_t at = 0; at != std::string::npos; at = path.find('/', at + 1)) {
        std::string_view part = std::string_view(path).substr(at + 1);
        part = part.substr(0, part.find('/'));
        if (part == "." || part == "..") return false;
    }
    return true;
}

}  // namespace host
