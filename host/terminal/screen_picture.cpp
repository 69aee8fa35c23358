/*
 * Keeps the cells as one contiguous block of rows, addressed from 1; put and scroll_up ignore
 * positions outside it, while row_end relies on a row from 1 to 25.
 */
#include "host/terminal/screen_picture.h"

#include <cstring>

namespace host {

void ScreenPicture::clear() { std::memset(cells_, ' ', sizeof cells_); }

void ScreenPicture::put(int row, int column, char c) {
    if (row < 1 || row > rows || column < 1 || column > columns) return;
    cells_[row - 1][column - 1] = c;
}

void ScreenPicture::scroll_up(int last_row) {
    if (last_row < 1 || last_row > rows) return;
    // The ranges overlap, hence memmove; for last_row 24, 23 rows of 80 bytes move.
    std::memmove(cells_[0], cells_[1], static_cast<std::size_t>(last_row - 1) * columns);
    std::memset(cells_[last_row - 1], ' ', columns);
}

int ScreenPicture::row_end(int row) const {
    int end = columns;
    while (end > 0 && cells_[row - 1][end - 1] == ' ') --end;
    return end;
}

int ScreenPicture::last_row() const {
    int row = rows;
    while (row > 0 && row_end(row) == 0) --row;
    return row;
}

}  // namespace host
