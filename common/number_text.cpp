#include "common/number_text.h"

#include <cstdint>

#include "common/leading_digits.h"

namespace common {

namespace {

// The number rounded to at most seven significant digits, trailing zeros
// removed: 0.d1 ... dn × 10^exponent.
struct Rounded {
    char digit[7];
    int count;
    int exponent;
};

// The eighth digit alone decides; a carry through all seven leaves the
// single digit 1, one place higher.
Rounded round_to_seven(LeadingDigits exact) {
    std::uint32_t seven = exact.digits / 10 + (exact.digits % 10 >= 5 ? 1 : 0);
    int exponent = exact.exponent;
    if (seven == 10000000) {
        seven = 1000000;
        ++exponent;
    }
    Rounded r{{}, 7, exponent};
    for (int i = 6; i >= 0; --i, seven /= 10) r.digit[i] = static_cast<char>('0' + seven % 10);
    while (r.digit[r.count - 1] == '0') --r.count;
    return r;
}

class Writer {
public:
    explicit Writer(char* out) : out_(out) {}
    std::size_t length() const { return length_; }

    void put(char c) { out_[length_++] = c; }
    void put(const Rounded& r, int from, int to) {
        for (int i = from; i < to; ++i) put(r.digit[i]);
    }
    void zeros(int count) {
        for (int i = 0; i < count; ++i) put('0');
    }

private:
    char* out_;
    std::size_t length_ = 0;
};

// ".0546875", "12.35156", "1000000": no zero in front of the point.
void write_plain(Writer& w, const Rounded& r) {
    int k = r.exponent;
    if (k <= 0) {
        w.put('.');
        w.zeros(-k);
        w.put(r, 0, r.count);
    } else if (k < r.count) {
        w.put(r, 0, k);
        w.put('.');
        w.put(r, k, r.count);
    } else {
        w.put(r, 0, r.count);
        w.zeros(k - r.count);
    }
}

// "1.5E-07": the exponent always signed and two digits, which every float
// fits in (E-45 to E+38).
void write_exponent(Writer& w, const Rounded& r) {
    w.put(r.digit[0]);
    if (r.count > 1) {
        w.put('.');
        w.put(r, 1, r.count);
    }
    int power = r.exponent - 1;
    w.put('E');
    w.put(power < 0 ? '-' : '+');
    if (power < 0) power = -power;
    w.put(static_cast<char>('0' + power / 10));
    w.put(static_cast<char>('0' + power % 10));
}

// Plain notation while at most seven digit positions stand on either side
// of the point.
void write_body(Writer& w, float magnitude) {
    Rounded r = round_to_seven(leading_digits(magnitude));
    if (r.exponent <= 7 && r.count - r.exponent <= 7)
        write_plain(w, r);
    else
        write_exponent(w, r);
}

// The programs never hold one; this only keeps the text honest and short.
void write_not_finite(Writer& w, std::uint32_t fraction) {
    const char* word = fraction ? "NAN" : "INF";
    for (int i = 0; i < 3; ++i) w.put(word[i]);
}

std::size_t write_number(float v, char* out) {
    std::uint32_t bits = __builtin_bit_cast(std::uint32_t, v);
    bool negative = bits >> 31;
    std::uint32_t magnitude = bits & 0x7fffffff;
    Writer w(out);
    w.put(negative && magnitude != 0 ? '-' : ' ');
    if (magnitude == 0)
        w.put('0');
    else if (magnitude >= 0x7f800000)
        write_not_finite(w, magnitude & 0x7fffff);
    else
        write_body(w, __builtin_bit_cast(float, magnitude));
    return w.length();
}

}  // namespace

std::size_t format_number(float v, char (&out)[longest_number_text]) { return write_number(v, out); }

Text number_text(float v, Site site) {
    char out[longest_number_text];
    return Text(out, write_number(v, out), site);
}

Text printed_number(float v, Site site) {
    char out[longest_number_text + 1];
    std::size_t length = write_number(v, out);
    out[length++] = ' ';
    return Text(out, length, site);
}

}  // namespace common
