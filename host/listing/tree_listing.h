// The host's tree-listing command, "TREE /A": the tree of a directory as
// drive C: shows it, in the form the index lookup reads.
#pragma once

#include <string>

#include "host/listing/walk_settings.h"

namespace host {

// Draws the tree of `host_dir` into `out_fd`: heading, root line, then one
// line per directory, depth first, siblings sorted by their names in
// capitals, every line ended by CR LF. With `show_progress`, a long walk
// shows a count on standard error when that is a terminal and the listing
// goes elsewhere; the count is erased at the end, and before a Ctrl-C ends
// the process. Returns 0, or the errno of a failed open of `host_dir`
// (nothing is written then) or of a failed write, or mounts_unknown
// (pruned_mounts.h) when the mounts below cannot be known (nothing is
// written either).
int draw_tree(const std::string& host_dir, int out_fd, bool show_progress);
// The same with the walk's reads shared out another way, or some of the
// tree left out.
int draw_tree(const std::string& host_dir, int out_fd, bool show_progress, const WalkSettings& settings);

}  // namespace host
