// The program's memory block: a .COM program is given the largest free
// block, far more than its one segment, so it gives back all but the
// segment while the command interpreter runs and takes it again after.
#pragma once

#include "common/platform.h"

namespace dos {

// Grows the block to all the memory there is; fails with the fatal memory
// failures when the system's chain of blocks is damaged.
void claim_all_memory();
// Shrinks the block to the program's segment and back; the same failures.
void shrink_to_segment();
void regrow();

// Between the uninitialised data and the stack, or "Out of memory" when the
// system gave less than the program and its stack need.
common::Memory free_part_of_segment();

}  // namespace dos
