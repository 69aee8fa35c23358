#include "wox/host/shown_candidates.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "host/capitals.h"
#include "host/interpreter/drive.h"
#include "host/signals.h"
#include "host/system_io.h"

namespace wox {

namespace {

// The bytes of one character: a UTF-8 sequence, or a byte that is none.
std::size_t character_size(std::string_view text) {
    auto lead = static_cast<unsigned char>(text[0]);
    std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (size > text.size()) return 1;
    for (std::size_t i = 1; i < size; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    return size;
}

std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string home_from_environment() {
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? without_trailing_slashes(home) : "";
}

}  // namespace

std::string stored_spelling(std::string_view candidate, std::string_view stored_name) {
    constexpr std::string_view marker = "---";
    std::string drawn = std::string(marker) + host::in_capitals(stored_name);
    std::size_t at = drawn.find(candidate);
    while (at != std::string::npos && (at == 0 || drawn[at - 1] != '-')) at = drawn.find(candidate, at + 1);
    if (at == std::string::npos) return std::string(candidate);
    std::size_t end = at + candidate.size();
    // Through the name a character at a time, each against its capitals,
    // which may be longer or shorter than itself.
    std::string spelled(at < marker.size() ? marker.substr(at, std::min(end, marker.size()) - at) : "");
    std::size_t drawn_at = marker.size();
    for (std::size_t i = 0; i < stored_name.size() && drawn_at < end;) {
        std::size_t size = character_size(stored_name.substr(i));
        std::string_view character = stored_name.substr(i, size);
        std::size_t drawn_size = host::in_capitals(character).size();
        if (drawn_at >= at)
            spelled += character;
        else if (drawn_at + drawn_size > at)
            return std::string(candidate);  // begins inside a character
        drawn_at += drawn_size;
        i += size;
    }
    return drawn_at == end ? spelled : std::string(candidate);
}

namespace {

// Calls `make(i)` for every i below `count`, shared out among the helpers
// and the caller when there are enough.
template <class Make>
void side_by_side(host::HelperThreads& helpers, unsigned threads, std::size_t count, Make make) {
    constexpr std::size_t worth_threads = 1024;
    constexpr std::size_t at_once = 64;
    std::atomic<std::size_t> next{0};
    helpers.run(count >= worth_threads ? threads : 1, [&] {
        for (std::size_t first; (first = next.fetch_add(at_once)) < count;)
            for (std::size_t i = first; i < std::min(first + at_once, count); ++i) make(i);
    });
}

}  // namespace

ShownCandidates::ShownCandidates(std::string drive_root, std::string home, unsigned threads)
    : directories_(std::move(drive_root), threads), home_(std::move(home)), threads_(std::max(threads, 1u)) {}

void ShownCandidates::wait_until_ready() {
    directories_.helpers();
    directories_.wait_for_root();
}

std::string ShownCandidates::shown(const std::vector<std::string_view>& lines) {
    std::vector<std::string_view> names, paths;
    names.reserve(lines.size());
    paths.reserve(lines.size());
    for (std::string_view line : lines) {
        std::size_t tab = line.find('\t');
        names.push_back(line.substr(0, tab));
        paths.push_back(tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1));
    }
    directories_.find(paths);
    // Each line on its own, side by side on the threads that found the
    // paths, then in their order.
    std::vector<std::optional<std::string>> made(lines.size());
    side_by_side(directories_.helpers(), threads_, lines.size(),
                 [&](std::size_t i) { made[i] = shown_line(i, names[i]); });
    std::size_t size = 0;
    for (const std::optional<std::string>& line : made) size += line ? line->size() + 1 : 0;
    std::string out;
    out.reserve(size);
    shown_lines_.reserve(shown_lines_.size() + made.size());
    for (std::optional<std::string>& line : made) {
        if (!line) continue;
        // Twins drawn on lines of their own may come out as one directory:
        // it is offered once.
        auto [kept, first_time] = shown_lines_.insert(std::move(*line));
        if (first_time) {
            out += *kept;
            out += '\n';
        }
    }
    return out;
}

std::optional<std::string> ShownCandidates::shown_line(std::size_t i, std::string_view name) const {
    std::string found;
    if (!directories_.found(i, found)) return std::nullopt;
    // The core offers only names the listing draws; their spellings as
    // stored differ from them in letters alone.
    std::string line = stored_spelling(name, std::string_view(found).substr(found.rfind('/') + 1));
    line += '\t';
    append_as_prompts_show(found, line);
    return line;
}

void ShownCandidates::append_as_prompts_show(const std::string& path, std::string& line) const {
    bool at_home = !home_.empty() && home_ != "/" && path.starts_with(home_) &&
                   (path.size() == home_.size() || path[home_.size()] == '/');
    if (!at_home) {
        line += path;
        return;
    }
    line += '~';
    line.append(path, home_.size());
}

namespace {

// The lines are shown by a thread of their own while the core is still
// listing them. Each round takes every whole line that came meanwhile, so
// that the paths of a round are found together and the first round begins
// early. Rounds of a list of every directory are at most this many bytes:
// the core waits while the thread is behind.
constexpr std::size_t most_bytes_handed = 1 << 20;

class ListOnTheWay {
public:
    ListOnTheWay() {
        host::start_helper(shower_, [this] { show_rounds(); });
    }

