#include "wox/jump_path.h"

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

Text backslash_and(LineView name) { return Text::join(Text("\\"), Text(name.data, name.size)); }

}  // namespace

Text jump_path(LineView slot, const Ancestry& ancestry) {
    Text path;
    // The kept lines below `above` are the ones still to pass on the way up.
    std::size_t above = ancestry.depth();
    for (;;) {
        std::size_t column = marker_column(slot);
        // A line with no branch marker has no parent to find.
        if (column == 0) common::fail(Failure::illegal_function_call);
        do {
            slot = drop_group(slot);
            if (column == 2) return Text::join(backslash_and(slot), path);
        } while (begins_prefix_group(slot));
        path = Text::join(backslash_and(slot), path);

        // The parent is the nearest kept line with a smaller column; none
        // means the walk has left the drawing.
        while (above > 0 && ancestry.column(above - 1) >= column) --above;
        if (above == 0) common::fail(Failure::illegal_function_call);
        slot = ancestry.line(--above);
    }
}

}  // namespace wox
