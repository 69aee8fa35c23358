/*
 * Gives each non-empty text a block of the string space that it alone owns: copies allocate, moves
 * hand the block over, and the destructor releases it. An empty text holds a null pointer and
 * takes no block. Lengths are checked against the limit before allocation, so they fit the 16-bit
 * field.
 */
#include "common/text.h"

#include "common/failure.h"
#include "common/string_space.h"

namespace common {

namespace {

void copy_bytes(char* to, const char* from, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
}

std::size_t literal_length(const char* s) {
    std::size_t n = 0;
    while (s[n]) ++n;
    return n;
}

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

Text::Text(const char* literal, Site site) : Text(literal, literal_length(literal), site) {}

Text::Text(const char* bytes, std::size_t count, Site site) {
    if (count > longest) fail(Failure::illegal_function_call, site);
    if (count == 0) return;
    data_ = string_space().allocate(count, site);
    copy_bytes(data_, bytes, count);
    length_ = static_cast<std::uint16_t>(count);
}

Text::Text(const Text& other) : Text(other.data_, other.length_) {}

Text::Text(Text&& other) noexcept : data_(other.data_), length_(other.length_) {
    other.data_ = nullptr;
    other.length_ = 0;
}

Text& Text::operator=(const Text& other) {
    // The copy is complete before the move releases the old block, so for a moment the pool must
    // hold both.
    if (this != &other) *this = Text(other);
    return *this;
}

Text& Text::operator=(Text&& other) noexcept {
    if (this != &other) {
        string_space().release(data_);
        data_ = other.data_;
        length_ = other.length_;
        other.data_ = nullptr;
        other.length_ = 0;
    }
    return *this;
}

Text::~Text() { string_space().release(data_); }

std::size_t Text::find(const char* bytes, std::size_t count) const {
    if (count == 0) return 1;
    if (count > length_) return 0;
    // Adding count to i, not subtracting it from the length, keeps the bound clear of unsigned
    // wrap-around. For "lo" in "hello", i = 2 fails on its second byte and i = 3 matches, giving
    // position 4.
    for (std::size_t i = 0; i + count <= length_; ++i) {
        if (data_[i] != bytes[0]) continue;
        std::size_t k = 1;
        while (k < count && data_[i + k] == bytes[k]) ++k;
        if (k == count) return i + 1;
    }
    return 0;
}

Text Text::upper(Site site) const {
    Text t(data_, length_, site);
    for (std::size_t i = 0; i < t.length_; ++i) t.data_[i] = to_upper(t.data_[i]);
    return t;
}

Text Text::lower(Site site) const {
    Text t(data_, length_, site);
    for (std::size_t i = 0; i < t.length_; ++i) t.data_[i] = to_lower(t.data_[i]);
    return t;
}

// The bytes come back unset; the caller must write all of them before the text is read.
Text Text::of_length(std::size_t count, Site site) {
    if (count > longest) fail(Failure::illegal_function_call, site);
    Text t;
    if (count == 0) return t;
    t.data_ = string_space().allocate(count, site);
    t.length_ = static_cast<std::uint16_t>(count);
    return t;
}

Text Text::join(const Text& a, const Text& b, Site site) {
    // The sum is checked before it is narrowed to 16 bits: 20,000 + 20,000 gives 40,000, which
    // fails before any byte is copied.
    Text t = of_length(static_cast<std::size_t>(a.length_) + b.length_, site);
    copy_bytes(t.data_, a.data_, a.length_);
    copy_bytes(t.data_ + a.length_, b.data_, b.length_);
    return t;
}

bool operator==(const Text& a, const Text& b) {
    if (a.length_ != b.length_) return false;
    for (std::size_t i = 0; i < a.length_; ++i)
        if (a.data_[i] != b.data_[i]) return false;
    return true;
}

}  // namespace common
