#include "host/listing/pruned_mounts.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <vector>

#include "host/system_io.h"

namespace host {

namespace {

// The pseudo, network, removable and encrypted types the locate database's
// updater prunes, with the newer network ones. FUSE is pruned whole (below),
// except fuseblk: a local disk through a user-space driver.
constexpr std::array pruned_types = {
    // the system's own state
    "autofs", "binfmt_misc", "bpf", "cgroup", "cgroup2", "configfs", "debugfs", "devfs", "devpts", "devtmpfs",
    "efivarfs", "fusectl", "hugetlbfs", "mqueue", "nsfs", "proc", "pstore", "ramfs", "rpc_pipefs",
    "securityfs", "selinuxfs", "sysfs", "tmpfs", "tracefs", "udev", "usbfs",
    // other machines
    "9p", "afs", "ceph", "cifs", "coda", "curlftpfs", "ftpfs", "glusterfs", "lustre", "lustre_lite", "mfs",
    "ncpfs", "NFS", "nfs", "nfs4", "ocfs2", "shfs", "smb3", "smbfs", "sshfs",
    // removable media and encrypted stacks
    "ecryptfs", "iso9660", "udf"};

bool is_fuse(std::string_view type) {
    return type == "fuse" || (type.starts_with("fuse.") && type.size() > 5);
}

// Mount points come with blank, tab, newline and backslash written as
// three octal digits after a backslash.
std::string unescaped(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        auto octal = [&](std::size_t at) {
            return at < field.size() && field[at] >= '0' && field[at] <= '7';
        };
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t from = 0; from < line.size();) {
        std::size_t to = line.find(' ', from);
        if (to == std::string_view::npos) to = line.size();
        if (to > from) fields.push_back(line.substr(from, to - from));
        from = to + 1;
    }
    return fields;
}

}  // namespace

bool is_pruned_type(std::string_view type) {
    return is_fuse(type) || std::find(pruned_types.begin(), pruned_types.end(), type) != pruned_types.end();
}

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the
// fifth field is the mount point; the type follows the lone "-" that ends
// the optional fields.
bool parse_mount_line(std::string_view line, MountLine& out) {
    std::vector<std::string_view> fields = fields_of(line);
    if (fields.size() < 5) return false;
    auto dash = std::find(fields.begin() + 5, fields.end(), "-");
    if (dash == fields.end() || dash + 1 == fields.end()) return false;
    out.point = unescaped(fields[4]);
    out.type = std::string(dash[1]);
    return true;
}

bool PrunedMounts::read_below(const std::string& root, PrunedMounts& out, const char* table) {
    int fd = open(table, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::optional<std::string> text = read_and_close(fd);
    if (!text) return false;
    out = below(root, *text);
    return true;
}

PrunedMounts PrunedMounts::below(const std::string& root, std::string_view table) {
    PrunedMounts mounts;
    std::string prefix = root.ends_with('/') ? root : root + '/';
    MountLine mount;
    for (std::size_t from = 0; from < table.size();) {
        std::size_t to = table.find('\n', from);
        if (to == std::string_view::npos) to = table.size();
        if (parse_mount_line(table.substr(from, to - from), mount) && mount.point.starts_with(prefix) &&
            mount.point.size() > prefix.size())
            mounts.add(std::string_view(mount.point).substr(prefix.size()), is_pruned_type(mount.type));
        from = to + 1;
    }
    trim(mounts.top_);
    return mounts;
}

const PrunedMounts::Place* PrunedMounts::step(const Place* at, std::string_view name) {
    if (at == nullptr) return nullptr;
    auto found = at->below.find(name);
    return found == at->below.end() ? nullptr : &found->second;
}

void PrunedMounts::add(std::string_view relative, bool pruned) {
    Place* place = &top_;
    for (std::size_t from = 0; from < relative.size();) {
        std::size_t to = relative.find('/', from);
        if (to == std::string_view::npos) to = relative.size();
        if (to > from) place = &place->below[std::string(relative.substr(from, to - from))];
        from = to + 1;
    }
    if (place == &top_) return;
    place->pruned = pruned;
    // A mount hides whatever was mounted below its point before it.
    place->below.clear();
}

// Drops the places that lead to no pruned mount, and what lies below a
// pruned one; whether anything is left.
bool PrunedMounts::trim(Place& place) {
    if (place.pruned) {
        place.below.clear();
        return true;
    }
    for (auto it = place.below.begin(); it != place.below.end();)
        it = trim(it->second) ? std::next(it) : place.below.erase(it);
    return !place.below.empty();
}

}  // namespace host
