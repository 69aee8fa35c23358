#include "wox/host/shell_handback.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "host/system_io.h"

namespace wox {

namespace {

struct StartupLine {
    const char* shell;
    const char* startup_file;
    const char* load;  // the command that reads a file of its own language
};

constexpr StartupLine startup_lines[] = {
    {"bash", "~/.bashrc", "."},
    {"zsh", "~/.zshrc", "."},
    {"fish", "~/.config/fish/config.fish", "source"},
};

// The user's shell, from $SHELL; bash when it is none we know.
const StartupLine& users_shell() {
    const char* path = std::getenv("SHELL");
    std::string_view name = path ? path : "";
    name.remove_prefix(std::min(name.size(), name.find_last_of('/') + 1));
    for (const StartupLine& line : startup_lines)
        if (name == line.shell) return line;
    return startup_lines[0];
}

void explain_integration() {
    const StartupLine& line = users_shell();
    std::string text = "wox: your shell stays where it was; to let wox move it, add this line to ";
    text += line.startup_file;
    text += " and open a new shell:\n  ";
    text += line.load;
    text += " \"" WOX_SHELL_DIR "/wox.";
    text += line.shell;
    text += "\"\n";
    host::write_all(STDERR_FILENO, text);
}

void write_file(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    host::write_all(fd, text);
    ::close(fd);
}

}  // namespace

void hand_back_directory(const std::string& started_in) {
    std::string here = host::working_directory();
    if (here.empty() || here == started_in) return;
    const char* file = std::getenv("WOX_DIR_FILE");
    if (file && *file) {
        write_file(file, here);
        return;
    }
    explain_integration();
}

}  // namespace wox
