/*
 * Runs small programs through fake::run on a FakePlatform and checks what is left behind: the exit
 * status, the text shown, the commands started and the handles still open. Each test puts its code
 * in the shared statement pointer, which the Program constants call through a lambda, so it must
 * be set before the run. It is a plain function pointer, so its lambdas capture nothing; what they
 * share with the test lives in static variables. A fresh platform for each run keeps counts and
 * output apart.
 */
#include "common/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "common/command.h"
#include "common/text.h"
#include "tests/double/fake_platform.h"

namespace {

using common::Failure;

// The statement a test program runs; each test sets it.
void (*statement)() = [] {};

// The lambda reads statement at the time it runs, so one constant serves tests that set different
// statements.
const common::Program test_program = {"TESTPROG", [] { statement(); }};
const common::Program short_program = {"WOX     ", [] { statement(); }};

// The memory a program lends the programs it starts is claimed at start-up
// by such a program alone: its failure there is a start-up failure (the
// message alone, status 255); any other program runs in what it was given.
TEST(StartUp, OnlyAProgramThatStartsOthersClaimsMemory) {
    const common::Program starter = {"WOX     ", [] { statement(); }, true};
    struct Case {
        const common::Program* program;
        int claims;
        const char* shown;
        int status;
    } cases[] = {{&starter, 1, "DOS memory-arena error", 255}, {&test_program, 0, "ran", 0}};
    for (const Case& c : cases) {
        fake::FakePlatform p;
        // Set for both programs: the second still prints "ran" because it makes no claim that
        // could fail.
        p.claim_failure = Failure::dos_memory_arena_error;
        statement = [] {
            for (char ch : std::string("ran")) common::platform().direct_output(ch);
        };
        EXPECT_EQ(fake::run(p, *c.program), c.status) << c.program->module;
        EXPECT_EQ(p.memory_claims, c.claims) << c.program->module;
        EXPECT_EQ(p.stdout_text, c.shown) << c.program->module;
    }
}

TEST(FailureReport, ACodeWithoutAMessageIsUnprintable) {
    EXPECT_STREQ(common::failure_message(static_cast<Failure>(99)), "Unprintable error");
}

TEST(FailureReport, TextsBeyondTheStringSpaceAreReported) {
    fake::FakePlatform p;
    p.text_storage_size = 4096;
    statement = [] {
        // The text doubles on each pass, 1, 2, 4 and so on, so by the twelfth join it would need
        // 4096 characters, the whole space; only the failure ends the loop.
        common::Text t("x");
        for (;;) t = common::Text::join(t, t);
    };
    EXPECT_EQ(fake::run(p, test_program), 255);
    // rfind from position 0 tests for a prefix; the address after it is left open.
    EXPECT_EQ(p.stdout_text.rfind("\r\nOut of string space in module TESTPROG at address ", 0), 0u)
        << p.stdout_text;
}

TEST(FailureReport, RunFormNamesModuleAndAddress) {
    fake::FakePlatform p;
    statement = [] { common::fail(Failure::file_not_found, common::Site{0x1A2B, 0x00C3}); };
    EXPECT_EQ(fake::run(p, short_program), 255);
    // Five blanks pad WOX to eight and the sixth belongs to " at address"; segment and offset are
    // four hex digits each.
    EXPECT_EQ(p.stdout_text, "\r\nFile not found in module WOX      at address 1A2B:00C3\r\n");
    EXPECT_EQ(p.waits_for_key, 0);
}

TEST(FailureReport, MemoryFailuresLeaveOutTheModulePart) {
    fake::FakePlatform p;
    statement = [] { common::fail(Failure::far_heap_corrupt); };
    EXPECT_EQ(fake::run(p, test_program), 255);
    EXPECT_EQ(p.stdout_text, "\r\nFar heap corrupt\r\n");
}

TEST(FailureReport, AsksForAKeyOnlyWhenBothEndsAreTheConsole) {
    struct Case {
        bool in, out;
        int waits;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}, {false, false, 0}};
    statement = [] { common::fail(Failure::device_fault, common::Site{0, 0}); };
    for (const Case& c : cases) {
        fake::FakePlatform p;
        p.console_input = c.in;
        p.console_output = c.out;
        EXPECT_EQ(fake::run(p, test_program), 255);
        EXPECT_EQ(p.waits_for_key, c.waits);
        std::string report = "\r\nDevice fault in module TESTPROG at address 0000:0000\r\n";
        if (c.waits) report += "\r\nHit any key to return to system\r\n";
        EXPECT_EQ(p.stdout_text, report);
    }
}

