#include "wox/resume_points.h"

#include "common/frame.h"
#include "wox/first_match.h"
#include "wox/index_file.h"
#include "wox/index_reader.h"

namespace wox {

namespace {

// No plain run breaks for this, as a hyphen before an LF always breaks
// one anyway: the runs are as long as the lines allow.
constexpr char nothing_wanted[] = "\n";

// The point where the reader stands: a line start right after a plain
// run, whose last line the ancestry holds already.
void hand_point(const IndexReader& index) {
    common::Platform& system = common::platform();
    const Ancestry& chain = index.ancestry();
    system.add_resume_point(index.offset());
    for (std::size_t i = 0; i < chain.depth(); ++i) {
        LineView line = chain.line(i);
        system.add_resume_line(common::Bytes{line.data, line.size}, chain.column(i));
    }
}

// Where in the file the first matching line begins, found with nothing
// kept: at scan speed all the way. No match ends the program.
std::uint64_t first_match_offset(common::Handle handle, LineView wanted, Reading reading) {
    IndexReader index(handle, common::platform().read_block_size(), wanted, Ancestors::not_needed);
    skip_header(index);
    return read_to_first_match(index, wanted, reading).at;
}

void read_from(common::Handle handle, std::uint64_t offset) {
    common::IoResult moved = common::platform().seek(handle, offset);
    if (!moved.ok) common::fail(moved.failure);
}

}  // namespace

void make_resume_points() {
    common::Platform& system = common::platform();
    std::uint64_t stretch = system.resume_point_stretch();
    if (stretch == 0) return;
    common::IoResult opened = system.open_read(index_path);
    if (!opened.ok) return;
    auto handle = static_cast<common::Handle>(opened.value);
    common::open_channel(index_channel, handle);

    system.begin_resume_points(handle);
    {
        IndexReader index(handle, system.read_block_size(), LineView{nothing_wanted, 1}, Ancestors::kept);
        // An index without a drawing gets no points, but is no failure of
        // the rebuild.
        bool drawn = pass_header(index);
        for (std::uint64_t next = stretch; drawn && !index.at_end();) {
            if (index.pass_plain_run()) {
                if (index.offset() >= next && !index.at_end()) {
                    hand_point(index);
                    next = index.offset() + stretch;
                }
                continue;
            }
            index.read_line();
        }
    }
    system.end_resume_points(handle);
}

// The line is found first without its ancestry; then it is read again from
// the last resume point before it, whose lines seed the ancestry as a read
// from the start would have left it there. The first reader is gone before
// the second is made.
void look_up_from_resume_point(common::Handle handle, LineView wanted, Reading reading) {
    common::Platform& system = common::platform();
    std::uint64_t match = first_match_offset(handle, wanted, reading);
    common::Platform::ResumePoint point;
    bool resumed = system.resume_point_at_or_before(match, point);
    read_from(handle, resumed ? point.offset : 0);
    IndexReader index(handle, system.read_block_size(), wanted, Ancestors::kept, resumed ? point.offset : 0);
    if (resumed) {
        for (std::size_t i = 0; i < point.depth; ++i) {
            common::Platform::ResumeLine line = system.resume_line(i);
            index.take_earlier_ancestor(LineView{line.text.data, line.text.size}, line.column);
        }
    } else {
        skip_header(index);
    }
    jump_to_first_match(index, wanted, reading);
}

}  // namespace wox
