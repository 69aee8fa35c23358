#include "zeltomar/direct_writer.h"

#include "common/platform.h"

namespace zeltomar {

namespace {

// Row 25 lies outside the scroll region; a line end there has nowhere to go.
constexpr int last_scrolled_row = 24;

}  // namespace

void DirectWriter::place(int row, int column) {
    if (!to_screen_) return;
    row_ = row;
    column_ = column;
}

void DirectWriter::write(const common::Text& text, bool line_end) {
    int room = width - column_ + 1;
    if (column_ != 1 && static_cast<int>(text.length()) > room) end_line();
    for (std::size_t i = 1; i <= text.length(); ++i) put(text.at(i));
    if (line_end) end_line();
    follow();
}

void DirectWriter::put(char c) {
    if (column_ > width) end_line();
    if (to_screen_)
        common::platform().put_cell(row_, column_, c);
    else
        common::platform().direct_output(c);
    ++column_;
}

void DirectWriter::end_line() {
    column_ = 1;
    if (!to_screen_) {
        common::platform().direct_output('\r');
        common::platform().direct_output('\n');
        return;
    }
    if (row_ == last_scrolled_row)
        common::platform().scroll_up();
    else if (row_ < last_scrolled_row)
        ++row_;
    follow();
}

// The screen's cursor shows where the record stands, in the last column
// while the record is past it.
void DirectWriter::follow() {
    if (to_screen_) common::platform().place_cursor(row_, column_ > width ? width : column_);
}

}  // namespace zeltomar
