// KEYS.COM: starts a program at the console and types keys for it, one
// at a time into the BIOS keyboard buffer, from the timer tick: so the key
// prompt, typed-ahead keys and extended keys are tried at a real console.
// The script holds four bytes a key: ticks to wait after the one before
// and for the buffer to be empty, or 0 for keys typed ahead, before the
// program starts; the
// character code, the scan code, and 1 when the screen is to be kept just
// before the key goes in. Appends to the status file the exit status, then
// "left pending": keys never typed, and whether DOS still had input
// waiting at the end; and every kept screen to the screen file, 25 rows
// of 80 and CR LF.
//   KEYS scriptfile statusfile screenfile program [tail]
#include "common/frame.h"
#include "dos/runtime/far_memory.h"
#include "dos/runtime/handlers.h"
#include "tests/dos/helpers/child.h"

namespace {

constexpr std::size_t most_keys = 32;
constexpr std::size_t most_screens = 4;
constexpr std::size_t screen_cells = 80 * 25;

struct ScriptKey {
    std::uint8_t delay, character, scan, keep_screen;
};

ScriptKey script[most_keys];
std::size_t script_size, next_key;
std::uint8_t waited;
char screens[most_screens][screen_cells];
std::size_t screens_kept;

}  // namespace

extern "C" {
volatile std::uint16_t keys_chain[2];  // the system's tick handler: offset, segment
volatile std::uint16_t keys_saved_ss;
volatile std::uint32_t keys_saved_esp;
alignas(4) char keys_stack[1024];
void keys_tick();
void keys_on_tick();
}

// The tick can come in any program, on any stack and with any segments: it
// runs the C++ part on a stack of its own, with our segment in every
// register, FS and GS kept for the program it interrupted.
asm(R"(
    .text
keys_tick:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %ss, %cs:keys_saved_ss
    movl %esp, %cs:keys_saved_esp
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
    movl $keys_stack+1024, %esp
    cld
    calll keys_on_tick
    movw %cs:keys_saved_ss, %ss
    movl %cs:keys_saved_esp, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    ljmpw *%cs:keys_chain
)");

namespace {

using dos::bios_data;

// The BIOS keyboard buffer: head and tail offsets at 1Ah and 1Ch, its
// bounds at 80h and 82h, all in the data area.
bool buffer_empty() { return dos::peek16({bios_data, 0x1A}) == dos::peek16({bios_data, 0x1C}); }

void type(const ScriptKey& k) {
    std::uint16_t tail = dos::peek16({bios_data, 0x1C});
    std::uint16_t next = static_cast<std::uint16_t>(tail + 2);
    if (next == dos::peek16({bios_data, 0x82})) next = dos::peek16({bios_data, 0x80});
    if (next == dos::peek16({bios_data, 0x1A})) return;  // full: the key is lost, as a typed one would be
    dos::poke16({bios_data, tail}, static_cast<std::uint16_t>(k.scan << 8 | k.character));
    dos::poke16({bios_data, 0x1C}, next);
}

void keep_screen() {
    if (screens_kept == most_screens) return;
    for (std::size_t i = 0; i < screen_cells; ++i)
        screens[screens_kept][i] = static_cast<char>(dos::peek8({0xB800, static_cast<std::uint16_t>(i * 2)}));
    ++screens_kept;
}

}  // namespace

extern "C" void keys_on_tick() {
    if (next_key == script_size) return;
    const ScriptKey& k = script[next_key];
    if (waited < k.delay) {
        ++waited;
        return;
    }
    if (!buffer_empty()) return;
    if (k.keep_screen) keep_screen();
    type(k);
    ++next_key;
    waited = 0;
}

namespace {

void load_script(const char* file) {
    dos::Registers r = dos::dos_service({.ax = 0x3D00, .dx = dos::offset_of(file)});
    if (r.carry) common::fail(common::Failure::file_not_found);
    std::uint32_t handle = r.ax & 0xFFFFu;
    r = dos::dos_service({.ax = 0x3F00, .bx = handle, .cx = sizeof script, .dx = dos::offset_of(script)});
    dos_test::close(handle);
    if (r.carry) common::fail(common::Failure::device_io_error);
    script_size = (r.ax & 0xFFFFu) / sizeof(ScriptKey);
}

void put_number(char* line, std::size_t& n, std::size_t value) {
    char digits[6];
    std::size_t d = 0;
    do digits[d++] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    while (d > 0) line[n++] = digits[--d];
}

// What the program left: keys never typed, and input DOS still holds (the
// second code of an extended key among it), which is then discarded.
void record_leftovers(const char* file) {
    bool pending = dos::dos_service({.ax = 0x0B00}).al() != 0;
    dos::dos_service({.ax = 0x0C00});
    char line[16];
    std::size_t n = 0;
    put_number(line, n, script_size - next_key);
    line[n++] = ' ';
    line[n++] = pending ? '1' : '0';
    line[n++] = '\r';
    line[n++] = '\n';
    std::uint32_t out = dos_test::open_for_append(file);
    if (out == 0) common::fail(common::Failure::path_file_access_error);
    dos_test::write(out, line, n);
    dos_test::close(out);
}

void write_screens(const char* file) {
    std::uint32_t out = dos_test::open_for_append(file);
    if (out == 0) common::fail(common::Failure::path_file_access_error);
    for (std::size_t s = 0; s < screens_kept; ++s)
        for (std::size_t row = 0; row < 25; ++row) {
            dos_test::write(out, screens[s] + row * 80, 80);
            dos_test::write(out, "\r\n", 2);
        }
    dos_test::close(out);
}

void keys_main() {
    common::Bytes own = common::platform().raw_command_tail();
    dos_test::Word script_file = dos_test::word_at(own, 0);
    dos_test::Word status_file = dos_test::word_at(own, script_file.end);
    dos_test::Word screen_file = dos_test::word_at(own, status_file.end);
    dos_test::Word program = dos_test::word_at(own, screen_file.end);
    load_script(script_file.text);

    for (; next_key < script_size && script[next_key].delay == 0; ++next_key) type(script[next_key]);
    dos::FarAddress system = dos::get_vector(0x1C);
    keys_chain[0] = system.offset;
    keys_chain[1] = system.segment;
    dos::set_vector(0x1C,
                    {dos::our_segment(),
                     static_cast<std::uint16_t>(dos::offset_of(reinterpret_cast<const void*>(keys_tick)))});
    dos::CommandTail tail = dos::command_tail("", own.data + program.end, own.size - program.end);
    std::uint16_t error = dos::start_program(program.text, tail);
    dos::set_vector(0x1C, system);

    dos_test::record_outcome(status_file.text, error);
    record_leftovers(status_file.text);
    write_screens(screen_file.text);
}

}  // namespace

namespace common {
const Program this_program = {"KEYS    ", keys_main, true};
}
