// Resume points of a freshly drawn index: places a lookup can read it from
// with the ancestry it would have had there, so that the lines before the
// match need only be scanned, never kept.
#pragma once

namespace wox {

// Reads the index once, as a lookup does that keeps every possible
// ancestor and matches nothing, and hands the platform a point every
// stretch of the file it asks for. A platform that keeps no points is not
// asked; an index that has gone missing or has no drawing gets none.
void make_resume_points();

}  // namespace wox
