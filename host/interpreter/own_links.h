// The file a redirection names, found as its user meant it.
//
// A symbolic link on the way is followed only when it is the user's own,
// or root's (who could write the file anyway). In a directory that others
// may write in, someone else's link named treeinfo.wox would have the
// rebuild write over any file of the user's; the kernel's guard against
// that (protected_symlinks) never sees a link that is read by hand, so the
// rule is kept here, for every link met: the one of that name, and any in
// the paths it leads through.
#pragma once

#include <string>

namespace host {

// The path that `path` finally names, every link followed, with no link in
// it; its last part may not exist yet (a link that points nowhere names the
// file that a write would make). The directory of `path` is taken as it
// stands: it is where the user is. False with errno set when it cannot be
// followed: EACCES at a link of someone else's, ELOOP after 40 links, or
// what the lookup met.
bool follow_own_links(const std::string& path, std::string& target);

}  // namespace host
