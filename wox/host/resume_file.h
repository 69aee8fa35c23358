// The index's resume points as wox keeps them on Linux: one cache file of
// the user's own (host/cache_files.h), stamped with the identity of the
// index they were made from.
//
// Why the stamp can be trusted: the index is stamped once the coarse clock
// has passed its change time (host::settled_stamp_of), so any change to it
// after that gives it a later change time, which no user can set back; it
// is read, the points made, and stamped again: if anything changed meanwhile
// nothing is kept. A lookup takes the points only when its own open index
// has exactly the stamped identity, and only from a file no other user
// could have written, whose whole content parses within bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform.h"
#include "host/cache_files.h"

namespace wox {

// The file's name in the cache folder.
constexpr const char* resume_file_name = "resume-points";

class ResumeFile {
public:
    // Making: the index open as `fd`, read from its start.
    void begin(int fd);
    void add_point(std::uint64_t offset);
    void add_line(std::string_view text, std::size_t column);
    // Writes the points when there are any and the index is as it was at
    // begin(); a failure to write is silent.
    void end(int fd);

    // Using: whether the file holds points for the very index open as `fd`;
    // an index smaller than `smallest` has none, and the file is not read.
    bool load(int fd, std::uint64_t smallest);
    bool point_at_or_before(std::uint64_t offset, common::Platform::ResumePoint& point);
    // Line i of the point found last.
    common::Platform::ResumeLine line(std::size_t i) const;

    // The file's content for `count` points made for `stamp` (as
    // add_point() and add_line() put them together), and back.
    struct Point {
        std::uint64_t offset;
        std::vector<std::pair<std::string_view, std::size_t>> chain;
    };
    static std::string encoded(const host::FileStamp& stamp, std::size_t count, std::string_view points);
    static bool decode(std::string_view content, host::FileStamp& stamp, std::vector<Point>& points);

private:
    std::optional<host::FileStamp> making_for_;
    std::string made_;  // the points made so far, as the file holds them
    std::size_t made_points_ = 0;
    std::size_t depth_at_ = 0;  // where the last point's depth stands in made_

    std::string content_;  // what the loaded points' lines are views into
    std::vector<Point> points_;
    const Point* found_ = nullptr;
};

}  // namespace wox
