#include "common/tree_drawing.h"

namespace common {

namespace {

// Our own words. The lookup reads heading lines as items ended by commas
// and line ends and stops at the first whose second and third characters
// are ":."; so no comma here, and no such item before the root line.
constexpr char heading_words[] =
    "Directory tree of drive ?:\r\n"
    "Each directory is drawn below the one it lies in\r\n";
constexpr std::size_t words_size = sizeof heading_words - 1;
constexpr std::size_t drive_at = 24;  // the "?" above
constexpr char root_line[] = "?:.\r\n";
constexpr std::size_t root_size = sizeof root_line - 1;

char* put(char* out, const char* bytes, std::size_t count) {
    __builtin_memcpy(out, bytes, count);
    return out + count;
}

const char* ancestor_group(Sibling s) { return s == Sibling::last ? "    " : "|   "; }
const char* branch_group(Sibling s) { return s == Sibling::last ? "\\---" : "+---"; }

// U+0080 to U+009F are C2 and then this byte in UTF-8.
bool is_c1_second_byte(unsigned char c) { return c >= 0x80 && c <= 0x9f; }

}  // namespace

std::size_t heading_size() { return words_size + root_size; }

std::size_t draw_heading(char drive, char* out) {
    char* end = put(out, heading_words, words_size);
    out[drive_at] = drive;
    end = put(end, root_line, root_size);
    end[-root_size] = drive;
    return static_cast<std::size_t>(end - out);
}

std::size_t draw_line(const Sibling* ancestors, std::size_t depth, Sibling self, const char* name,
                      std::size_t name_size, char* out) {
    char* end = out;
    for (std::size_t level = 0; level + 1 < depth; ++level)
        end = put(end, ancestor_group(ancestors[level]), 4);
    end = put(end, branch_group(self), 4);
    end = put(end, name, name_size);
    end = put(end, "\r\n", 2);
    return static_cast<std::size_t>(end - out);
}

bool can_draw_name(const char* name, std::size_t size) {
    if (size == 0) return false;
    char first = name[0];
    if (first == ' ' || first == '|' || first == '+') return false;
    for (std::size_t i = 0; i < size; ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (c < 32 || c == 127 || c == '\\' || c == '/') return false;
        if (c == 0xc2 && i + 1 < size && is_c1_second_byte(static_cast<unsigned char>(name[i + 1])))
            return false;
    }
    return true;
}

bool can_draw_path(const char* path, std::size_t size) {
    if (size == 0 || path[0] != '\\') return false;
    std::size_t start = 1;
    for (std::size_t i = 1; i <= size; ++i) {
        if (i < size && path[i] != '\\') continue;
        if (!can_draw_name(path + start, i - start)) return false;
        start = i + 1;
    }
    return true;
}

}  // namespace common
