// A program run on a pseudo-terminal whose screen is emulated by libvterm,
// so a test reads back exactly what stands in each cell and where the
// cursor is, as a user would see it. It runs as a shell runs a job: in a
// process group of its own, in front, its parent (standing in for the
// shell) in the same session, so job-control stops really stop it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

struct Launch {
    std::vector<std::string> argv;
    std::vector<std::string> env;  // added to the environment, NAME=value
    int rows = 25;
    int columns = 80;
    std::string stdin_file;        // standard input from this file instead
    std::string stdout_file;       // standard output into this file instead
    bool stdout_blocked = false;   // standard output a full pipe nobody reads
    bool stdout_terminal = false;  // standard output another terminal
    bool background = false;       // started as with "&": the shell stays in front
    std::vector<int> closed;       // descriptors closed, as by "<&-" or ">&-"
};

class PtyTerminal {
public:
    explicit PtyTerminal(const Launch& launch);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Bytes as the keyboard sends them.
    void type(const std::string& bytes);
    // Writes into the emulated screen only, as if something else had drawn
    // there; the cursor is put back. The program does not see it.
    void scribble(int row, int column, const std::string& text);

    // Reads the program's output until the condition holds; false on timeout.
    bool wait_for(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until the program has ended; false on timeout.
    bool wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // 1-based, as the program counts.
    std::string row(int r) const;  // trailing blanks cut
    std::string text(int r, int column, int length) const;
    // The whole screen and the cursor, for a failure message.
    std::string picture() const;
    int cursor_row() const;
    int cursor_column() const;
    bool cursor_visible() const { return cursor_visible_; }
    // The screen's first row as it stood each time the cursor was shown or hidden.
    struct Visibility {
        bool visible;
        std::string first_row;
    };
    const std::vector<Visibility>& visibility_changes() const { return visibility_; }

    pid_t pid() const { return pid_; }
    // The program sleeps in the kernel waiting for input (or for a blocked
    // write to drain, which it polls for): it has drained what was typed
    // ahead and waits for the next key.
    bool asleep() const;
    bool exited() const { return exited_; }
    int wait_status() const { return status_; }
    // The terminal's modes now, and as they were before the program started.
    termios modes() const;
    const termios& original_modes() const { return original_; }

    // The terminal goes away under the program.
    void hang_up();
    // The terminal changes its size, as a window does; SIGWINCH follows.
    void resize(int rows, int columns);
    // As the shell's fg: the program's job in front, and continued.
    void bring_to_front();
    // Stopped by job control, as the last report of its state says.
    bool stopped() const { return stopped_; }
    // Every byte the program wrote to this terminal, in order.
    const std::string& output() const { return output_; }
    // What reached the other terminal on standard output, as bytes.
    const std::string& other_terminal_output() const { return other_output_; }

    // For the emulator's callback.
    void note_visibility(bool visible);

private:
    bool pump(int timeout_ms);
    void reap();
    void start(const Launch& launch);

    int master_ = -1;
    int slave_ = -1;  // kept open so the modes can be read after the end
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    bool stopped_ = false;
    pid_t shell_ = -1;
    int reports_ = -1;  // the stand-in shell's wait statuses of the program
    int blocked_reader_ = -1;
    int other_master_ = -1;
    std::string output_;
    std::string other_output_;
    termios original_{};
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursor_visible_ = true;
    std::vector<Visibility> visibility_;
};

// The terminal modes a program must leave as it found them.
bool same_modes(const termios& a, const termios& b);

}  // namespace e2e
