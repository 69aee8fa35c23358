// A live count of the directories found, on standard error, for a walk
// that takes long enough for a person to wonder. Erased when it ends.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace host {

class WalkProgress {
public:
    // Shows nothing unless `wanted`; a walk shorter than the delay shows
    // nothing either.
    WalkProgress(const std::atomic<std::size_t>& found, bool wanted);
    ~WalkProgress();
    WalkProgress(const WalkProgress&) = delete;
    WalkProgress& operator=(const WalkProgress&) = delete;

private:
    void show();
    void erase();

    const std::atomic<std::size_t>& found_;
    std::size_t shown_width_ = 0;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool ending_ = false;  // guarded by mutex_
    std::thread display_;
};

}  // namespace host
