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

// Where a path too long to hand over fails; or, with `too_long` given,
// the flag set instead, and no path.
struct WhenTooLong {
    common::Site hand_over;
    bool* too_long;
};

// "\NAME" in front of the path gathered so far; false when it would not fit.
bool put_name_in_front(LineView name, Text& path, WhenTooLong when_too_long) {
    if (1 + name.size + path.length() > longest_path()) {
        if (!when_too_long.too_long) common::fail(Failure::illegal_function_call, when_too_long.hand_over);
        *when_too_long.too_long = true;
        return false;
    }
    path = Text::join(Text::join(Text("\\"), Text(name.data, name.size)), path);
    return true;
}

Text walk_up(LineView slot, const Ancestry& ancestry, WhenTooLong when_too_long) {
    Text path;
    // The kept lines below `above` are the ones still to pass on the way up.
    std::size_t above = ancestry.depth();
    for (;;) {
        std::size_t column = marker_column(slot);
        // A line with no branch marker has no parent to find.
        if (column == 0) common::fail(Failure::illegal_function_call);
        do {
            slot = drop_group(slot);
            if (column == 2) return put_name_in_front(slot, path, when_too_long) ? path : Text();
        } while (begins_prefix_group(slot));
        if (!put_name_in_front(slot, path, when_too_long)) return Text();

        // The parent is the nearest kept line with a smaller column; none
        // means the walk has left the drawing.
        while (above > 0 && ancestry.column(above - 1) >= column) --above;
        if (above == 0) common::fail(Failure::illegal_function_call);
        slot = ancestry.line(--above);
    }
}

}  // namespace

Text jump_path(LineView line, const Ancestry& ancestry, common::Site hand_over, bool* too_long) {
    return walk_up(line, ancestry, WhenTooLong{hand_over, too_long});
}

}  // namespace wox
