// The text screen through the video BIOS and text video memory.
//
// The cursor is hidden from the program's first screen step until it asks
// for it, and its look is put back at the end.
#pragma once

#include <cstdint>

namespace dos {

// The video page on show, which the programs write to throughout: the
// BIOS keeps its number at 0040:0062.
std::uint8_t shown_page();

class Screen {
public:
    int columns();
    void clear();
    void place_cursor(int row, int column);
    void show_cursor();
    // The character, light grey on black, straight into video memory.
    void put_cell(int row, int column, char c);
    void scroll_up();
    // Puts back the cursor's look, if the program changed it.
    void restore();

private:
    void take_over();
    std::uint16_t video_segment();

    bool taken_ = false;
    std::uint16_t saved_shape_ = 0;
};

}  // namespace dos
