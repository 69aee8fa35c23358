// The host stopwatch on the test double, answering the clock from a table
// as CLOCK.COM answers it under DOSBox, with the keys of a redirected
// input, where a zero byte and the next one are an extended key. Writes
// the screen it leaves as SCRDUMP.COM does (25 rows of 80 characters, each
// ended by CR LF), and what it wrote to its standard output into OUTPUT.
// With "console", standard output is the console.
//   zeltomar_with_clock TABLE KEYS TAIL OUTPUT [console]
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
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s TABLE KEYS TAIL OUTPUT [console]\n", argv[0]);
        return 2;
    }
    fake::FakePlatform p;
    std::string table = contents(argv[1]);
    for (std::size_t i = 0; i + 4 <= table.size(); i += 4) {
        auto byte = [&](std::size_t k) { return static_cast<unsigned char>(table[i + k]); };
        p.clock.push_back(common::ClockReading{byte(0), byte(1), byte(2), byte(3)});
    }
    std::string keys = contents(argv[2]);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == 0 && i + 1 < keys.size())
            p.keys.push_back(common::Key::extended(static_cast<std::uint8_t>(keys[++i])));
        else
            p.keys.push_back(common::Key::character(keys[i]));
    }
    p.console_output = argc > 5 && std::string(argv[5]) == "console";
    p.keys_from_file = true;
    p.tail = argv[3];
    int status = fake::run(p, common::this_program);
    for (const std::string& row : p.screen) std::printf("%s\r\n", row.c_str());
    std::ofstream(argv[4], std::ios::binary) << p.stdout_text;
    return status;
}
