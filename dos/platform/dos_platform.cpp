#include "dos/platform/dos_platform.h"

#include "dos/platform/dos_errors.h"
#include "dos/platform/interpreter.h"
#include "dos/platform/keyboard.h"
#include "dos/platform/memory_block.h"
#include "dos/runtime/far_memory.h"
#include "dos/runtime/handlers.h"
#include "dos/runtime/interrupt.h"

namespace dos {

using common::IoResult;

namespace {

// The bits of function 4400h's device word.
constexpr std::uint32_t character_device = 0x80;
constexpr std::uint32_t console_input_device = 0x01;
constexpr std::uint32_t console_output_device = 0x02;
constexpr std::uint32_t raw_mode = 0x20;

// The outcome of a handle call, the critical-error handler's record first:
// an error it saw is what went wrong, whatever the call returned.
IoResult outcome(const Registers& r, common::Failure (*failure_for)(std::uint16_t)) {
    DeviceError e = last_device_error();
    if (e.seen) return IoResult::error(device_failure(e));
    if (r.carry) return IoResult::error(failure_for(static_cast<std::uint16_t>(r.ax)));
    return IoResult::success(static_cast<std::uint16_t>(r.ax));
}

Registers handle_call(Registers r) {
    forget_device_error();
    return dos_service(r);
}

// A file opened while a device error came is closed before it is reported.
IoResult opened(const Registers& r) {
    IoResult o = outcome(r, open_failure);
    if (!o.ok && !r.carry) dos_service({.ax = 0x3E00, .bx = r.ax});
    return o;
}

}  // namespace

DosPlatform::DosPlatform() {
    // The tail lies at 80h of the prefix, where the first directory search
    // would overwrite it, so it is copied before anything else runs.
    std::uint16_t psp = our_segment();
    tail_size_ = peek8({psp, 0x80});
    if (tail_size_ > sizeof tail_) tail_size_ = sizeof tail_;
    for (std::size_t i = 0; i < tail_size_; ++i)
        tail_[i] = static_cast<char>(peek8({psp, static_cast<std::uint16_t>(0x81 + i)}));
}

common::Version DosPlatform::version() {
    Registers r = dos_service({.ax = 0x3000});
    version_ = {r.al(), r.ah()};
    return version_;
}

void DosPlatform::suspend_break() {
    saved_break_ = dos_service({.ax = 0x3300}).dl();
    dos_service({.ax = 0x3301, .dx = 0});
    break_suspended_ = true;
    install_handlers();
}

bool DosPlatform::is_console(common::StdHandle handle) {
    Registers r = dos_service({.ax = 0x4400, .bx = static_cast<std::uint32_t>(handle)});
    bool input = handle == common::StdHandle::input;
    std::uint32_t flag = input ? console_input_device : console_output_device;
    bool console = !r.carry && (r.dx & character_device) && (r.dx & flag);
    if (input) console_input_ = console;
    return console;
}

void DosPlatform::claim_memory() { claim_all_memory(); }

common::Memory DosPlatform::text_storage() { return free_part_of_segment(); }

void DosPlatform::end(std::uint8_t status) {
    screen_.restore();
    if (break_suspended_) dos_service({.ax = 0x3301, .dx = saved_break_});
    restore_handlers();
    // DOS 1 has no function 4Ch; a .COM program's CS is its prefix, as INT
    // 20h wants it.
    if (version_.major < 2) asm volatile("int $0x20");
    dos_service({.ax = 0x4C00u | status});
    __builtin_unreachable();
}

IoResult DosPlatform::open_read(const char* path) {
    return opened(handle_call({.ax = 0x3D00, .dx = offset_of(path)}));
}

IoResult DosPlatform::read(common::Handle handle, void* buffer, std::size_t count) {
    return outcome(
        handle_call(
            {.ax = 0x3F00, .bx = static_cast<std::uint32_t>(handle), .cx = count, .dx = offset_of(buffer)}),
        io_failure);
}

// Raw mode passes every byte through unchanged: no Ctrl-Z end, no tab
// expansion, no Ctrl-C check.
IoResult DosPlatform::open_console_device() {
    static const char con[] = "con";
    IoResult o = opened(handle_call({.ax = 0x3D01, .dx = offset_of(con)}));
    if (!o.ok) return o;
    auto handle = static_cast<std::uint32_t>(o.value);
    Registers info = dos_service({.ax = 0x4400, .bx = handle});
    dos_service({.ax = 0x4401, .bx = handle, .dx = (info.dx & 0xFFu) | raw_mode});
    return o;
}

IoResult DosPlatform::write(common::Handle handle, const void* bytes, std::size_t count) {
    return outcome(
        handle_call(
            {.ax = 0x4000, .bx = static_cast<std::uint32_t>(handle), .cx = count, .dx = offset_of(bytes)}),
        io_failure);
}

void DosPlatform::close(common::Handle handle) {
    dos_service({.ax = 0x3E00, .bx = static_cast<std::uint32_t>(handle)});
}

common::RunOutcome DosPlatform::run_command(common::Bytes line) { return run_interpreter(line); }

// Function 06h takes FFh as a request for input, so that one character
// goes through function 02h, whose Ctrl-C check our handler swallows.
void DosPlatform::direct_output(char c) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte == 0xFF)
        dos_service({.ax = 0x0200, .dx = byte});
    else
        dos_service({.ax = 0x0600, .dx = byte});
}

// Function 0Ch flushes, then runs the input function in AL: 07h reads a
// key without echo; with 00h it only flushes.
void DosPlatform::flush_and_wait() {
    dos_service({.ax = 0x0C07});
    dos_service({.ax = 0x0C00});
}

common::ClockReading DosPlatform::system_time() {
    Registers r = dos_service({.ax = 0x2C00});
    return {r.ch(), r.cl(), r.dh(), r.dl()};
}

common::Key DosPlatform::poll_key() { return console_input_ ? poll_bios_key() : read_standard_input(); }

common::Key DosPlatform::wait_key() { return console_input_ ? wait_bios_key() : read_standard_input(); }

// Redirected input gives one byte per key, and its end ends the keys.
common::Key DosPlatform::read_standard_input() {
    char byte = 0;
    Registers r = dos_service({.ax = 0x3F00, .bx = 0, .cx = 1, .dx = offset_of(&byte)});
    if (r.carry || r.ax == 0) return common::Key::input_ended();
    return common::Key::character(byte);
}

}  // namespace dos
