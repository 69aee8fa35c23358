#include "wox/host/shell_handback.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/host_paths.h"
#include "host/signals.h"
#include "host/system_io.h"

namespace wox {

namespace {

constexpr const char* descriptor_variable = "WOX_DIR_FD";

// How a shell's single quotes hold any text: what each special character
// becomes inside them.
enum class Quoting : std::uint8_t { posix, fish, elvish, tcsh };

struct StartupLine {
    const char* shell;
    const char* startup_file;
    const char* load;  // the command that reads a file of its own language
    const char* file;  // the integration file for that shell
    Quoting quoting = Quoting::posix;
    const char* after = "";  // what closes the command after the file's name
};

constexpr StartupLine startup_lines[] = {
    {"bash", "~/.bashrc", ".", "wox.bash"},
    {"zsh", "~/.zshrc", ".", "wox.zsh"},
    {"fish", "~/.config/fish/config.fish", "source", "wox.fish", Quoting::fish},
    {"dash", "~/.profile (or the file $ENV names)", ".", "wox.sh"},
    {"ksh", "~/.kshrc", ".", "wox.sh"},
    {"ksh93", "~/.kshrc", ".", "wox.sh"},
    {"mksh", "~/.mkshrc", ".", "wox.sh"},
    {"sh", "~/.profile (or the file $ENV names)", ".", "wox.sh"},
    {"yash", "~/.yashrc", ".", "wox.sh"},
    {"elvish", "~/.config/elvish/rc.elv", "eval (slurp <", "wox.elv", Quoting::elvish, ")"},
    {"tcsh", "~/.tcshrc", "source", "wox.tcsh", Quoting::tcsh},
    // A Python string, where no variable is expanded; its quotes are fish's.
    {"xonsh", "~/.xonshrc", "source @(", "wox.xsh", Quoting::fish, ")"},
};

// The path in single quotes, so that nothing in it ($, `, \, ', !, blanks)
// is syntax when the line is pasted into the shell.
std::string quoted(std::string_view path, Quoting quoting) {
    std::string text = "'";
    for (char c : path) {
        if (c == '\'' && quoting == Quoting::elvish)
            text += "''";
        else if (c == '\'' && quoting == Quoting::fish)
            text += "\\'";
        else if (c == '\'')
            text += "'\\''";
        else if (c == '\\' && quoting == Quoting::fish)
            text += "\\\\";
        else if (c == '!' && quoting == Quoting::tcsh)
            text += "\\!";
        else
            text += c;
    }
    return text + "'";
}

// The user's shell, from $SHELL; bash when it is none we know.
const StartupLine& users_shell() {
    const char* path = std::getenv("SHELL");
    std::string_view name = path ? path : "";
    name.remove_prefix(std::min(name.size(), name.find_last_of('/') + 1));
    for (const StartupLine& line : startup_lines)
        if (name == line.shell) return line;
    return startup_lines[0];
}

// Where the integration files were installed: found from where this
// program is, so that an installation under any prefix names its own.
std::string integration_directory() {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    if (length <= 0 || length == sizeof self) return WOX_SHELL_DIR;
    std::string directory(self, length);
    directory.erase(directory.find_last_of('/'));
    // The relative path from the program's directory, one step at a time:
    // a ".." takes the last name off, so the hint shows a plain path.
    std::string_view steps = WOX_SHELL_DIR_FROM_PROGRAM;
    while (!steps.empty()) {
        std::string_view step = steps.substr(0, steps.find('/'));
        steps.remove_prefix(std::min(steps.size(), step.size() + 1));
        if (step == "..")
            directory.erase(std::max<std::size_t>(directory.find_last_of('/'), 1));
        else if (!step.empty() && step != ".")
            (directory.back() == '/' ? directory : directory += '/') += step;
    }
    return directory;
}

void explain_integration() {
    const StartupLine& line = users_shell();
    std::string text = "wox: your shell stays where it was; to let wox move it, add this line to ";
    text += line.startup_file;
    text += " and open a new shell:\n  ";
    text += line.load;
    text += " ";
    text += quoted(integration_directory() + "/" + line.file, line.quoting);
    text += line.after;
    text += "\n";
    host::write_all(STDERR_FILENO, text);
}

// A descriptor number as the integration writes it: decimal, above the
// standard three (those stay the terminal's).
int parse_descriptor(const char* text) {
    if (!text || !*text) return -1;
    long value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9' || value > INT_MAX / 10) return -1;
        value = value * 10 + (*p - '0');
    }
    return value > STDERR_FILENO && value <= INT_MAX ? static_cast<int>(value) : -1;
}

// Only what a command substitution reads from is taken: a pipe, a socket,
// or the unlinked file that ksh93 collects into. A descriptor that a stray
// variable names by chance must not get a path written into a user's file.
bool is_handback_channel(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    bool substitution =
        S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink == 0);
    int flags = fcntl(fd, F_GETFL);
    return substitution && flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// The working directory is known only by its physical path. When the drive
// root is named through a symbolic link ($HOME on a linked disk), the path
// below it is given back through that name, so the shell keeps the path
// its own cd would have kept and the prompt still shows "~".
std::string as_the_user_names_it(const std::string& here, const std::string& drive_root) {
    if (drive_root.empty()) return here;
    std::string root = host::without_extra_slashes(drive_root);
    if (!host::is_plain_absolute(root)) return here;
    char* resolved = realpath(root.c_str(), nullptr);
    if (!resolved) return here;
    std::string physical = resolved;
    std::free(resolved);
    if (physical == root) return here;
    if (here == physical) return root;
    if (physical != "/" && here.compare(0, physical.size() + 1, physical + "/") != 0) return here;
    std::string below = physical == "/" ? here : here.substr(physical.size());
    return root == "/" ? below : root + below;
}

}  // namespace

int take_handback_descriptor() {
    int fd = parse_descriptor(std::getenv(descriptor_variable));
    unsetenv(descriptor_variable);
    if (fd < 0 || !is_handback_channel(fd)) return -1;
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

bool hand_back_directory(const std::string& started_in, int descriptor, const std::string& drive_root) {
    std::string here = host::working_directory();
    // The same directory, though perhaps by another path than at the start.
    if (here.empty() || here == started_in || host::same_directory(here, started_in)) return true;
    if (descriptor < 0) {
        explain_integration();
        return true;
    }
    // A shell that has gone away is no reason to end by SIGPIPE.
    host::BrokenPipesFail gone_is_gone;
    bool written = host::write_all(descriptor, as_the_user_names_it(here, drive_root) + "/");
    close(descriptor);
    return written;
}

}  // namespace wox
