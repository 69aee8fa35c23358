/*
 * Splits one line into a command name and its arguments. The name comes first because it decides
 * the rest: after CD or CHDIR a ">" stays in the arguments and the redirection fields keep their
 * defaults. For other names the redirections are then cut out of the arguments.
 */
#include "host/interpreter/command_line.h"

#include "host/capitals.h"

namespace host {

namespace {

constexpr std::string_view leading_delimiters = " \t,;=";
constexpr std::string_view name_ends = " \t,;=/\\.<>|+\"";
constexpr std::string_view file_name_ends = " \t<>|";

bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

std::string_view drop_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// Takes every ">" or ">>" and its file name out of the arguments; the last
// one is where the output goes.
void take_redirection(CommandLine& command) {
    std::string& rest = command.arguments;
    // Each pass erases what it found, so searching again from the front ends. "a >x b>>y" leaves
    // "a  b", target "y" and append true.
    for (std::size_t at; (at = rest.find('>')) != std::string::npos;) {
        bool append = at + 1 < rest.size() && rest[at + 1] == '>';
        std::size_t from = at + (append ? 2 : 1);
        while (from < rest.size() && (rest[from] == ' ' || rest[from] == '\t')) ++from;
        // With no file name after the ">", the target is empty though redirected is true.
        std::size_t to = from;
        while (to < rest.size() && !is_one_of(rest[to], file_name_ends)) ++to;
        command.redirected = true;
        command.target = rest.substr(from, to - from);
        command.append = append;
        rest.erase(at, to - at);
    }
}

}  // namespace

CommandLine parse_command_line(std::string_view line) {
    while (!line.empty() && is_one_of(line.front(), leading_delimiters)) line.remove_prefix(1);
    std::size_t end = 0;
    while (end < line.size() && !is_one_of(line[end], name_ends)) ++end;

    CommandLine command;
    command.name = in_capitals(line.substr(0, end));
    // The delimiter stays with the arguments: "tree/a" gives "/a".
    std::string_view rest = line.substr(end);
    if (command.changes_directory()) {
        command.arguments = drop_blanks(rest);
        return command;
    }
    command.arguments = rest;
    take_redirection(command);
    return command;
}

}  // namespace host
