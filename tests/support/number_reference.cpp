#include "tests/support/number_reference.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

namespace reference {

namespace {

// 112 places after the first digit hold every float's expansion exactly,
// the longest being a subnormal's 105 significant digits and a few more.
struct Expansion {
    std::string digits;  // significant digits, the first one non-zero
    int exponent;        // of the first digit, as in d.ddd × 10^exponent
};

Expansion expansion(float magnitude) {
    char text[160];
    std::snprintf(text, sizeof text, "%.120e", static_cast<double>(magnitude));
    std::string s = text;
    std::size_t e = s.find('e');
    return {s.substr(0, 1) + s.substr(2, e - 2), std::atoi(s.c_str() + e + 1)};
}

// Decimal string arithmetic: add one to the last digit.
std::string plus_one(std::string digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

std::string body(float magnitude) {
    Expansion x = expansion(magnitude);
    std::string seven = x.digits.substr(0, 7);
    int k = x.exponent + 1;  // 0.d1d2... × 10^k
    if (x.digits[7] >= '5') seven = plus_one(seven);
    if (seven.size() == 8) {  // 9999999 went up to 10000000
        seven.pop_back();
        ++k;
    }
    while (seven.back() == '0') seven.pop_back();
    int n = static_cast<int>(seven.size());

    if (k <= 7 && n - k <= 7) {
        if (k <= 0) return std::string(".").append(-k, '0') + seven;
        if (k >= n) return seven + std::string(k - n, '0');
        return seven.substr(0, k) + "." + seven.substr(k);
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%+03d", k - 1);
    std::string mantissa = n > 1 ? seven.substr(0, 1) + "." + seven.substr(1) : seven;
    return mantissa + exponent;
}

void visit_bits(std::uint32_t bits, const std::function<void(float)>& visit) {
    float v = std::bit_cast<float>(bits);
    if (std::isfinite(v)) visit(v);
}

void visit_range(std::uint32_t first, std::uint32_t last, std::uint32_t every,
                 const std::function<void(float)>& visit) {
    for (std::uint64_t bits = first; bits <= last; bits += every)
        visit_bits(static_cast<std::uint32_t>(bits), visit);
}

std::uint32_t bits_of(float v) { return std::bit_cast<std::uint32_t>(v); }

// The value and the `radius` patterns on either side (above zero).
void visit_around(float v, std::uint32_t radius, const std::function<void(float)>& visit) {
    std::uint32_t bits = bits_of(v);
    visit_range(bits > radius ? bits - radius : 0, bits + radius, 1, visit);
}

// The binade from 2^power up to, not including, 2^(power + 1).
void visit_binade(int power, std::uint32_t every, const std::function<void(float)>& visit) {
    std::uint32_t first = bits_of(std::ldexp(1.0f, power));
    visit_range(first, first + 0x7fffff, every, visit);
}

}  // namespace

std::string number_text(float v) {
    if (v == 0) return " 0";
    std::string text(v < 0 ? "-" : " ");
    return text += body(std::fabs(v));
}

void for_each_value(const Sample& sample, const std::function<void(float)>& visit) {
    // Around 1, and the binades where the notation or the digit count turns
    // over: 1E+07, .1, .0000001; the largest binade.
    for (int power : {0, 23, -4, -24, 127}) visit_binade(power, sample.every, visit);
    visit_range(1, 0x7fffff, sample.every, visit);  // the subnormals

    for (int p = -45; p <= 38; ++p)
        visit_around(std::strtof(("1e" + std::to_string(p)).c_str(), nullptr), 8, visit);
    for (float v : {std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                    std::numeric_limits<float>::denorm_min()})
        visit_around(v, 2, visit);

    std::mt19937 random(20240601);
    for (std::uint32_t i = 0; i < sample.random; ++i) visit_bits(random(), visit);
}

}  // namespace reference
