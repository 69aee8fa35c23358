// The test double: a whole PC in memory, scripted by the test.
//
// Files, keys and clock readings are set up front; what the program shows
// (standard output, the screen, the console device, the command lines it
// hands over) is recorded for the test to read back. end() throws
// ProgramEnded, so a test regains control where the process would stop.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/frame.h"
#include "common/platform.h"

namespace fake {

struct ProgramEnded {
    int status;
};

class FakePlatform : public common::Platform {
public:
    FakePlatform();

    // ---- what the test sets up ----
    common::Version dos_version{3, 30};
    bool console_input = false;
    bool console_output = false;
    std::string tail;
    std::map<std::string, std::string> files;            // by path as opened
    std::map<std::string, common::Failure> open_errors;  // by path as opened
    std::size_t block_size = 512;
    common::RunOutcome run_outcome = common::RunOutcome::ran;
    std::map<std::string, common::RunOutcome> run_outcomes;  // by line; the rest take run_outcome
    std::size_t longest_command_line_size = 124;
    std::deque<common::ClockReading> clock;  // the last reading repeats
    std::deque<common::Key> keys;            // poll_key: none when empty
    bool keys_from_file = false;             // empty queue: end of input
    int rows = 25;
    int columns = 80;
    // Console-device writes: what the system reports for each, by the bytes
    // asked; unset, every byte is taken.
    std::function<common::IoResult(std::size_t count)> console_write_result;
    std::size_t text_storage_size = 1 << 20;
    // The memory claim at start-up fails with this, when set.
    std::optional<common::Failure> claim_failure;
    // How far apart a rebuild makes resume points; 0, none are kept.
    std::uint64_t resume_stretch = 0;

    // ---- resume points, made by a rebuild or set up by the test ----
    struct KeptLine {
        std::string text;
        std::size_t column;
    };
    struct KeptPoint {
        std::uint64_t offset;
        std::vector<KeptLine> chain;  // from the root's end
    };
    // Kept for the index whose content was this when it was read.
    std::vector<KeptPoint> resume_points;
    std::optional<std::string> resume_points_for;
    // Where a lookup asked for the point before, and where it read from.
    std::vector<std::uint64_t> resume_asks;
    std::vector<std::uint64_t> seeks;

    // ---- what the program did ----
    std::string stdout_text;            // direct_output
    std::vector<std::string> commands;  // run_command
    std::string console_device_text;    // writes on the console device
    int waits_for_key = 0;              // flush_and_wait
    int memory_claims = 0;              // claim_memory
    bool break_suspended = false;
    bool cursor_visible = false;
    int cursor_row = 1, cursor_column = 1;
    std::vector<std::pair<int, int>> cursor_at_waits;  // row and column at each wait_key
    std::vector<std::string> screen;                   // 25 rows of `columns` cells
    std::vector<std::string> log;                      // screen and channel calls, in order
    std::size_t open_handles() const { return handles_.size(); }

    // The row's text with trailing blanks cut.
    std::string row_text(int row) const;

    // ---- common::Platform ----
    common::Version version() override { return dos_version; }
    void suspend_break() override { break_suspended = true; }
    bool is_console(common::StdHandle h) override;
    void claim_memory() override;
    common::Memory text_storage() override;
    common::Bytes raw_command_tail() override { return {tail.data(), tail.size()}; }
    [[noreturn]] void end(std::uint8_t status) override;
    common::IoResult open_read(const char* path) override;
    common::IoResult read(common::Handle h, void* buffer, std::size_t count) override;
    common::IoResult open_console_device() override;
    common::IoResult write(common::Handle h, const void* bytes, std::size_t count) override;
    void close(common::Handle h) override;
    std::size_t read_block_size() override { return block_size; }
    common::IoResult seek(common::Handle h, std::uint64_t offset) override;
    std::uint64_t resume_point_stretch() override { return resume_stretch; }
    void begin_resume_points(common::Handle h) override;
    void add_resume_point(std::uint64_t offset) override;
    void add_resume_line(common::Bytes text, std::size_t column) override;
    void end_resume_points(common::Handle h) override;
    bool has_resume_points(common::Handle h) override;
    bool resume_point_at_or_before(std::uint64_t offset, common::Platform::ResumePoint& point) override;
    common::Platform::ResumeLine resume_line(std::size_t i) override;
    std::size_t longest_command_line() override { return longest_command_line_size; }
    common::RunOutcome run_command(common::Bytes line) override;
    void direct_output(char c) override { stdout_text += c; }
    void flush_and_wait() override { ++waits_for_key; }
    common::ClockReading system_time() override;
    common::Key poll_key() override;
    common::Key wait_key() override;
    int screen_rows() override { return rows; }
    int screen_columns() override { return columns; }
    void clear_screen() override;
    void place_cursor(int row, int column) override;
    void show_cursor() override;
    void put_cell(int row, int column, char c) override;
    void scroll_up() override;

private:
    struct OpenFile {
        std::string content;
        std::size_t position = 0;
        bool console_device = false;
    };
    std::map<common::Handle, OpenFile> handles_;
    common::Handle next_handle_ = 5;
    std::optional<std::string> making_for_;  // the content being read for points
    std::vector<KeptPoint> made_;
    const KeptPoint* found_ = nullptr;
    std::vector<char> storage_;
    void console_device_put(char c);
};

// Runs a program on the double; returns its exit status.
int run(FakePlatform& p, const common::Program& program);

common::Key key(char c);
common::Key extended_key(unsigned char scan);

}  // namespace fake
