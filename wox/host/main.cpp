// wox's entry point on the host: the generic one, and at the end the
// hand-back of the directory that the run's last cd left it in. Asked for
// completion candidates, it only lists names, as the shell will show them.
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "common/frame.h"
#include "host/help_and_version.h"
#include "host/host_platform.h"
#include "host/system_io.h"
#include "wox/candidates.h"
#include "wox/host/shell_handback.h"
#include "wox/host/shown_candidates.h"
#include "wox/host/wox_platform.h"

constexpr host::About about = {"wox",
                               "Usage: wox [NAME]\n"
                               "Go to the first directory in the index whose name begins with NAME,\n"
                               "or holds it right after a hyphen; letters in either case.\n"
                               "Alone, draw the drive's tree into the index, treeinfo.wox at its root.\n"
                               "\n"
                               "The drive is $WOX_ROOT, or your home directory. So that your shell\n"
                               "follows a jump, load the shell integration: see wox(1).\n"
                               "\n"
                               "  --help     show this help\n"
                               "  --version  show the version\n"};

// The completion functions ask with WOX_COMPLETE=1 in the environment, so
// that the command line stays the search text whatever it holds.
static bool completion_requested() {
    const char* asked = std::getenv("WOX_COMPLETE");
    return asked && std::string_view(asked) == "1";
}

int main(int argc, char** argv) {
    if (completion_requested()) {
        wox::write_candidates = wox::write_shown_candidates;
        host::HostPlatform platform(argc, argv, wox::finish_shown_candidates);
        // After the platform has made sure of the standard files.
        wox::start_showing_candidates();
        common::run_program(platform, wox::candidates_program);
    }
    host::answer_help_or_version(argc, argv, about);
    const int handback = wox::take_handback_descriptor();
    const std::string started_in = host::working_directory();
    // Whatever the outcome, a cd that has run keeps its effect.
    wox::WoxPlatform platform(
        argc, argv, [&] { return wox::hand_back_directory(started_in, handback, platform.drive_root()); });
    common::run_program(platform, common::this_program);
}
