// The host's one drive, C:. Its root is $WOX_ROOT, else $HOME, and the
// process's working directory is the drive's current directory.
//
// Paths name directories the DOS way: "\" separates, a leading "\" starts
// at the root, and a name stands for every entry with the same capitals
// (host/interpreter/case_twins.h), since the listing shows every name in
// capitals.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

class Drive {
public:
    // The root from the environment, made absolute from the working
    // directory; no root at all when neither variable is set.
    static Drive from_environment();
    explicit Drive(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }

    // Whether there is a root and it is a directory this process may enter.
    // A drive that fails this is not used: a "cd\" into it would fail and
    // leave the rebuild writing its index somewhere else.
    bool root_can_be_entered() const;

    // The host directory that a DOS path names, looked up from `cwd` (or
    // from the root for a path that starts with "\"). Nothing for a path
    // that reaches no directory, or only through another user's link, and
    // for a path through a name that the listing would have left out
    // (common/tree_drawing.h): no directory of the drive is reached that
    // way, and a "/" in a name could lead off the drive.
    std::optional<std::string> resolve_directory(std::string_view dos_path, const std::string& cwd) const;

    // The same for a file: the entry the path names, or where a file of
    // that name would be made when there is none yet.
    std::string resolve_file(std::string_view dos_path, const std::string& cwd) const;

    // The DOS form of a host directory under the root ("\TOOLS\BIN"), or
    // nothing when it lies outside the drive.
    std::optional<std::string> dos_path_of(const std::string& host_dir) const;

private:
    struct Located;
    Located locate(std::string_view dos_path, const std::string& cwd) const;

    std::string root_;  // empty when there is none
};

}  // namespace host
