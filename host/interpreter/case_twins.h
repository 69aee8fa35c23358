// Finding the host entry that a name in capitals stands for.
//
// The listing writes every name in capitals, so "PROJ" may stand for
// "PROJ", "Proj" or "proj", and a directory may hold more than one of
// them. A path is resolved the way the listing orders the drive: at each
// step every directory with the same capitals is tried, in the listing's
// order of siblings (by name, byte for byte, among equal capitals), and the
// search goes back when a later name is not found under one. So every
// directory the index shows is reached, and a path shown twice leads where
// its first line stands.
//
// The exact name is tried first. For a name in capitals that is the
// listing's own order, since a capital sorts before its small letter; for a
// name with small letters (which no listing of ours writes) it is the name
// as written. A name beyond ASCII is the exception: there a small letter
// may sort first, so its twins, the name among them, are always read.
// When the exact name is a directory and the rest of the path is found
// under it, nothing else is looked at: no directory is read. Only
// a miss brings in the other twins, found either by trying each spelling
// in order (cheap for a few letters in a wide directory) or by reading the
// directory once, whichever costs less; both give the same twins in the
// same order.
//
// Where case is ignored (vfat, exfat, ext4's case folding) every spelling
// opens the one entry, and the system would name the directory by the
// capitals it was opened with: there the entry is entered by the name the
// directory holds. A directory that may be entered but not read has its
// twins tried by the spellings worth asking the system for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Whether the name as written is tried before its twins, which follow in
// byte order; if not, it takes its place among them.
bool name_as_written_tried_first(std::string_view name);

// What the last name of a path must be: a directory, or any entry.
enum class Leaf { directory, file };

// The host path below `base` that `names` reach, or nothing when no choice
// of twins reaches them all. The names are single components, none of
// them "", "." or "..". A directory on the way is a real one; one reached
// only through a symbolic link is taken when no real twin reaches the rest,
// by its name as written, and only through links of the user's own or
// root's.
std::optional<std::string> find_case_twins(const std::string& base,
                                           const std::vector<std::string_view>& names, Leaf leaf);

}  // namespace host
