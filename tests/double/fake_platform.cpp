/*
 * Answers the platform calls from queues, maps and strings in memory, and notes their effects in
 * public fields. An opened file becomes an entry in the handle table, and read, seek, write and
 * close all go through that entry. Bytes written to the console device also pass through a small
 * terminal model that moves the cursor and fills the screen cells. Resume points are gathered
 * aside and published only when the gathering ends on unchanged content; a lookup then selects the
 * point whose lines are read. Ending throws, and run() turns that into the exit status.
 */
#include "tests/double/fake_platform.h"

#include <algorithm>
#include <cstring>

namespace fake {

// Gives the screen its rows before any cell is put, so the log already holds one "clear" when a
// program starts.
FakePlatform::FakePlatform() { clear_screen(); }

bool FakePlatform::is_console(common::StdHandle h) {
    return h == common::StdHandle::input ? console_input : console_output;
}

void FakePlatform::claim_memory() {
    // Counted before the failure, so a refused claim shows too.
    ++memory_claims;
    if (claim_failure) common::fail(*claim_failure);
}

common::Memory FakePlatform::text_storage() {
    // Each call zeroes the storage again, wiping what an earlier caller left there.
    storage_.assign(text_storage_size, 0);
    return {storage_.data(), storage_.size()};
}

void FakePlatform::end(std::uint8_t status) { throw ProgramEnded{status}; }

common::IoResult FakePlatform::open_read(const char* path) {
    // Looked up before the files, so a path listed in both fails.
    if (auto e = open_errors.find(path); e != open_errors.end()) return common::IoResult::error(e->second);
    auto f = files.find(path);
    if (f == files.end()) return common::IoResult::error(common::Failure::file_not_found);
    common::Handle h = next_handle_++;
    // The handle holds its own copy: later changes to the files map don't reach it, nor do writes
    // go back.
    handles_[h] = OpenFile{f->second, 0, false};
    return common::IoResult::success(static_cast<std::size_t>(h));
}

common::IoResult FakePlatform::read(common::Handle h, void* buffer, std::size_t count) {
    OpenFile& f = handles_.at(h);
    // The position never passes the end, as seek clamps it, so the subtraction can't wrap. With 10
    // bytes, position 8 and count 512, n is 2; at the end it is 0, still a success.
    std::size_t n = std::min(count, f.content.size() - f.position);
    std::memcpy(buffer, f.content.data() + f.position, n);
    f.position += n;
    return common::IoResult::success(n);
}

common::IoResult FakePlatform::seek(common::Handle h, std::uint64_t offset) {
    OpenFile& f = handles_.at(h);
    // Recorded as asked, before the clamp below.
    seeks.push_back(offset);
    f.position = std::min<std::size_t>(offset, f.content.size());
    return common::IoResult::success(0);
}

// A file's identity here is its content: points are kept for the content
// the rebuild read, and used only while the file still holds it.
void FakePlatform::begin_resume_points(common::Handle h) {
    making_for_ = handles_.at(h).content;
    made_.clear();
}

void FakePlatform::add_resume_point(std::uint64_t offset) { made_.push_back(KeptPoint{offset, {}}); }

void FakePlatform::add_resume_line(common::Bytes text, std::size_t column) {
    // Needs a point added first, as back() on an empty vector is undefined. The text is copied.
    made_.back().chain.push_back(KeptLine{std::string(text.data, text.size), column});
}

void FakePlatform::end_resume_points(common::Handle h) {
    if (!making_for_ || *making_for_ != handles_.at(h).content || made_.empty()) return;
    resume_points = made_;
    resume_points_for = making_for_;
}

bool FakePlatform::has_resume_points(common::Handle h) {
    return resume_points_for && *resume_points_for == handles_.at(h).content && !resume_points.empty();
}

bool FakePlatform::resume_point_at_or_before(std::uint64_t offset, common::Platform::ResumePoint& point) {
    resume_asks.push_back(offset);
    // Points into resume_points, so changing that vector makes it stale. The last match wins,
    // which needs ascending offsets: with 0, 100 and 200, asking for 150 finds 100.
    found_ = nullptr;
    for (const KeptPoint& p : resume_points)
        if (p.offset <= offset) found_ = &p;
    if (!found_) return false;
    point = {found_->offset, found_->chain.size()};
    return true;
}

common::Platform::ResumeLine FakePlatform::resume_line(std::size_t i) {
    // Valid only after a lookup that returned true; otherwise found_ is null.
    const KeptLine& line = found_->chain.at(i);
    return {{line.text.data(), line.text.size()}, line.column};
}

common::IoResult FakePlatform::open_console_device() {
    common::Handle h = next_handle_++;
    handles_[h] = OpenFile{{}, 0, true};
    log.push_back("open con");
    return common::IoResult::success(static_cast<std::size_t>(h));
}

common::IoResult FakePlatform::write(common::Handle h, const void* bytes, std::size_t count) {
    OpenFile& f = handles_.at(h);
    const char* b = static_cast<const char*>(bytes);
    common::IoResult r = common::IoResult::success(count);
    if (f.console_device && console_write_result) r = console_write_result(count);
    // A short result of 4 for 10 bytes lets only the first 4 through, a failure none.
    std::size_t taken = r.ok ? std::min(r.value, count) : 0;
    f.content.append(b, taken);
    if (f.console_device) {
        console_device_text.append(b, taken);
        for (std::size_t i = 0; i < taken; ++i) console_device_put(b[i]);
    }
    return r;
}

void FakePlatform::close(common::Handle h) {
    if (handles_.at(h).console_device) log.push_back("close con");
    handles_.erase(h);
}

common::RunOutcome FakePlatform::run_command(common::Bytes line) {
    commands.emplace_back(line.data, line.size);
    auto own = run_outcomes.find(commands.back());
    return own == run_outcomes.end() ? run_outcome : own->second;
}

common::ClockReading FakePlatform::system_time() {
    common::ClockReading r = clock.empty() ? common::ClockReading{} : clock.front();
    // Keeps one reading back, so front() still has something to give.
    if (clock.size() > 1) clock.pop_front();
    return r;
}

common::Key FakePlatform::poll_key() {
    if (keys.empty()) return keys_from_file ? common::Key::input_ended() : common::Key{};
    common::Key k = keys.front();
    keys.pop_front();
    return k;
}

common::Key FakePlatform::wait_key() {
    cursor_at_waits.emplace_back(cursor_row, cursor_column);
    if (keys.empty()) {
        // A scripted session that runs out of keys would wait for ever.
        return common::Key::input_ended();
    }
    return poll_key();
}

void FakePlatform::clear_screen() {
    // Always 25 rows, whatever `rows` says; a changed `columns` reshapes them only here.
    screen.assign(25, std::string(static_cast<std::size_t>(columns), ' '));
    cursor_row = cursor_column = 1;
    log.push_back("clear");
}

void FakePlatform::place_cursor(int row, int column) {
    cursor_row = row;
    cursor_column = column;
}

void FakePlatform::show_cursor() {
    if (!cursor_visible) log.push_back("show cursor");
    cursor_visible = true;
}

void FakePlatform::put_cell(int row, int column, char c) {
    // A screen narrower than the layout lacks the cells past its edge.
    if (column > columns) return;
    // Positions count from 1. A row outside 1 to 25 throws, unlike a column past the edge.
    screen.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1)) = c;
}

