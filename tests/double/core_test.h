// A fixture for core code tested on its own, outside a running program:
// the test double stands in as the platform, and texts get a string space.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/string_space.h"
#include "common/text.h"
#include "tests/double/fake_platform.h"

namespace fake {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        common::install_platform(platform);
        common::string_space().reset(storage, sizeof storage);
    }

    FakePlatform platform;
    alignas(8) char storage[1 << 16];
};

inline std::string str(const common::Text& t) { return std::string(t.data() ? t.data() : "", t.length()); }

}  // namespace fake
