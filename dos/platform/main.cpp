// The entry point of both programs on DOS, called by the start-up code.
#include "common/frame.h"
#include "dos/platform/dos_platform.h"

namespace {

// Not on the stack: a fault handler takes the stack back from its top and
// still ends the program through the platform.
dos::DosPlatform platform;

}  // namespace

int main() { common::run_program(platform, common::this_program); }
