/*
 * Packs resume points, each an index offset with its chain of lines, into one string of raw
 * values, and unpacks them again. Making runs begin(), then add_point() with its add_line() calls,
 * then end(), all sharing one growing string. Using runs load(), then point_at_or_before(), then
 * line(), each relying on what the one before left in the object. Loaded lines are views into the
 * kept content, so that content must stay untouched as long as the points are in use.
 */
#include "wox/host/resume_file.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"

namespace wox {

namespace {

constexpr std::string_view magic = "wox resume points 1\n";
// Far more than the points of any index take.
constexpr std::size_t largest_file = 64u << 20;

// Values go out in the machine's own byte order and at the width of T, so the type at each call is
// part of the format: the matching take() must use the same one.
template <typename T>
void put(std::string& to, T value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    to.append(bytes, sizeof value);
}

// Takes values off the front of the content; once anything is missing
// every later take fails too.
class Taker {
public:
    explicit Taker(std::string_view rest) : rest_(rest) {}
    template <typename T>
    bool take(T& value) {
        if (rest_.size() < sizeof value) return ok_ = false;
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_.remove_prefix(sizeof value);
        // Not simply true: after an earlier failure a smaller value may still fit and be copied,
        // yet the take must count as failed.
        return ok_;
    }
    bool take(std::string_view& bytes, std::size_t size) {
        if (rest_.size() < size) return ok_ = false;
        bytes = rest_.substr(0, size);
        rest_.remove_prefix(size);
        return ok_;
    }
    bool finished() const { return ok_ && rest_.empty(); }

private:
    std::string_view rest_;
    bool ok_ = true;
};

void put_stamp(std::string& to, const host::FileStamp& s) {
    // Seven values of 64 bits, 56 bytes, in the order take_stamp() reads them back.
    for (std::int64_t v : {std::int64_t(s.device), std::int64_t(s.inode), std::int64_t(s.size),
                           std::int64_t(s.modified.tv_sec), std::int64_t(s.modified.tv_nsec),
                           std::int64_t(s.changed.tv_sec), std::int64_t(s.changed.tv_nsec)})
        put(to, v);
}

bool take_stamp(Taker& from, host::FileStamp& s) {
    std::int64_t v[7];
    for (std::int64_t& each : v)
        if (!from.take(each)) return false;
    s.device = static_cast<dev_t>(v[0]);
    s.inode = static_cast<ino_t>(v[1]);
    s.size = static_cast<off_t>(v[2]);
    s.modified = {static_cast<time_t>(v[3]), static_cast<long>(v[4])};
    s.changed = {static_cast<time_t>(v[5]), static_cast<long>(v[6])};
    return true;
}

// A chain as an ancestry keeps one: columns rising, a line at the root's
// column or less only at its foot, each line a text with its marker in it.
// Seeded so, the ancestry holds exactly these lines.
bool is_chain(const ResumeFile::Point& point) {
    // Columns 0, 4, 8 pass; 4, 4 fails for not rising, and 0, 2 fails because only the foot may
    // stand at 2 or less. An empty chain passes.
    for (std::size_t i = 0; i < point.chain.size(); ++i) {
        auto [text, column] = point.chain[i];
        if (text.size() > common::Text::longest || column > text.size()) return false;
        if (i > 0 && (column <= point.chain[i - 1].second || column <= 2)) return false;
    }
    return true;
}

}  // namespace

void ResumeFile::begin(int fd) {
    making_for_ = host::settled_stamp_of(fd);
    made_.clear();
    made_points_ = 0;
}

void ResumeFile::add_point(std::uint64_t offset) {
    put(made_, offset);
    // Kept as an offset, since later appends may move the string's bytes.
    depth_at_ = made_.size();
    put(made_, std::uint32_t{0});
    ++made_points_;
}

void ResumeFile::add_line(std::string_view text, std::size_t column) {
    // Both numbers must fit in 16 bits, as the casts drop anything higher.
    put(made_, static_cast<std::uint16_t>(column));
    put(made_, static_cast<std::uint16_t>(text.size()));
    made_.append(text);
    std::uint32_t depth;
    // Copied out and back because the depth may be unaligned: after a first point with one line of
    // 5 bytes (8 + 4 + 2 + 2 + 5 = 21), the next depth stands at byte 29.
    std::memcpy(&depth, made_.data() + depth_at_, sizeof depth);
    ++depth;
    std::memcpy(made_.data() + depth_at_, &depth, sizeof depth);
}

void ResumeFile::end(int fd) {
    // A stamp that cannot be taken now compares unequal to the held one, so that too writes
    // nothing.
    if (!making_for_ || made_points_ == 0 || host::stamp_of(fd) != making_for_) return;
    host::write_cache_file(resume_file_name, encoded(*making_for_, made_points_, made_));
}

std::string ResumeFile::encoded(const host::FileStamp& stamp, std::size_t count, std::string_view points) {
    std::string content(magic);
    put_stamp(content, stamp);
    put(content, static_cast<std::uint64_t>(count));
    content.append(points);
    return content;
}

bool ResumeFile::decode(std::string_view content, host::FileStamp& stamp, std::vector<Point>& points) {
    points.clear();
    if (!content.starts_with(magic)) return false;
    Taker from(content.substr(magic.size()));
    std::uint64_t count = 0;
    if (!take_stamp(from, stamp) || !from.take(count)) return false;
    // The count is never used to reserve memory: one that is too large just fails at the first
    // missing value.
    for (std::uint64_t i = 0; i < count; ++i) {
        Point point{0, {}};
        std::uint32_t depth = 0;
        if (!from.take(point.offset) || !from.take(depth)) return false;
        if (point.offset > static_cast<std::uint64_t>(stamp.size)) return false;
        // Offsets must strictly rise, since point_at_or_before() searches them by halves.
        if (!points.empty() && point.offset <= points.back().offset) return false;
        for (std::uint32_t d = 0; d < depth; ++d) {
            std::uint16_t column = 0, size = 0;
            std::string_view text;
            if (!from.take(column) || !from.take(size) || !from.take(text, size)) return false;
            point.chain.emplace_back(text, column);
        }
        if (!is_chain(point)) return false;
        points.push_back(std::move(point));
    }
    return from.finished() && !points.empty();
}

bool ResumeFile::load(int fd, std::uint64_t smallest) {
    std::optional<host::FileStamp> index = host::stamp_of(fd);
    if (!index || static_cast<std::uint64_t>(index->size) < smallest) return false;
    std::optional<std::string> content = host::read_cache_file(resume_file_name, largest_file);
    if (!content) return false;
    // Moved into place before decoding, so that the views decode() makes point into the member and
    // not into a local about to go.
    content_ = std::move(*content);
    host::FileStamp stamp;
    // A failed decode() can leave the points it had read so far, hence the clearing.
    if (!decode(content_, stamp, points_) || !(stamp == *index)) points_.clear();
    return !points_.empty();
}

bool ResumeFile::point_at_or_before(std::uint64_t offset, common::Platform::ResumePoint& point) {
    // With points at 100, 200 and 300, offset 250 or 200 finds 200, while 50 finds none.
    auto after = std::upper_bound(points_.begin(), points_.end(), offset,
                                  [](std::uint64_t at, const Point& p) { return at < p.offset; });
    if (after == points_.begin()) return false;
    found_ = &*(after - 1);
    point = {found_->offset, found_->chain.size()};
    return true;
}

common::Platform::ResumeLine ResumeFile::line(std::size_t i) const {
    auto [text, column] = found_->chain.at(i);
    return {{text.data(), text.size()}, column};
}

}  // namespace wox
