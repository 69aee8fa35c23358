// The platform on DOS: every service a DOS or BIOS call of its own.
#pragma once

#include "common/platform.h"
#include "dos/platform/interpreter.h"
#include "dos/platform/screen.h"

namespace dos {

// Some calls rely on earlier ones through the fields below: version() and is_console() keep their
// answers for end() and the key functions, and suspend_break() leaves state that end() undoes.
class DosPlatform : public common::Platform {
public:
    DosPlatform();

    common::Version version() override;
    void suspend_break() override;
    bool is_console(common::StdHandle handle) override;
    void claim_memory() override;
    common::Memory text_storage() override;
    common::Bytes raw_command_tail() override { return {tail_, tail_size_}; }
    [[noreturn]] void end(std::uint8_t status) override;

    common::IoResult open_read(const char* path) override;
    common::IoResult read(common::Handle handle, void* buffer, std::size_t count) override;
    common::IoResult open_console_device() override;
    common::IoResult write(common::Handle handle, const void* bytes, std::size_t count) override;
    void close(common::Handle handle) override;
    // A sector at a time, as DOS buffers it anyway.
    std::size_t read_block_size() override { return 512; }

    std::size_t longest_command_line() override { return longest_interpreter_line; }
    common::RunOutcome run_command(common::Bytes line) override;

    void direct_output(char c) override;
    void flush_and_wait() override;

    common::ClockReading system_time() override;

    // With redirected input this reads standard input at once, so it gives a byte or the end of
    // input, not "no key".
    common::Key poll_key() override;
    common::Key wait_key() override;

    int screen_rows() override { return 25; }
    int screen_columns() override { return screen_.columns(); }
    void clear_screen() override { screen_.clear(); }
    void place_cursor(int row, int column) override { screen_.place_cursor(row, column); }
    void show_cursor() override { screen_.show_cursor(); }
    void put_cell(int row, int column, char c) override { screen_.put_cell(row, column, c); }
    void scroll_up() override { screen_.scroll_up(); }

private:
    common::Key read_standard_input();

    // The prefix has 127 bytes from 81h to FFh; a larger count is cut to that.
    char tail_[127] = {};
    std::size_t tail_size_ = 0;
    // end() reads the major number here and below 2 ends through INT 20h, which carries no status,
    // so version() has to run first.
    common::Version version_{};
    bool break_suspended_ = false;
    std::uint8_t saved_break_ = 0;
    // Keys come from the BIOS until is_console() is asked about the input handle; asking about
    // output leaves this unchanged.
    bool console_input_ = true;
    Screen screen_;
};

}  // namespace dos
