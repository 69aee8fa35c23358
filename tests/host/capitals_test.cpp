/*
 * Checks the conversion of UTF-8 text to capitals and the comparison of names built on it. One
 * table of texts and expected bytes is run in the locale the process has, then again in each
 * listed locale that is installed. The comparison has its own pairs, tried in both directions.
 */
#include "host/capitals.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct Row {
    const char* what;
    std::string text;
    std::string capitals;
};

// Results may differ in length from their texts: dotless i shrinks from two bytes to the single
// "I", while C9 90 grows to three bytes.
const Row rows[] = {
    {"ASCII", "zip x-ray 42", "ZIP X-RAY 42"},
    // (a hex escape takes every hex digit after it: "\xB1" "and" is split)
    {"Latin-1",
     "\xC3\xA4rger \xC3\xB1"
     "and\xC3\xBA",
     "\xC3\x84RGER \xC3\x91"
     "AND\xC3\x9A"},
    {"Greek, both small sigmas", "\xCF\x83\xCF\x82", "\xCE\xA3\xCE\xA3"},
    {"Cyrillic", "\xD0\xBF\xD1\x80\xD0\xB8", "\xD0\x9F\xD0\xA0\xD0\x98"},
    {"one character for another: sharp s has no single capital",
     "stra\xC3\x9F"
     "e",
     "STRA\xC3\x9F"
     "E"},
    {"a capital shorter than its letter", "\xC4\xB1\xC5\xBF", "IS"},
    {"a capital longer than its letter", "\xC9\x90", "\xE2\xB1\xAF"},
    {"a title-case digraph", "\xC7\x86", "\xC7\x84"},
    {"capitals stay", "\xC3\x84\xE2\x84\xAA", "\xC3\x84\xE2\x84\xAA"},
    {"four bytes", "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},
    {"bytes that are not UTF-8 stay",
     "a\xFF"
     "b\xC3",
     "A\xFF"
     "B\xC3"},
    {"a cut sequence stays, the next letter still made a capital", "\xE2\x84z", "\xE2\x84Z"},
    {"an overlong form stays",
     "\xC0\xAF"
     "a",
     "\xC0\xAF"
     "A"},
    {"a surrogate stays",
     "\xED\xA0\x80"
     "a",
     "\xED\xA0\x80"
     "A"},
    {"a control character stays", std::string("a\0b\r", 4), std::string("A\0B\r", 4)},
};

TEST(Capitals, EveryLetterHasItsCapitalAndOtherBytesStay) {
    for (const Row& row : rows) EXPECT_EQ(host::in_capitals(row.text), row.capitals) << row.what;
}

TEST(Capitals, TheSameInEveryLocale) {
    // Turkish is where towupper would differ, when it is installed.
    for (const char* locale : {"C", "C.UTF-8", "tr_TR.UTF-8"}) {
        // setlocale returns null for a locale that is not installed, and that one is passed over.
        if (!std::setlocale(LC_ALL, locale)) continue;
        for (const Row& row : rows)
            EXPECT_EQ(host::in_capitals(row.text), row.capitals) << row.what << locale;
        EXPECT_EQ(host::in_capitals("i"), "I") << locale;  // not the dotted capital of Turkish
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

TEST(Capitals, NamesCompareAsTheirCapitalsDo) {
    // Bytes count as unsigned: the capital of C3 A4 begins with C3, which is above 42, the "B",
    // hence 1. As signed values the order would turn round.
    struct Order {
        std::string a, b;
        int sign;
    } orders[] = {
        {"abc", "ABC", 0},
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"\xC3\xA4rger", "\xC3\x84RGER", 0},
        {"\xC3\xBF", "\xC5\xB8", 0},     // y with diaeresis and its capital
        {"z\xC3\xA4", "Z\xC3\xA5", -1},  // after an ASCII start
        {"\xC3\xA4", "b", 1},            // by the bytes of the capitals
        {"\xC5\xBFrc", "SRC", 0},        // long s
        {"\xC4\xB1", "j", -1},           // dotless i is I
        {"a\xFF", "A\xFE", 1},           // not UTF-8: the bytes
    };
    for (const Order& o : orders) {
        int got = host::compare_in_capitals(o.a, o.b);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before
        // comparing.
        EXPECT_EQ((got > 0) - (got < 0), o.sign) << o.a << " / " << o.b;
        EXPECT_EQ(host::same_capitals(o.a, o.b), o.sign == 0) << o.a << " / " << o.b;
        // Swapping the names must reverse the sign, as sorting relies on, and equal names must
        // stay at 0.
        int back = host::compare_in_capitals(o.b, o.a);
        EXPECT_EQ((back > 0) - (back < 0), -o.sign) << o.b << " / " << o.a;
    }
}

}  // namespace
