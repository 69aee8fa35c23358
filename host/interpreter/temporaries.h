// The temporaries a replacement writes into before the new file takes the
// old one's name: ".treeinfo.wox.XXXXXX" beside the file.
//
// Each one is locked (flock) for as long as a process holds it, so one that
// nobody holds is a leftover: of a run killed by SIGKILL or a crash where
// the file could not be made without a name. The next replacement of the
// same file removes such leftovers, and only those: regular files of the
// user's own, by that name, that no running replacement holds.
#pragma once

#include <string>

namespace host {

// Locks the temporary `fd` for the process that holds it (and its
// children).
void hold_temporary(int fd);

// Each takes the directory (a descriptor, O_PATH will do) and the name in
// it of the file the temporaries stand in for.

// Makes and holds a new named temporary beside `target`: its descriptor and
// its name in the directory, or -1 with errno set.
int make_named_temporary(int dir_fd, const std::string& target, std::string& name);

// A name of the temporaries' pattern for `target`, most likely free.
std::string temporary_name(const std::string& target);

// Removes the temporaries of `target` that earlier runs left behind.
void remove_left_temporaries(int dir_fd, const std::string& target);

}  // namespace host
