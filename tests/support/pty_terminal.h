// A program run on a pseudo-terminal whose screen is emulated by libvterm,
// so a test reads back exactly what stands in each cell and where the
// cursor is, as a user would see it.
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
    std::string stdin_file;   // standard input from this file instead
    std::string stdout_file;  // standard output into this file instead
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
    // The program sleeps in the kernel: it has drained what was typed ahead
    // and waits for the next key.
    bool asleep() const;
    bool exited() const { return exited_; }
    int wait_status() const { return status_; }
    // The terminal's modes now, and as they were before the program started.
    termios modes() const;
    const termios& original_modes() const { return original_; }

    // The terminal goes away under the program.
    void hang_up();

    // For the emulator's callback.
    void note_visibility(bool visible);

private:
    bool pump(int timeout_ms);
    void reap();

    int master_ = -1;
    int slave_ = -1;  // kept open so the modes can be read after the end
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    termios original_{};
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursor_visible_ = true;
    std::vector<Visibility> visibility_;
};

// The terminal modes a program must leave as it found them.
bool same_modes(const termios& a, const termios& b);

}  // namespace e2e
