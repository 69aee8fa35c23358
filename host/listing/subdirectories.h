// One directory's part of the tree listing: which of its entries the
// listing shows, in the order it shows them.
#pragma once

#include <string>
#include <vector>

#include "host/directory_record.h"
#include "host/listing/pruned_mounts.h"

namespace host {

struct Subdirectory {
    std::string name;                   // the name on the host file system
    const PrunedMounts::Place* mounts;  // pruned mounts below it, if any
};

// The subdirectories of the open directory `dir_fd` that the listing shows,
// sorted by their names in capitals, and by the host names where those are
// equal. Hidden ones, symbolic links, names the drawing cannot hold and
// pruned mount points (below `mounts`, the directory's own place) are left
// out. Entries read before an error are kept. Each entry read also goes to
// `recorder`, if any. True when the directory was read to its end.
bool read_subdirectories(int dir_fd, const PrunedMounts::Place* mounts, std::vector<Subdirectory>& out,
                         DirectoryRecorder* recorder = nullptr);

}  // namespace host
