#include "wox/rebuild.h"

#include "common/command.h"
#include "wox/resume_points.h"

namespace wox {

// Each line in a run of its own, whatever became of the one before. The
// "cd\" outlasts its run, so the tree is drawn from the root and written
// there, and the user is left in the root. A new index gets its resume
// points, where the platform keeps them.
bool rebuild_index() {
    bool shown = common::run_command(common::Text("echo Making A New Info Tree"));
    bool at_root = common::run_command(common::Text("cd\\"));
    bool drawn = common::run_command(common::Text("tree/a>treeinfo.wox"));
    bool well = shown && at_root && drawn;
    if (well) make_resume_points();
    return well;
}

}  // namespace wox
