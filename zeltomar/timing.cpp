#include "zeltomar/timing.h"

#include <cstdint>

#include "common/number_text.h"
#include "common/platform.h"

namespace zeltomar {

namespace {

using common::ClockReading;

constexpr double seconds_per_day = 86400;

// Rounds a value formed at higher precision to single precision, once.
// Going through a volatile store makes that so on the x87 too, whose
// registers would otherwise carry the extra bits into the next step.
float single(double exact) {
    volatile float stored = static_cast<float>(exact);
    return stored;
}

// The largest whole number not above x, for |x| well inside 2^31.
double whole_below(double x) {
    auto whole = static_cast<std::int32_t>(x);  // toward zero
    return whole > x ? whole - 1 : whole;
}

// A count of hundredths over 100 never lies so near a tie between two
// singles that rounding it to double (or to the x87's extended precision)
// first could change the single it ends up as.
float seconds_since_midnight(const ClockReading& r) {
    std::int32_t hundredths = ((r.hour * 60 + r.minute) * 60 + r.second) * 100 + r.hundredths;
    return single(hundredths / 100.0);
}

void put_two_digits(char* at, std::int32_t n) {
    at[0] = static_cast<char>('0' + n / 10);
    at[1] = static_cast<char>('0' + n % 10);
}

// "hh:mm:ss" to the nearest second. The hour does not wrap, so the last
// half second of a day reads "24:00:00".
void time_of_day(const ClockReading& r, char (&text)[8], std::int32_t& hour) {
    std::int32_t seconds = (r.hour * 60 + r.minute) * 60 + r.second + (r.hundredths >= 50 ? 1 : 0);
    hour = seconds / 3600;
    put_two_digits(text, hour);
    text[2] = ':';
    put_two_digits(text + 3, seconds / 60 % 60);
    text[5] = ':';
    put_two_digits(text + 6, seconds % 60);
}

// The whole seconds of the timing unless `fractions`. When the finish is
// below the start, the clock went through midnight and started again from
// zero, so a day is added back.
float timing_seconds(float start, float finish, bool fractions) {
    double difference = static_cast<double>(finish) - start;  // exact for any two clock values
    if (finish < start) difference += seconds_per_day;
    return single(fractions ? difference : whole_below(difference));
}

// Strictly above: a whole hour or minute stays in the smaller unit.
void break_down(float& seconds, Breakdown& counts) {
    while (seconds > 3600) {
        counts.hours = single(counts.hours + 1.0);
        seconds = single(seconds - 3600.0);
    }
    while (seconds > 60) {
        counts.minutes = single(counts.minutes + 1.0);
        seconds = single(seconds - 60.0);
    }
    counts.seconds = seconds;
}

}  // namespace

Capture capture() {
    Capture c;
    c.seconds = seconds_since_midnight(common::platform().system_time());

    char stamp[8];
    std::int32_t hour;
    time_of_day(common::platform().system_time(), stamp, hour);
    c.hour = static_cast<float>(hour);
    if (c.hour > 12) {
        // A 12-hour clock without AM or PM: the reduced hour right-aligned.
        c.hour = single(c.hour - 12.0);
        char digits[common::longest_number_text];
        std::size_t length = common::format_number(c.hour, digits);
        stamp[0] = digits[length - 2];
        stamp[1] = digits[length - 1];
    }
    c.stamp = common::Text(stamp, sizeof stamp);
    return c;
}

void add_timing(const Capture& start, const Capture& finish, bool fractions, float& total,
                Breakdown& counts) {
    float elapsed = timing_seconds(start.seconds, finish.seconds, fractions);
    elapsed = single(static_cast<double>(elapsed) + total);
    total = elapsed;
    break_down(elapsed, counts);
}

}  // namespace zeltomar
