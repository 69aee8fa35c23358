// The host stopwatch on the test double, answering the clock from a table
// as CLOCK.COM answers it under DOSBox, with the keys of a redirected
// input. Writes the screen it leaves as SCRDUMP.COM does (25 rows of 80
// characters, each ended by CR LF), and what it wrote to its standard
// output, which is not the console, into OUTPUT.
//   zeltomar_with_clock TABLE KEYS TAIL OUTPUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/double/fake_platform.h"

namespace {

std::string contents(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s TABLE KEYS TAIL OUTPUT\n", argv[0]);
        return 2;
    }
    fake::FakePlatform p;
    std::string table = contents(argv[1]);
    for (std::size_t i = 0; i + 4 <= table.size(); i += 4) {
        auto byte = [&](std::size_t k) { return static_cast<unsigned char>(table[i + k]); };
        p.clock.push_back(common::ClockReading{byte(0), byte(1), byte(2), byte(3)});
    }
    for (char c : contents(argv[2])) p.keys.push_back(common::Key::character(c));
    p.keys_from_file = true;
    p.tail = argv[3];
    int status = fake::run(p, common::this_program);
    for (const std::string& row : p.screen) std::printf("%s\r\n", row.c_str());
    std::ofstream(argv[4], std::ios::binary) << p.stdout_text;
    return status;
}
