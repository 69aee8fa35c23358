// A directory tree of the test's own in a fresh temporary directory, and
// the listing of it as draw_tree writes it.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/tree_drawing.h"
#include "host/listing/tree_listing.h"
#include "tests/double/temp_tree.h"

class ListingFixture : public fake::TempTreeTest {
protected:
    void TearDown() override {
        // Locked directories are opened up again so that they can go.
        for (const auto& locked : locked_) chmod(locked.c_str(), 0755);
        // Trees deeper than a path can name go first, by descriptors.
        int fd = open(root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) empty_directory(fd);
        TempTreeTest::TearDown();
    }

    void lock(const std::string& relative) {
        locked_.push_back(root() / relative);
        chmod(locked_.back().c_str(), 0);
    }

    // A line of `names.size()` directories, each in the one before, below
    // `relative`: as deep as it likes, whatever the longest path may be.
    void make_chain(const std::string& relative, const std::vector<std::string>& names) {
        make_dir(relative);
        int fd = open((root() / relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (const std::string& name : names) {
            ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0) << name;
            int below = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(fd);
            ASSERT_GE(below, 0) << name;
            fd = below;
        }
        close(fd);
    }

    // What draw_tree writes for `dir`, and what it returns.
    struct Drawn {
        int error;
        std::string text;
    };
    static Drawn draw(const std::filesystem::path& dir, const host::WalkSettings& settings = {}) {
        int fd = memfd_create("listing", 0);
        int error = host::draw_tree(dir.string(), fd, false, settings);
        Drawn drawn{error, read_all(fd)};
        close(fd);
        return drawn;
    }

    static std::string read_all(int fd) {
        std::string text;
        char block[4096];
        lseek(fd, 0, SEEK_SET);
        for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) text.append(block, n);
        return text;
    }

    // The heading and root line come before every drawing.
    static std::string heading() {
        std::string text(common::heading_size(), '?');
        text.resize(common::draw_heading('C', text.data()));
        return text;
    }

private:
    // Removes everything in the directory `fd` and closes it, one level at
    // a time, with no recursion as deep as the tree. A directory that stays
    // after it was emptied (a mount point) is entered only once.
    static void empty_directory(int fd) {
        struct Level {
            int fd;
            std::set<std::string> entered;
        };
        std::vector<Level> levels{{fd, {}}};
        while (!levels.empty()) {
            Level& level = levels.back();
            std::string full = next_to_enter(level.fd, level.entered);
            if (full.empty()) {
                close(level.fd);
                levels.pop_back();
                continue;
            }
            level.entered.insert(full);
            int below = openat(level.fd, full.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (below >= 0) levels.push_back({below, {}});
        }
    }

    // Removes what can go at once; the first directory left that is not
    // entered yet, if any.
    static std::string next_to_enter(int fd, const std::set<std::string>& entered) {
        DIR* listing = fdopendir(dup(fd));
        if (listing == nullptr) return {};
        std::string left;
        for (dirent* entry; left.empty() && (entry = readdir(listing)) != nullptr;) {
            std::string name = entry->d_name;
            if (name == "." || name == ".." || unlinkat(fd, name.c_str(), 0) == 0 ||
                unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 || entered.contains(name))
                continue;
            left = name;
        }
        closedir(listing);
        return left;
    }

    std::vector<std::filesystem::path> locked_;
};
