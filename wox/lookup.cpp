/*
 * Reads the index with one reader until a line matches, then runs a `cd` along the path built from
 * that line and the ancestry the reader has gathered. Where the platform has resume points,
 * look_up_from_resume_point does the reading and comes back through jump_to_first_match. Either
 * way the program ends here.
 */
#include "wox/lookup.h"

#include "common/command.h"
#include "common/frame.h"
#include "wox/first_match.h"
#include "wox/index_file.h"
#include "wox/index_reader.h"
#include "wox/jump_path.h"
#include "wox/line_match.h"

namespace wox {

using common::Text;

namespace {

[[noreturn]] void report_no_match() {
    // "Mo", not "No", is meant: the message has always read so.
    common::run_command(Text("Echo Mo Match Found"));
    common::normal_end(common::status_not_done);
}

}  // namespace

FirstMatch read_to_first_match(IndexReader& index, LineView wanted, Reading reading) {
    for (;;) {
        // Most lines cannot match: they only join the ancestry, in bulk.
        if (reading == Reading::in_runs && index.pass_plain_run() && index.at_end()) report_no_match();
        // Taken before the read, which moves the reader on, so `at` is where the line begins.
        std::uint64_t at = index.offset();
        IndexLine line = index.read_line();
        if (match_position(line, wanted) != no_match) return {line, at};
        // Asked only after the match, so that the last line of the index is tested too.
        if (index.at_end()) report_no_match();
    }
}

void jump_to_first_match(IndexReader& index, LineView wanted, Reading reading) {
    IndexLine line = read_to_first_match(index, wanted, reading).line;
    common::Site hand_over = common::Site::here();
    bool moved = common::run_command(
        Text::join(Text("cd"), jump_path(line.text, index.ancestry(), hand_over)), hand_over);
    common::normal_end(moved ? common::status_done : common::status_not_done);
}

void look_up(const Text& tail, Reading reading) {
    // A view of the tail's own bytes: `tail` must stay unchanged while a reader looks for it.
    LineView wanted{tail.data(), tail.length()};
    common::Handle handle = open_index();
    if (common::platform().has_resume_points(handle)) look_up_from_resume_point(handle, wanted, reading);
    IndexReader index(handle, common::platform().read_block_size(), wanted, Ancestors::kept);
    skip_header(index);
    jump_to_first_match(index, wanted, reading);
}

}  // namespace wox
