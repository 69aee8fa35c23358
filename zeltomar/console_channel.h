// The console device "con", written as channel 2: the device shows each
// character at the screen's cursor and moves that cursor on.
#pragma once

#include "common/site.h"
#include "common/text.h"

namespace zeltomar {

// Opens "con" for output as channel 2; a refusal is the failure report.
void open_console_channel(common::Site site = common::Site::here());

// Hands the text to the device one character at a time, then CR LF when
// asked. Every character has reached the device when this returns.
void write_console(const common::Text& text, bool line_end, common::Site site = common::Site::here());

}  // namespace zeltomar
