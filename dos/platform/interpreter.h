// The command interpreter on DOS: COMSPEC (or "\COMMAND.COM") started by
// EXEC with "/C" and one command line.
#pragma once

#include "common/platform.h"

namespace dos {

common::RunOutcome run_interpreter(common::Bytes line);

}  // namespace dos
