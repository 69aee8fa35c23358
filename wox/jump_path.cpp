#include "wox/jump_path.h"

#include "common/command.h"
#include "common/frame.h"

namespace wox {

using common::Failure;
using common::Text;

namespace {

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
std::size_t longest_path() { return common::platform().longest_command_line() - 2; }

// Calls `take` with each name on the way up from the line, the line's own
// first; `take` returns false to stop there, and so does this.
template <class Take>
bool for_each_name_up(LineView slot, const Ancestry& ancestry, Take take) {
    // The kept lines below `above` are the ones still to pass on the way up.
    std::size_t above = ancestry.depth();
    for (;;) {
        std::size_t column = marker_column(slot);
        // A line with no branch marker has no parent to find.
        if (column == 0) common::fail(Failure::illegal_function_call);
        do {
            slot = drop_group(slot);
            if (column == 2) return take(slot);
        } while (begins_prefix_group(slot));
        if (!take(slot)) return false;

        // The parent is the nearest kept line with a smaller column; none
        // means the walk has left the drawing.
        while (above > 0 && ancestry.column(above - 1) >= column) --above;
        if (above == 0) common::fail(Failure::illegal_function_call);
        slot = ancestry.line(--above);
    }
}

}  // namespace

// The walk is made twice: once to measure the path, failing where the
// drawing breaks or the path grows too long, then to write it, each
// "\NAME" in front of the names after it, into a text of its length.
Text jump_path(LineView line, const Ancestry& ancestry, common::Site hand_over, bool* too_long) {
    const std::size_t longest = longest_path();
    std::size_t length = 0;
    bool fits = for_each_name_up(line, ancestry, [&](LineView name) {
        if (1 + name.size + length > longest) {
            if (!too_long) common::fail(Failure::illegal_function_call, hand_over);
            *too_long = true;
            return false;
        }
        length += 1 + name.size;
        return true;
    });
    if (!fits) return Text();
    return Text::filled(length, [&](char* path) {
        std::size_t front = length;
        for_each_name_up(line, ancestry, [&](LineView name) {
            front -= name.size;
            for (std::size_t i = 0; i < name.size; ++i) path[front + i] = name.data[i];
            path[--front] = '\\';
            return true;
        });
    });
}

}  // namespace wox
