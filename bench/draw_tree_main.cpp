// Draws a directory's tree listing to standard output, so that the listing
// can be timed on its own: draw_tree DIR
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "host/listing/tree_listing.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_tree DIR\n");
        return 2;
    }
    int error = host::draw_tree(argv[1], STDOUT_FILENO, true);
    if (error != 0) std::fprintf(stderr, "draw_tree: %s: %s\n", argv[1], std::strerror(error));
    return error == 0 ? 0 : 1;
}
