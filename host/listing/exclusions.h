// Directories the user leaves out of the index, with everything below them,
// as updatedb's PRUNENAMES and PRUNEPATHS and zoxide's _ZO_EXCLUDE_DIRS do:
// patterns with the shell's wildcards (* ? [...], as fnmatch reads them),
// one a line in the file "exclude" of wox's configuration folder
// ($XDG_CONFIG_HOME/wox, else ~/.config/wox), and separated by ":" in
// $WOX_EXCLUDE. A pattern without "/" is matched against a directory's
// name, one with "/" against its whole path from "/" (where "*" matches
// "/" too); "~/" at its start is the home directory. None by default.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

class Exclusions {
public:
    // What the user has set, in the file and in the environment; a file
    // that is there but cannot be read is named in `unreadable`.
    static Exclusions from_user_settings(std::string* unreadable = nullptr);

    // One pattern as the user wrote it; blank ones and, from the file,
    // lines that begin with "#" are none.
    void add(std::string_view pattern);
    // The file's patterns, one a line; a file that is not there holds
    // none. False when it is there but cannot be read.
    bool add_file(const std::string& path);

    bool empty() const { return names_.empty() && paths_.empty(); }
    // Whether a directory's whole path is needed to tell.
    bool by_path() const { return !paths_.empty(); }

    // Whether the directory `name` at `path` is left out; `path` is looked
    // at only when by_path().
    bool excludes(const char* name, const std::string& path) const;

private:
    std::vector<std::string> names_;
    std::vector<std::string> paths_;
};

}  // namespace host
