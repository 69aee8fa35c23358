#include "host/terminal/key_decoder.h"

#include <cstdint>

#include "host/terminal/pc_keys.h"
#include "host/terminal/sequence_keys.h"

namespace host {

namespace {

constexpr char escape = 27;

using common::Key;
using Family = KeyDecoder::Family;

enum class Shape { complete, incomplete };

struct Parsed {
    Shape shape = Shape::incomplete;
    std::size_t length = 0;
    Key key;
};

Parsed complete(std::size_t length, Key key) { return {Shape::complete, length, key}; }

// "ESC [" or "ESC O" at `at`: parameters, intermediates, a final byte.
// Zero length: not a sequence after all.
Parsed control_sequence(const std::string& s, std::size_t at, Family family, unsigned extra) {
    bool csi = s[at + 1] == '[';
    std::size_t i = at + 2;
    // The Linux console's F1 to F5: "ESC [ [ A" to "ESC [ [ E".
    if (csi && i < s.size() && s[i] == '[') {
        if (i + 1 >= s.size()) return {};
        char c = s[i + 1];
        Key key = c >= 'A' && c <= 'E' ? pc::named(pc::function_key(c - 'A' + 1), extra) : pc::unmapped();
        return complete(i + 2 - at, key);
    }
    SequenceParameters p;
    for (; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= '0' && c <= '9') {
            int& v = p.values[p.count == 0 ? 0 : p.count - 1];
            if (p.count == 0) p.count = 1;
            if (v < 100000) v = v * 10 + (c - '0');
        } else if (c == ';') {
            if (p.count == 0) p.count = 1;
            if (p.count < 3) ++p.count;
        } else if (c == ':') {
            // sub-parameters say nothing a PC key needs; skip to the next ';'
            while (i + 1 < s.size() && (s[i + 1] == ':' || (s[i + 1] >= '0' && s[i + 1] <= '9'))) ++i;
        } else if (c >= '<' && c <= '?') {
            p.private_marker = true;
        } else if (c == '$' || (c >= 0x40 && c <= 0x7e)) {
            char final = static_cast<char>(c);
            return complete(i + 1 - at, csi ? csi_key(p, final, family, extra) : ss3_key(p, final, extra));
        } else if (c >= 0x20 && c <= 0x2f) {
            continue;  // intermediates
        } else {
            return complete(0, Key{});
        }
    }
    return {};
}

// The bytes of a UTF-8 character led by b, 0 when b leads none.
std::size_t utf8_length(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A byte with the high bit: a UTF-8 character, or else Meta with the
// character of the low seven bits (a terminal sending Meta as the eighth bit).
Parsed eight_bit(const std::string& s, std::size_t at) {
    unsigned char lead = static_cast<unsigned char>(s[at]);
    std::size_t length = utf8_length(lead);
    Key meta = pc::character(lead & 0x7Fu, pc::meta);
    if (length == 0) return complete(1, meta);
    std::uint32_t code = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= s.size()) return {};
        if (!continuation(s[at + k])) return complete(1, meta);
        code = code << 6 | (static_cast<unsigned char>(s[at + k]) & 0x3Fu);
    }
    return complete(length, pc::character(code, 0));
}

// ESC and then what follows: a sequence, or Alt with a key.
Parsed escaped(const std::string& s, Family family) {
    if (s.size() < 2) return {};
    char second = s[1];
    if (second == '[' || second == 'O') {
        Parsed seq = control_sequence(s, 0, family, 0);
        if (seq.shape == Shape::incomplete || seq.length > 0) return seq;
        return complete(2, pc::character(static_cast<unsigned char>(second), pc::alt));
    }
    if (second == escape) {
        // rxvt's Alt with a cursor or function key: ESC before its sequence.
        if (s.size() < 3) return {};
        if (s[2] == '[' || s[2] == 'O') {
            Parsed seq = control_sequence(s, 1, family, pc::alt);
            if (seq.shape == Shape::incomplete) return seq;
            if (seq.length > 0) return complete(1 + seq.length, seq.key);
        }
        return complete(2, pc::character(escape, pc::alt));
    }
    if (static_cast<unsigned char>(second) >= 0x80) {
        // Alt with a character the PC keyboard has no key for.
        Parsed c = eight_bit(s, 1);
        if (c.shape == Shape::incomplete) return c;
        return complete(1 + c.length, pc::unmapped());
    }
    return complete(2, pc::character(static_cast<unsigned char>(second), pc::alt));
}

// What the bytes are when no more came in time: a lone ESC is Escape, ESC
// and one more byte Alt with it, a lone lead byte Meta with its low bits.
Parsed settled_key(const std::string& s) {
    unsigned char first = static_cast<unsigned char>(s[0]);
    if (first != escape) return complete(1, pc::character(first & 0x7Fu, pc::meta));
    if (s.size() == 1) return complete(1, Key::character(escape));
    unsigned char second = static_cast<unsigned char>(s[1]);
    return complete(2, pc::character(second < 0x80 ? second : 0xFFFFu, pc::alt));
}

}  // namespace

KeyDecoder::KeyDecoder(Family family, std::vector<KnownKey> known) : family_(family) {
    for (KnownKey& k : known)
        if (k.bytes.size() > 1 && k.bytes[0] == escape) known_.push_back(std::move(k));
}

KeyDecoder::Family KeyDecoder::family_of(const char* term) {
    std::string name = term ? term : "";
    if (name.rfind("linux", 0) == 0) return Family::linux_console;
    if (name.rfind("rxvt", 0) == 0) return Family::rxvt;
    if (name == "st" || name.rfind("st-", 0) == 0) return Family::st;
    return Family::xterm;
}

// The longest of the terminal's own sequences that the pending bytes begin with.
std::optional<common::Key> KeyDecoder::known_key(std::size_t& length) const {
    const KnownKey* best = nullptr;
    for (const KnownKey& k : known_)
        if (pending_.compare(0, k.bytes.size(), k.bytes) == 0 &&
            (!best || k.bytes.size() > best->bytes.size()))
            best = &k;
    if (!best) return std::nullopt;
    length = best->bytes.size();
    return pc::named(best->key, 0);
}

std::optional<common::Key> KeyDecoder::next(bool settled) {
    if (pending_.empty()) return std::nullopt;
    unsigned char first = static_cast<unsigned char>(pending_[0]);
    Parsed p;
    std::size_t known_length = 0;
    if (auto key = known_key(known_length))
        p = complete(known_length, *key);
    else if (first == escape)
        p = escaped(pending_, family_);
    else if (first >= 0x80)
        p = eight_bit(pending_, 0);
    else if (first == 0)
        p = complete(1, Key::extended(3));  // Ctrl-@, the PC's NUL key
    else
        p = complete(1, Key::character(static_cast<char>(first)));
    if (p.shape == Shape::incomplete) {
        if (!settled) return std::nullopt;
        p = settled_key(pending_);
    }
    pending_.erase(0, p.length);
    return p.key;
}

bool KeyDecoder::incomplete() const {
    if (pending_.empty()) return false;
    unsigned char first = static_cast<unsigned char>(pending_[0]);
    if (first == escape) return escaped(pending_, family_).shape == Shape::incomplete;
    if (first >= 0x80) return eight_bit(pending_, 0).shape == Shape::incomplete;
    return false;
}

}  // namespace host
