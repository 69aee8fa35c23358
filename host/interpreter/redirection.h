// Where a command's output goes when its line says ">" or ">>".
//
// A ">" onto a regular file, or onto no file yet, writes a new file beside
// it and puts that in place only when the command has finished well: a
// listing cut short leaves the earlier index whole. Through a symbolic link
// the new file goes beside the link's final target and takes its place, so
// the link stays. The new file has no name until then (where the file
// system allows it), so no end of wox, not even SIGKILL, leaves a
// half-written temporary behind.
#pragma once

#include <sys/types.h>

#include <string>

namespace host {

class Redirection {
public:
    // Opens the output for `host_path`; false (errno set) when it cannot. A
    // FIFO nobody reads is a failure, not a wait.
    bool open(const std::string& host_path, bool append);

    int fd() const { return fd_; }

    // The command finished well: the new file takes the old one's place.
    // False (errno set) when that cannot be done.
    bool keep();
    // The command failed or was interrupted: what it wrote goes.
    void discard();

private:
    bool open_in_place(bool append);
    bool open_beside();
    bool link_in();

    int fd_ = -1;
    std::string target_;     // the file finally written
    bool in_place_ = false;  // written straight into target_
    std::string named_;      // a temporary with a name, where none without can be made
};

}  // namespace host
