#include "host/listing/pruned_mounts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using host::MountLine;
using host::PrunedMounts;

TEST(PrunedMounts, PrunesPseudoNetworkAndUserSpaceTypesOnly) {
    struct Case {
        const char* type;
        bool pruned;
    } cases[] = {
        {"proc", true},       {"sysfs", true},       {"tmpfs", true},      {"devpts", true},
        {"cgroup2", true},    {"autofs", true},      {"nfs", true},        {"nfs4", true},
        {"cifs", true},       {"smb3", true},        {"9p", true},         {"fuse", true},
        {"fuse.sshfs", true}, {"fuse.rclone", true}, {"iso9660", true},    {"ecryptfs", true},
        {"ext4", false},      {"btrfs", false},      {"xfs", false},       {"zfs", false},
        {"vfat", false},      {"overlay", false},    {"fuseblk", false},   {"fuse.", false},
        {"procfs", false},    {"", false},           {"nfsd-like", false}, {"PROC", false},
    };
    for (const Case& c : cases) EXPECT_EQ(host::is_pruned_type(c.type), c.pruned) << c.type;
}

TEST(PrunedMounts, ReadsTheMountPointAndTypeOfAMountTableLine) {
    struct Case {
        const char* line;
        bool read;
        const char* point;
        const char* type;
    } cases[] = {
        {"36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw", true, "/mnt2", "ext3"},
        {"26 32 0:24 / /proc rw,relatime - proc proc rw", true, "/proc", "proc"},
        // Optional fields, several or none; blank, tab, newline and backslash
        // written in octal.
        {"40 1 0:50 / /home/u/my\\040share rw shared:5 master:2 - cifs //srv/x rw", true, "/home/u/my share",
         "cifs"},
        {"41 1 0:51 / /a\\011b\\012c\\134d rw - nfs4 srv:/ rw", true, "/a\tb\nc\\d", "nfs4"},
        {"42 1 0:52 / /odd\\9x rw - tmpfs t rw", true, "/odd\\9x", "tmpfs"},
        {"43 1 0:53 / /no-type rw -", false, "", ""},
        {"44 1 0:54 / /no-dash rw ext4 x rw", false, "", ""},
        {"short line", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        MountLine mount;
        ASSERT_EQ(host::parse_mount_line(c.line, mount), c.read) << c.line;
        if (!c.read) continue;
        EXPECT_EQ(mount.point, c.point) << c.line;
        EXPECT_EQ(mount.type, c.type) << c.line;
    }
}

// Whether `path` below the root is a pruned mount point, as the walk finds
// it one name at a time: "pruned", "leads" to one, or "plain".
std::string place_of(const PrunedMounts& mounts, const std::string& path) {
    const PrunedMounts::Place* at = mounts.top();
    for (std::size_t from = 0; from < path.size() && at != nullptr;) {
        std::size_t to = path.find('/', from);
        if (to == std::string::npos) to = path.size();
        at = PrunedMounts::step(at, path.substr(from, to - from));
        from = to + 1;
    }
    return at == nullptr ? "plain" : at->pruned ? "pruned" : "leads";
}

TEST(PrunedMounts, FindsThePrunedMountsBelowTheRootOnly) {
    const char* table =
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:2 / /home/u rw - tmpfs t rw\n"  // the root itself: never pruned
        "3 2 0:3 / /home/u/net rw - nfs4 srv:/ rw\n"
        "4 2 0:4 / /home/u/a/b/proc rw - proc proc rw\n"
        "5 2 8:2 / /home/u/disk rw - ext4 /dev/sdb1 rw\n"
        "6 5 0:6 / /home/u/disk/cd rw - iso9660 /dev/sr0 ro\n"
        "7 2 0:7 / /home/u/over rw - tmpfs t rw\n"
        "8 7 8:3 / /home/u/over rw - ext4 /dev/sdc1 rw\n"  // hides the tmpfs
        "9 2 0:9 / /home/u/gone/deep rw - sshfs x rw\n"
        "10 2 8:4 / /home/u/gone rw - xfs /dev/sdd1 rw\n"  // hides what was below
        "11 1 0:11 / /home/u2/x rw - nfs srv:/ rw\n"       // beside the root
        "12 2 0:12 / /home/u/sp\\040ace rw - cifs //s/x rw\n"
        "not a mount line\n";
    PrunedMounts mounts = PrunedMounts::below("/home/u", table);
    struct Case {
        const char* path;
        const char* place;
    } cases[] = {
        {"net", "pruned"}, {"a", "leads"},         {"a/b", "leads"},      {"a/b/proc", "pruned"},
        {"a/c", "plain"},  {"disk", "leads"},      {"disk/cd", "pruned"}, {"over", "plain"},
        {"gone", "plain"}, {"gone/deep", "plain"}, {"sp ace", "pruned"},  {"src", "plain"},
        {"2/x", "plain"},  // /home/u2/x is not below /home/u
    };
    for (const Case& c : cases) EXPECT_EQ(place_of(mounts, c.path), c.place) << c.path;

    EXPECT_EQ(PrunedMounts::below("/home/u/src", table).top(), nullptr);
    // At the top of the whole file system, everything pruned is below.
    PrunedMounts from_top = PrunedMounts::below("/", table);
    EXPECT_EQ(place_of(from_top, "home"), "leads");
    EXPECT_EQ(place_of(from_top, "home/u"), "pruned");
    EXPECT_EQ(place_of(from_top, "home/u2/x"), "pruned");
}

}  // namespace

namespace {

// Without a table nothing tells a mount from a directory: that is said, not
// taken for "nothing is mounted".
TEST(PrunedMounts, AMountTableThatCannotBeReadIsAFailure) {
    PrunedMounts mounts;
    errno = 0;
    EXPECT_FALSE(PrunedMounts::read_below("/", mounts, "/nonexistent/mountinfo"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(PrunedMounts::read_below("/", mounts, "/"));  // a directory: reading it fails
    EXPECT_TRUE(PrunedMounts::read_below("/", mounts));
}

}  // namespace
