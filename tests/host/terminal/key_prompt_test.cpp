// wox's key prompt on a real pseudo-terminal: one whole key, however it
// arrives, and nothing of it left for the shell.
#include "host/terminal/key_prompt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the prompt's process found in the terminal's input after the key,
// or "modes" when it left them changed.
std::string after_the_prompt(const std::vector<std::string>& pieces) {
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "no pty";
    int report[2];
    if (pipe(report) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(master);
        close(report[0]);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        termios found;
        tcgetattr(slave, &found);
        host::wait_for_any_key();
        termios now;
        tcgetattr(slave, &now);
        std::string left = now.c_lflag == found.c_lflag ? "" : "modes";
        fcntl(slave, F_SETFL, O_NONBLOCK);
        // Canonical again: what is left arrives as a line once ended.
        char buffer[64];
        for (int i = 0; i < 20; ++i) {
            ssize_t n = read(slave, buffer, sizeof buffer);
            if (n > 0) left.append(buffer, static_cast<std::size_t>(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        [[maybe_unused]] ssize_t w = write(report[1], left.data(), left.size());
        _exit(0);
    }
    close(report[1]);
    close(slave);
    // Until the prompt reads, what is typed would be dropped as typed ahead.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const std::string& piece : pieces) {
        [[maybe_unused]] ssize_t w = write(master, piece.data(), piece.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Ends a line, so a canonical read returns whatever was left.
    [[maybe_unused]] ssize_t w = write(master, "\n", 1);
    std::string left;
    char buffer[64];
    ssize_t n;
    while ((n = read(report[0], buffer, sizeof buffer)) > 0) left.append(buffer, static_cast<std::size_t>(n));
    waitpid(child, nullptr, 0);
    close(report[0]);
    close(master);
    return left;
}

TEST(KeyPrompt, OneWholeKeyNothingLeftForTheShell) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a letter", {"x"}},
        {"F5 in two reads", {"\033[1", "5~"}},
        {"Alt-x in two reads", {"\033", "x"}},
        // no flow control: keys like any other
        {"Ctrl-S", {"\x13"}},
        {"Ctrl-Q", {"\x11"}},
    };
    for (const Case& c : cases) EXPECT_EQ(after_the_prompt(c.pieces), "\n") << c.what;
}

// Ended by a signal while it waits: the modes as found, and the shell's
// next words on a line of their own, not after the prompt.
TEST(KeyPrompt, EndSignalLeavesTheModesAndAFreshLine) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios found;
    tcgetattr(slave, &found);
    found.c_oflag &= static_cast<tcflag_t>(~ONLCR);  // the bytes as written
    tcsetattr(slave, TCSANOW, &found);
    pid_t child = fork();
    if (child == 0) {
        close(master);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        host::wait_for_any_key();
        _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    termios now;
    tcgetattr(slave, &now);
    EXPECT_EQ(now.c_lflag, found.c_lflag);
    EXPECT_EQ(now.c_iflag, found.c_iflag);
    std::string shown;
    char buffer[64];
    pollfd out{master, POLLIN, 0};
    while (poll(&out, 1, 100) > 0) {
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(shown, "\r\n");
    close(slave);
    close(master);
}

}  // namespace
