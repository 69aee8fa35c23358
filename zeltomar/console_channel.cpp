#include "zeltomar/console_channel.h"

#include "common/frame.h"

namespace zeltomar {

namespace {

constexpr int console_channel = 2;

// Console output that comes one byte short counts as done: the byte is
// simply lost. A failure or any larger shortfall is a device error.
bool accepted(const common::IoResult& r, std::size_t count) { return r.ok && r.value + 1 >= count; }

void hand_over(char c, common::Site site) {
    common::Handle h = common::channel_handle(console_channel);
    if (accepted(common::platform().write(h, &c, 1), 1)) return;
    // Closed before the report, so the report's own closing writes nothing more to it.
    common::platform().close(h);
    common::drop_channel(console_channel);
    common::fail(common::Failure::device_io_error, site);
}

}  // namespace

void open_console_channel(common::Site site) {
    common::IoResult r = common::platform().open_console_device();
    if (!r.ok) common::fail(r.failure, site);
    common::open_channel(console_channel, static_cast<common::Handle>(r.value));
}

void write_console(const common::Text& text, bool line_end, common::Site site) {
    for (std::size_t i = 1; i <= text.length(); ++i) hand_over(text.at(i), site);
    if (!line_end) return;
    hand_over('\r', site);
    hand_over('\n', site);
}

}  // namespace zeltomar
