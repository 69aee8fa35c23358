// The number text against snprintf("%.7g"), the conversion a C programmer
// would reach for: both convert the same ten million numbers, and the
// ratio of their times is printed. Run: build/bench/number_text_bench
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "common/number_text.h"

namespace {

constexpr std::size_t count = 10'000'000;

std::vector<float> random_patterns() {
    std::mt19937 random(1);
    std::vector<float> values;
    while (values.size() < count) {
        float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(v)) values.push_back(v);
    }
    return values;
}

// What the stopwatch shows: times of day to the clock's 1/128 second and
// small whole counts.
std::vector<float> stopwatch_figures() {
    std::mt19937 random(2);
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] =
            i % 2 ? static_cast<float>(random() % (86400 * 128)) / 128 : static_cast<float>(random() % 61);
    return values;
}

template <typename Convert>
double seconds_for(const std::vector<float>& values, Convert convert) {
    auto begin = std::chrono::steady_clock::now();
    std::size_t characters = 0;
    for (float v : values) characters += convert(v);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    if (characters == 0) std::puts("");  // keeps the work from being optimised away
    return took.count();
}

void compare(const char* name, const std::vector<float>& values) {
    double ours = seconds_for(values, [](float v) {
        char out[common::longest_number_text];
        return common::format_number(v, out);
    });
    double theirs = seconds_for(values, [](float v) {
        char out[32];
        return static_cast<std::size_t>(std::snprintf(out, sizeof out, "%.7g", v));
    });
    std::printf("%-18s number text %6.1f ns   snprintf %6.1f ns   snprintf/ours %5.2f\n", name,
                ours * 1e9 / values.size(), theirs * 1e9 / values.size(), theirs / ours);
}

}  // namespace

int main() {
    compare("random patterns", random_patterns());
    compare("stopwatch figures", stopwatch_figures());
}
