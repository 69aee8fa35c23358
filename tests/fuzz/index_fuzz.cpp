// Fuzzes the index reader, the lookup and the completion candidates: the
// first line of the input is the command tail, the rest the tree index. Any outcome is fine except a
// crash, a sanitizer report, or a file left open.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/double/fake_platform.h"
#include "wox/candidates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    auto cut = input.find('\n');
    if (cut == std::string::npos) return 0;

    for (const common::Program* program : {&common::this_program, &wox::candidates_program}) {
        fake::FakePlatform p;
        p.tail = input.substr(0, cut);
        p.files["\\treeinfo.wox"] = input.substr(cut + 1);
        p.block_size = 1 + (size % 7 == 0 ? 1 : 64);
        p.text_storage_size = 1 << 18;
        int status = fake::run(p, *program);
        if (status != 0 && status != 1 && status != 255) std::abort();
        if (p.open_handles() != 0) std::abort();
    }
    return 0;
}
