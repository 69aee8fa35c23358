// Text: a counted run of single-byte characters, at most 32,767 long.
//
// Positions are 1-based, as the programs count them. Comparisons are byte
// for byte and case changes touch only the ASCII letters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/site.h"

namespace common {

class Text {
public:
    static constexpr std::size_t longest = 32767;

    Text() = default;
    Text(const char* literal, Site site = Site::here());
    Text(const char* bytes, std::size_t count, Site site = Site::here());
    Text(const Text& other);
    Text(Text&& other) noexcept;
    Text& operator=(const Text& other);
    Text& operator=(Text&& other) noexcept;
    ~Text();

    std::size_t length() const { return length_; }
    const char* data() const { return data_; }
    // The character at a 1-based position inside the text.
    char at(std::size_t position) const { return data_[position - 1]; }

    // 1-based position of the first occurrence of the bytes, 0 if none; no
    // bytes at all are found at position 1.
    std::size_t find(const char* bytes, std::size_t count) const;

    Text upper(Site site = Site::here()) const;
    Text lower(Site site = Site::here()) const;

    // Joining past the longest text is "Illegal function call".
    static Text join(const Text& a, const Text& b, Site site = Site::here());

    // A text of `count` bytes, which `fill` writes, given where they go:
    // a text built of many pieces takes one block of the string space.
    template <class Fill>
    static Text filled(std::size_t count, Fill fill, Site site = Site::here()) {
        Text t = of_length(count, site);
        fill(t.data_);
        return t;
    }

    friend bool operator==(const Text& a, const Text& b);

private:
    static Text of_length(std::size_t count, Site site);

    char* data_ = nullptr;
    std::uint16_t length_ = 0;
};

}  // namespace common