    // On the core's thread: whole lines go to the shower, the rest waits
    // for its end. False once standard output is gone.
    bool take(const char* bytes, std::size_t size) {
        text_.append(bytes, size);
        std::size_t whole = text_.rfind('\n') + 1;
        if (whole == 0) return !output_gone_;
        std::unique_lock<std::mutex> held(lock_);
        if (!shower_.empty())
            changed_.wait(held, [&] { return handed_.size() < most_bytes_handed || output_gone_; });
        handed_.append(text_, 0, whole);
        changed_.notify_all();
        held.unlock();
        text_.erase(0, whole);
        return !output_gone_;
    }

    // Shows what is still to show; false when it could not be written.
    bool finish() {
        {
            std::lock_guard<std::mutex> held(lock_);
            ended_ = true;
            changed_.notify_all();
        }
        if (shower_.empty())
            show(handed_);
        else
            shower_.front().join();
        return !output_gone_;
    }

private:
    void show_rounds() {
        std::string round;
        for (bool first = true;; first = false) {
            {
                std::unique_lock<std::mutex> held(lock_);
                changed_.wait(held, [&] { return !handed_.empty() || ended_; });
                if (handed_.empty()) return;
            }
            // Lines that come while the root is read join the first round.
            if (first) candidates_.wait_until_ready();
            {
                std::lock_guard<std::mutex> held(lock_);
                round.swap(handed_);
                changed_.notify_all();
            }
            show(round);
            round.clear();
        }
    }

    void show(const std::string& lines) {
        std::vector<std::string_view> each;
        for (std::size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos;
             start = end + 1)
            each.push_back(std::string_view(lines).substr(start, end - start));
        if (!output_gone_ && !host::write_all(STDOUT_FILENO, candidates_.shown(each))) output_gone_ = true;
    }

    ShownCandidates candidates_{host::Drive::from_environment().root(), home_from_environment(),
                                host::TwinsAtOnce::threads_for_this_machine()};
    std::string text_;  // on the core's thread: a line begun, not yet whole
    std::mutex lock_;
    std::condition_variable changed_;
    std::string handed_;  // whole lines the shower has still to take
    bool ended_ = false;
    std::atomic<bool> output_gone_{false};
    std::vector<std::thread> shower_;
};

ListOnTheWay& list_on_the_way() {
    static ListOnTheWay list;
    return list;
}

}  // namespace

void start_showing_candidates() { list_on_the_way(); }

bool write_shown_candidates(const char* bytes, std::size_t size) {
    return list_on_the_way().take(bytes, size);
}

bool finish_shown_candidates() { return list_on_the_way().finish(); }

}  // namespace wox
