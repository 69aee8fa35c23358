/*
 * Opens the index and moves a reader past its header, taking the root line too, so reading
 * continues right behind it.
 */
#include "wox/index_file.h"

#include "common/frame.h"

namespace wox {

common::Handle open_index(WhenAbsent absent) {
    common::IoResult opened = common::platform().open_read(index_path);
    // Any failure to open counts as absent here, not only a missing file.
    if (!opened.ok && absent == WhenAbsent::end_quietly) common::normal_end();
    if (!opened.ok) common::fail(opened.failure);
    auto handle = static_cast<common::Handle>(opened.value);
    common::open_channel(index_channel, handle);
    return handle;
}

namespace {

// The size test comes first: the loops below start with an empty item whose data is null.
bool is_root_line(LineView item) { return item.size >= 3 && item.data[1] == ':' && item.data[2] == '.'; }

}  // namespace

void skip_header(IndexReader& index, WhenAbsent absent) {
    for (LineView item{nullptr, 0}; !is_root_line(item);) {
        if (absent == WhenAbsent::end_quietly && index.at_end()) common::normal_end();
        item = index.read_item();
    }
}

bool pass_header(IndexReader& index) {
    for (LineView item{nullptr, 0}; !is_root_line(item);) {
        // Asked before each read, since read_item() fails when only blanks are left.
        if (index.only_blanks_left()) return false;
        item = index.read_item();
    }
    return true;
}

}  // namespace wox
