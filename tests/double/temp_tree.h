// A fresh temporary directory for a test that works on real files,
// removed after it; and a cache folder of the test's own, so that what a
// rebuild keeps there (XDG_CACHE_HOME) never reaches the user's.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/double/remove_tree.h"

namespace fake {

class TempTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wox-test-XXXXXX";
        root_ = std::filesystem::canonical(mkdtemp(pattern));
        char cache_pattern[] = "/tmp/wox-test-cache-XXXXXX";
        cache_ = mkdtemp(cache_pattern);
        if (const char* before = std::getenv("XDG_CACHE_HOME")) cache_before_ = before;
        setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    }
    void TearDown() override {
        if (cache_before_)
            setenv("XDG_CACHE_HOME", cache_before_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        remove_tree(cache_.string());
        remove_tree(root_.string());
    }

    const std::filesystem::path& root() const { return root_; }
    void make_dir(const std::string& relative) { std::filesystem::create_directories(root_ / relative); }

private:
    std::filesystem::path root_;
    std::filesystem::path cache_;
    std::optional<std::string> cache_before_;
};

}  // namespace fake
