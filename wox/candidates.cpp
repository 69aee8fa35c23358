#include "wox/candidates.h"

#include "common/command.h"
#include "common/tree_drawing.h"
#include "wox/candidate_set.h"
#include "wox/index_file.h"
#include "wox/index_reader.h"
#include "wox/jump_path.h"
#include "wox/line_match.h"

namespace wox {

using common::Text;

namespace {

// The index from its first line after the root line, or nothing at all:
// no index, or one that ends before its drawing, offers nothing.
class IndexDrawing {
public:
    IndexDrawing(LineView wanted, Ancestors ancestors)
        : handle_(open_index(WhenAbsent::end_quietly)),
          reader_(handle_, common::platform().read_block_size(), wanted, ancestors) {
        skip_header(reader_, WhenAbsent::end_quietly);
    }
    // Not on the way out of a failure: the frame closes the channel then.
    void close() {
        common::drop_channel(index_channel);
        common::platform().close(handle_);
    }
    IndexDrawing(const IndexDrawing&) = delete;
    IndexDrawing& operator=(const IndexDrawing&) = delete;

    IndexReader& reader() { return reader_; }

private:
    common::Handle handle_;
    IndexReader reader_;
};

// More than a shell can show, and a bound on the memory a one-letter text
// takes on a drive of millions of directories.
constexpr std::size_t most_names = 10000;

// First pass: every name the lookup would match, in order, up to the most
// that are listed. Plain runs hold no line that can match.
void gather(CandidateSet& names, LineView tail) {
    IndexDrawing drawing(tail, Ancestors::not_needed);
    IndexReader& index = drawing.reader();
    while (names.size() < most_names && !index.at_end()) {
        index.pass_plain_run();
        if (index.at_end()) break;
        IndexLine line = index.read_line();
        std::size_t at = match_position(line, tail);
        if (at == no_match) continue;
        LineView name{line.text.data + at, line.text.size - at};
        if (common::can_draw_name(name.data, name.size)) names.add(name);
    }
    drawing.close();
}

// Every name met at `at`, the start of an occurrence of the tail: the
// prefixes of the rest of the line that are names. A name first met here
// in this line has its first occurrence here; after a hyphen, the line is
// where a jump to it goes.
template <class Found>
void meet_names_at(CandidateSet& names, LineView line, std::size_t at, std::size_t tail_size,
                   std::uint32_t line_number, Found found) {
    std::uint32_t hash = CandidateSet::hash_start;
    for (std::size_t k = 0; at + k < line.size; ++k) {
        hash = CandidateSet::hash_step(hash, line.data[at + k]);
        if (k + 1 < tail_size) continue;
        long entry = names.find(line.data + at, k + 1, hash);
        if (entry >= 0 && names.meet(entry, line_number) && at > 0 && line.data[at - 1] == '-' &&
            !names.resolved(entry))
            found(entry);
    }
}

// Second pass: for each name, the first line it matches and the path to it.
// `resolved()` is called after each line that gave names their paths.
template <class Resolved>
void find_paths(CandidateSet& names, LineView tail, Resolved resolved) {
    IndexDrawing drawing(tail, Ancestors::kept);
    IndexReader& index = drawing.reader();
    for (std::uint32_t line_number = 0; names.unresolved() > 0 && !index.at_end(); ++line_number) {
        if (index.pass_plain_run() && index.at_end()) break;
        IndexLine line = index.read_line();
        Text path;
        bool path_known = false;
        for (std::size_t at = find_text(line.text, tail, line.first_wanted); at != no_match;
             at = find_text(line.text, tail, at + 1)) {
            meet_names_at(names, line.text, at, tail.size, line_number, [&](long entry) {
                // A path too long to hand over leaves the name unlisted:
                // a jump to it could only fail.
                bool too_long = false;
                if (!path_known)
                    path = jump_path(line.text, index.ancestry(), common::Site::here(), &too_long);
                path_known = true;
                names.resolve(entry, path);
            });
        }
        if (path_known) resolved();
    }
    drawing.close();
}

bool write_directly(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) common::platform().direct_output(bytes[i]);
    return true;
}

class CandidateList {
public:
    ~CandidateList() { flush(); }
    // A block at a time: the list of thousands of names is most of what a
    // completion writes.
    void put(LineView bytes) {
        while (bytes.size > 0) {
            if (used_ == sizeof buffer_) flush();
            std::size_t room = sizeof buffer_ - used_;
            std::size_t part = bytes.size < room ? bytes.size : room;
            __builtin_memcpy(buffer_ + used_, bytes.data, part);
            used_ += part;
            bytes = LineView{bytes.data + part, bytes.size - part};
        }
    }
    void put(char c) {
        if (used_ == sizeof buffer_) flush();
        buffer_[used_++] = c;
    }
    void flush() {
        std::size_t held = used_;
        used_ = 0;
        // A list that cannot be written whole is not done.
        if (held && !write_candidates(buffer_, held)) common::normal_end(common::status_not_done);
    }

private:
    char buffer_[4096];
    std::size_t used_ = 0;
};

// With no text, every directory the index shows, in its order, each by its
// whole name and the path to it: what a picker offers to choose from. Every
// line of the drawing has a hyphen before a hyphen, so none is passed by.
void list_every_directory() {
    const LineView every_line{"-", 1};
    IndexDrawing drawing(every_line, Ancestors::kept);
    IndexReader& index = drawing.reader();
    CandidateList out;
    while (!index.at_end()) {
        IndexLine line = index.read_line();
        std::size_t name_at = line.marker_column + 2;
        if (line.marker_column > 0 && name_at < line.text.size) {
            LineView name{line.text.data + name_at, line.text.size - name_at};
            bool too_long = false;
            Text path = jump_path(line.text, index.ancestry(), common::Site::here(), &too_long);
            if (!too_long && common::can_draw_name(name.data, name.size) &&
                common::can_draw_path(path.data(), path.length())) {
                out.put(name);
                out.put('\t');
                out.put(LineView{path.data(), path.length()});
                out.put('\n');
            }
        }
    }
    out.flush();
    drawing.close();
}

void list_candidates() {
    Text tail = common::command_tail().upper();
    if (tail.length() == 0) {
        list_every_directory();
        return;
    }
    LineView wanted{tail.data(), tail.length()};
    CandidateSet names;
    gather(names, wanted);
    // Each name as soon as it and every name before it have their paths,
    // which a name has by the line it was gathered from: a list of
    // thousands goes out while it is still being made.
    CandidateList out;
    std::size_t listed = 0;
    auto list_names = [&](bool all) {
        for (; listed < names.size() && (all || names.resolved(static_cast<long>(listed))); ++listed) {
            LineView path = names.path(listed);
            if (!common::can_draw_path(path.data, path.size)) continue;
            out.put(names.name(listed));
            out.put('\t');
            out.put(path);
            out.put('\n');
        }
    };
    find_paths(names, wanted, [&] { list_names(false); });
    list_names(true);
}

}  // namespace

CandidateWriter write_candidates = write_directly;
const common::Program candidates_program = {"WOX     ", list_candidates};

}  // namespace wox
