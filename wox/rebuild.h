// The index rebuild: the command interpreter draws the drive afresh.
#pragma once

namespace wox {

// Whether every command went well, as far as the interpreter tells.
bool rebuild_index();

}  // namespace wox
