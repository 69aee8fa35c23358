/*
 * Searches a drawing of a directory tree for the tail and builds the cd command that leads to the
 * match. look_up skips items up to the root line, then reads line by line into a table until the
 * tail stands right after a hyphen, and walk_up climbs that table to put the parents' names in
 * front. Errors below look_up travel as Failed, which it catches and turns into the outcome's
 * failure.
 */
#include "tests/support/lookup_model.h"

#include <cstddef>
#include <vector>

namespace model {

namespace {

constexpr std::size_t longest_text = 32767;
constexpr std::size_t longest_path = 122;  // "cd" and the path in 124 characters

struct Failed {
    std::string message;
};

// The file as the reader sees it: up to the first Ctrl-Z, without NULs.
class File {
public:
    explicit File(const std::string& raw) {
        for (char c : raw.substr(0, raw.find('\x1a')))
            if (c != '\0') data_ += c;
    }
    bool at_end() const { return pos_ == data_.size(); }
    bool next_is(char c) const { return !at_end() && data_[pos_] == c; }
    // Has no bounds check: callers make sure first that a character is left.
    char take() { return data_[pos_++]; }

    // A quoted item ends at its closing quote and takes a following comma or CR LF with it. An
    // unquoted one ends at a comma or a CR, and line feeds inside it are dropped.
    std::string read_item() {
        while (next_is(' ')) take();
        if (at_end()) throw Failed{"Input past end of file"};
        std::string item;
        if (next_is('"')) {
            take();
            while (!at_end() && !next_is('"')) item += take();
            if (next_is('"')) take();
            while (next_is(' ')) take();
            if (next_is(',')) {
                take();
            } else if (next_is('\r') && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') {
                pos_ += 2;
            }
            return cut(item);
        }
        while (next_is('\t')) take();
        bool after_lf = false;
        while (!at_end()) {
            char c = take();
            if (c == ',') break;
            // A CR straight after an LF does not end the item: "a", LF, CR, "b," reads as "ab".
            if (c == '\r' && !after_lf) {
                if (next_is('\n')) take();
                break;
            }
            after_lf = c == '\n';
            if (c != '\n' && c != '\r') item += c;
        }
        item = cut(item);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        return item;
    }

    // Unlike read_item this keeps commas, quotes, blanks and line feeds, since the drawing's
    // columns matter.
    std::string read_line() {
        if (at_end()) throw Failed{"Input past end of file"};
        std::string line;
        bool after_lf = false;
        while (!at_end()) {
            char c = take();
            if (c == '\r' && !after_lf) {
                if (next_is('\n')) take();
                break;
            }
            after_lf = c == '\n';
            line += c;
        }
        return cut(line);
    }

private:
    static std::string cut(const std::string& s) { return s.substr(0, longest_text); }
    std::string data_;
    std::size_t pos_ = 0;
};

// Counts from 1 so that 0 can mean no marker: "+---SRC" gives 2, "|   +---SRC" gives 6.
std::size_t marker_column(const std::string& slot) {
    std::size_t at = slot.find("---");
    return at == std::string::npos ? 0 : at + 1;
}

bool begins_prefix_group(const std::string& slot) {
    return !slot.empty() && (slot[0] == '|' || slot[0] == ' ' || slot[0] == '\\' || slot[0] == '+');
}

void put_in_front(const std::string& name, std::string& path) {
    path = "\\" + name + path;
    // The limit counts the leading backslash, so a single name of 121 characters just fits.
    if (path.size() > longest_path) throw Failed{"Illegal function call"};
}

// The walk up from slot n of a table whose slot 0 is empty.
std::string walk_up(std::vector<std::string> slots, std::size_t n) {
    std::string path;
    for (;;) {
        std::size_t column = marker_column(slots[n]);
        // A line without a branch marker has no parent to stop at.
        if (column == 0) throw Failed{"Illegal function call"};
        // Strips one group of four at a time until a name is left. With "+---A" above "|   \---B",
        // the lower line loses two groups and gives "\B"; the upper one, at column 2, then
        // completes "\A\B".
        do {
            if (slots[n].size() < 4) throw Failed{"Illegal function call"};
            slots[n] = slots[n].substr(4);
            if (column == 2) {
                put_in_front(slots[n], path);
                return path;
            }
        } while (begins_prefix_group(slots[n]));
        put_in_front(slots[n], path);
        // Passes siblings and deeper lines. Slot 0 is empty, so its column 0 ends this loop before
        // n can run below the table.
        do --n;
        while (marker_column(slots[n]) >= column);
    }
}

std::string capitals(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

}  // namespace

Outcome look_up(const std::string& index, const std::string& raw_tail) {
    std::string tail = raw_tail.substr(0, raw_tail.find_first_of(std::string("\r\0", 2)));
    // A tail of blanks only makes the search return npos, which substr would reject by throwing;
    // the minimum turns it into an empty tail.
    tail = capitals(tail.substr(std::min(tail.find_first_not_of(' '), tail.size())));
    if (tail.empty()) return Outcome{"echo Making A New Info Tree\ncd\\\ntree/a>treeinfo.wox", ""};
    try {
        File file(index);
        // Without a root line such as "C:." the loop ends by read_item's throw at the end of the
        // file.
        for (std::string item; !(item.size() >= 3 && item[1] == ':' && item[2] == '.');)
            item = file.read_item();
        std::vector<std::string> slots{""};
        for (;;) {
            slots.push_back(file.read_line());
            // Just the first occurrence in a line counts: ZIP in "+---AZIP-ZIPS" is found after
            // the A, so that line does not match.
            std::size_t at = slots.back().find(tail);
            // At column 1 nothing stands before it: no hyphen, no match.
            if (at != std::string::npos && at > 0 && slots.back()[at - 1] == '-')
                return Outcome{"cd" + walk_up(slots, slots.size() - 1), ""};
            // Tested after the comparison, so that the last line is searched too.
            if (file.at_end()) return Outcome{"Echo Mo Match Found", ""};
        }
    } catch (const Failed& failed) {
        return Outcome{"", failed.message};
    }
}

std::string describe(const Outcome& outcome) {
    return outcome.failure.empty() ? "hands over \"" + outcome.command + "\"" : "fails: " + outcome.failure;
}

}  // namespace model
