/*
 * Joins the arguments into one line and, when that whole line is a known option, answers it and
 * ends the process.
 */
#include "host/help_and_version.h"

#include <unistd.h>

#include <string_view>

#include "host/system_io.h"

namespace host {

std::string joined_arguments(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
}

void answer_help_or_version(int argc, char** argv, const About& about) {
    std::string line = joined_arguments(argc, argv);
    std::string answer;
    if (line == "--help")
        answer = about.usage;
    else if (line == "--version")
        answer = std::string(about.name) + " " + PROGRAM_VERSION + "\n";
    else
        return;
    // _exit runs no destructors or exit handlers, so this suits only a point where nothing needs
    // cleaning up.
    _exit(write_all(STDOUT_FILENO, answer) ? 0 : 1);
}

}  // namespace host
