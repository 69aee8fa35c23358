// Opening the tree index and passing over its header.
#pragma once

#include "common/platform.h"
#include "wox/index_reader.h"

namespace wox {

// "\treeinfo.wox", on the drive's root whatever the current directory is.
constexpr const char* index_path = "\\treeinfo.wox";
constexpr int index_channel = 1;

// Opens the index as channel 1; a failure to open it is reported.
common::Handle open_index();

// The root line, such as "C:.", ends the header.
bool is_root_line(LineView item);

// Header items are passed over up to the root line.
void skip_header(IndexReader& index);

}  // namespace wox
