// Threads kept for work shared out again and again. Starting and ending
// threads for each piece of work costs more here than much of the work:
// completion shares out the paths of each round of its list, and then its
// lines.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

class HelperThreads {
public:
    // Up to `count` helpers, started when first asked for.
    explicit HelperThreads(unsigned count) : wanted_(count) {}
    ~HelperThreads();
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    // Starts the helpers now, so that the first work does not wait for them.
    void start();
    // How many threads `run(count, ...)` calls its work on, the caller's own
    // among them: fewer than `count` when the system gave fewer helpers.
    unsigned participants(unsigned count);
    // Calls `work()` on that many threads at once and returns when every
    // call has returned.
    void run(unsigned count, const std::function<void()>& work);

private:
    void serve(unsigned index);

    unsigned wanted_;
    bool started_ = false;
    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void()>* work_ = nullptr;
    unsigned asked_ = 0;  // helpers that take part in this round
    unsigned busy_ = 0;   // of those, the ones still at work
    std::uint64_t round_ = 0;
    bool stopping_ = false;
};

}  // namespace host
