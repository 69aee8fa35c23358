// TREE.COM: the tree listing for DOS systems that have none of their own
// (DOSBox among them), drawn in the form the index lookup reads, as
// "tree /a" draws it: the tree of the current directory on standard output.
//
// The siblings of each directory are listed whole and sorted before any is
// entered, so a walk needs one search at a time and its output does not
// depend on the order of the directory entries.
#include "common/failure.h"
#include "common/frame.h"
#include "common/string_space.h"
#include "common/tree_drawing.h"
#include "dos/runtime/interrupt.h"
#include "dos/tree/directory_search.h"

namespace {

using common::Sibling;
using dos::DirectoryName;

// DOS paths end at 64 characters, and so does any tree it can hold.
constexpr std::size_t deepest = 32;
constexpr std::size_t longest_path = 80;

// A listing that is not whole says so by its exit status, as a command's
// failure does.
constexpr std::uint8_t not_whole = common::status_not_done;

std::size_t length(const char* s) {
    std::size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// On standard error, so that it never lands in the listing, which standard
// output is redirected into.
void tell(const char* first, const char* second = "", const char* third = "") {
    const char* parts[] = {first, second, third, "\r\n"};
    for (const char* s : parts) common::platform().write(2, s, length(s));
}

class Output {
public:
    void put(const char* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (used_ == sizeof buffer_) flush();
            buffer_[used_++] = bytes[i];
        }
    }
    // A disk that fills takes fewer bytes than it is given; a device that
    // fails says why. Either way the listing ends there, cut.
    void flush() {
        if (used_ == 0) return;
        common::IoResult r = common::platform().write(1, buffer_, used_);
        if (r.ok && r.value == used_) {
            used_ = 0;
            return;
        }
        tell(r.ok ? "Insufficient disk space" : common::failure_message(r.failure));
        common::normal_end(not_whole);
    }

private:
    char buffer_[512];
    std::size_t used_ = 0;
};

struct Names {
    DirectoryName* items;
    std::size_t count;
};

bool before(const DirectoryName& a, const DirectoryName& b) {
    for (std::size_t i = 0;; ++i) {
        auto x = static_cast<unsigned char>(a.text[i]), y = static_cast<unsigned char>(b.text[i]);
        if (x != y || x == 0) return x < y;
    }
}

void sort(Names names) {
    for (std::size_t i = 1; i < names.count; ++i)
        for (std::size_t j = i; j > 0 && before(names.items[j], names.items[j - 1]); --j) {
            DirectoryName t = names.items[j];
            names.items[j] = names.items[j - 1];
            names.items[j - 1] = t;
        }
}

// Counted first, then read into space of that size.
Names subdirectories(const char* path) {
    std::size_t count = 0;
    dos::SubdirectorySearch counting(path);
    for (DirectoryName name; counting.next(name);)
        if (common::can_draw_name(name.text, length(name.text))) ++count;
    Names names{
        reinterpret_cast<DirectoryName*>(common::string_space().allocate(count * sizeof(DirectoryName))), 0};
    dos::SubdirectorySearch reading(path);
    for (DirectoryName name; names.count < count && reading.next(name);)
        if (common::can_draw_name(name.text, length(name.text))) names.items[names.count++] = name;
    sort(names);
    return names;
}

class Walk {
public:
    void draw() {
        char* heading = common::string_space().allocate(common::heading_size());
        out_.put(heading, common::draw_heading(current_drive(), heading));
        common::string_space().release(heading);
        walk(0);
        out_.flush();
        if (cut_short_) common::normal_end(not_whole);
    }

private:
    static char current_drive() { return static_cast<char>('A' + dos::dos_service({.ax = 0x1900}).al()); }

    void walk(std::size_t depth) {
        Names names = subdirectories(path_);
        for (std::size_t i = 0; i < names.count; ++i) {
            Sibling self = i + 1 == names.count ? Sibling::last : Sibling::followed;
            draw_line(depth + 1, self, names.items[i]);
            if (depth + 1 >= deepest || !enter(names.items[i])) {
                too_deep(names.items[i]);
                continue;
            }
            ancestors_[depth] = self;
            walk(depth + 1);
            leave();
        }
        common::string_space().release(reinterpret_cast<char*>(names.items));
    }

    void draw_line(std::size_t depth, Sibling self, const DirectoryName& name) {
        out_.put(line_, common::draw_line(ancestors_, depth, self, name.text, length(name.text), line_));
    }

    // "NAME\" after the path so far, if it still fits a DOS path.
    bool enter(const DirectoryName& name) {
        std::size_t n = length(name.text);
        if (path_size_ + n + 1 >= longest_path) return false;
        sizes_[depth_++] = path_size_;
        for (std::size_t i = 0; i < n; ++i) path_[path_size_++] = name.text[i];
        path_[path_size_++] = '\\';
        path_[path_size_] = 0;
        return true;
    }

    // What lies below cannot be searched, and so is not drawn: the line
    // looks like a leaf's, which the user is told it may not be.
    void too_deep(const DirectoryName& name) {
        tell("Too deep to list: ", path_, name.text);
        cut_short_ = true;
    }

    void leave() {
        path_size_ = sizes_[--depth_];
        path_[path_size_] = 0;
    }

    Output out_;
    // Kept here rather than on the stack, which each level of the walk uses.
    char line_[common::line_size(deepest, sizeof(DirectoryName::text))] = {};
    Sibling ancestors_[deepest] = {};
    char path_[longest_path] = {};
    std::size_t path_size_ = 0;
    std::size_t sizes_[deepest] = {};
    std::size_t depth_ = 0;
    bool cut_short_ = false;
};

void tree_main() {
    Walk walk;
    walk.draw();
}

}  // namespace

namespace common {
const Program this_program = {"TREE    ", tree_main};
}
