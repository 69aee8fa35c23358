// The entry point of both programs on DOS, called by the start-up code.
#include "common/frame.h"
#include "dos_platform.h"

int main() {
    dos::DosPlatform platform;
    common::run_program(platform, common::this_program);
}
