#include "host/interpreter/drive.h"

#include <dirent.h>

#include <cstdlib>
#include <memory>

#include "host/capitals.h"

namespace host {

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

// The entry of `dir` that `name` stands for: the exact name if there is
// one, else the first that differs only in the case of ASCII letters.
std::string find_entry(const std::string& dir, std::string_view name) {
    std::string base = dir == "/" ? "" : dir;
    std::string exact = base + "/" + std::string(name);
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d) return exact;
    std::string candidate;
    while (dirent* e = readdir(d.get())) {
        std::string_view entry = e->d_name;
        if (entry == name) return exact;
        if (candidate.empty() && same_ignoring_case(entry, name)) candidate = entry;
    }
    return candidate.empty() ? exact : base + "/" + candidate;
}

std::string parent_of(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

Drive Drive::from_environment() {
    for (const char* name : {"WOX_ROOT", "HOME"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            std::string root = v;
            while (root.size() > 1 && root.back() == '/') root.pop_back();
            return Drive(root);
        }
    }
    return Drive("/");
}

std::string Drive::resolve(std::string_view dos_path, const std::string& cwd) const {
    std::string path = cwd;
    if (!dos_path.empty() && dos_path.front() == '\\') {
        path = root_;
        dos_path.remove_prefix(1);
    }
    while (!dos_path.empty()) {
        auto cut = dos_path.find('\\');
        std::string_view part = dos_path.substr(0, cut);
        dos_path = cut == std::string_view::npos ? std::string_view() : dos_path.substr(cut + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // The root is as high as the drive goes.
            if (path != root_) path = parent_of(path);
            continue;
        }
        path = find_entry(path, part);
    }
    return path;
}

std::optional<std::string> Drive::dos_path_of(const std::string& host_dir) const {
    if (host_dir == root_) return std::string("\\");
    std::string prefix = root_ == "/" ? "" : root_;
    if (host_dir.compare(0, prefix.size(), prefix) != 0 || host_dir.size() <= prefix.size() ||
        host_dir[prefix.size()] != '/')
        return std::nullopt;
    std::string rest = host_dir.substr(prefix.size());
    for (char& c : rest)
        if (c == '/') c = '\\';
    return rest;
}

}  // namespace host
