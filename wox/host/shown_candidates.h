// Completion candidates as the shell will show the jump: the core lists
// each name in capitals with the DOS path its jump takes ("PROJ\t\SRC\PROJ");
// here each name is spelled as the directory holds it and the path is the
// one the shell ends up in, "~" for the home directory as prompts show it
// ("Proj\t~/src/Proj"). The path is found as the jump's CD finds it, by the
// drive's search for a name's twins, so the two never disagree. A name
// whose jump would find no directory is left out.
//
// A list may hold thousands of names, and trying spellings one lookup at a
// time would take far longer than a shell waits. So each directory on the
// way is read once, and a name is sought among what it holds in the
// search's own order (host/interpreter/case_twins.h): the name as written,
// then its twins in byte order, the first real directory among them. Below where its parent was found
// that is where the search ends too, when it ends at all; anything else (a
// parent's first choice that does not hold the name, a directory that
// cannot be read, an entry of unknown type) is left to the search itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/interpreter/drive.h"

namespace wox {

class ShownCandidates {
public:
    ShownCandidates(host::Drive drive, std::string home);

    // One line of the core's list, without its line end; nothing for a
    // name that leads nowhere.
    std::optional<std::string> shown(std::string_view line);

private:
    // What one directory holds: its entries by their capitals, each group
    // in byte order, and whether each is a directory (not a link).
    struct Entry {
        std::string name;
        bool directory;
        bool known;  // whether the system told the entry's type
    };
    using Holdings = std::unordered_map<std::string, std::vector<Entry>>;

    std::optional<std::string> host_directory(std::string_view dos_path);
    std::optional<std::string> searched(std::string_view dos_path) const;
    // The first real directory for `name` below `dir` in the search's
    // order; "" where none is, nothing where only the search can tell.
    std::optional<std::string> twin_in(const std::string& dir, std::string_view name);
    const Holdings* holdings(const std::string& dir);
    static std::optional<Holdings> read_holdings(const std::string& dir);
    std::string as_prompts_show(const std::string& path) const;

    host::Drive drive_;
    std::string home_;
    // Every directory found so far, by its DOS path.
    std::unordered_map<std::string, std::string> found_;
    // Every directory read so far, by its path; nothing for one that could
    // not be read.
    std::unordered_map<std::string, std::optional<Holdings>> read_;
};

// The name as stored for `candidate`, which stands in `stored_name`'s
// capitals right after a hyphen (the branch marker's or one of the name's).
std::string stored_spelling(std::string_view candidate, std::string_view stored_name);

// The core's writer for the list on the host: each line as shown, onto
// standard output.
bool write_shown_candidates(const char* bytes, std::size_t size);

}  // namespace wox
