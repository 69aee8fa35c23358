// The text form of a number: a sign column, then at most seven
// significant digits, in plain notation or, beyond seven digit positions on
// either side of the point, in exponent notation.
#pragma once

#include <cstddef>

#include "common/site.h"
#include "common/text.h"

namespace common {

// The longest number text: "-1.234567E-07".
constexpr std::size_t longest_number_text = 13;

// Writes the number text of v into out; returns its length. Any finite
// value, negative zero and subnormals included; the infinities and NaN,
// which the programs never hold, come out as " INF", "-INF" and " NAN".
std::size_t format_number(float v, char (&out)[longest_number_text]);

// The number text of v.
Text number_text(float v, Site site = Site::here());

// The number text followed by one blank, as a printed number shows.
Text printed_number(float v, Site site = Site::here());

}  // namespace common
