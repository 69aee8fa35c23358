// Two small things the interpreter and the program's end both ask of the
// system.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The process's working directory, or "" when it has none.
std::string working_directory();

// Waits for a child whatever signals come meanwhile; its wait status, or
// -1 when there is no such child.
int wait_for_child(int pid);

// All of the text, however many writes it takes.
void write_all(int fd, std::string_view text);

}  // namespace host
