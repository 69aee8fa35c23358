// The host's one drive, C:. Its root is $WOX_ROOT, else $HOME, and the
// process's working directory is the drive's current directory.
//
// Paths name directories the DOS way: "\" separates, a leading "\" starts
// at the root, and letters are compared without regard to case (an exact
// match first), since the listing shows every name in capitals.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

class Drive {
public:
    // The root from the environment; "/" when neither variable is set.
    static Drive from_environment();
    explicit Drive(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }

    // The host path that a DOS path names, looked up from `cwd` (or from
    // the root for a path that starts with "\"). Components that match no
    // entry are kept as written, so the caller's open or chdir reports them.
    std::string resolve(std::string_view dos_path, const std::string& cwd) const;

    // The DOS form of a host directory under the root ("\TOOLS\BIN"), or
    // nothing when it lies outside the drive.
    std::optional<std::string> dos_path_of(const std::string& host_dir) const;

private:
    std::string root_;
};

}  // namespace host
