// A live count of the directories found, on standard error, for a walk
// that takes long enough for a person to wonder. Erased when it ends.
//
// Ctrl-C ends the walk too, but not before the count is erased: while a
// count may show, the signal is only noted, and the display erases the count
// and then ends the process by the signal's default action, so whoever
// waits for the process still sees it interrupted.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

namespace host {

class WalkProgress {
public:
    // Shows nothing, and leaves Ctrl-C alone, unless `wanted`; a walk
    // shorter than the delay shows nothing either.
    WalkProgress(const std::atomic<std::size_t>& found, bool wanted);
    ~WalkProgress();
    WalkProgress(const WalkProgress&) = delete;
    WalkProgress& operator=(const WalkProgress&) = delete;

private:
    void show();
    // Waits for the walk's end or a Ctrl-C, at most `time`; whether either came.
    bool stopped_within(std::chrono::milliseconds time) const;
    void draw();
    void erase();

    const std::atomic<std::size_t>& found_;
    std::size_t shown_width_ = 0;
    std::atomic<bool> ending_{false};
    std::thread display_;
};

}  // namespace host
