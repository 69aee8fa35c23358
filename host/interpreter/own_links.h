// The file a redirection names, found as its user meant it.
//
// A symbolic link on the way is followed only when it is the user's own,
// or root's (who could write the file anyway). In a directory that others
// may write in, someone else's link named treeinfo.wox would have the
// rebuild write over any file of the user's; the kernel's guard against
// that (protected_symlinks) never sees a link that is read by hand, so the
// rule is kept here, for every link met: the one of that name, and any in
// the paths it leads through, the directories above it among them.
//
// The path is followed one directory at a time, each held open, and the
// file's directory stays open for the writer: no one who can rename a
// directory on the way can swap a link in after it was looked at.
#pragma once

#include <string>

#include "host/held_descriptor.h"

namespace host {

// Where a path finally leads: its directory, held, and the name there.
class FinalName {
public:
    FinalName() = default;
    FinalName(const FinalName&) = delete;
    FinalName& operator=(const FinalName&) = delete;

    int directory() const { return dir_.get(); }
    const std::string& name() const { return name_; }
    // The same as one path, for what is said about it.
    const std::string& path() const { return path_; }

private:
    friend bool follow_own_links(const std::string& path, FinalName& found);
    void hold(int dir_fd, std::string name, std::string path);

    HeldDescriptor dir_;  // O_PATH
    std::string name_;
    std::string path_;
};

// What `path` finally names, every link followed, with no link in it; its
// last part may not exist yet (a link that points nowhere names the file
// that a write would make). A relative path starts at the working
// directory. False with errno set when it cannot be followed: EACCES at a
// link of someone else's, ELOOP after 40 links, or what the lookup met.
bool follow_own_links(const std::string& path, FinalName& found);

}  // namespace host
