// The index rebuild: the command interpreter draws the drive afresh.
#pragma once

namespace wox {

void rebuild_index();

}  // namespace wox
