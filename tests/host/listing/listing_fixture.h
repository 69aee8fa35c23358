// A directory tree of the test's own in a fresh temporary directory, and
// the listing of it as draw_tree writes it.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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
        TempTreeTest::TearDown();
    }

    void lock(const std::string& relative) {
        locked_.push_back(root() / relative);
        chmod(locked_.back().c_str(), 0);
    }

    // What draw_tree writes for `dir`, and what it returns.
    struct Drawn {
        int error;
        std::string text;
    };
    static Drawn draw(const std::filesystem::path& dir) {
        int fd = memfd_create("listing", 0);
        int error = host::draw_tree(dir.string(), fd, false);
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
    std::vector<std::filesystem::path> locked_;
};
