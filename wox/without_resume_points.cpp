// Stand-ins for a platform that keeps no resume points (DOS): the rebuild
// makes none, and a lookup, never offered any, never resumes. The program
// and its string space share one segment there, so the code that would
// never run is left out.
#include "wox/first_match.h"
#include "wox/resume_points.h"

namespace wox {

void make_resume_points() {}

void look_up_from_resume_point(common::Handle, LineView, Reading) { __builtin_unreachable(); }

}  // namespace wox
