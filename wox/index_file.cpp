#include "wox/index_file.h"

#include "common/frame.h"

namespace wox {

using common::Text;

common::Handle open_index() {
    common::IoResult opened = common::platform().open_read(index_path);
    if (!opened.ok) common::fail(opened.failure);
    auto handle = static_cast<common::Handle>(opened.value);
    common::open_channel(index_channel, handle);
    return handle;
}

void skip_header(IndexReader& index) {
    for (Text item; !(item.length() >= 3 && item.at(2) == ':' && item.at(3) == '.');)
        item = index.read_item();
}

}  // namespace wox
