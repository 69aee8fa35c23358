#include "host/listing/tree_listing.h"

#include <unistd.h>

#include <cerrno>
#include <span>
#include <vector>

#include "common/tree_drawing.h"
#include "host/capitals.h"
#include "host/listing/tree_walk.h"
#include "host/listing/walk_progress.h"

namespace host {

namespace {

using common::Sibling;

// Collects lines and writes them in big blocks; after the first failed
// write it takes no more.
class BlockWriter {
public:
    explicit BlockWriter(int fd) : fd_(fd), buffer_(block_size) {}

    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

    // Room for `count` bytes more, at the returned place.
    char* reserve(std::size_t count) {
        if (used_ + count > buffer_.size()) flush();
        if (count > buffer_.size()) buffer_.resize(count);
        return buffer_.data() + used_;
    }
    void commit(std::size_t count) { used_ += count; }

    void flush() {
        for (std::size_t done = 0; done < used_ && !failed();) {
            ssize_t n = write(fd_, buffer_.data() + done, used_ - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
                error_ = errno;
            else
                done += static_cast<std::size_t>(n);
        }
        used_ = 0;
    }

private:
    static constexpr std::size_t block_size = 256 * 1024;
    int fd_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

class ListingDrawer {
public:
    ListingDrawer(TreeWalk& walk, BlockWriter& out) : walk_(walk), out_(out) {}

    void heading() {
        char* at = out_.reserve(common::heading_size());
        out_.commit(common::draw_heading('C', at));
    }

    // Depth first: each directory's line, then everything below it. The
    // way down is a list of its own, so that no depth is too deep.
    void tree() {
        walk_.wait_until_read(walk_.root());
        levels_.push_back({&walk_.root(), 0});
        while (!levels_.empty() && !out_.failed()) {
            Level& level = levels_.back();
            if (level.next == level.dir->count) {
                walk_.forget_below(*level.dir);
                levels_.pop_back();
                if (!ancestors_.empty()) ancestors_.pop_back();
                continue;
            }
            WalkedDir& child = level.dir->children[level.next++];
            Sibling self = level.next == level.dir->count ? Sibling::last : Sibling::followed;
            line(self, child.name);
            walk_.wait_until_read(child);
            if (child.count == 0) continue;
            ancestors_.push_back(self);
            levels_.push_back({&child, 0});
        }
    }

private:
    struct Level {
        WalkedDir* dir;
        std::size_t next;  // the next child to draw
    };

    // The drive shows its names in capitals. An ASCII name keeps its
    // length, so it is drawn and then made capitals in place.
    void line(Sibling self, const std::string& name) {
        if (!is_ascii(name)) {
            draw(self, in_capitals(name));
            return;
        }
        char* drawn = draw(self, name);
        for (char& c : std::span(drawn, name.size())) c = ascii_upper(c);
    }

    // Where the name stands in the line drawn, until the next one.
    char* draw(Sibling self, std::string_view name) {
        std::size_t depth = ancestors_.size() + 1;
        char* at = out_.reserve(common::line_size(depth, name.size()));
        std::size_t size = common::draw_line(ancestors_.data(), depth, self, name.data(), name.size(), at);
        out_.commit(size);
        return at + size - name.size() - 2;
    }

    TreeWalk& walk_;
    BlockWriter& out_;
    std::vector<Level> levels_;
    std::vector<Sibling> ancestors_;
};

}  // namespace

int draw_tree(const std::string& host_dir, int out_fd, bool show_progress) {
    return draw_tree(host_dir, out_fd, show_progress, WalkSettings{});
}

int draw_tree(const std::string& host_dir, int out_fd, bool show_progress, const WalkSettings& settings) {
    TreeWalk walk(host_dir, settings);
    if (int error = walk.begin()) return error;

    // A count among the lines of the listing itself would only garble them.
    bool counting = show_progress && isatty(STDERR_FILENO) && !isatty(out_fd);
    WalkProgress progress(walk.found(), counting);

    BlockWriter out(out_fd);
    ListingDrawer drawing(walk, out);
    drawing.heading();
    drawing.tree();
    out.flush();
    if (int error = walk.shortage()) return error;
    if (out.failed()) return out.error();
    // The record is only ever a help: one that cannot be kept is not missed.
    if (settings.record_fd >= 0) walk.write_record(settings.record_fd);
    return 0;
}

}  // namespace host
