// The floor for a lookup: one pass of read() over the index, with memmem
// for "-NAME", and nothing else. Prints the line the first one stands in
// and ends with status 0, or ends with status 1 when there is none.
//   minimal_scanner NAME FILE
//
// A hit that straddles two reads is found too: the last bytes of each read
// are kept in front of the next.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: minimal_scanner NAME FILE\n", stderr);
        return 2;
    }
    std::string wanted = std::string("-") + argv[1];
    int fd = open(argv[2], O_RDONLY);
    if (fd < 0) {
        std::perror(argv[2]);
        return 2;
    }
    constexpr std::size_t block = 64 * 1024;
    std::size_t carry = wanted.size() - 1;
    std::vector<char> buffer(carry + block);
    std::size_t kept = 0;
    for (;;) {
        ssize_t got = read(fd, buffer.data() + kept, block);
        if (got < 0) {
            std::perror(argv[2]);
            return 2;
        }
        if (got == 0) return 1;
        std::size_t size = kept + static_cast<std::size_t>(got);
        if (auto* hit = static_cast<const char*>(memmem(buffer.data(), size, wanted.data(), wanted.size()))) {
            // The line as far as this read holds it: enough to show the hit.
            const char* start = hit;
            while (start > buffer.data() && start[-1] != '\n') --start;
            const char* end = hit;
            while (end < buffer.data() + size && *end != '\r' && *end != '\n') ++end;
            std::printf("%.*s\n", static_cast<int>(end - start), start);
            return 0;
        }
        kept = size < carry ? size : carry;
        std::memmove(buffer.data(), buffer.data() + size - kept, kept);
    }
}
