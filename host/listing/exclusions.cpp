#include "host/listing/exclusions.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

}  // namespace

Exclusions Exclusions::from_user_settings() {
    Exclusions exclusions;
    if (std::string folder = configuration_folder(); !folder.empty())
        exclusions.add_file(folder + "/exclude");
    std::string_view listed = std::getenv("WOX_EXCLUDE") ? std::getenv("WOX_EXCLUDE") : "";
    while (!listed.empty()) {
        std::size_t colon = listed.find(':');
        exclusions.add(listed.substr(0, colon));
        listed = colon == std::string_view::npos ? std::string_view() : listed.substr(colon + 1);
    }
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

void Exclusions::add_file(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char block[4096];
    for (ssize_t got; (got = read(fd, block, sizeof block)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    for (std::string_view rest = text; !rest.empty();) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.starts_with('#')) add(line);
    }
}

bool Exclusions::excludes(const char* name, const std::string& path) const {
    for (const std::string& pattern : names_)
        if (matches(pattern, name)) return true;
    for (const std::string& pattern : paths_)
        if (matches(pattern, path.c_str())) return true;
    return false;
}

}  // namespace host
