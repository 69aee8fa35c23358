#include "host/interpreter/case_twins.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "host/capitals.h"
#include "host/directory_entries.h"
#include "host/held_descriptor.h"
#include "host/host_paths.h"
#include "host/interpreter/own_links.h"

namespace host {

// An ASCII name in capitals sorts before every other spelling of it, so it
// is tried first. Beyond ASCII a small letter may sort before its capital
// (y with diaeresis before its capital), so such a name takes its place
// among its twins, which only a read of the directory finds.
bool name_as_written_tried_first(std::string_view name) { return is_ascii(name); }

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Trying one spelling costs a lookup of its own, reading a directory a
// small part of that per entry (about 1/20 where we measured). A directory's
// size in bytes tells roughly how many entries it holds (20 to 40 bytes
// each on tmpfs, ext4 and btrfs alike).
bool cheaper_to_try_each(int dir_fd, std::uint64_t spellings) {
    struct stat st;
    if (fstat(dir_fd, &st) != 0) return false;
    std::uint64_t budget = 3 + static_cast<std::uint64_t>(st.st_size) / 640;
    return spellings <= budget;
}

// An ASCII letter is spelt as its capital, its small letter, or for I and
// S also a small letter beyond ASCII whose capital it is: in byte order.
// Guesses keep to the first two.
enum class Spelt { in_ascii, every_way };

std::uint64_t ways_to_spell(char letter, Spelt how) {
    return how == Spelt::in_ascii || other_small_letter(ascii_upper(letter)).empty() ? 2 : 3;
}

// How many spellings an ASCII name has; more than `most` is `most` + 1.
std::uint64_t spellings_of(std::string_view name, const std::vector<std::size_t>& letters, std::uint64_t most,
                           Spelt how) {
    std::uint64_t count = 1;
    for (std::size_t at : letters) {
        count *= ways_to_spell(name[at], how);
        if (count > most) return most + 1;
    }
    return count;
}

// Spelling number `n` of `name`: its digits, the first letter's the most
// significant, choose each letter's way. Counting up from 0 gives the
// spellings in byte order, all capitals first.
std::string spelling(std::string_view name, const std::vector<std::size_t>& letters, std::uint64_t n,
                     Spelt how) {
    std::vector<std::uint64_t> way(letters.size());
    for (std::size_t k = letters.size(); k-- > 0; n /= ways_to_spell(name[letters[k]], how))
        way[k] = n % ways_to_spell(name[letters[k]], how);
    std::string s;
    std::size_t from = 0;
    for (std::size_t k = 0; k < letters.size(); ++k) {
        s.append(name.substr(from, letters[k] - from));
        char capital = ascii_upper(name[letters[k]]);
        if (way[k] == 0) s += capital;
        if (way[k] == 1) s += ascii_lower(capital);
        if (way[k] == 2) s.append(other_small_letter(capital));
        from = letters[k] + 1;
    }
    s.append(name.substr(from));
    return s;
}

// The entries of the directory with the same capitals as `name`, `name`
// itself among them when it is there, in byte order: the listing's order
// among them. Nothing when the directory cannot be read.
std::optional<std::vector<std::string>> entries_like(int dir_fd, std::string_view name) {
    HeldDescriptor dir(openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok()) return std::nullopt;
    std::vector<std::string> like;
    bool whole = for_each_entry(dir.get(), [&](const dirent64& entry) {
        if (same_capitals(entry.d_name, name)) like.emplace_back(entry.d_name);
    });
    if (!whole && like.empty()) return std::nullopt;
    std::sort(like.begin(), like.end());
    return like;
}

bool holds(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool exists(int dir_fd, std::string_view name) {
    struct stat st;
    return fstatat(dir_fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The name with each letter in the other case: "Proj" as "pROJ".
std::string flipped(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (is_letter(c)) c = ascii_upper(c) == c ? ascii_lower(c) : ascii_upper(c);
    return s;
}

// Where case is ignored (vfat, exfat, a directory with ext4's case
// folding), every spelling of a name opens the one entry, and the system
// names a directory by the spelling it was opened with. Then the entry's
// name as the directory holds it; nothing where case counts or where that
// cannot be told.
std::optional<std::string> one_entry_for_every_spelling(int dir_fd, std::string_view name) {
    std::string other = flipped(name);
    if (other == name || !exists(dir_fd, other) || !exists(dir_fd, name)) return std::nullopt;
    std::optional<std::vector<std::string>> held = entries_like(dir_fd, name);
    if (!held || (holds(*held, name) && holds(*held, other))) return std::nullopt;
    if (holds(*held, name) || held->empty()) return std::string(name);
    return held->front();
}

// The spellings worth trying in a directory that cannot be read: every one
// in ASCII while that stays cheap, else the usual ones (all small, and each
// word begun with a capital, or only the first), in byte order.
std::vector<std::string> guessed_spellings(std::string_view name, const std::vector<std::size_t>& letters) {
    constexpr std::uint64_t most_tried_every_way = std::uint64_t{1} << 14;
    std::vector<std::string> guesses;
    if (std::uint64_t every = spellings_of(name, letters, most_tried_every_way, Spelt::in_ascii);
        every <= most_tried_every_way) {
        for (std::uint64_t n = 0; n < every; ++n)
            guesses.push_back(spelling(name, letters, n, Spelt::in_ascii));
        return guesses;
    }
    std::string small(name), words(name), first(name);
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (!is_letter(name[i])) continue;
        bool begins_word = i == 0 || !is_letter(name[i - 1]);
        small[i] = ascii_lower(name[i]);
        words[i] = begins_word ? ascii_upper(name[i]) : small[i];
        first[i] = i == letters.front() ? ascii_upper(name[i]) : small[i];
    }
    guesses = {small, words, first};
    std::sort(guesses.begin(), guesses.end());
    guesses.erase(std::unique(guesses.begin(), guesses.end()), guesses.end());
    return guesses;
}

// Calls `take` with each twin of `name` in the directory, in the listing's
// order, until it returns true; true then. A name that cannot be one
// component has none.
template <typename Take>
bool for_each_twin(int dir_fd, std::string_view name, Take take) {
    if (name.find('/') != std::string_view::npos) return false;
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (is_letter(name[i])) letters.push_back(i);
    if (letters.empty() && name_as_written_tried_first(name)) return false;

    constexpr std::uint64_t most_spellings = std::uint64_t{1} << 62;
    std::uint64_t spellings = spellings_of(name, letters, most_spellings, Spelt::every_way);
    if (name_as_written_tried_first(name) && spellings <= most_spellings &&
        cheaper_to_try_each(dir_fd, spellings)) {
        for (std::uint64_t n = 0; n < spellings; ++n) {
            std::string twin = spelling(name, letters, n, Spelt::every_way);
            if (twin != name && take(twin)) return true;
        }
        return false;
    }
    // A directory that may be entered but not read: the spellings the
    // system can be asked for.
    std::optional<std::vector<std::string>> held = entries_like(dir_fd, name);
    for (const std::string& twin : held ? *held : guessed_spellings(name, letters))
        if ((twin != name || !name_as_written_tried_first(name)) && take(twin)) return true;
    return false;
}

// A directory reached through links that are all the user's own or root's
// (own_links.h): another user's link in a directory both may write in
// would take the jump wherever they chose, off the drive too.
int open_through_own_links(const std::string& path) {
    FinalName found;
    if (!follow_own_links(path, found)) return -1;
    return openat(found.directory(), found.name().c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

class Search {
public:
    Search(const std::vector<std::string_view>& names, Leaf leaf) : names_(names), leaf_(leaf) {}

    std::optional<std::string> below(int dir_fd, const std::string& path, std::size_t step) {
        if (step == names_.size()) return path;
        std::string_view name = names_[step];
        if (step + 1 == names_.size() && leaf_ == Leaf::file) return file(dir_fd, path, name);

        std::vector<std::pair<dev_t, ino_t>> tried;
        std::optional<std::string> found;
        auto enter = [&](std::string_view twin, bool through_link) {
            HeldDescriptor sub(through_link ? open_through_own_links(joined(path, twin))
                                            : openat(dir_fd, std::string(twin).c_str(),
                                                     O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
            if (!sub.ok()) return false;
            // Where case is ignored but the directory could not tell so,
            // every spelling is the one directory: it is searched once.
            struct stat st;
            if (fstat(sub.get(), &st) != 0) return false;
            std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
            if (std::find(tried.begin(), tried.end(), id) != tried.end()) return false;
            tried.push_back(id);
            found = below(sub.get(), joined(path, twin), step + 1);
            return found.has_value();
        };
        if (std::optional<std::string> stored = one_entry_for_every_spelling(dir_fd, name)) {
            // No twins: one entry, by the name it has.
            if (enter(*stored, false) || enter(*stored, true)) return found;
            return std::nullopt;
        }
        if (name_as_written_tried_first(name) && enter(name, false)) return found;
        if (for_each_twin(dir_fd, name, [&](const std::string& twin) { return enter(twin, false); }))
            return found;
        // Not on the listing's way: a link or such, by its name as written.
        if (enter(name, true)) return found;
        return std::nullopt;
    }

private:
    static std::optional<std::string> file(int dir_fd, const std::string& path, std::string_view name) {
        if (name_as_written_tried_first(name) && exists(dir_fd, name)) return joined(path, name);
        std::optional<std::string> found;
        for_each_twin(dir_fd, name, [&](const std::string& twin) {
            if (!exists(dir_fd, twin)) return false;
            found = joined(path, twin);
            return true;
        });
        return found;
    }

    const std::vector<std::string_view>& names_;
    Leaf leaf_;
};

}  // namespace

std::optional<std::string> find_case_twins(const std::string& base,
                                           const std::vector<std::string_view>& names, Leaf leaf) {
    HeldDescriptor dir(open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok()) return std::nullopt;
    return Search(names, leaf).below(dir.get(), base, 0);
}

}  // namespace host
