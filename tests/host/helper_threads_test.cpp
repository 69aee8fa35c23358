// Helpers kept from one piece of work to the next: each piece is done by
// as many threads as were asked for, all of them at once, and is over
// when run returns.
#include "host/helper_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(HelperThreads, EachRunIsDoneByTheThreadsAskedForAllAtOnceAndEndsWithThem) {
    host::HelperThreads helpers(5);
    for (unsigned round = 0; round < 200; ++round) {
        unsigned asked = 1 + round % 8;  // more than there are helpers, too
        unsigned threads = helpers.participants(asked);
        ASSERT_EQ(threads, std::min(asked, 6u));
        // Every participant meets every other at the barrier: one that
        // never came would leave the rest waiting.
        std::barrier all_here(static_cast<std::ptrdiff_t>(threads));
        std::atomic<unsigned> calls{0};
        std::vector<int> written(threads, 0);
        std::mutex lock;
        std::set<std::thread::id> seen;
        helpers.run(threads, [&] {
            unsigned mine = calls.fetch_add(1);
            all_here.arrive_and_wait();
            written[mine] = static_cast<int>(round) + 1;
            std::lock_guard<std::mutex> held(lock);
            seen.insert(std::this_thread::get_id());
        });
        // Everything each call wrote is there once run has returned.
        EXPECT_EQ(calls.load(), threads);
        EXPECT_EQ(seen.size(), threads);
        for (int w : written) EXPECT_EQ(w, static_cast<int>(round) + 1);
    }
}

TEST(HelperThreads, WithoutHelpersTheCallerDoesTheWorkAlone) {
    host::HelperThreads none(0);
    EXPECT_EQ(none.participants(8), 1u);
    std::thread::id caller = std::this_thread::get_id(), worker;
    none.run(8, [&] { worker = std::this_thread::get_id(); });
    EXPECT_EQ(worker, caller);
}

}  // namespace
