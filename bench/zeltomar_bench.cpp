// zeltomar's waiting, side by side with bash's `read -rsn1`, the wait for a
// key a user would otherwise reach for: the CPU time each takes while it
// waits ten seconds, and how soon a key press shows on the screen.
//
//   zeltomar_bench [seconds to wait]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds of CPU the process has used, user and system.
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double idle_share(e2e::PtyTerminal& t, int seconds) {
    double before = cpu_seconds(t.pid());
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return (cpu_seconds(t.pid()) - before) / wall;
}

// The bash loop a user might write instead: a key read, then the answer on
// the screen at a fixed place.
e2e::Launch bash_loop() {
    e2e::Launch l;
    l.argv = {"/bin/bash", "-c",
              "printf '\\033[2J'; while read -rsn1 k; do printf '\\033[19;10Hkey %s' \"$k\"; done"};
    return l;
}

e2e::Launch zeltomar() {
    e2e::Launch l;
    l.argv = {ZELTOMAR_PROGRAM};
    return l;
}

// Microseconds from a key to its answer on the screen, over many presses.
std::vector<double> answer_times(e2e::PtyTerminal& t, const std::string& key, int row, int column,
                                 const std::string& answer, int presses) {
    std::vector<double> us;
    for (int i = 0; i < presses; ++i) {
        t.wait_for([&] { return t.asleep(); });
        t.scribble(row, column, std::string(answer.size(), '#'));
        auto start = Clock::now();
        t.type(key);
        t.wait_for([&] { return t.text(row, column, static_cast<int>(answer.size())) == answer; });
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(us.begin(), us.end());
    return us;
}

double at(const std::vector<double>& sorted, double share) {
    return sorted[static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::stoi(argv[1]) : 10;
    const int presses = 200;

    e2e::PtyTerminal z(zeltomar());
    z.wait_for([&] { return z.row(5).find("Press the space bar") != std::string::npos && z.asleep(); });
    e2e::PtyTerminal b(bash_loop());
    b.wait_for([&] { return b.asleep(); });

    std::printf("CPU while waiting %d s for a key (share of one core):\n", seconds);
    double zeltomar_idle = 0, bash_idle = 0;
    std::thread other([&] { bash_idle = idle_share(b, seconds); });
    zeltomar_idle = idle_share(z, seconds);
    other.join();
    std::printf("  zeltomar        %8.4f %%\n  bash read -rsn1 %8.4f %%\n", 100 * zeltomar_idle,
                100 * bash_idle);

    // At the menu an unknown key writes the menu again.
    z.type(" ");
    z.wait_for([&] { return z.row(7).find("stop the timer") != std::string::npos && z.asleep(); });
    z.type(" ");
    z.wait_for([&] { return z.row(19).find("sequence") != std::string::npos && z.asleep(); });
    std::vector<double> zt = answer_times(z, "x", 17, 10, "Press e or esc to exit", presses);
    std::vector<double> bt = answer_times(b, "x", 19, 10, "key x", presses);
    std::printf("Key press to the answer on the screen, %d presses (microseconds):\n", presses);
    std::printf("  %-16s %8s %8s\n", "", "median", "p99");
    std::printf("  %-16s %8.0f %8.0f\n", "zeltomar", at(zt, 0.5), at(zt, 0.99));
    std::printf("  %-16s %8.0f %8.0f\n", "bash read -rsn1", at(bt, 0.5), at(bt, 0.99));
    std::printf("  ratio zeltomar/bash, median: %.2f\n", at(zt, 0.5) / at(bt, 0.5));
    z.type("e");
    z.wait_for_exit();
    return 0;
}
