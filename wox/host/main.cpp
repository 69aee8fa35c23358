// wox's entry point on the host: the generic one, and at the end the
// hand-back of the directory that the run's last cd left it in.
#include "common/frame.h"
#include "host/host_platform.h"
#include "host/system_io.h"
#include "wox/host/shell_handback.h"

int main(int argc, char** argv) {
    const std::string started_in = host::working_directory();
    // Whatever the outcome, a cd that has run keeps its effect.
    host::HostPlatform platform(argc, argv, [&] { wox::hand_back_directory(started_in); });
    common::run_program(platform, common::this_program);
}
