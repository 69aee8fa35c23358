#include "host/interpreter/case_twins.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "host/capitals.h"
#include "host/directory_entries.h"
#include "host/interpreter/host_paths.h"

namespace host {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool same_capitals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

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

// Spelling number `n` of `name`: the k-th letter from the left in small
// letters where bit (letters - 1 - k) of n is set. Counting up from 0 gives
// the spellings in byte order, all capitals first.
std::string spelling(std::string_view name, const std::vector<std::size_t>& letters, std::uint64_t n) {
    std::string s(name);
    for (std::size_t k = 0; k < letters.size(); ++k) {
        char& c = s[letters[k]];
        bool small = (n >> (letters.size() - 1 - k)) & 1;
        c = small ? static_cast<char>(ascii_upper(c) - 'A' + 'a') : ascii_upper(c);
    }
    return s;
}

// The entries of the directory with the same capitals as `name`, other
// than `name` itself, in byte order: the listing's order among them.
std::vector<std::string> read_twins(int dir_fd, std::string_view name) {
    std::vector<std::string> twins;
    Fd dir(openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok()) return twins;
    for_each_entry(dir.get(), [&](const dirent64& entry) {
        std::string_view entry_name = entry.d_name;
        if (entry_name != name && same_capitals(entry_name, name)) twins.emplace_back(entry_name);
    });
    std::sort(twins.begin(), twins.end());
    return twins;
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
    if (letters.empty()) return false;

    if (letters.size() < 64 && cheaper_to_try_each(dir_fd, std::uint64_t{1} << letters.size())) {
        for (std::uint64_t n = 0; n < (std::uint64_t{1} << letters.size()); ++n) {
            std::string twin = spelling(name, letters, n);
            if (twin != name && take(twin)) return true;
        }
        return false;
    }
    for (const std::string& twin : read_twins(dir_fd, name))
        if (take(twin)) return true;
    return false;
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
            Fd sub(openat(dir_fd, std::string(twin).c_str(),
                          O_PATH | O_DIRECTORY | O_CLOEXEC | (through_link ? 0 : O_NOFOLLOW)));
            if (!sub.ok()) return false;
            // On a file system that ignores case every spelling is the one
            // directory: it is searched once.
            struct stat st;
            if (fstat(sub.get(), &st) != 0) return false;
            std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
            if (std::find(tried.begin(), tried.end(), id) != tried.end()) return false;
            tried.push_back(id);
            found = below(sub.get(), joined(path, twin), step + 1);
            return found.has_value();
        };
        if (enter(name, false)) return found;
        if (for_each_twin(dir_fd, name, [&](const std::string& twin) { return enter(twin, false); }))
            return found;
        // Not on the listing's way: a link or such, by its name as written.
        if (enter(name, true)) return found;
        return std::nullopt;
    }

private:
    static std::optional<std::string> file(int dir_fd, const std::string& path, std::string_view name) {
        auto exists = [&](std::string_view twin) {
            struct stat st;
            return fstatat(dir_fd, std::string(twin).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        };
        if (exists(name)) return joined(path, name);
        std::optional<std::string> found;
        for_each_twin(dir_fd, name, [&](const std::string& twin) {
            if (!exists(twin)) return false;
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
    Fd dir(open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok()) return std::nullopt;
    return Search(names, leaf).below(dir.get(), base, 0);
}

}  // namespace host
