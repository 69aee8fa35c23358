// A command line taken apart the way the DOS command interpreter does it.
#pragma once

#include <string>
#include <string_view>

namespace host {

struct CommandLine {
    std::string name;         // in capitals; empty for a blank line
    std::string arguments;    // all after the name, the redirection taken out
    bool redirected = false;  // a ">" or ">>" was there
    std::string target;       // the file named after it
    bool append = false;      // ">>" rather than ">"

    // CD, or its long name CHDIR: the one command that takes its line as it
    // stands and runs in wox itself.
    bool changes_directory() const { return name == "CD" || name == "CHDIR"; }
    // TREE: the listing, which reads every directory it draws.
    bool draws_tree() const { return name == "TREE"; }
};

// The name ends at the first delimiter, so "cd\" and "tree/a>x" need no
// blanks. CD and CHDIR take the rest of the line as it stands: a ">" there
// belongs to a directory's name.
CommandLine parse_command_line(std::string_view line);

}  // namespace host
