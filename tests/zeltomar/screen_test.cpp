#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/zeltomar/session.h"
#include "zeltomar/direct_writer.h"

namespace {

using namespace zeltomar_test;
using common::Text;
using zeltomar::DirectWriter;

int run(fake::FakePlatform& p) { return fake::run(p, common::this_program); }

const std::string margin(9, ' ');

// The layout needs 80 columns; a screen too narrow for the credit stops
// there, before any prompt.
TEST(Screen, NarrowScreenFailsAtTheCredit) {
    for (int columns : {66, 67, 40}) {
        fake::FakePlatform p;
        at_console(p);
        p.columns = columns;
        timing(p, at(9, 0, 0), at(9, 0, 1));
        int status = run(p);
        bool refused =
            p.stdout_text.rfind("\r\nIllegal function call in module ZELTOMAR at address ", 0) == 0;
        EXPECT_EQ(refused, columns < 67) << columns;
        EXPECT_EQ(status, columns < 67 ? 255 : 0) << columns;
        EXPECT_EQ(p.row_text(5).empty(), columns < 67) << columns;
        EXPECT_EQ(p.open_handles(), 0u);
    }
}

// A screen with fewer rows than the layout places text on fails at the
// first placement below it: the menu's last row here.
TEST(Screen, ShortScreenFailsAtTheFirstRowItLacks) {
    for (int rows : {18, 19, 25}) {
        fake::FakePlatform p;
        at_console(p);
        p.rows = rows;
        timing(p, at(9, 0, 0), at(9, 0, 1));
        int status = run(p);
        EXPECT_EQ(status, rows < 19 ? 255 : 0) << rows;
        EXPECT_EQ(p.stdout_text.find("Illegal function call in module ZELTOMAR") != std::string::npos,
                  rows < 19)
            << rows;
        EXPECT_EQ(p.row_text(18), margin + "Press c to continue timing") << rows;
    }
}

// With standard output a file, the direct texts go there and only the
// console device's texts reach the screen.
TEST(Screen, RedirectedOutputHoldsTheDirectTexts) {
    fake::FakePlatform p;
    p.console_input = true;
    timing(p, at(13, 0, 0), at(13, 0, 2));
    press(p, "x");  // the menu again
    press(p, "c");
    timing(p, at(13, 1, 0), at(13, 1, 3));
    run(p);
    const std::string menu =
        "Press e or esc to exit\r\nPress c to continue timing\r\n"
        "Press s to start a new timing sequence";
    EXPECT_EQ(p.stdout_text,
              "Zeltomar\r\nBy Quorvandell\r\nStart Time   1:00:00\r\nFinish Time  1:00:02\r\n" + menu + menu +
                  "Zeltomar\r\nBy Quorvandell\r\n" + "Start Time   1:01:00\r\nFinish Time  1:01:03\r\n" +
                  menu);
    EXPECT_EQ(p.row_text(1), "");
    EXPECT_EQ(p.row_text(10), "");
    EXPECT_EQ(p.row_text(5), margin + "Press the space bar to restart the timer");
    EXPECT_EQ(p.row_text(15), margin + " 5 seconds");
    EXPECT_EQ(p.row_text(19), margin + "Press s to start a new timing sequence");
}

TEST(ConsoleDevice, FailedOrShortWritesAreDeviceErrors) {
    struct Case {
        const char* what;
        common::IoResult result;
        bool fails;
    } cases[] = {
        {"taken", common::IoResult::success(1), false},
        {"one byte short", common::IoResult::success(0), false},
        {"refused", common::IoResult::error(common::Failure::device_fault), true},
    };
    for (const Case& c : cases) {
        fake::FakePlatform p;
        at_console(p);
        p.console_write_result = [&](std::size_t) { return c.result; };
        press(p, "e");
        int status = run(p);
        EXPECT_EQ(status, c.fails ? 255 : 0) << c.what;
        bool reported = p.stdout_text.rfind("\r\nDevice I/O error in module ZELTOMAR at address ", 0) == 0;
        EXPECT_EQ(reported, c.fails) << c.what;
        // The channel is closed before the report, and only once.
        EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "close con"), 1) << c.what;
        EXPECT_EQ(p.open_handles(), 0u) << c.what;
    }
}

// The direct writer on its own, through a program of its own.
void (*statement)(DirectWriter&) = nullptr;
bool to_screen = true;
const common::Program writer_program = {"ZELTOMAR", [] {
                                            DirectWriter w(to_screen);
                                            statement(w);
                                        }};

int write_with(fake::FakePlatform& p, bool screen, void (*s)(DirectWriter&)) {
    to_screen = screen;
    statement = s;
    return fake::run(p, writer_program);
}

TEST(DirectWriter, TextFillingTheRowEndsOnTheNextRowStart) {
    fake::FakePlatform p;
    write_with(p, true, [](DirectWriter& w) {
        w.place(1, 67);
        w.write("By Quorvandell", false);
        w.write("", true);
    });
    EXPECT_EQ(p.row_text(1), std::string(66, ' ') + "By Quorvandell");
    EXPECT_EQ(p.row_text(2), "");
    EXPECT_EQ(cursor(p), (Position{2, 1}));
}

TEST(DirectWriter, CursorShowsTheLastColumnWhileTheRecordIsPastIt) {
    fake::FakePlatform p;
    write_with(p, true, [](DirectWriter& w) {
        w.place(3, 67);
        w.write("By Quorvandell", false);
    });
    EXPECT_EQ(cursor(p), (Position{3, 80}));
}

TEST(DirectWriter, TextTooLongForTheRestOfTheRowStartsOnTheNext) {
    fake::FakePlatform p;
    write_with(p, true, [](DirectWriter& w) {
        w.place(1, 67);
        w.write("By Quorvandelle", true);
        w.place(4, 1);
        w.write(Text(std::string(85, 'w').c_str()), false);  // from column 1: wraps instead
    });
    EXPECT_EQ(p.row_text(1), "");
    EXPECT_EQ(p.row_text(2), "By Quorvandelle");
    EXPECT_EQ(p.row_text(4), std::string(80, 'w'));
    EXPECT_EQ(p.row_text(5), std::string(5, 'w'));
    EXPECT_EQ(cursor(p), (Position{5, 6}));
}

TEST(DirectWriter, LineEndOnRow24ScrollsRowsOneTo24) {
    fake::FakePlatform p;
    write_with(p, true, [](DirectWriter& w) {
        w.place(1, 1);
        w.write("first", false);
        w.place(25, 1);
        w.write("status", false);
        w.place(24, 1);
        w.write("last", true);
        w.write("after", false);
    });
    EXPECT_EQ(p.row_text(1), "");
    EXPECT_EQ(p.row_text(23), "last");
    EXPECT_EQ(p.row_text(24), "after");
    EXPECT_EQ(p.row_text(25), "status");
}

// A file knows only its own line ends: placing the cursor does not reset
// its column, and the fit rule measures it.
TEST(DirectWriter, FileColumnCountsFromItsOwnLineEnds) {
    fake::FakePlatform p;
    write_with(p, false, [](DirectWriter& w) {
        w.write(Text(std::string(70, 'a').c_str()), false);
        w.place(1, 1);
        w.write("0123456789", false);  // fits: columns 71 to 80
        w.write("b", false);           // no room left: the next line
        w.write("cc", true);
    });
    EXPECT_EQ(p.stdout_text, std::string(70, 'a') + "0123456789\r\nbcc\r\n");
    EXPECT_EQ(p.row_text(1), "");
}

}  // namespace
