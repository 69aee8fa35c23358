// Runs a program as on a file system without unnamed files.
//   without_unnamed_files PROGRAM [ARGUMENT...]
#include <unistd.h>

#include <cstdio>

#include "tests/host/interpreter/unnamed_files_refused.h"

int main(int argc, char** argv) {
#if UNNAMED_FILES_CAN_BE_REFUSED
    if (argc < 2 || !refuse_unnamed_files()) return 127;
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
#endif
    return 127;
}
