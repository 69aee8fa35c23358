// The lookup from resume points: the points a rebuild makes, and a lookup
// that finds its line first and reads its ancestry from the last point
// before it, against the plain model and the one-pass lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/double/fake_platform.h"
#include "tests/support/lookup_model.h"

namespace {

const std::string header = "Directory tree of drive C:\r\nVolume serial 1234-ABCD\r\nC:.\r\n";

// Three levels under three tops, stairs of lines each below the one
// before, then a name that comes twice, first after a hyphen; each name ends in "." so that no
// tail is the beginning of another's name.
std::string drawing() {
    std::string index = header;
    for (int a = 0; a < 3; ++a) {
        index += "+---A" + std::to_string(a) + ".\r\n";
        for (int b = 0; b < 3; ++b) {
            index += "|   +---B" + std::to_string(a) + std::to_string(b) + ".\r\n";
            for (int c = 0; c < 3; ++c)
                index +=
                    "|   |   +---C" + std::to_string(a) + std::to_string(b) + std::to_string(c) + ".\r\n";
        }
    }
    // Stairs, each step the parent of the next.
    for (int stairs = 0; stairs < 2; ++stairs) {
        std::string groups;
        for (int step = 0; step < 8; ++step, groups += "|   ")
            index += groups + "+---S" + std::to_string(stairs) + std::to_string(step) + ".\r\n";
    }
    return index + "+---X-TWIN.\r\n|   \\---TWIN.\r\n\\---LAST.\r\n";
}

struct Kept {
    std::vector<fake::FakePlatform::KeptPoint> points;
    std::optional<std::string> made_for;
};

// The points a rebuild leaves for `index`.
Kept rebuild(const std::string& index, std::uint64_t stretch, std::size_t block) {
    fake::FakePlatform p;
    p.files["\\treeinfo.wox"] = index;
    p.resume_stretch = stretch;
    p.block_size = block;
    EXPECT_EQ(fake::run(p, common::this_program), 0);
    EXPECT_EQ(p.commands.size(), 3u);
    EXPECT_EQ(p.open_handles(), 0u) << "a file was left open";
    return {p.resume_points, p.resume_points_for};
}

struct Lookup {
    model::Outcome outcome;
    std::vector<std::uint64_t> asks;   // where the line was found to begin
    std::vector<std::uint64_t> seeks;  // where the second reading began
};

Lookup look_up(const std::string& index, const Kept& kept, const std::string& tail, std::size_t block) {
    fake::FakePlatform p;
    p.files["\\treeinfo.wox"] = index;
    p.resume_points = kept.points;
    p.resume_points_for = kept.made_for;
    p.tail = tail;
    p.block_size = block;
    int status = fake::run(p, common::this_program);
    Lookup l{{p.commands.empty() ? "" : p.commands[0], ""}, p.resume_asks, p.seeks};
    if (status == 255) l.outcome.failure = p.stdout_text.substr(2, p.stdout_text.find(" in module ") - 2);
    EXPECT_EQ(p.open_handles(), 0u) << "a file was left open";
    return l;
}

// The offset of the last point at or before `at`, or 0 (the file's start).
std::uint64_t point_before(const Kept& kept, std::uint64_t at) {
    std::uint64_t found = 0;
    for (const auto& point : kept.points)
        if (point.offset <= at) found = point.offset;
    return found;
}

// Every line of the drawing looked up, with points close together and far
// apart, at block sizes that cut lines and runs everywhere: the model's
// result each time, read the second time from the last point before the
// line.
TEST(ResumePoints, EveryLineIsFoundFromThePointBeforeIt) {
    const std::string index = drawing();
    for (std::size_t block : {3u, 17u, 30u, 64u, 512u}) {
        for (std::uint64_t stretch : {1u, 40u, 150u, 400u}) {
            // Points come after runs of whole lines, which a tiny buffer
            // never holds; where they are does not depend on how the lookup
            // reads.
            Kept kept = rebuild(index, stretch, block < 17 ? 512 : block);
            ASSERT_FALSE(kept.points.empty()) << "stretch " << stretch << ", block " << block;
            for (std::size_t at = index.find("C:.\r\n") + 5; at < index.size();
                 at = index.find('\n', at) + 1) {
                std::size_t name = index.find("---", at) + 3;
                std::string tail = index.substr(name, index.find('\r', at) - name);
                std::string what =
                    tail + ", stretch " + std::to_string(stretch) + ", block " + std::to_string(block);
                Lookup l = look_up(index, kept, tail, block);
                EXPECT_EQ(model::describe(l.outcome), model::describe(model::look_up(index, tail))) << what;
                // The first line it follows a hyphen in, not always this one.
                std::uint64_t match = index.rfind('\n', index.find("-" + tail)) + 1;
                EXPECT_EQ(l.asks, std::vector<std::uint64_t>{match}) << what;
                EXPECT_EQ(l.seeks, std::vector<std::uint64_t>{point_before(kept, match)}) << what;
            }
        }
    }
}

// Where the matching line lies against the points, and a miss, each as the
// one-pass lookup and the model find it.
TEST(ResumePoints, WhereTheMatchLiesAgainstThePoints) {
    const std::string index = drawing();
    Kept kept = rebuild(index, 150, 64);
    ASSERT_GE(kept.points.size(), 3u);
    auto line_at = [&](std::uint64_t offset) {
        std::size_t name = index.find("---", offset) + 3;
        return index.substr(name, index.find('\r', offset) - name);
    };
    auto line_before = [&](std::uint64_t offset) { return index.rfind('\n', offset - 2) + 1; };
    struct Case {
        const char* what;
        std::string tail;
        std::uint64_t read_from;
    } cases[] = {
        {"before the first point", "A0.", 0},
        {"just before a point", line_at(line_before(kept.points[1].offset)), kept.points[0].offset},
        {"just after a point", line_at(kept.points[1].offset), kept.points[1].offset},
        {"in the last stretch", "LAST.", kept.points.back().offset},
        {"the first of twins", "TWIN.", point_before(kept, line_before(index.find("-X-TWIN.")))},
    };
    for (const Case& c : cases) {
        Lookup l = look_up(index, kept, c.tail, 512);
        Lookup one_pass = look_up(index, {}, c.tail, 512);
        EXPECT_EQ(model::describe(l.outcome), model::describe(model::look_up(index, c.tail))) << c.what;
        EXPECT_EQ(l.outcome, one_pass.outcome) << c.what;
        EXPECT_EQ(l.seeks, std::vector<std::uint64_t>{c.read_from}) << c.what;
        EXPECT_TRUE(one_pass.seeks.empty()) << c.what;
    }
    Lookup miss = look_up(index, kept, "NONE", 512);
    EXPECT_EQ(miss.outcome.command, "Echo Mo Match Found");
    EXPECT_TRUE(miss.seeks.empty()) << "no second reading after a miss";
}

// A match before every point is read again from the file's start, with the
// header passed as items once more: read as lines, a quoted item that holds
// a drawn line would match first, and lead elsewhere.
TEST(ResumePoints, AMatchBeforeEveryPointPassesTheHeaderAgain) {
    std::string index = drawing();
    index.replace(0, header.size(), "\"Directory tree of drive C:\r\n+---B00.\r\n\"\r\nC:.\r\n");
    Kept kept = rebuild(index, 150, 64);
    ASSERT_FALSE(kept.points.empty());
    Lookup l = look_up(index, kept, "B00.", 512);
    EXPECT_EQ(l.outcome.command, "cd\\A0.\\B00.");
    EXPECT_EQ(model::describe(l.outcome), model::describe(model::look_up(index, "B00.")));
    EXPECT_EQ(l.seeks, std::vector<std::uint64_t>{0});
}

// An index changed after its rebuild is read in one pass, as if it had no
// points: the points of the old one would lead into the middle of lines.
TEST(ResumePoints, AChangedIndexIsReadInOnePass) {
    const std::string index = drawing();
    Kept kept = rebuild(index, 40, 512);
    std::string moved = index;
    moved.replace(moved.find("A0."), 3, "A0-LONGER.");
    struct Case {
        const char* what;
        std::string index;
        std::string tail;
    } cases[] = {
        {"a line appended", index + "\\---NEW.\r\n", "NEW."},
        {"lines moved on", moved, "C222."},
        {"a name changed in place", std::string(index).replace(index.find("B21."), 4, "Q21."), "C212."},
    };
    for (const Case& c : cases) {
        Lookup l = look_up(c.index, kept, c.tail, 512);
        EXPECT_EQ(model::describe(l.outcome), model::describe(model::look_up(c.index, c.tail))) << c.what;
        EXPECT_TRUE(l.seeks.empty()) << c.what;
    }
}

// A rebuild makes no points where the platform keeps none, where the new
// index is shorter than a stretch, or where it is missing; the rebuild's
// status is its lines' either way.
TEST(ResumePoints, WhenARebuildMakesNone) {
    struct Case {
        const char* what;
        std::optional<std::string> index;
        std::uint64_t stretch;
    } cases[] = {
        {"none kept", drawing(), 0},
        {"shorter than a stretch", drawing(), drawing().size()},
        {"no index", std::nullopt, 40},
        {"no drawing in it", std::string("just a header\r\n"), 1},
        {"a header that ends in blanks", std::string("a header,   "), 1},
    };
    for (const Case& c : cases) {
        fake::FakePlatform p;
        if (c.index) p.files["\\treeinfo.wox"] = *c.index;
        p.resume_stretch = c.stretch;
        EXPECT_EQ(fake::run(p, common::this_program), 0) << c.what;
        EXPECT_EQ(p.commands.size(), 3u) << c.what;
        EXPECT_TRUE(p.resume_points.empty()) << c.what;
        EXPECT_EQ(p.open_handles(), 0u) << c.what;
    }
    fake::FakePlatform failed;
    failed.files["\\treeinfo.wox"] = drawing();
    failed.resume_stretch = 1;
    failed.run_outcomes["tree/a>treeinfo.wox"] = common::RunOutcome::failed;
    EXPECT_EQ(fake::run(failed, common::this_program), 1);
    EXPECT_TRUE(failed.resume_points.empty()) << "an index the drawing failed to make";
}

}  // namespace
