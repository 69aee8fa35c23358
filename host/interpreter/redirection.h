// Where a command's output goes when its line says ">" or ">>".
//
// A ">" onto a regular file, or onto no file yet, writes a new file beside
// it and puts that in place only when the command has finished well: a
// listing cut short leaves the earlier index whole.
#pragma once

#include <string>

namespace host {

class Redirection {
public:
    // Opens the output for `host_path`; false (errno set) when it cannot.
    bool open(const std::string& host_path, bool append);

    int fd() const { return fd_; }

    // The command finished well: the new file takes the old one's place.
    // False (errno set) when that cannot be done.
    bool keep();
    // The command failed or was interrupted: what it wrote goes.
    void discard();

private:
    int fd_ = -1;
    std::string path_;
    std::string temporary_;  // empty when writing straight into path_
};

}  // namespace host
