// Other file systems mounted below the listing's root that the walk leaves
// out, as the locate database's updater prunes them: pseudo file systems,
// whose contents are the system's state rather than anyone's directories;
// network and FUSE ones, where one hung server would hang the walk; and
// removable or encrypted media.
//
// The mounts are known before the walk from /proc/self/mountinfo, so a
// pruned one is never opened, not even stat'ed: on a hung server that
// alone would block. Without that table (a chroot without /proc) nothing
// tells a mount below from a directory, and the walk is not made.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace host {

// What a walk returns instead of an errno when the mount table cannot be
// read.
constexpr int mounts_unknown = -1;

// Whether a file system of this type (as /proc/self/mountinfo names it) is
// left out.
bool is_pruned_type(std::string_view type);

// One line of /proc/self/mountinfo: where it is mounted (its escapes
// undone) and its type. False for a line that has neither.
struct MountLine {
    std::string point;
    std::string type;
};
bool parse_mount_line(std::string_view line, MountLine& out);

// The directories below a root that lead to a pruned mount point, as a tree
// of names. The walk follows it alongside the directories: most directories
// have no pruned mount below them and carry a null place.
class PrunedMounts {
public:
    struct Place {
        std::map<std::string, Place, std::less<>> below;
        bool pruned = false;  // a pruned mount point: left out with all below
    };

    // The system's mount table.
    static constexpr const char* table_file = "/proc/self/mountinfo";

    // The pruned mounts strictly below `root`, a path without links, as the
    // mount table in `table` lists them; the root itself is never pruned.
    // False (errno set) when the table cannot be read.
    static bool read_below(const std::string& root, PrunedMounts& out, const char* table = table_file);
    // The same from the lines of a mount table, in the table's order: a later
    // mount on the same point hides an earlier one.
    static PrunedMounts below(const std::string& root, std::string_view table);

    // The root's place, or null when nothing below it is pruned.
    const Place* top() const { return top_.below.empty() ? nullptr : &top_; }
    // The place of `name` in the directory at `at`, or null when no pruned
    // mount lies there or below.
    static const Place* step(const Place* at, std::string_view name);

private:
    void add(std::string_view relative, bool pruned);
    static bool trim(Place& place);

    Place top_;
};

}  // namespace host
