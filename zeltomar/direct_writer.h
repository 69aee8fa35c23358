// Direct screen output: characters stored straight into the screen's cells
// at our own cursor record, with our own line ends, wrapping and scrolling.
// With standard output not the console the same texts go there instead, as
// plain characters with CR LF line ends.
#pragma once

#include "common/text.h"

namespace zeltomar {

class DirectWriter {
public:
    // to_screen: standard output is the console, so the cells are ours.
    explicit DirectWriter(bool to_screen) : to_screen_(to_screen) {}

    // The record follows every placement and clear of the screen; a file's
    // column count does not, it only knows its own line ends.
    void place(int row, int column);

    // One text, and one line end after it when asked.
    void write(const common::Text& text, bool line_end);

    static constexpr int width = 80;

private:
    void put(char c);
    void end_line();
    void follow();

    bool to_screen_;
    int row_ = 1;
    int column_ = 1;  // width + 1 once a character has gone into the last column
};

}  // namespace zeltomar
