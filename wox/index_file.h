// Opening the tree index and passing over its header.
#pragma once

#include "common/platform.h"
#include "wox/index_reader.h"

namespace wox {

// "\treeinfo.wox", on the drive's root whatever the current directory is.
constexpr const char* index_path = "\\treeinfo.wox";
constexpr int index_channel = 1;

// What an index that is missing, or ends before its drawing, comes to: a
// lookup reports it; a list of completion candidates is just empty.
enum class WhenAbsent { fail, end_quietly };

// Opens the index as channel 1.
common::Handle open_index(WhenAbsent absent = WhenAbsent::fail);

// Header items are passed over up to the root line, such as "C:.". An index
// that ends first fails as any read past the end does ("Input past end of
// file"), or, with WhenAbsent::end_quietly, ends the program normally.
void skip_header(IndexReader& index, WhenAbsent absent = WhenAbsent::fail);

// Passes the header as skip_header() does; false, with nothing failed or
// ended, when the index ends first.
bool pass_header(IndexReader& index);

}  // namespace wox
