// The index lookup written down plainly, step by step as it is meant to
// work, with every line of the index kept in a table: what the lookup of
// wox/ is checked against.
#pragma once

#include <string>

namespace model {

// What a lookup comes to: the command handed over, or the failure
// report's message.
struct Outcome {
    std::string command;
    std::string failure;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// The tail as the command line gives it (cut at a CR or NUL, leading
// spaces dropped, in capitals); `index` is the whole file.
Outcome look_up(const std::string& index, const std::string& raw_tail);

std::string describe(const Outcome& outcome);

}  // namespace model
