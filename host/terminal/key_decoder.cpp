#include "host/terminal/key_decoder.h"

namespace host {

namespace {

constexpr char escape = 27;

using common::Key;

// The scan codes of the keys whose sequence ends in a letter, in either form.
unsigned char by_final(char final) {
    switch (final) {
    case 'A':
        return 72;  // up
    case 'B':
        return 80;  // down
    case 'C':
        return 77;  // right
    case 'D':
        return 75;  // left
    case 'H':
        return 71;  // Home
    case 'F':
        return 79;  // End
    case 'P':
        return 59;  // F1
    case 'Q':
        return 60;  // F2
    case 'R':
        return 61;  // F3
    case 'S':
        return 62;  // F4
    default:
        return 0;
    }
}

// The scan codes of "ESC [ n ~", by n.
unsigned char by_number(int n) {
    switch (n) {
    case 1:
    case 7:
        return 71;  // Home
    case 2:
        return 82;  // Ins
    case 3:
        return 83;  // Del
    case 4:
    case 8:
        return 79;  // End
    case 5:
        return 73;  // PgUp
    case 6:
        return 81;  // PgDn
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return static_cast<unsigned char>(59 + n - 11);  // F1-F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return static_cast<unsigned char>(64 + n - 17);  // F6-F10
    case 23:
        return 133;  // F11
    case 24:
        return 134;  // F12
    default:
        return 0;
    }
}

enum class Shape { complete, incomplete, not_a_sequence };

struct Sequence {
    Shape shape = Shape::not_a_sequence;
    std::size_t length = 0;
    unsigned char scan = 0;  // 0: no PC key
};

// "ESC [ [ A" to "ESC [ [ E": F1 to F5 on the Linux console.
Sequence linux_console_key(const std::string& s) {
    if (s.size() < 4) return {Shape::incomplete};
    if (s[3] < 'A' || s[3] > 'E') return {Shape::complete, 4, 0};
    return {Shape::complete, 4, static_cast<unsigned char>(59 + s[3] - 'A')};
}

// CSI and SS3: parameter bytes, then intermediate bytes, then a final byte.
// Modifiers (";5" for Ctrl and the like) are read past: the key is the same.
Sequence parse(const std::string& s) {
    if (s.size() < 2) return {Shape::incomplete};
    if (s[1] != '[' && s[1] != 'O') return {};
    if (s[1] == '[' && s.size() > 2 && s[2] == '[') return linux_console_key(s);
    int number = 0;
    bool first_parameter = true;
    std::size_t i = 2;
    for (; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= '0' && c <= '9') {
            if (first_parameter && number < 1000) number = number * 10 + (c - '0');
        } else if (c == ';' || c == ':') {
            first_parameter = false;
        } else if (c >= 0x20 && c <= 0x3f) {
            continue;  // private markers and intermediates
        } else if (c >= 0x40 && c <= 0x7e) {
            unsigned char scan = c == '~' ? by_number(number) : by_final(static_cast<char>(c));
            return {Shape::complete, i + 1, scan};
        } else {
            return {};
        }
    }
    return {Shape::incomplete};
}

}  // namespace

std::optional<common::Key> KeyDecoder::next(bool settled) {
    while (!pending_.empty()) {
        if (pending_[0] != escape) {
            common::Key k = Key::character(pending_[0]);
            pending_.erase(0, 1);
            return k;
        }
        Sequence seq = parse(pending_);
        if (seq.shape == Shape::incomplete && !settled) return std::nullopt;
        if (seq.shape != Shape::complete) {
            pending_.erase(0, 1);
            return Key::character(escape);
        }
        pending_.erase(0, seq.length);
        if (seq.scan != 0) return Key::extended(seq.scan);
    }
    return std::nullopt;
}

bool KeyDecoder::incomplete() const {
    return !pending_.empty() && pending_[0] == escape && parse(pending_).shape == Shape::incomplete;
}

}  // namespace host
