/*
 * Carries a run from start-up to its end around one shared state: the platform, the module name,
 * the phase and the open channels. run_program fills that state in order, runs the body and ends
 * normally. A failure at any point goes to fail, whose report depends on the phase reached. Both
 * ways out finish in end_process, so nothing after them runs.
 */
#include "common/frame.h"

#include "common/string_space.h"

namespace common {

namespace {

enum class Phase : std::uint8_t { starting, running, reporting };

struct Channel {
    int number = 0;
    Handle handle = 0;
};

constexpr int channel_slots = 4;

struct FrameState {
    Platform* platform = nullptr;
    const char* module = "        ";
    Phase phase = Phase::starting;
    bool console_in = false;
    bool console_out = false;
    Channel channels[channel_slots];
};

FrameState state;

// Goes straight to the platform, without string space or channels, so a report can be written when
// either is exhausted.
void say(const char* s) {
    while (*s) state.platform->direct_output(*s++);
}

void line_end() { say("\r\n"); }

void say_hex4(std::uint16_t v) {
    const char* digits = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) state.platform->direct_output(digits[(v >> shift) & 15]);
}

void close_all_channels() {
    for (Channel& c : state.channels) {
        if (c.number == 0) continue;
        // The slot is freed before the close, so if closing fails and fail comes back here, the
        // same handle is not closed twice. Number 0 marks a free slot, so no channel may use it.
        c.number = 0;
        state.platform->close(c.handle);
    }
}

// The platform's end() never returns, but a virtual call cannot say so.
[[noreturn]] void end_process(std::uint8_t status) {
    state.platform->end(status);
    __builtin_unreachable();
}

// A moment for the user to stop typing before the keys are flushed.
volatile std::uint32_t pause_steps;

void short_pause() {
    // The volatile store keeps the compiler from removing the loop.
    for (std::uint32_t i = 0; i < 200u * 1000u; ++i) pause_steps = i;
}

void ask_for_key() {
    line_end();
    say("Hit any key to return to system");  // without "the", as meant
    short_pause();
    state.platform->flush_and_wait();
    line_end();
}

// The start-up checks; a version below 2.10 never reaches the program.
void check_version() {
    Version v = state.platform->version();
    // A major version below 2 ends silently with status 0; 2.0 gets the message and status 255;
    // 2.10 and 3.0 pass.
    if (v.major < 2) end_process(0);
    if (v.major == 2 && v.minor < 10) {
        line_end();
        say("run-time error ");
        say("R6004");
        line_end();
        say("- DOS 2.10 or later required");
        end_process(255);
    }
}

}  // namespace

Platform& platform() { return *state.platform; }

void install_platform(Platform& p) { state.platform = &p; }

bool console_out() { return state.console_out; }

[[noreturn]] void run_program(Platform& on, const Program& program) {
    state = FrameState{};
    // The platform comes first, since everything below, even a failure message, goes through it.
    state.platform = &on;
    state.module = program.module;
    check_version();
    on.suspend_break();
    if (program.starts_programs) on.claim_memory();
    Memory texts = on.text_storage();
    string_space().reset(texts.base, texts.size);
    state.console_in = on.is_console(StdHandle::input);
    state.console_out = on.is_console(StdHandle::output);
    // From here on a failure gets the full report; before this, string space and the console flags
    // may not be set.
    state.phase = Phase::running;
    program.body();
    normal_end();
}

[[noreturn]] void normal_end(std::uint8_t status) {
    close_all_channels();
    end_process(status);
}

[[noreturn]] void fail(Failure code, Site site) {
    // A failure during the report itself ends the run at once instead of starting another report.
    if (state.phase == Phase::reporting) end_process(255);
    if (state.phase == Phase::starting) {
        // The short form, but never the status of a run that went well.
        say(failure_message(code));
        end_process(255);
    }
    state.phase = Phase::reporting;
    line_end();
    say(failure_message(code));
    if (!is_fatal_memory_failure(code)) {
        say(" in ");
        say("module ");
        say(state.module);
        say(" at address ");
        say_hex4(site.area);
        say(":");
        say_hex4(site.offset);
    }
    line_end();
    close_all_channels();
    // With input or output redirected there is no wait for a key, so an unattended run does not
    // hang.
    if (state.console_in && state.console_out) ask_for_key();
    end_process(255);
}

void open_channel(int number, Handle handle) {
    for (Channel& c : state.channels) {
        if (c.number != 0) continue;
        c = Channel{number, handle};
        return;
    }
    // All four slots are taken, so a fifth open channel is a failure.
    fail(Failure::too_many_files);
}

void drop_channel(int number) {
    for (Channel& c : state.channels)
        if (c.number == number) c.number = 0;
}

Handle channel_handle(int number) {
    for (Channel& c : state.channels)
        if (c.number == number) return c.handle;
    fail(Failure::illegal_function_call);
}

}  // namespace common
