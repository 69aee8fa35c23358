#include "host/interpreter/builtin_commands.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "host/listing/pruned_mounts.h"
#include "host/listing/tree_listing.h"
#include "host/system_io.h"

namespace host {

namespace {

void say(std::string_view text) { write_all(STDOUT_FILENO, text); }

bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// ECHO shows what follows the delimiter that ended its name.
int echo(const std::string& arguments) {
    if (blank(arguments)) {
        say("ECHO is on\n");
        return 0;
    }
    say(std::string_view(arguments).substr(1));
    say("\n");
    return 0;
}

// The current directory as DOS shows it: "C:\TOOLS".
int show_directory(const Drive& drive) {
    std::string here = working_directory();
    auto dos = drive.dos_path_of(here);
    say(dos ? "C:" + *dos : here);
    say("\n");
    return 0;
}

// The whole rest of the line is the path: nothing in it is syntax. A path
// through a name that no listing draws is refused as DOS refuses a path it
// cannot enter, and the message names no part of it.
int change_directory(const std::string& path, const Drive& drive) {
    if (path.empty()) return show_directory(drive);
    std::optional<std::string> directory = drive.resolve_directory(path, working_directory());
    if (!directory || !enter_directory(*directory)) {
        say_message("Invalid directory");
        return 1;
    }
    return 0;
}

std::string tree_failure(int error) {
    switch (error) {
    case mounts_unknown:
        return std::string("Mount table not readable - ") + PrunedMounts::table_file;
    case ENOSPC:
    case EDQUOT:
        return "Insufficient disk space";
    case EACCES:
    case EPERM:
        return "Access denied";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    default:
        return "General failure";
    }
}

// TREE takes only /A, and draws plain ASCII with or without it. The
// message for the first word it does not take, or "" when all is well.
std::string bad_tree_argument(std::string_view rest) {
    for (;;) {
        std::size_t start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos) return "";
        rest.remove_prefix(start);
        std::string_view word = rest.substr(0, rest.find_first_of(" \t/", 1));
        if (word != "/A" && word != "/a")
            return (word.front() == '/' ? "Invalid switch - " : "Invalid parameter - ") + std::string(word);
        rest.remove_prefix(word.size());
    }
}

int tree(const std::string& arguments, int record_fd) {
    if (std::string bad = bad_tree_argument(arguments); !bad.empty()) {
        say_message(bad.c_str());
        return 1;
    }
    // Every rebuild, by hand or by the timer, leaves out what the user asks;
    // patterns that cannot be read are said, and the tree drawn without them.
    WalkSettings settings;
    settings.record_fd = record_fd;
    std::string unreadable;
    settings.exclusions = Exclusions::from_user_settings(&unreadable);
    if (!unreadable.empty()) say_message(("Exclusions not readable - " + unreadable).c_str());
    int error = draw_tree(working_directory(), STDOUT_FILENO, true, settings);
    if (error == 0) return 0;
    say_message(tree_failure(error).c_str());
    return 1;
}

}  // namespace

int run_builtin_command(const CommandLine& command, const Drive& drive, int record_fd) {
    if (command.name.empty()) return 0;
    if (command.name == "ECHO") return echo(command.arguments);
    if (command.changes_directory()) return change_directory(command.arguments, drive);
    if (command.draws_tree()) return tree(command.arguments, record_fd);
    say_message("Bad command or file name");
    return 1;
}

void say_message(const char* text) {
    write_all(STDERR_FILENO, text);
    write_all(STDERR_FILENO, "\n");
}

}  // namespace host
