#include "wox/host/shown_candidates.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "host/capitals.h"
#include "host/directory_entries.h"
#include "host/host_paths.h"
#include "host/interpreter/case_twins.h"
#include "host/system_io.h"

namespace wox {

namespace {

// The bytes of one character: a UTF-8 sequence, or a byte that is none.
std::size_t character_size(std::string_view text) {
    auto lead = static_cast<unsigned char>(text[0]);
    std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (size > text.size()) return 1;
    for (std::size_t i = 1; i < size; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    return size;
}

std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string home_from_environment() {
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? without_trailing_slashes(home) : "";
}

}  // namespace

std::string stored_spelling(std::string_view candidate, std::string_view stored_name) {
    constexpr std::string_view marker = "---";
    std::string drawn = std::string(marker) + host::in_capitals(stored_name);
    std::size_t at = drawn.find(candidate);
    while (at != std::string::npos && (at == 0 || drawn[at - 1] != '-')) at = drawn.find(candidate, at + 1);
    if (at == std::string::npos) return std::string(candidate);
    std::size_t end = at + candidate.size();
    // Through the name a character at a time, each against its capitals,
    // which may be longer or shorter than itself.
    std::string spelled(at < marker.size() ? marker.substr(at, std::min(end, marker.size()) - at) : "");
    std::size_t drawn_at = marker.size();
    for (std::size_t i = 0; i < stored_name.size() && drawn_at < end;) {
        std::size_t size = character_size(stored_name.substr(i));
        std::string_view character = stored_name.substr(i, size);
        std::size_t drawn_size = host::in_capitals(character).size();
        if (drawn_at >= at)
            spelled += character;
        else if (drawn_at + drawn_size > at)
            return std::string(candidate);  // begins inside a character
        drawn_at += drawn_size;
        i += size;
    }
    return drawn_at == end ? spelled : std::string(candidate);
}

ShownCandidates::ShownCandidates(host::Drive drive, std::string home)
    : drive_(std::move(drive)), home_(std::move(home)) {}

std::optional<std::string> ShownCandidates::shown(std::string_view line) {
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    std::string_view name = line.substr(0, tab);
    std::optional<std::string> found = host_directory(line.substr(tab + 1));
    if (!found) return std::nullopt;
    // The core offers only names the listing draws; their spellings as
    // stored differ from them in letters alone.
    return stored_spelling(name, found->substr(found->rfind('/') + 1)) + '\t' + as_prompts_show(*found);
}

std::optional<std::string> ShownCandidates::host_directory(std::string_view dos_path) {
    std::string key(dos_path);
    if (auto known = found_.find(key); known != found_.end()) return known->second;
    std::size_t cut = dos_path.rfind('\\');
    if (cut == std::string_view::npos) return std::nullopt;
    std::string_view name = dos_path.substr(cut + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;

    std::optional<std::string> found;
    std::optional<std::string> parent =
        cut == 0 ? std::optional<std::string>(drive_.root()) : host_directory(dos_path.substr(0, cut));
    std::optional<std::string> twin = parent ? twin_in(*parent, name) : std::nullopt;
    if (twin && !twin->empty())
        found = host::joined(*parent, *twin);
    else
        found = searched(dos_path);
    if (found) found_.emplace(std::move(key), *found);
    return found;
}

// The whole search, as the CD makes it.
std::optional<std::string> ShownCandidates::searched(std::string_view dos_path) const {
    std::vector<std::string_view> names;
    for (std::string_view rest = dos_path.substr(1); !rest.empty();) {
        std::size_t next = rest.find('\\');
        std::string_view part = rest.substr(0, next);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        names.push_back(part);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    return host::find_case_twins(drive_.root(), names, host::Leaf::directory);
}

std::optional<std::string> ShownCandidates::twin_in(const std::string& dir, std::string_view name) {
    const Holdings* held = holdings(dir);
    if (!held) return std::nullopt;
    auto group = held->find(host::in_capitals(name));
    if (group == held->end()) return std::string();
    // The name as written first, then the rest in byte order; beyond ASCII,
    // where a small letter may sort first, all in byte order. An entry of
    // unknown type is for the search to judge.
    std::vector<const Entry*> order;
    for (const Entry& e : group->second)
        if (e.name == name && host::is_ascii(name))
            order.insert(order.begin(), &e);
        else
            order.push_back(&e);
    for (const Entry* e : order) {
        if (!e->known) return std::nullopt;
        if (e->directory) return e->name;
    }
    return std::string();
}

const ShownCandidates::Holdings* ShownCandidates::holdings(const std::string& dir) {
    auto [at, first_time] = read_.try_emplace(dir);
    if (first_time) at->second = read_holdings(dir);
    return at->second ? &*at->second : nullptr;
}

std::optional<ShownCandidates::Holdings> ShownCandidates::read_holdings(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    Holdings held;
    bool whole = host::for_each_entry(fd, [&](const dirent64& entry) {
        std::string_view name = entry.d_name;
        if (name == "." || name == "..") return;
        held[host::in_capitals(name)].push_back(
            Entry{std::string(name), entry.d_type == DT_DIR, entry.d_type != DT_UNKNOWN});
    });
    close(fd);
    if (!whole) return std::nullopt;
    for (auto& [capitals, group] : held)
        if (group.size() > 1)
            std::sort(group.begin(), group.end(),
                      [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return held;
}

std::string ShownCandidates::as_prompts_show(const std::string& path) const {
    if (home_.empty() || home_ == "/") return path;
    if (path == home_) return "~";
    if (path.compare(0, home_.size(), home_) == 0 && path[home_.size()] == '/')
        return std::string("~").append(path, home_.size());
    return path;
}

bool write_shown_candidates(const char* bytes, std::size_t size) {
    static ShownCandidates candidates(host::Drive::from_environment(), home_from_environment());
    // The core writes whole lines, but a block may end inside one.
    static std::string pending;
    static std::unordered_set<std::string> shown_lines;
    pending.append(bytes, size);
    std::string out;
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
        auto line = candidates.shown(std::string_view(pending).substr(start, end - start));
        // Twins drawn on lines of their own may come out as one directory:
        // it is offered once.
        if (line && shown_lines.insert(*line).second) {
            out += *line;
            out += '\n';
        }
    }
    pending.erase(0, start);
    return host::write_all(STDOUT_FILENO, out);
}

}  // namespace wox
