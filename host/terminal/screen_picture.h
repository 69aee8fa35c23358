// What the program has drawn in the top-left 80x25 area: every cell, kept
// so that a terminal which was cleared, resized or drawn over (a stop, with
// the shell writing meanwhile) gets the same cells back.
#pragma once

namespace host {

class ScreenPicture {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;

    ScreenPicture() { clear(); }

    void clear();
    // 1-based; a cell outside the area is not kept.
    void put(int row, int column, char c);
    // Rows 1 to last_row up by one, last_row blanked.
    void scroll_up(int last_row);

    char at(int row, int column) const { return cells_[row - 1][column - 1]; }
    // The last column of the row that is not blank, 0 for a blank row.
    int row_end(int row) const;
    // The lowest row that is not blank, 0 for a blank screen.
    int last_row() const;

private:
    char cells_[rows][columns];
};

}  // namespace host
