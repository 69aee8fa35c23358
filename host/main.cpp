// The entry point on the host of a program that needs nothing of its own
// there (zeltomar); wox has its own in wox/host.
#include "common/frame.h"
#include "host/host_platform.h"

int main(int argc, char** argv) {
    host::HostPlatform platform(argc, argv);
    common::run_program(platform, common::this_program);
}
