// A scripted stopwatch session on the test double.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/platform.h"
#include "tests/double/fake_platform.h"

namespace zeltomar_test {

// One press after a quiet spell: the 32 reads that drain typed-ahead keys
// find none, and the wait then takes the key.
inline void press(fake::FakePlatform& p, common::Key k) {
    for (int i = 0; i < 32; ++i) p.keys.push_back(common::Key{});
    p.keys.push_back(k);
}

inline void press(fake::FakePlatform& p, const std::string& characters) {
    for (char c : characters) press(p, fake::key(c));
}

inline common::ClockReading at(int h, int m, int s, int hundredths = 0) {
    return {static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(s),
            static_cast<std::uint8_t>(hundredths)};
}

// How many clock readings one capture takes.
constexpr int readings_per_capture = 2;

// Every clock reading a capture takes gives this time.
inline void capture_at(fake::FakePlatform& p, common::ClockReading r) {
    for (int i = 0; i < readings_per_capture; ++i) p.clock.push_back(r);
}

// A timing from start to finish: the start and stop keys, the two captures.
inline void timing(fake::FakePlatform& p, common::ClockReading start, common::ClockReading finish) {
    press(p, " ");
    capture_at(p, start);
    press(p, " ");
    capture_at(p, finish);
}

// Row and column, as the double's cursor reports them.
using Position = std::pair<int, int>;
using Positions = std::vector<Position>;

inline Position cursor(const fake::FakePlatform& p) { return {p.cursor_row, p.cursor_column}; }

// A person at the console, the given command tail.
inline void at_console(fake::FakePlatform& p, const std::string& tail = "") {
    p.tail = tail;
    p.console_input = p.console_output = true;
}

}  // namespace zeltomar_test
