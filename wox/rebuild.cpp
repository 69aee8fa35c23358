#include "wox/rebuild.h"

#include "common/command.h"

namespace wox {

// Each line in a run of its own. The "cd\" outlasts its run, so the tree is
// drawn from the root and written there, and the user is left in the root.
void rebuild_index() {
    common::run_command(common::Text("echo Making A New Info Tree"));
    common::run_command(common::Text("cd\\"));
    common::run_command(common::Text("tree/a>treeinfo.wox"));
}

}  // namespace wox
