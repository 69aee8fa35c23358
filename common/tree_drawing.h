// The lines of a tree listing in the form the index lookup reads: heading
// lines, the root line ("C:."), then one line per directory, drawn with
// plain ASCII characters and ended with CR LF.
//
// Only the drawing lives here, so that any walk of a directory tree, the
// host's or a DOS one, writes the same bytes.
#pragma once

#include <cstddef>

namespace common {

// Where a directory stands among its siblings: the last one closes the
// branch, so nothing is drawn below it at its level.
enum class Sibling : unsigned char { followed, last };

// Bytes of the heading for any drive letter.
std::size_t heading_size();
// Writes the heading lines and the root line of `drive` ("C:."), each ended
// by CR LF, into out (heading_size() bytes); returns the count.
std::size_t draw_heading(char drive, char* out);

// Bytes of the line of a directory at `depth` (1 directly below the root).
constexpr std::size_t line_size(std::size_t depth, std::size_t name_size) {
    return 4 * depth + name_size + 2;
}

// Writes the line of a directory at `depth`: a group for each ancestor
// level, `ancestors[0]` being the one in the root, then its own branch and
// name and CR LF, into out (line_size() bytes); returns the count.
std::size_t draw_line(const Sibling* ancestors, std::size_t depth, Sibling self, const char* name,
                      std::size_t name_size, char* out);

// Whether a name can stand in a line without being misread: no control
// character or "\" anywhere, and no first character that begins a group.
bool can_draw_name(const char* name, std::size_t size);

}  // namespace common
