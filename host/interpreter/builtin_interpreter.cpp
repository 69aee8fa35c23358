// The built-in interpreter. A CD runs in wox itself: it has nothing to keep
// apart, and its one effect, the working directory, is wox's to keep, as
// the drive's current directory outlasts a command on DOS. Every other
// command line runs in a child process of its own, as a DOS interpreter is
// a program of its own: a listing's output redirection and its Ctrl-C need
// one.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "host/directory_record.h"
#include "host/held_descriptor.h"
#include "host/interpreter/builtin_commands.h"
#include "host/interpreter/command_line.h"
#include "host/interpreter/interpreter.h"
#include "host/interpreter/redirection.h"
#include "host/signals.h"
#include "host/system_io.h"

namespace host {

namespace {

// Its output is written as a child's would be: a closed standard output
// costs the line, not the run.
bool run_here(const CommandLine& command, const Drive& drive) {
    BrokenPipesFail only_the_line;
    return run_builtin_command(command, drive) == 0;
}

// The child ends with wox, however wox ends (SIGKILL included), so no
// listing goes on as an orphan; a wox gone before that was set shows in
// getppid. Ctrl-C ends the command and not wox, so the child takes the
// signals as wox found them before it lets any in (a listing showing its
// count erases the count first, then ends by the signal all the same).
[[noreturn]] void run_child(const CommandLine& command, const Drive& drive, int output_fd, int record_fd,
                            pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    signals_as_found();
    if (output_fd >= 0) dup2(output_fd, STDOUT_FILENO);
    _exit(run_builtin_command(command, drive, record_fd));
}

// Until the child has gone: its end of `alive` closes with it. An end
// signal meanwhile ends the child at once, drops what it wrote, and ends
// wox by the same signal.
bool finished_well(pid_t child, int alive, Redirection& output) {
    pollfd fds[2] = {{alive, POLLIN, 0}, {wake_fd(), POLLIN, 0}};
    for (;;) {
        if (int signal = end_signal()) {
            kill(child, SIGKILL);
            wait_for_child(child);
            output.discard();
            end_by(signal);
        }
        int ready = poll(fds, 2, -1);
        if ((ready > 0 && fds[0].revents != 0) || (ready < 0 && errno != EINTR)) break;
        if (ready > 0 && fds[1].revents != 0) drain_wakes();
    }
    return child_succeeded(child);
}

// Once nothing is held any more, an end signal noted meanwhile acts.
void stop_noting_signals() {
    forget_signals();
    if (int signal = end_signal()) end_by(signal);
}

common::RunOutcome outcome(bool well) { return well ? common::RunOutcome::ran : common::RunOutcome::failed; }

// A replacement that could not be put in place says why.
const char* keep_failure(int error) {
    return error == ENOSPC || error == EDQUOT ? "Insufficient disk space" : "File creation error";
}

common::RunOutcome could_not_start(int error) {
    return error == ENOMEM || error == EAGAIN ? common::RunOutcome::out_of_memory
                                              : common::RunOutcome::not_started;
}

}  // namespace

common::RunOutcome run_builtin(std::string_view line, const Drive& drive) {
    CommandLine command = parse_command_line(line);
    if (command.changes_directory()) return outcome(run_here(command, drive));
    Redirection output;
    if (command.redirected) {
        // An end signal must not leave a named temporary behind: noted from
        // before one is made.
        note_signals(Noted::end_signals);
        if (!output.open(drive.resolve_file(command.target, working_directory()), command.append)) {
            stop_noting_signals();
            say_message("File creation error");
            return common::RunOutcome::failed;
        }
    }
    // A listing's record of the directories it read (host/directory_record.h)
    // comes back here, and is kept with the listing or not at all.
    HeldDescriptor record(command.draws_tree() ? memfd_create("wox-directories", MFD_CLOEXEC) : -1);
    int alive[2];
    if (pipe2(alive, O_CLOEXEC) != 0) {
        int error = errno;
        output.discard();
        stop_noting_signals();
        return could_not_start(error);
    }

    // A signal between the fork and the child's reset would meet wox's
    // handlers in the child: held back meanwhile.
    sigset_t saved = hold_signals();
    pid_t parent = getpid();
    pid_t child = fork();
    if (child == 0) run_child(command, drive, command.redirected ? output.fd() : -1, record.get(), parent);
    int fork_error = errno;
    release_signals(saved);
    close(alive[1]);

    if (child < 0) {
        close(alive[0]);
        output.discard();
        stop_noting_signals();
        return could_not_start(fork_error);
    }
    bool well = finished_well(child, alive[0], output);
    close(alive[0]);

    if (command.redirected) {
        if (!well) {
            output.discard();
        } else if (!output.keep()) {
            say_message(keep_failure(errno));
            well = false;
        }
        stop_noting_signals();
    }
    if (well && record.ok()) keep_directory_record(record.get());
    return outcome(well);
}

}  // namespace host
