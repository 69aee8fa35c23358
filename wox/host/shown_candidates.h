// Completion candidates as the shell will show the jump: the core lists
// each name in capitals with the DOS path its jump takes ("PROJ\t\SRC\PROJ");
// here each name is spelled as the directory holds it and the path is the
// one the shell ends up in, "~" for the home directory as prompts show it
// ("Proj\t~/src/Proj"). The path is found as the jump's CD finds it, by the
// drive's search for a name's twins, so the two never disagree. A name
// whose jump would find no directory is left out.
//
// A list may hold thousands of names, far too many to look up one path
// at a time while the shell waits: the paths are found together
// (host/interpreter/twins_at_once.h), a batch of lines at a time, and the
// lines made side by side by as many threads, then shown in their order.
// The batches are shown by a thread of their own while the core is still
// listing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/interpreter/twins_at_once.h"

namespace wox {

class ShownCandidates {
public:
    ShownCandidates(std::string drive_root, std::string home, unsigned threads);

    // Lines of the core's list, each without its line end, as shown, in
    // their order: nothing for a name that leads nowhere, and a line shown
    // before (in this call or an earlier one) is left out.
    std::string shown(const std::vector<std::string_view>& lines);
    // Waits until what every list needs is at hand (the drive's root), and
    // meanwhile starts the threads that find the paths and make the lines.
    void wait_until_ready();

private:
    std::optional<std::string> shown_line(std::size_t i, std::string_view name) const;
    void append_as_prompts_show(const std::string& path, std::string& line) const;

    host::TwinsAtOnce directories_;
    std::string home_;
    unsigned threads_;
    std::unordered_set<std::string> shown_lines_;
};

// The name as stored for `candidate`, which stands in `stored_name`'s
// capitals right after a hyphen (the branch marker's or one of the name's).
std::string stored_spelling(std::string_view candidate, std::string_view stored_name);

// The core's writer for the list on the host: each line as shown, onto
// standard output, a batch of lines at a time.
bool write_shown_candidates(const char* bytes, std::size_t size);
// Begins before the core lists anything: the drive's root is read
// meanwhile.
void start_showing_candidates();
// The lines still held, shown at the end of the list; false when they
// could not be written.
bool finish_shown_candidates();

}  // namespace wox
