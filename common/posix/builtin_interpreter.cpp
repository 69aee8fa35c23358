#include "interpreter.h"

// Stand-in until the built-in interpreter lands.
namespace host {

common::RunOutcome run_builtin(std::string_view, const Drive&) { return common::RunOutcome::not_started; }

}  // namespace host
