// The stopwatch's clock captures and time arithmetic. Every value is a
// single-precision number, each sum or difference rounded once when stored.
#pragma once

#include "common/text.h"

namespace zeltomar {

// One reading of the clock, taken at the start or the stop of a timing.
struct Capture {
    float seconds = 0;   // since midnight, hundredths included
    common::Text stamp;  // "hh:mm:ss", the hour field on a 12-hour clock
    float hour = 0;      // the hour of the stamp, less 12 when above 12
};

// Reads the clock through the platform twice: the seconds, then the stamp
// (rounded to the nearest second).
Capture capture();

// What the elapsed line shows of the accumulated total.
struct Breakdown {
    float hours = 0;    // hours count
    float minutes = 0;  // minutes count
    float seconds = 0;  // seconds remainder
};

// Adds the timing from start to finish to the total (whole seconds unless
// `fractions`, the d option) and breaks the new total down. A finish below
// the start went through midnight and counts a day more. The counts start
// from those given, which the caller has cleared where a new timing
// follows.
void add_timing(const Capture& start, const Capture& finish, bool fractions, float& total, Breakdown& counts);

}  // namespace zeltomar
