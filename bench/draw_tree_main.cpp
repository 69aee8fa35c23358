// Draws a directory's tree listing to standard output, so that the listing
// can be timed on its own: draw_tree DIR [READERS], READERS being how many
// threads read ahead at first (0: none), rather than one per processor.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/listing/tree_listing.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: draw_tree DIR [READERS]\n");
        return 2;
    }
    host::WalkSettings settings;
    if (argc == 3) settings.readers = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    int error = host::draw_tree(argv[1], STDOUT_FILENO, true, settings);
    if (error != 0) std::fprintf(stderr, "draw_tree: %s: %s\n", argv[1], std::strerror(error));
    return error == 0 ? 0 : 1;
}