void FakePlatform::scroll_up() {
    screen.erase(screen.begin());
    // After the erase the old row 25 sits at index 23; inserting there pushes it back to the
    // bottom. So rows 1 to 24 scroll and row 25 stays.
    screen.insert(screen.begin() + 23, std::string(static_cast<std::size_t>(columns), ' '));
}

// Neither wraps nor scrolls: at the last column characters overwrite each other, and a line feed
// keeps the column.
void FakePlatform::console_device_put(char c) {
    if (c == '\r') {
        cursor_column = 1;
    } else if (c == '\n') {
        if (cursor_row < 25) ++cursor_row;
    } else {
        put_cell(cursor_row, cursor_column, c);
        if (cursor_column < columns) ++cursor_column;
    }
}

std::string FakePlatform::row_text(int row) const {
    std::string r = screen.at(static_cast<std::size_t>(row - 1));
    // On a blank row the search gives npos, and npos + 1 is 0, so the whole row is cut.
    r.erase(r.find_last_not_of(' ') + 1);
    return r;
}

int run(FakePlatform& p, const common::Program& program) {
    try {
        common::run_program(p, program);
    } catch (const ProgramEnded& e) {
        return e.status;
    }
}

common::Key key(char c) { return common::Key::character(c); }

common::Key extended_key(unsigned char scan) { return common::Key::extended(scan); }

}  // namespace fake
