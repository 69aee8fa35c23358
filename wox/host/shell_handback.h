// A shell cannot be moved by a program it runs. The shell integration
// (shell/) runs wox inside a command substitution with $WOX_DIR_FD naming
// the write end of its pipe, and changes to the directory that wox writes
// there once wox has ended, as file managers hand their last directory back.
// No temporary file and no helper process: the jump is the one process.
#pragma once

#include <string>

namespace wox {

// At start: the descriptor the integration handed over, or -1 without one.
// The variable is taken out of the environment and the descriptor closed on
// exec, so no command wox runs can hold the shell's pipe open.
int take_handback_descriptor();

// At the end of a run: when it left the directory it started in, writes
// where it is now, followed by one "/" so that the shell's stripping of
// trailing newlines cannot shorten a name; without the integration, says
// on standard error how to load it. Below the drive's root, the path is
// given through the root's own name, links and all. False when the shell
// could not be told.
bool hand_back_directory(const std::string& started_in, int descriptor, const std::string& drive_root);

}  // namespace wox
