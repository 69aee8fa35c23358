// The services the two programs take from the system they run on.
//
// Three implementations stand behind this: Linux (host/), DOS (dos/) and
// the test double (tests/double). The interface is shaped
// by what the programs ask for, not by what either system offers: each
// call is one thing a statement of a program needs done.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/failure.h"

namespace common {

struct Version {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
};

// A borrowed run of bytes.
struct Bytes {
    const char* data = nullptr;
    std::size_t size = 0;
};

enum class StdHandle : std::uint8_t { input = 0, output = 1 };

// An open file or device as the system numbers it.
using Handle = int;

// What an open, a read or a write came to: a handle or byte count, or the
// failure it is to be reported as.
struct IoResult {
    std::size_t value = 0;
    Failure failure = Failure::illegal_function_call;
    bool ok = false;

    static IoResult success(std::size_t v) { return {v, Failure::illegal_function_call, true}; }
    static IoResult error(Failure f) { return {0, f, false}; }
};

// `failed`: the command ran and its interpreter said it failed (DOS's never
// says so).
enum class RunOutcome : std::uint8_t { ran, failed, out_of_memory, not_started };

// A region of writable memory.
struct Memory {
    void* base = nullptr;
    std::size_t size = 0;
};

struct ClockReading {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t hundredths = 0;
};

// One key as the PC keyboard gives it: one character, a zero and a scan
// code for an extended key, two zeros for Ctrl-Break; nothing when no key
// is waiting; or the end of redirected standard input.
struct Key {
    std::uint8_t length = 0;
    char bytes[2] = {0, 0};
    bool end_of_input = false;

    static Key character(char c) {
        Key k;
        k.length = 1;
        k.bytes[0] = c;
        return k;
    }
    static Key extended(std::uint8_t scan) {
        Key k;
        k.length = 2;
        k.bytes[1] = static_cast<char>(scan);
        return k;
    }
    static Key input_ended() {
        Key k;
        k.end_of_input = true;
        return k;
    }
};

class Platform {
public:
    virtual ~Platform() = default;

    // ---- start-up and end ----
    virtual Version version() = 0;
    // Break checking off and a Ctrl-C handler that does nothing; end() puts
    // both back.
    virtual void suspend_break() = 0;
    virtual bool is_console(StdHandle handle) = 0;
    // The memory a program lends the programs it starts, taken at start-up
    // (DOS's memory blocks; elsewhere there is nothing to take).
    virtual void claim_memory() {}
    // Where the program's texts live.
    virtual Memory text_storage() = 0;
    // The text after the program name, as it came (command_tail() trims it).
    virtual Bytes raw_command_tail() = 0;
    // Restores what start-up changed (break setting, handlers, terminal,
    // cursor shape) and ends the process. Files still open are closed.
    [[noreturn]] virtual void end(std::uint8_t status) = 0;

    // ---- files and devices ----
    // Path as the programs name it: "\treeinfo.wox" is on the current drive.
    virtual IoResult open_read(const char* path) = 0;
    virtual IoResult read(Handle handle, void* buffer, std::size_t count) = 0;
    virtual IoResult open_console_device() = 0;
    // Any open handle: a file, standard output (handle 1), the console device.
    virtual IoResult write(Handle handle, const void* bytes, std::size_t count) = 0;
    virtual void close(Handle handle) = 0;
    // How much a sequential reader should fetch at a time.
    virtual std::size_t read_block_size() = 0;
    // Reads of an open file go on from `offset` bytes into it.
    virtual IoResult seek(Handle, std::uint64_t) { return IoResult::error(Failure::illegal_function_call); }

    // ---- resume points of the index ----
    // A lookup can read the index from a point on instead of from its
    // start: a line start, `offset` bytes into the file, with the lines
    // above it that can still be an ancestor, `depth` of them. A rebuild
    // makes them, a platform keeps them with the index's identity, and a
    // lookup takes them only for that very file. A platform that keeps
    // none (DOS) leaves these as they are.

    // How far apart the points of an index should be; 0 when none are
    // kept.
    virtual std::uint64_t resume_point_stretch() { return 0; }
    // Points for the index open as `index`, read from its start: each point
    // first, then its lines, the one nearest the root first. They are kept
    // only when end_resume_points() comes, and only when the index has not
    // changed since begin_resume_points().
    virtual void begin_resume_points(Handle) {}
    virtual void add_resume_point(std::uint64_t) {}
    virtual void add_resume_line(Bytes, std::size_t) {}
    virtual void end_resume_points(Handle) {}

    struct ResumePoint {
        std::uint64_t offset = 0;
        std::size_t depth = 0;
    };
    struct ResumeLine {
        Bytes text;
        std::size_t column = 0;
    };
    // Whether points are kept for the very file open as `index`.
    virtual bool has_resume_points(Handle) { return false; }
    // The last point at or before `offset`; false when there is none.
    virtual bool resume_point_at_or_before(std::uint64_t, ResumePoint&) { return false; }
    // Line i of the point found last, from the root's end; good until the
    // program ends.
    virtual ResumeLine resume_line(std::size_t) { return {}; }

    // ---- the command interpreter ----
    // The longest command line that reaches the interpreter whole.
    virtual std::size_t longest_command_line() = 0;
    // Runs one command line and waits for it: whether it ran, failed (the
    // interpreter said why), or could not be started.
    virtual RunOutcome run_command(Bytes line) = 0;

    // ---- standard output and the keyboard for the failure report ----
    // One character on standard output, unchecked.
    virtual void direct_output(char c) = 0;
    // Typed-ahead keys discarded, one key awaited without echo, the rest
    // discarded.
    virtual void flush_and_wait() = 0;

    // ---- clock ----
    virtual ClockReading system_time() = 0;

    // ---- keyboard ----
    virtual Key poll_key() = 0;
    // The next key, however long it takes; the system may sleep meanwhile.
    virtual Key wait_key() = 0;

    // ---- screen: rows 1 to screen_rows(), columns 1 to screen_columns() ----
    virtual int screen_rows() = 0;
    virtual int screen_columns() = 0;
    virtual void clear_screen() = 0;
    virtual void place_cursor(int row, int column) = 0;
    virtual void show_cursor() = 0;
    // Stores a character, light grey on black, without moving the cursor.
    virtual void put_cell(int row, int column, char c) = 0;
    // Rows 1 to 24 up by one, row 24 blanked; row 25 stays.
    virtual void scroll_up() = 0;
};

// The platform the running program uses; installed by the frame at start.
Platform& platform();
void install_platform(Platform& p);

}  // namespace common
