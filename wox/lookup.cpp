#include "wox/lookup.h"

#include "common/command.h"
#include "common/frame.h"
#include "wox/ancestry.h"
#include "wox/index_reader.h"
#include "wox/scan.h"

namespace wox {

using common::Failure;
using common::Text;

namespace {

constexpr int index_channel = 1;

common::Handle open_index() {
    common::IoResult opened = common::platform().open_read("\\treeinfo.wox");
    if (!opened.ok) common::fail(opened.failure);
    auto handle = static_cast<common::Handle>(opened.value);
    common::open_channel(index_channel, handle);
    return handle;
}

// Header items are passed over up to the root line, such as "C:.".
void skip_header(IndexReader& index) {
    for (LineView item{nullptr, 0}; !(item.size >= 3 && item.data[1] == ':' && item.data[2] == '.');)
        item = index.read_item();
}

// A line matches when the first occurrence of the tail follows a hyphen.
// One at column 1 follows nothing, so it is no match either. The reader has
// found where the tail's first byte first stands, so most lines are done
// with at once.
bool matches(const IndexLine& line, const Text& tail) {
    const char* text = line.text.data;
    std::size_t size = line.text.size, n = tail.length();
    for (std::size_t at = line.first_wanted; at + n <= size;) {
        std::size_t k = 1;
        while (k < n && text[at + k] == tail.data()[k]) ++k;
        if (k == n) return at > 0 && text[at - 1] == '-';
        ++at;
        at += find_byte(text + at, size - at, tail.at(1));
    }
    return false;
}

bool begins_prefix_group(LineView slot) {
    if (slot.size == 0) return false;
    char c = slot.data[0];
    return c == '|' || c == ' ' || c == '\\' || c == '+';
}

LineView drop_group(LineView slot) {
    if (slot.size < 4) common::fail(Failure::illegal_function_call);
    return LineView{slot.data + 4, slot.size - 4};
}

// "cd" and the path must fit one command line. A longer path could never
// be handed over, so it fails as the hand-over would, before any text of
// that length is made: a long name cannot run the text storage out.
constexpr std::size_t longest_path = common::longest_command_line - 2;

// "\NAME" in front of the path gathered so far.
Text with_name_in_front(LineView name, const Text& path, common::Site site) {
    if (1 + name.size + path.length() > longest_path) common::fail(Failure::illegal_function_call, site);
    return Text::join(Text::join(Text("\\"), Text(name.data, name.size)), path);
}

// From the matching line up through its ancestors, each name in front of
// the path gathered so far: "\TOOLS\BIN\ZIP".
Text rebuild_path(LineView slot, Ancestry& ancestry, common::Site site) {
    Text path;
    for (;;) {
        std::size_t column = marker_column(slot);
        // A line with no branch marker has no parent to find.
        if (column == 0) common::fail(Failure::illegal_function_call);
        do {
            slot = drop_group(slot);
            if (column == 2) return with_name_in_front(slot, path, site);
        } while (begins_prefix_group(slot));
        path = with_name_in_front(slot, path, site);

        ancestry.drop_from(column);
        // Nothing above: the walk has left the drawing.
        if (ancestry.empty()) common::fail(Failure::illegal_function_call);
        slot = ancestry.top();
    }
}

[[noreturn]] void no_match() {
    // "Mo", not "No", is meant: the message has always read so.
    common::run_command(Text("Echo Mo Match Found"));
    common::normal_end();
}

}  // namespace

void look_up(const Text& tail) {
    IndexReader index(open_index(), common::platform().read_block_size(),
                      LineView{tail.data(), tail.length()});
    skip_header(index);

    Ancestry ancestry;
    ancestry.follow(index);
    for (;;) {
        // Most lines cannot match: they only join the ancestry, in bulk.
        PlainRun plain = index.take_plain_run();
        if (plain.lines.size > 0) {
            ancestry.keep_run(plain);
            if (index.at_end()) no_match();
        }
        IndexLine line = index.read_line();
        if (matches(line, tail)) {
            ancestry.hold_still();
            common::Site hand_over = common::Site::here();
            common::run_command(Text::join(Text("cd"), rebuild_path(line.text, ancestry, hand_over)),
                                hand_over);
            common::normal_end();
        }
        ancestry.keep(line.text, line.marker_column);
        if (index.at_end()) no_match();
    }
}

}  // namespace wox
