// A fresh temporary directory for a test that works on real files,
// removed after it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/double/remove_tree.h"

namespace fake {

class TempTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wox-test-XXXXXX";
        root_ = std::filesystem::canonical(mkdtemp(pattern));
    }
    void TearDown() override { remove_tree(root_.string()); }

    const std::filesystem::path& root() const { return root_; }
    void make_dir(const std::string& relative) { std::filesystem::create_directories(root_ / relative); }

private:
    std::filesystem::path root_;
};

}  // namespace fake
