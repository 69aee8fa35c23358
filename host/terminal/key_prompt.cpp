#include "host/terminal/key_prompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "host/signals.h"
#include "host/system_io.h"
#include "host/terminal/key_reader.h"

namespace host {

namespace {

// Ends or stops as a noted signal asks, the modes given back first. An
// end, unlike a key, gets no line end from the report: the prompt's own
// is written, so the shell does not go on after the prompt.
void attend(int fd, const termios& found, const termios& quiet) {
    if (int signal = end_signal()) {
        set_modes_even_from_background(fd, found);
        write_all(fd, "\r\n");
        end_by(signal);
    }
    while (int signal = take_stop()) {
        set_modes_even_from_background(fd, found);
        stop_by(signal);
        tcsetattr(fd, TCSANOW, &quiet);
    }
}

}  // namespace

void wait_for_any_key() {
    // Not blocking: a terminal that takes nothing never holds up an end.
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    termios found;
    if (fd < 0) return;
    if (tcgetattr(fd, &found) != 0) {
        ::close(fd);
        return;
    }
    note_signals(Noted::with_job_control);
    give_back_on_fault(fd, found, nullptr);
    termios quiet = found;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    // Any key is any key: no flow control taking Ctrl-S and Ctrl-Q, no
    // Enter ignored, no eighth bit stripped.
    quiet.c_iflag &= static_cast<tcflag_t>(~(IXON | IGNCR | ISTRIP));
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &quiet);
    KeyReader keys(fd);
    keys.discard();
    for (;;) {
        attend(fd, found, quiet);
        common::Key key;
        KeyReader::Outcome got = keys.read(true, key);
        if (got == KeyReader::Outcome::key || got == KeyReader::Outcome::gone) break;
    }
    keys.discard();
    give_back_on_fault(-1, found, nullptr);
    set_modes_even_from_background(fd, found);
    forget_signals();
    ::close(fd);
}

}  // namespace host
