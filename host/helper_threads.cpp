/*
 * Shares one call of work between the calling thread and helpers that sleep between rounds. Under
 * lock_, run publishes the work and raises round_; serve wakes, runs it unlocked and counts busy_
 * down, and run returns at zero. That wait keeps the pointer in work_ valid.
 */
#include "host/helper_threads.h"

#include <algorithm>

#include "host/signals.h"

namespace host {

HelperThreads::~HelperThreads() {
    {
        std::lock_guard<std::mutex> held(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void HelperThreads::start() {
    if (started_) return;
    started_ = true;
    // Stopping at the first failure keeps the indices gapless, which the test against asked_
    // relies on.
    for (unsigned i = 0; i < wanted_; ++i)
        if (!start_helper(threads_, [this, i] { serve(i); })) break;
}

unsigned HelperThreads::participants(unsigned count) {
    if (count > 1) start();
    // With 3 helpers, a count of 8 gives 4 and a count of 0 gives 1.
    return std::clamp(count, 1u, static_cast<unsigned>(threads_.size()) + 1);
}

void HelperThreads::run(unsigned count, const std::function<void()>& work) {
    unsigned helpers = participants(count) - 1;
    if (helpers > 0) {
        std::lock_guard<std::mutex> held(lock_);
        work_ = &work;
        asked_ = helpers;
        busy_ = helpers;
        ++round_;
        wake_.notify_all();
    }
    work();
    if (helpers > 0) {
        std::unique_lock<std::mutex> held(lock_);
        done_.wait(held, [&] { return busy_ == 0; });
    }
}

void HelperThreads::serve(unsigned index) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> held(lock_);
    for (;;) {
        wake_.wait(held, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        // Copied, not incremented: a helper that slept through rounds it had no part in joins just
        // the latest.
        seen = round_;
        if (index >= asked_) continue;
        const std::function<void()>& work = *work_;
        held.unlock();
        work();
        held.lock();
        if (--busy_ == 0) done_.notify_one();
    }
}

}  // namespace host
