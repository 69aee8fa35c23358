/*
 * Feeds scripted clock readings to capture() and checks what add_timing() makes of the results. A
 * capture turns the time of day into seconds since midnight, a stamp on a twelve-hour clock and
 * that stamp's hour. From two captures, add_timing() adds the time between them to a running total
 * and splits that total into hours, minutes and seconds. Floats are compared with EXPECT_EQ, so an
 * expected value has to be the very same single, not just a close one.
 */
#include "zeltomar/timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/number_text.h"
#include "common/string_space.h"
#include "tests/double/core_test.h"

namespace {

using common::ClockReading;
using zeltomar::Breakdown;
using zeltomar::Capture;

using fake::str;

// Captures read the double's clock.
class TimingTest : public fake::CoreTest {
protected:
    // A capture with the clock standing at `reading`.
    Capture at(ClockReading reading) {
        // Replaces whatever an earlier capture left in the script, so that each call stands alone.
        platform.clock = {reading};
        return zeltomar::capture();
    }
};

// Adds `total` to a timing of no length, which leaves just the breakdown.
Breakdown breakdown_of(float total) {
    // One capture serves as both start and finish, so the elapsed time is zero whatever its
    // seconds are.
    Capture instant;
    instant.seconds = 100;
    float sum = total;
    Breakdown counts;
    zeltomar::add_timing(instant, instant, true, sum, counts);
    return counts;
}

// A unit carries when the rest is greater than it, not when it is equal: 3600 stays 59 minutes and
// 60 seconds, while 3601 gives 1 hour and 1 second. 7200 gives up one hour, and the 3600 left
// splits into 59 and 60 again. A negative total has nothing to carry and stays whole in the
// seconds.
TEST_F(TimingTest, BreakdownComparesStrictly) {
    struct Case {
        float total;
        Breakdown expected;
    } const cases[] = {
        {0, {0, 0, 0}},           {59, {0, 0, 59}},    {60, {0, 0, 60}},      {61, {0, 1, 1}},
        {120, {0, 1, 60}},        {3599, {0, 59, 59}}, {3600, {0, 59, 60}},   {3601, {1, 0, 1}},
        {3660, {1, 0, 60}},       {7200, {1, 59, 60}}, {86399, {23, 59, 59}}, {60.25f, {0, 1, 0.25f}},
        {-86395, {0, 0, -86395}},
    };
    for (const Case& c : cases) {
        Breakdown b = breakdown_of(c.total);
        EXPECT_EQ(b.hours, c.expected.hours) << c.total;
        EXPECT_EQ(b.minutes, c.expected.minutes) << c.total;
        EXPECT_EQ(b.seconds, c.expected.seconds) << c.total;
    }
}

TEST_F(TimingTest, TimingsFromTheClockToTheBreakdown) {
    struct Case {
        const char* what;
        ClockReading start, stop;
        // False cuts the elapsed time to whole seconds before it is added: 3911.527 counts as
        // 3911, and 0.7 as 0.
        bool fractions;
        // Seconds since midnight as the nearest single, written out in full: 14:05:09.37 is
        // 50709.37, held as 50709.37109375.
        float start_seconds, finish_seconds;
        // Stamps round to the nearest second while the elapsed time is cut, so two stamps can lie
        // a second apart with a total of 0.
        const char *start_stamp, *finish_stamp;
        float total;
        Breakdown counts;
        // The text has a space where a minus sign would go, no zero before the point and at most
        // seven digits, so 0.55078125 becomes " .5507813".
        const char* remainder_text;
    } const cases[] = {
        {"over an hour",
         {14, 5, 9, 37},
         {15, 10, 20, 90},
         false,
         50709.37109375f,
         54620.8984375f,
         " 2:05:09",
         " 3:10:21",
         3911,
         {1, 5, 11},
         " 11"},
        {"the same with fractions",
         {14, 5, 9, 37},
         {15, 10, 20, 90},
         true,
         50709.37109375f,
         54620.8984375f,
         " 2:05:09",
         " 3:10:21",
         3911.52734375f,
         {1, 5, 11.52734375f},
         " 11.52734"},
        {"one hour",
         {9, 0, 0, 0},
         {10, 0, 0, 0},
         false,
         32400,
         36000,
         "09:00:00",
         "10:00:00",
         3600,
         {0, 59, 60},
         " 60"},
        {"stamps rounded, elapsed cut",
         {10, 0, 0, 40},
         {10, 0, 1, 60},
         false,
         36000.3984375f,
         36001.6015625f,
         "10:00:00",
         "10:00:02",
         1,
         {0, 0, 1},
         " 1"},
        {"under a second",
         {12, 0, 0, 12},
         {12, 0, 0, 67},
         true,
         43200.12109375f,
         43200.671875f,
         "12:00:00",
         "12:00:01",
         0.55078125f,
         {0, 0, 0.55078125f},
         " .5507813"},
        {"across midnight",
         {23, 59, 58, 0},
         {0, 0, 3, 0},
         false,
         86398,
         3,
         "11:59:58",
         "00:00:03",
         5,
         {0, 0, 5},
         " 5"},
        {"across midnight with fractions",
         {23, 59, 59, 50},
         {0, 0, 0, 50},
         true,
         86399.5f,
         0.5f,
         "12:00:00",
         "00:00:01",
         1,
         {0, 0, 1},
         " 1"},
        {"within one second",
         {8, 30, 15, 20},
         {8, 30, 15, 90},
         false,
         30615.19921875f,
         30615.900390625f,
         "08:30:15",
         "08:30:16",
         0,
         {0, 0, 0},
         " 0"},
    };
    for (const Case& c : cases) {
        Capture start = at(c.start);
        Capture finish = at(c.stop);
        float total = 0;
        Breakdown counts;
        // A finish below its start means midnight has passed, and a day is added: 3 - 86398 is
        // -86395, plus 86400 gives 5.
        zeltomar::add_timing(start, finish, c.fractions, total, counts);

        EXPECT_EQ(start.seconds, c.start_seconds) << c.what;
        EXPECT_EQ(finish.seconds, c.finish_seconds) << c.what;
        EXPECT_EQ(str(start.stamp), c.start_stamp) << c.what;
        EXPECT_EQ(str(finish.stamp), c.finish_stamp) << c.what;
        EXPECT_EQ(total, c.total) << c.what;
        EXPECT_EQ(counts.hours, c.counts.hours) << c.what;
        EXPECT_EQ(counts.minutes, c.counts.minutes) << c.what;
        EXPECT_EQ(counts.seconds, c.counts.seconds) << c.what;
        EXPECT_EQ(str(common::number_text(counts.seconds)), c.remainder_text) << c.what;
    }
}

// Each timing is cut before it joins the total, so 40.70, 40.20 and 40.90 add up to 120 and not to
// 121.
TEST_F(TimingTest, ContinuedSequenceAddsUp) {
    struct Step {
        ClockReading stop;  // each timing starts at midnight
        float total;
        // The split of the total so far, not of this step alone: the second step adds 40 but shows
        // 1 minute 20.
        Breakdown counts;
    } const steps[] = {
        {{0, 0, 40, 70}, 40, {0, 0, 40}},
        {{0, 0, 40, 20}, 80, {0, 1, 20}},
        {{0, 0, 40, 90}, 120, {0, 1, 60}},
    };
    float total = 0;
    for (const Step& s : steps) {
        Capture start = at({0, 0, 0, 0});
        Capture finish = at(s.stop);
        Breakdown counts;  // cleared for each new timing; the total carries on
        zeltomar::add_timing(start, finish, false, total, counts);
        EXPECT_EQ(total, s.total);
        EXPECT_EQ(counts.hours, s.counts.hours) << s.total;
        EXPECT_EQ(counts.minutes, s.counts.minutes) << s.total;
        EXPECT_EQ(counts.seconds, s.counts.seconds) << s.total;
    }
}

// Rounding comes before the twelve-hour step: 23:59:59.50 becomes 24:00:00 and so "12:00:00",
// while the first hour of the day stays "00". Morning hours below ten get a leading zero,
// afternoon ones a space.
TEST_F(TimingTest, StampsOnATwelveHourClock) {
    struct Case {
        ClockReading clock;
        const char* stamp;
        // The hour as stamped, after rounding: 12:59:59.50 gives 1.
        float hour;
    } const cases[] = {
        {{0, 30, 0, 0}, "00:30:00", 0},     {{9, 59, 59, 49}, "09:59:59", 9},
        {{9, 59, 59, 50}, "10:00:00", 10},  {{12, 30, 0, 0}, "12:30:00", 12},
        {{12, 59, 59, 50}, " 1:00:00", 1},  {{13, 0, 0, 0}, " 1:00:00", 1},
        {{21, 0, 0, 0}, " 9:00:00", 9},     {{22, 15, 0, 0}, "10:15:00", 10},
        {{23, 5, 30, 0}, "11:05:30", 11},   {{23, 59, 59, 49}, "11:59:59", 11},
        {{23, 59, 59, 50}, "12:00:00", 12},  // the clock reads "24:00:00"
        {{23, 59, 59, 99}, "12:00:00", 12},
    };
    for (const Case& c : cases) {
        Capture capture = at(c.clock);
        EXPECT_EQ(str(capture.stamp), c.stamp) << c.stamp;
        EXPECT_EQ(capture.hour, c.hour) << c.stamp;
    }
}

TEST_F(TimingTest, TheStampIsReadRightAfterTheSeconds) {
    // The two readings fall on either side of the rounding step, so a swapped order or a single
    // shared reading would show in the seconds or the stamp.
    platform.clock = {{23, 59, 59, 49}, {23, 59, 59, 50}};
    Capture c = zeltomar::capture();
    EXPECT_EQ(c.seconds, 86399.49f);
    EXPECT_EQ(str(c.stamp), "12:00:00");
}

// Every hundredth of the day, rounded once: no single lies nearer.
TEST_F(TimingTest, SecondsAreTheNearestSingle) {
    for (int hundredths = 0; hundredths < 8640000; ++hundredths) {
        int seconds = hundredths / 100;
        ClockReading r{static_cast<std::uint8_t>(seconds / 3600),
                       static_cast<std::uint8_t>(seconds / 60 % 60), static_cast<std::uint8_t>(seconds % 60),
                       static_cast<std::uint8_t>(hundredths % 100)};
        platform.clock = {r};
        float got = zeltomar::capture().seconds;
        // 100 × a single is exact in double, so the distances are too.
        auto distance = [&](float f) { return std::fabs(100.0 * f - hundredths); };
        double d = distance(got);
        // The neighbours on both sides are tried; a tie passes, as does 0, whose lower neighbour
        // here is 0 itself.
        if (d > distance(std::nextafter(got, 0.0f)) || d > distance(std::nextafter(got, 1e6f))) {
            ADD_FAILURE() << hundredths << " hundredths gave " << got;
            // One failure is enough; a wrong formula could otherwise report millions.
            break;
        }
    }
}

}  // namespace
