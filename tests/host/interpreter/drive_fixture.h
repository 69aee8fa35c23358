// A drive of our own in a fresh temporary directory, made the current one
// for the test and removed after it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/interpreter/drive.h"
#include "tests/double/temp_tree.h"

class DriveFixture : public fake::TempTreeTest {
protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        before_ = std::filesystem::current_path();
        std::filesystem::current_path(root());
    }
    void TearDown() override {
        std::filesystem::current_path(before_);
        TempTreeTest::TearDown();
    }

    host::Drive drive() const { return host::Drive(root().string()); }

    static void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::filesystem::path before_;
};
