// The Linux platform as wox has it: the generic one, and the index's
// resume points kept in a cache file of the user's own.
#pragma once

#include "host/host_platform.h"
#include "wox/host/resume_file.h"

namespace wox {

class WoxPlatform : public host::HostPlatform {
public:
    using HostPlatform::HostPlatform;

    // A lookup reads at most this much with its ancestry; far enough apart
    // that the file stays small next to the index.
    static constexpr std::uint64_t stretch = 256 * 1024;
    std::uint64_t resume_point_stretch() override { return stretch; }
    void begin_resume_points(common::Handle index) override { points_.begin(index); }
    void add_resume_point(std::uint64_t offset) override { points_.add_point(offset); }
    void add_resume_line(common::Bytes text, std::size_t column) override {
        points_.add_line({text.data, text.size}, column);
    }
    void end_resume_points(common::Handle index) override { points_.end(index); }

    // A smaller index has no points: a lookup in it does not look for them.
    bool has_resume_points(common::Handle index) override { return points_.load(index, stretch); }
    bool resume_point_at_or_before(std::uint64_t offset, ResumePoint& point) override {
        return points_.point_at_or_before(offset, point);
    }
    ResumeLine resume_line(std::size_t i) override { return points_.line(i); }

private:
    ResumeFile points_;
};

}  // namespace wox
