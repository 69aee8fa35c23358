// A shell cannot be moved by a program it runs. The shell integration
// (shell/) runs wox with $WOX_DIR_FILE naming a file, and changes to the
// directory found there once wox has ended, as file managers do.
#pragma once

#include <string>

namespace wox {

// At the end of a run: when it left the directory it started in, writes
// where it is now into $WOX_DIR_FILE, exactly and with nothing after it;
// without the integration, says on standard error how to load it.
void hand_back_directory(const std::string& started_in);

}  // namespace wox
