#include "host/interpreter/drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "common/tree_drawing.h"
#include "host/host_paths.h"
#include "host/interpreter/case_twins.h"
#include "host/system_io.h"

namespace host {

// Where a DOS path starts on the host, and the names it goes through from
// there, "." and ".." already taken out.
struct Drive::Located {
    std::string base;
    std::vector<std::string_view> names;

    std::string as_written() const {
        std::string path = base;
        for (std::string_view name : names) path = joined(path, name);
        return path;
    }
};

Drive Drive::from_environment() {
    for (const char* name : {"WOX_ROOT", "HOME"}) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        std::string root = v;
        // A relative root would move with every cd.
        if (root.front() != '/') root = joined(working_directory(), root);
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        return Drive(root);
    }
    return Drive("");
}

// Asked without taking a handle: with none free, the run goes on to the
// open that says so ("Too many files"), not to a root said to be missing.
bool Drive::root_can_be_entered() const {
    if (root_.empty()) return false;
    struct stat found {};
    if (stat(root_.c_str(), &found) != 0 || !S_ISDIR(found.st_mode)) return false;
    return faccessat(AT_FDCWD, root_.c_str(), X_OK, AT_EACCESS) == 0;
}

Drive::Located Drive::locate(std::string_view dos_path, const std::string& cwd) const {
    Located where{cwd, {}};
    if (!dos_path.empty() && dos_path.front() == '\\') {
        where.base = root_;
        dos_path.remove_prefix(1);
    }
    while (!dos_path.empty()) {
        auto cut = dos_path.find('\\');
        std::string_view name = dos_path.substr(0, cut);
        dos_path = cut == std::string_view::npos ? std::string_view() : dos_path.substr(cut + 1);
        if (name.empty() || name == ".") continue;
        if (name != "..")
            where.names.push_back(name);
        else if (!where.names.empty())
            where.names.pop_back();
        else if (where.base != root_)  // the root is as high as the drive goes
            where.base = directory_of(where.base);
    }
    return where;
}

std::optional<std::string> Drive::resolve_directory(std::string_view dos_path, const std::string& cwd) const {
    Located where = locate(dos_path, cwd);
    for (std::string_view name : where.names)
        if (!common::can_draw_name(name.data(), name.size())) return std::nullopt;
    // Nothing else by its name as written either: the search refuses only
    // what chdir would follow, another user's link.
    return find_case_twins(where.base, where.names, Leaf::directory);
}

std::string Drive::resolve_file(std::string_view dos_path, const std::string& cwd) const {
    Located where = locate(dos_path, cwd);
    if (where.names.empty()) return where.base;
    if (auto found = find_case_twins(where.base, where.names, Leaf::file)) return *found;
    // A file that is nowhere yet belongs in the directory the rest reaches.
    std::string_view name = where.names.back();
    where.names.pop_back();
    return joined(find_case_twins(where.base, where.names, Leaf::directory).value_or(where.as_written()),
                  name);
}

std::optional<std::string> Drive::dos_path_of(const std::string& host_dir) const {
    if (root_.empty()) return std::nullopt;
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
