// The subdirectories of a directory, from the DOS directory searches
// (functions 4Eh and 4Fh) through a disk transfer area of our own.
#pragma once

#include <cstddef>

namespace dos {

// A name as a search returns it: at most 8.3 characters and a NUL.
struct DirectoryName {
    char text[13];
};

// The subdirectories of `directory` ("" for the current one, else a path
// ending in "\") one by one, "." and ".." left out.
class SubdirectorySearch {
public:
    explicit SubdirectorySearch(const char* directory);
    bool next(DirectoryName& name);

private:
    bool step(bool first);
    char pattern_[80];
    bool started_ = false;
    bool ended_ = false;
};

}  // namespace dos
