// The built-in interpreter: each command line in a child process of its
// own, as a DOS interpreter is a program of its own.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "host/interpreter/builtin_commands.h"
#include "host/interpreter/command_line.h"
#include "host/interpreter/interpreter.h"
#include "host/interpreter/redirection.h"
#include "host/signals.h"
#include "host/system_io.h"

namespace host {

namespace {

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Ctrl-C ends the command and not wox, so the child takes the signals as
// wox found them before it lets any in (a listing showing its count erases
// the count first, then ends by the signal all the same). It tells the
// parent the directory it ended in: a CD outlasts the command as it does
// on DOS.
[[noreturn]] void run_child(const CommandLine& command, const Drive& drive, int output_fd, int report_fd) {
    signals_as_found();
    if (output_fd >= 0) dup2(output_fd, STDOUT_FILENO);
    int status = run_builtin_command(command, drive);
    write_all(report_fd, working_directory());
    _exit(status);
}

// Exited with status 0: not failed, not killed by Ctrl-C.
bool finished_well(pid_t child) {
    int status = wait_for_child(child);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

common::RunOutcome could_not_start(int error) {
    return error == ENOMEM || error == EAGAIN ? common::RunOutcome::out_of_memory
                                              : common::RunOutcome::not_started;
}

}  // namespace

common::RunOutcome run_builtin(std::string_view line, const Drive& drive) {
    CommandLine command = parse_command_line(line);
    Redirection output;
    if (command.redirected &&
        !output.open(drive.resolve(command.target, working_directory()), command.append)) {
        say_message("File creation error");
        return common::RunOutcome::ran;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        int error = errno;
        if (command.redirected) output.discard();
        return could_not_start(error);
    }

    // A signal between the fork and the child's reset would meet wox's
    // handlers in the child: held back meanwhile.
    sigset_t saved = hold_signals();
    pid_t child = fork();
    if (child == 0) run_child(command, drive, command.redirected ? output.fd() : -1, report[1]);
    int fork_error = errno;
    release_signals(saved);
    close(report[1]);

    if (child < 0) {
        close(report[0]);
        if (command.redirected) output.discard();
        return could_not_start(fork_error);
    }
    std::string last_directory = read_all(report[0]);
    close(report[0]);
    bool well = finished_well(child);

    if (command.redirected) {
        if (!well)
            output.discard();
        else if (!output.keep())
            say_message("File creation error");
    }
    if (!last_directory.empty() && last_directory != working_directory()) chdir(last_directory.c_str());
    return common::RunOutcome::ran;
}

}  // namespace host
