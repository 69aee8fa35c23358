#include "host/listing/exclusions.h"

#include <fcntl.h>
#include <fnmatch.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "host/system_io.h"

namespace host {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Where the user's configuration lives, by the XDG base directories.
std::string configuration_folder() {
    std::string xdg = environment("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/') return xdg + "/wox";
    std::string home = environment("HOME");
    return home.empty() ? "" : home + "/.config/wox";
}

bool matches(const std::string& pattern, const char* text) { return fnmatch(pattern.c_str(), text, 0) == 0; }

// Calls `take` with each part of `text` between separators.
template <typename Take>
void for_each_part(std::string_view text, char separator, Take take) {
    while (!text.empty()) {
        std::size_t end = text.find(separator);
        take(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

// The whole of a regular file (never a FIFO that would hold a rebuild up),
// or nothing, with errno, when it cannot be read.
std::optional<std::string> file_text(const std::string& path) {
    int fd = open_regular_file(path);
    if (fd < 0) return std::nullopt;
    return read_and_close(fd);
}

}  // namespace

Exclusions Exclusions::from_user_settings(std::string* unreadable) {
    Exclusions exclusions;
    if (std::string folder = configuration_folder(); !folder.empty()) {
        std::string file = folder + "/exclude";
        if (!exclusions.add_file(file) && unreadable) *unreadable = file;
    }
    for_each_part(environment("WOX_EXCLUDE"), ':',
                  [&](std::string_view pattern) { exclusions.add(pattern); });
    return exclusions;
}

void Exclusions::add(std::string_view pattern) {
    while (!pattern.empty() && (pattern.back() == ' ' || pattern.back() == '\t' || pattern.back() == '\r'))
        pattern.remove_suffix(1);
    while (!pattern.empty() && (pattern.front() == ' ' || pattern.front() == '\t')) pattern.remove_prefix(1);
    // "node_modules/" is meant as the directory, as in a .gitignore.
    while (pattern.size() > 1 && pattern.back() == '/') pattern.remove_suffix(1);
    if (pattern.empty()) return;
    if (pattern.find('/') == std::string_view::npos) {
        names_.emplace_back(pattern);
        return;
    }
    std::string path(pattern);
    if (path.starts_with("~/")) path = environment("HOME") + path.substr(1);
    paths_.push_back(std::move(path));
}

bool Exclusions::add_file(const std::string& path) {
    std::optional<std::string> text = file_text(path);
    if (!text) return errno == ENOENT || errno == ENOTDIR;
    for_each_part(*text, '\n', [&](std::string_view line) {
        if (!line.starts_with('#')) add(line);
    });
    return true;
}

bool Exclusions::excludes(const char* name, const std::string& path) const {
    for (const std::string& pattern : names_)
        if (matches(pattern, name)) return true;
    for (const std::string& pattern : paths_)
        if (matches(pattern, path.c_str())) return true;
    return false;
}

}  // namespace host
