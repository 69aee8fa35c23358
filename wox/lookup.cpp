#include "lookup.h"

#include "ancestry.h"
#include "common/command.h"
#include "common/frame.h"
#include "common/scan.h"
#include "common/string_space.h"
#include "index_reader.h"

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
    for (Text item; !(item.length() >= 3 && item.at(2) == ':' && item.at(3) == '.');)
        item = index.read_item();
}

// 1-based position of the first occurrence of needle in line, 0 if none.
std::size_t find_in(LineView line, const Text& needle) {
    std::size_t at = common::find_bytes(line.data, line.size, needle.data(), needle.length());
    return at == line.size ? 0 : at + 1;
}

// A line matches when the first occurrence of the tail follows a hyphen.
// One at column 1 follows nothing, so it is no match either.
bool matches(LineView line, const Text& tail) {
    std::size_t at = find_in(line, tail);
    return at > 1 && line.data[at - 2] == '-';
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

Text backslash_and(LineView name) { return Text::join(Text("\\"), Text(name.data, name.size)); }

// From the matching line up through its ancestors, each name in front of
// the path gathered so far: "\TOOLS\BIN\ZIP".
Text rebuild_path(LineView slot, Ancestry& ancestry) {
    Text path;
    for (;;) {
        std::size_t column = marker_column(slot);
        // A line with no branch marker has no parent to find.
        if (column == 0) common::fail(Failure::illegal_function_call);
        do {
            slot = drop_group(slot);
            if (column == 2) return Text::join(backslash_and(slot), path);
        } while (begins_prefix_group(slot));
        path = Text::join(backslash_and(slot), path);

        ancestry.drop_from(column);
        // Nothing above: the walk has left the drawing.
        if (ancestry.empty()) common::fail(Failure::illegal_function_call);
        slot = ancestry.top();
    }
}

}  // namespace

void look_up(const Text& tail) {
    common::Handle handle = open_index();
    std::size_t block = common::platform().read_block_size();
    IndexReader index(handle, common::string_space().allocate(block), block);
    skip_header(index);

    Ancestry ancestry;
    for (;;) {
        LineView line = index.read_line();
        if (matches(line, tail)) {
            common::run_command(Text::join(Text("cd"), rebuild_path(line, ancestry)));
            common::normal_end();
        }
        // Kept before the end test, which may refill the buffer under it.
        std::size_t column = marker_column(line);
        ancestry.drop_from(column);
        ancestry.keep(line, column);
        if (index.at_end()) {
            common::run_command(Text("Echo Mo Match Found"));
            common::normal_end();
        }
    }
}

}  // namespace wox
