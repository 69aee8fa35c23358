// The entry point of both programs on the host.
#include "common/frame.h"
#include "host_platform.h"

int main(int argc, char** argv) {
    host::HostPlatform platform(argc, argv);
    common::run_program(platform, common::this_program);
}
