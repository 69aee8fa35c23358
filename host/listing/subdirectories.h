// One directory's part of the tree listing: which of its entries the
// listing shows, in the order it shows them.
#pragma once

#include <string>
#include <vector>

namespace host {

struct Subdirectory {
    std::string shown;  // the name in capitals, as the drive presents it
    std::string name;   // the name on the host file system
};

// The subdirectories of `path` that the listing shows, sorted by their
// names in capitals, and by the host names where those are equal. Hidden
// ones, symbolic links and names the drawing cannot hold are left out.
// Returns 0, or the errno when `path` cannot be opened; entries read
// before a later error are kept. Only the root may be reached through a
// symbolic link: a directory of the walk that has become one meanwhile is
// not followed.
int read_subdirectories(const std::string& path, bool follow_link, std::vector<Subdirectory>& out);

}  // namespace host
