// The two options every Linux command is expected to take. Only a command
// line that is exactly one of them is taken so: any other keeps the
// meaning the program gives it ("wox -x" still looks for "-X").
#pragma once

#include <string>

namespace host {

// What a program says of itself.
struct About {
    const char* name;   // as it is run: "wox"
    const char* usage;  // the synopsis and a line or two on each argument
};

// The arguments joined by single blanks: the command tail as it came.
std::string joined_arguments(int argc, char** argv);

// For "--help" the usage, for "--version" the name and version, on standard
// output, and the process ends with status 0 (1 when that output cannot be
// written). Returns for any other command line.
void answer_help_or_version(int argc, char** argv, const About& about);

}  // namespace host
