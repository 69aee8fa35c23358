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
constexpr std::size_t longest_path = common::longest_command_line - 2;

// "\NAME" in front of the path gathered so far.
Text with_name_in_front(LineView name, const Text& path, common::Site hand_over) {
    if (1 + name.size + path.length() > longest_path) common::fail(Failure::illegal_function_call, hand_over);
    return Text::join(Text::join(Text("\\"), Text(name.data, name.size)), path);
}

Text walk_up(LineView slot, const Ancestry& ancestry, common::Site hand_over) {
    Text path;
    // The kept lines below `above` are the ones still to pass on the way up.
    std::size_t above = ancestry.depth();
    for (;;) {
        std::size_t column = marker_column(slot);
        // A line with no branch marker has no parent to find.
        if (column == 0) common::fail(Failure::illegal_function_call);
        do {
            slot = drop_group(slot);
            if (column == 2) return with_name_in_front(slot, path, hand_over);
        } while (begins_prefix_group(slot));
        path = with_name_in_front(slot, path, hand_over);

        // The parent is the nearest kept line with a smaller column; none
        // means the walk has left the drawing.
        while (above > 0 && ancestry.column(above - 1) >= column) --above;
        if (above == 0) common::fail(Failure::illegal_function_call);
        slot = ancestry.line(--above);
    }
}

}  // namespace

Text jump_path(LineView line, Ancestry& ancestry, common::Site hand_over) {
    // The texts of the path are made while the kept lines are looked at.
    ancestry.hold_still();
    Text path = walk_up(line, ancestry, hand_over);
    ancestry.let_move();
    return path;
}

}  // namespace wox
