// A drive of our own in a fresh temporary directory, made the current one
// for the test and removed after it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/posix/drive.h"

// The working directory belongs to the whole process, so two tests on this fixture must not run at
// once in the same process.
class DriveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wox-drive-XXXXXX";
        // mkdtemp writes the chosen name into its argument, hence the array. The canonical form
        // has no symbolic links, so it can be compared with what the system reports as current
        // directory.
        root_ = std::filesystem::canonical(mkdtemp(pattern));
        before_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }
    void TearDown() override {
        // Leaving comes first: the process would otherwise stand in a directory that no longer
        // exists.
        std::filesystem::current_path(before_);
        std::filesystem::remove_all(root_);
    }

    const std::filesystem::path& root() const { return root_; }
    host::Drive drive() const { return host::Drive(root_.string()); }

    void make_dir(const std::string& relative) { std::filesystem::create_directories(root_ / relative); }

    static void write(const std::filesystem::path& file, const std::string& text) {
        // The stream is a temporary, so the file is closed when this statement ends.
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::filesystem::path root_;
    std::filesystem::path before_;
};
