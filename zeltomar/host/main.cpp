// zeltomar's entry point on the host: the generic frame on the Linux
// platform, once the command line has been seen not to ask for help.
#include "common/frame.h"
#include "host/help_and_version.h"
#include "host/host_platform.h"

namespace {

constexpr host::About about = {"zeltomar",
                               "Usage: zeltomar [LETTERS]\n"
                               "A stopwatch driven by key presses: a key starts it, the next stops it;\n"
                               "then e or Esc leaves, c times on into the same total, s starts anew,\n"
                               "F1 or ; shows the elapsed time again.\n"
                               "\n"
                               "Letters anywhere on the command line, in either case:\n"
                               "  d          keep fractions of a second\n"
                               "  q          write the menu once, straight to the screen\n"
                               "\n"
                               "  --help     show this help\n"
                               "  --version  show the version\n"};

}  // namespace

int main(int argc, char** argv) {
    host::answer_help_or_version(argc, argv, about);
    host::HostPlatform platform(argc, argv);
    common::run_program(platform, common::this_program);
}
