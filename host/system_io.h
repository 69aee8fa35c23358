// Small things the interpreter, the drive and the program's end ask of the
// system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// Standard input, output and error that were closed are opened on
// /dev/null: a file the program opens itself never takes their numbers and
// their part.
void keep_standard_files_open();

// The process's working directory, or "" when it has none.
std::string working_directory();

// Makes `path` the working directory; false, with errno set, when it
// cannot be entered. While it still leads there, working_directory() gives
// it by this path when it is a plain absolute one: the system's own name for it may differ, spelled
// as the directory was first opened where case is ignored, or physical
// where a link led to it.
bool enter_directory(const std::string& path);

// Whether two paths lead to the one directory.
bool same_directory(const std::string& a, const std::string& b);

// Waits for a child whatever signals come meanwhile; its wait status, or
// -1 when there is no such child.
int wait_for_child(int pid);
// Waits for it so, and says whether it exited with status 0.
bool child_succeeded(int pid);

// Opens a regular file for reading: its descriptor, or -1 with errno set.
// Anything else (a directory, a FIFO, a device) is refused with EINVAL, and
// the open never waits for a FIFO's writer.
int open_regular_file(const std::string& path);

// What is left to read of `fd`, which is then closed; nothing, with errno
// set, when a read failed.
std::optional<std::string> read_and_close(int fd);

// All of the text, however many writes it takes; false when a write failed.
bool write_all(int fd, std::string_view text);

}  // namespace host
