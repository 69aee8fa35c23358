// Where a command's output goes when its line says ">" or ">>".
//
// Output goes only where its user meant: into a regular file or a new one,
// through links of the user's own (see own_links.h). A FIFO, a device, a
// directory or someone else's link is refused, and nothing changes.
//
// A ">" writes a new file beside the old one and puts it in place only when
// the command has finished well: a listing cut short leaves the earlier
// index whole. Through a symbolic link the new file goes beside the link's
// final target and takes its place, so the link stays. It is on the disk
// before it takes the old one's name, so a crash leaves the one or the
// other. It has no name until then (where the file system allows it), so no
// end of wox, not even SIGKILL, leaves a half-written temporary behind;
// where it must have one, the next replacement removes what a killed run
// left (see temporaries.h). A new file is private (0600); one that replaces
// a file of the user's own keeps that file's mode (and root's replacement
// of a user's file keeps its owner too).
#pragma once

#include <sys/types.h>

#include <string>

#include "host/interpreter/own_links.h"

namespace host {

class Redirection {
public:
    // Opens the output for `host_path`; false (errno set) when it cannot or
    // must not be written.
    bool open(const std::string& host_path, bool append);

    int fd() const { return fd_; }

    // The command finished well: the new file takes the old one's place.
    // False (errno set) when that cannot be done.
    bool keep();
    // The command failed or was interrupted: what it wrote goes.
    void discard();

private:
    bool open_to_append();
    bool open_beside();
    bool link_in();
    int dir() const { return target_.directory(); }
    const char* name() const { return target_.name().c_str(); }

    int fd_ = -1;
    FinalName target_;       // the file finally written, its directory held
    bool in_place_ = false;  // written straight into target_
    std::string named_;      // a temporary's name beside it, where none without can be made
};

}  // namespace host
