// Host paths as the drive, the interpreter's redirection, the working
// directory and the hand-back to the shell take them apart and put them
// together: plain text, no look at the file system.
#pragma once

#include <string>
#include <string_view>

namespace host {

// `name` below the directory `dir`.
std::string joined(const std::string& dir, std::string_view name);

// The directory a path lies in: "/" for one just below the root, "." for a
// bare name.
std::string directory_of(const std::string& path);

// The last component of a path.
std::string name_of(const std::string& path);

// "a//b/" as "a/b"; the root stays "/".
std::string without_extra_slashes(std::string_view path);

// A path the shell's own cd takes literally: absolute, no "." or "..".
bool is_plain_absolute(const std::string& path);

}  // namespace host
