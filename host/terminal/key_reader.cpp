/*
 * Alternates between a decoder, which keeps the bytes not yet made into keys, and a poll that
 * brings more. read() empties the decoder before it sleeps, and the poll watches the signals' pipe
 * too, so a noted signal ends the wait. Bytes of an unfinished sequence stay in the decoder across
 * such a wake.
 */
#include "host/terminal/key_reader.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "host/signals.h"

namespace host {

namespace {

// Long enough for the rest of a key's sequence to arrive, short enough
// that a lone Escape answers at once.
constexpr int default_escape_delay_ms = 50;

int escape_delay_from_environment() {
    const char* text = std::getenv("ESCDELAY");
    if (!text || !*text) return default_escape_delay_ms;
    char* end = nullptr;
    long ms = std::strtol(text, &end, 10);
    // "50ms", a negative number or one above 10000 gives the default; "0" is accepted.
    if (*end != '\0' || ms < 0 || ms > 10000) return default_escape_delay_ms;
    return static_cast<int>(ms);
}

}  // namespace

KeyReader::KeyReader(int fd, std::vector<KeyDecoder::KnownKey> known)
    : fd_(fd),
      escape_delay_ms_(escape_delay_from_environment()),
      decoder_(KeyDecoder::family_of(std::getenv("TERM")), std::move(known)) {}

KeyReader::Outcome KeyReader::read(bool wait, common::Key& key) {
    for (;;) {
        if (auto k = decoder_.next(gone_)) {
            key = *k;
            return Outcome::key;
        }
        if (gone_) return Outcome::gone;
        bool partial = decoder_.incomplete();
        // An unfinished sequence is waited for even when `wait` is false, so that call can take up
        // to the escape delay.
        switch (fill(partial ? escape_delay_ms_ : wait ? -1 : 0)) {
        case Filled::bytes:
            break;
        case Filled::woken:
            return Outcome::woken;
        case Filled::gone:
            // Goes round once more instead of returning, so pending bytes still come out as keys
            // before Outcome::gone.
            gone_ = true;
            break;
        case Filled::timeout:
            if (!partial) return Outcome::none;
            if (auto k = decoder_.next(true)) {
                key = *k;
                return Outcome::key;
            }
            break;
        }
    }
}

KeyReader::Filled KeyReader::fill(int timeout_ms) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd(), POLLIN, 0}};
    int ready = ::poll(fds, 2, timeout_ms);
    if (ready < 0) return errno == EINTR ? Filled::woken : Filled::gone;
    if (ready == 0) return Filled::timeout;
    // The pipe is emptied before the caller looks at the notes, so a signal arriving later makes
    // it readable again. Typed bytes stay unread for the next call.
    if (fds[1].revents) {
        drain_wakes();
        return Filled::woken;
    }
    char bytes[256];
    ssize_t n = ::read(fd_, bytes, sizeof bytes);
    if (n > 0) {
        decoder_.feed(bytes, static_cast<std::size_t>(n));
        return Filled::bytes;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Filled::woken;
    // End of file, an error or a hang-up.
    return Filled::gone;
}

void KeyReader::discard() {
    tcflush(fd_, TCIFLUSH);
    decoder_.discard();
}

}  // namespace host
