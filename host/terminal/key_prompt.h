// One key awaited on the controlling terminal by a program that has not
// taken it otherwise (wox's failure report): echo and line editing off
// meanwhile, what was typed ahead and what follows the key dropped.
#pragma once

namespace host {

// An end or a stop signal meanwhile finds the terminal's modes given back.
void wait_for_any_key();

}  // namespace host