TEST(FailureReport, ClosesEveryOpenFile) {
    fake::FakePlatform p;
    p.files["\\x"] = "data";
    statement = [] {
        // The open handle is tied to channel 1 and the statement never closes it, so the zero
        // count below is the work of the ending.
        common::open_channel(1, static_cast<common::Handle>(common::platform().open_read("\\x").value));
        common::fail(Failure::input_past_end_of_file);
    };
    EXPECT_EQ(fake::run(p, test_program), 255);
    EXPECT_EQ(p.open_handles(), 0u);
}

TEST(Frame, NormalEndIsStatusZeroWithFilesClosed) {
    fake::FakePlatform p;
    p.files["\\x"] = "data";
    statement = [] {
        common::open_channel(1, static_cast<common::Handle>(common::platform().open_read("\\x").value));
    };
    EXPECT_EQ(fake::run(p, test_program), 0);
    EXPECT_EQ(p.open_handles(), 0u);
    EXPECT_TRUE(p.break_suspended);
    EXPECT_EQ(p.stdout_text, "");
}

TEST(Frame, VersionCheckHasThreeOutcomes) {
    struct Case {
        common::Version v;
        int status;
        bool ran;
        const char* shown;
    } cases[] = {
        {{1, 25}, 0, false, ""},
        {{2, 0}, 255, false, "\r\nrun-time error R6004\r\n- DOS 2.10 or later required"},
        {{2, 9}, 255, false, "\r\nrun-time error R6004\r\n- DOS 2.10 or later required"},
        {{2, 10}, 0, true, ""},
        {{5, 0}, 0, true, ""},
    };
    static bool ran;
    statement = [] { ran = true; };
    for (const Case& c : cases) {
        fake::FakePlatform p;
        p.dos_version = c.v;
        // Cleared each round, or the true left by 2.10 would hide a 5.0 run that never reached the
        // statement.
        ran = false;
        EXPECT_EQ(fake::run(p, test_program), c.status);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(p.stdout_text, c.shown);
    }
}

// The platform says how long a line may be: 124 characters as specified,
// 123 on DOS (its CR must fit the tail too), far more on Linux.
TEST(Frame, CommandLinesOverThePlatformsLimitAreRefusedUnrun) {
    static std::string line;
    statement = [] { common::run_command(common::Text(line.c_str()), common::Site{1, 2}); };
    for (std::size_t limit : {123u, 124u, 4095u}) {
        // One below, at and one above the limit: 124 characters are refused at limit 123 and run
        // at limit 124.
        for (std::size_t length : {limit - 1, limit, limit + 1}) {
            fake::FakePlatform p;
            p.longest_command_line_size = limit;
            line = std::string(length, 'x');
            int status = fake::run(p, test_program);
            EXPECT_EQ(status, length <= limit ? 0 : 255) << limit << " / " << length;
            EXPECT_EQ(p.commands,
                      length <= limit ? std::vector<std::string>{line} : std::vector<std::string>{})
                << limit << " / " << length;
            if (length > limit) {
                // 23 characters are the CR, the LF and the 21 of the message; the module and
                // address after them are not compared.
                EXPECT_EQ(p.stdout_text.substr(0, 23), "\r\nIllegal function call");
            }
        }
    }
}

TEST(Frame, InterpreterThatCannotStartIsReported) {
    struct Case {
        common::RunOutcome outcome;
        const char* message;
    } cases[] = {{common::RunOutcome::out_of_memory, "Out of memory"},
                 {common::RunOutcome::not_started, "Illegal function call"}};
    statement = [] { common::run_command(common::Text("cd\\"), common::Site{0, 0}); };
    for (const Case& c : cases) {
        fake::FakePlatform p;
        p.run_outcome = c.outcome;
        EXPECT_EQ(fake::run(p, test_program), 255);
        EXPECT_EQ(p.stdout_text,
                  std::string("\r\n") + c.message + " in module TESTPROG at address 0000:0000\r\n");
    }
}

// Leading blanks go but trailing ones stay, a tab is no blank, a CR ends the tail, and bytes
// beyond ASCII keep their value.
TEST(Frame, CommandTailIsTrimmedAndInCapitals) {
    struct Case {
        const char* raw;
        const char* tail;
    } cases[] = {
        {"", ""},       {"   ", ""},   {"  zip", "ZIP"},         {"tools ", "TOOLS "},
        {"\tx", "\tX"}, {"a\rb", "A"}, {"Work\xe4", "WORK\xe4"}, {"a b", "A B"},
    };
    static std::string seen;
    statement = [] {
        common::Text t = common::command_tail();
        // The length is passed along, and a null data() is swapped for "" so that assign gets a
        // valid pointer.
        seen.assign(t.data() ? t.data() : "", t.length());
    };
    for (const Case& c : cases) {
        fake::FakePlatform p;
        p.tail = c.raw;
        EXPECT_EQ(fake::run(p, test_program), 0);
        EXPECT_EQ(seen, c.tail) << c.raw;
    }
}

}  // namespace
