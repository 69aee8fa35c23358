// The long form of the number text's property test: every value of the
// sample sets (whole binades, all subnormals, powers of ten and their
// neighbours, the extremes, four million random patterns), or with --all
// every finite float, checked against the exact expansion that the C
// library prints. Uses every core. Run: build/bench/number_sweep [--all]
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/number_text.h"
#include "tests/support/number_reference.h"

namespace {

std::atomic<std::uint64_t> checked{0}, mismatches{0};
std::mutex report;

void check(float v) {
    char out[common::longest_number_text];
    std::string ours(out, common::format_number(v, out));
    std::string expected = reference::number_text(v);
    ++checked;
    if (ours == expected) return;
    if (++mismatches <= 20) {
        std::lock_guard<std::mutex> hold(report);
        std::printf("0x%08x: \"%s\" instead of \"%s\"\n", std::bit_cast<std::uint32_t>(v), ours.c_str(),
                    expected.c_str());
    }
}

// Worker `part` of `parts` takes every parts-th value of the sample.
void sample_share(unsigned part, unsigned parts) {
    std::uint64_t index = 0;
    reference::for_each_value({.every = 1, .random = 4'000'000}, [&](float v) {
        if (index++ % parts == part) check(v);
    });
}

// Worker `part` of `parts` takes its slice of all 2^32 patterns.
void all_share(unsigned part, unsigned parts) {
    std::uint64_t slice = (std::uint64_t{1} << 32) / parts;
    std::uint64_t first = part * slice, last = part + 1 == parts ? std::uint64_t{1} << 32 : first + slice;
    for (std::uint64_t bits = first; bits < last; ++bits) {
        float v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (std::isfinite(v)) check(v);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool all = argc > 1 && std::strcmp(argv[1], "--all") == 0;
    unsigned parts = std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1;
    auto begin = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned part = 0; part < parts; ++part)
        workers.emplace_back(all ? all_share : sample_share, part, parts);
    for (std::thread& w : workers) w.join();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    std::printf("%llu values checked on %u threads in %.0f s, %llu mismatches\n",
                static_cast<unsigned long long>(checked), parts, took.count(),
                static_cast<unsigned long long>(mismatches));
    return mismatches == 0 ? 0 : 1;
}
