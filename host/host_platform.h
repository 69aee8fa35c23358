// The platform on Linux: a terminal, a POSIX shell, one drive.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/platform.h"
#include "host/interpreter/drive.h"
#include "host/terminal/terminal.h"

namespace host {

class HostPlatform : public common::Platform {
public:
    // What a program does on the host as it ends, after the terminal is
    // given back and before the process goes: false when it could not
    // finish, which a program that ended well ends with status 1 for.
    using AtEnd = std::function<bool()>;

    HostPlatform(int argc, char** argv, AtEnd at_end = {});

    common::Version version() override { return {6, 22}; }
    void suspend_break() override;
    bool is_console(common::StdHandle h) override;
    common::Memory text_storage() override;
    // Already in capitals, every letter's (host/capitals.h), as the index
    // shows the drive's names.
    common::Bytes raw_command_tail() override { return {tail_.data(), tail_.size()}; }
    [[noreturn]] void end(std::uint8_t status) override;

    common::IoResult open_read(const char* path) override;
    common::IoResult read(common::Handle h, void* buffer, std::size_t count) override;
    common::IoResult open_console_device() override;
    common::IoResult write(common::Handle h, const void* bytes, std::size_t count) override;
    void close(common::Handle h) override;
    std::size_t read_block_size() override { return 64 * 1024; }
    common::IoResult seek(common::Handle h, std::uint64_t offset) override;

    std::size_t longest_command_line() override;
    common::RunOutcome run_command(common::Bytes line) override;

    void direct_output(char c) override;
    void flush_and_wait() override;

    common::ClockReading system_time() override;

    common::Key poll_key() override { return terminal().poll_key(); }
    common::Key wait_key() override { return terminal().wait_key(); }
    int screen_rows() override { return terminal().rows(); }
    int screen_columns() override { return terminal().columns(); }
    void clear_screen() override { terminal().clear_screen(); }
    void place_cursor(int row, int column) override { terminal().place_cursor(row, column); }
    void show_cursor() override { terminal().show_cursor(); }
    void put_cell(int row, int column, char c) override { terminal().put_cell(row, column, c); }
    void scroll_up() override { terminal().scroll_up(); }

    // The drive's root as the environment named it, for the end of a run.
    const std::string& drive_root() const { return drive_.root(); }

private:
    Terminal& terminal();
    const Drive& drive();

    std::string tail_;
    Drive drive_;
    bool drive_checked_ = false;
    AtEnd at_end_;
    bool stdout_is_console_;
    std::unique_ptr<Terminal> terminal_;  // made on first use: wox needs none
};

}  // namespace host
