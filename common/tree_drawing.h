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

// Whether a name can stand in a line without being misread, and be shown
// on a terminal as nothing but itself: no "\" or "/" anywhere, no first
// character that begins a group, and no control character: none of C0,
// no DEL, and no C1 in the form UTF-8 gives them (C2 80 to C2 9F). A byte
// 80 to 9F on its own is no character in UTF-8, and a letter in the PC's
// code page (as 9A is "Ü"), so it stays.
//
// The one rule for a name: the listing leaves out every other name with
// all below it, the completion does not offer a name or a path through
// one, and the drive does not go through one.
bool can_draw_name(const char* name, std::size_t size);

// Whether a path of such names, each after a "\" ("\TOOLS\BIN"), holds
// only names that can be drawn.
bool can_draw_path(const char* path, std::size_t size);

}  // namespace common
