/*
 * Checks the text and the error that host::draw_tree gives for trees built on disk. A test makes
 * directories below root(), has them drawn into a memory file and compares the whole text, heading
 * included. Where a drawing needs fewer rights or mounts of its own, a forked child makes it in a
 * memory file opened before the fork, and its exit status tells the parent whether to compare,
 * skip or fail. For the random tree the expected text comes from Model, which is given the same
 * paths as the disk.
 */
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <utility>

#include "tests/host/listing/listing_fixture.h"

namespace {

using TreeListing = ListingFixture;

TEST_F(TreeListing, DrawsBranchesDepthFirstSortedByNamesInCapitals) {
    for (const char* dir : {"Tools/src/old", "Tools/bin/x-ray", "Tools/bin/zip", "letters", "games/chess",
                            "_under", "ABC/one", "abc/three", "Abc/two"})
        make_dir(dir);
    // A plain file among the directories: the expected drawing has no line for it.
    std::FILE* file = std::fopen((root() / "Tools/readme.txt").c_str(), "w");
    std::fclose(file);

    // "_" sorts after the capitals but before the small letters; names
    // equal in capitals go by their own bytes.
    std::string expected = heading() +
                           "+---ABC\r\n"
                           "|   \\---ONE\r\n"
                           "+---ABC\r\n"
                           "|   \\---TWO\r\n"
                           "+---ABC\r\n"
                           "|   \\---THREE\r\n"
                           "+---GAMES\r\n"
                           "|   \\---CHESS\r\n"
                           "+---LETTERS\r\n"
                           "+---TOOLS\r\n"
                           "|   +---BIN\r\n"
                           "|   |   +---X-RAY\r\n"
                           "|   |   \\---ZIP\r\n"
                           "|   \\---SRC\r\n"
                           "|       \\---OLD\r\n"
                           "\\---_UNDER\r\n";
    Drawn drawn = draw(root());
    EXPECT_EQ(drawn.error, 0);
    EXPECT_EQ(drawn.text, expected);

    // The drive's root itself may be reached through a link.
    std::filesystem::path link = root().string() + "-link";
    // The link stands beside the root, not in it, so it cannot turn up in the drawing. The
    // fixture's tree does not hold it, so it is removed by hand, before the comparison.
    std::filesystem::create_directory_symlink(root(), link);
    Drawn through_link = draw(link);
    std::filesystem::remove(link);
    EXPECT_EQ(through_link.text, expected);
}

TEST_F(TreeListing, LeavesOutWhatItMustNotShowWithEverythingBelow) {
    const char* left_out[] = {".hidden",    " lead",   "|bar",      "+plus",   "\\back",
                              "mid\\slash", "tab\tin", "line\nend", "del\x7f", "eof\x1a"};
    // Each has a directory inside, so a walk that dropped only the name and still went in would
    // show an INNER too many.
    for (const char* name : left_out) make_dir(std::string(name) + "/inner");
    make_dir("kept/inner");
    // Names that only look odd stay.
    make_dir("a|b+c");
    // Drawn as "+---" and "-DASH", hence the four dashes below; "-" sorts before the letters.
    make_dir("-dash");
    // The literal is split because "b" and "e" are hex digits and would be read as part of the
    // \x9c escape.
    make_dir(
        "\xc3\x9c"
        "ber");
    std::filesystem::create_directory_symlink(root() / "kept", root() / "link");
    std::filesystem::create_directory_symlink(root() / "nowhere", root() / "dangling");

    EXPECT_EQ(draw(root()).text, heading() +
                                     "+----DASH\r\n"
                                     "+---A|B+C\r\n"
                                     "+---KEPT\r\n"
                                     "|   \\---INNER\r\n"
                                     "\\---\xc3\x9c"
                                     "BER\r\n");
}

// Run in a child process that gives up root, since permissions do not
// stop root reading a directory. Skipped where that cannot be arranged.
TEST_F(TreeListing, ListsAnUnreadableDirectoryWithoutEnteringIt) {
    make_dir("locked/inside");
    make_dir("open/inside");
    lock("locked");
    // The child may run as another user, who needs to get through the root and into "open"
    // whatever modes they were made with.
    for (const char* dir : {"", "open", "open/inside"}) chmod((root() / dir).c_str(), 0755);

    // Exit codes of the child. Code 1, a drawing that failed, is neither of the two skips and so
    // fails the test.
    enum { drawn_it = 0, cannot_drop_root = 2, can_still_read = 3 };
    int fd = memfd_create("listing", 0);
    pid_t child = fork();
    if (child == 0) {
        const gid_t nobody = 65534;
        // Groups go first and the user last: once the user is no longer root, the other two calls
        // would be refused.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(cannot_drop_root);
        // Asked after the change of user, since a process may still be able to read the directory;
        // the test would then prove nothing.
        if (access((root() / "locked").c_str(), R_OK) == 0) _exit(can_still_read);
        // An unreadable directory below the root is no error: the drawing must still return 0.
        _exit(host::draw_tree(root().string(), fd, false) == 0 ? drawn_it : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::string text = read_all(fd);
    close(fd);

    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == cannot_drop_root) GTEST_SKIP() << "cannot give up root here";
    if (WEXITSTATUS(status) == can_still_read) GTEST_SKIP() << "permissions do not stop this user";
    ASSERT_EQ(WEXITSTATUS(status), drawn_it);
    EXPECT_EQ(text, heading() +
                        "+---LOCKED\r\n"
                        "\\---OPEN\r\n"
                        "    \\---INSIDE\r\n");
}

TEST_F(TreeListing, ReportsWhyItCouldNotDraw) {
    make_dir("dir/sub");
    std::FILE* file = std::fopen((root() / "file").c_str(), "w");
    std::fclose(file);

    struct Case {
        const char* what;
        std::filesystem::path dir;
        int error;
    } cases[] = {
        {"missing", root() / "missing", ENOENT},
        {"a file", root() / "file", ENOTDIR},
    };
    for (const Case& c : cases) {
        Drawn drawn = draw(c.dir);
        EXPECT_EQ(drawn.error, c.error) << c.what;
        // Not even the heading is written when the root cannot be opened as a directory.
        EXPECT_EQ(drawn.text, "") << c.what;
    }

    // Opening /dev/full works but each write to it fails with ENOSPC, so here the error comes from
    // the output and not from the tree.
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    EXPECT_EQ(host::draw_tree(root().string(), full, false), ENOSPC);
    close(full);
}

// A tree shaped at random, drawn by a plain one-at-a-time model to compare
// with: the walk shares the reading out among threads, and what they read
// must still come out in one order, the same every time.
// Capitals as the drive shows them: only the ASCII letters change.
std::string capitals(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c -= 32;
    return name;
}

// Nested maps keep the children in the order of the drawing, so paths may be added in any order.
class Model {
public:
    // Adds the directories missing along the path; those already there are reused, so a path given
    // twice counts once. "src1/Lib2" becomes the key {"SRC1", "src1"} and, inside it, {"LIB2",
    // "Lib2"}.
    void add(const std::string& path) {
        Node* node = &top_;
        for (std::size_t from = 0; from < path.size();) {
            std::size_t to = path.find('/', from);
            if (to == std::string::npos) to = path.size();
            std::string name = path.substr(from, to - from);
            node = &node->children[{capitals(name), name}];
            from = to + 1;
        }
    }
    std::string drawing() const {
        std::string out;
        draw(top_, "", out);
        return out;
    }

private:
    struct Node {
        std::map<std::pair<std::string, std::string>, Node> children;  // by capitals, then bytes
    };
    // `groups` is what stands to the left of this level's branches. Below a directory with later
    // siblings it grows by "|   ", below the last one by four blanks, so the third level under two
    // last directories starts with eight blanks.
    static void draw(const Node& node, const std::string& groups, std::string& out) {
        for (auto it = node.children.begin(); it != node.children.end(); ++it) {
            bool last = std::next(it) == node.children.end();
            out += groups + (last ? "\\---" : "+---") + it->first.first + "\r\n";
            draw(it->second, groups + (last ? "    " : "|   "), out);
        }
    }
    Node top_;
};

// However many read, each alone, a few at a time, or held back at every
// step by the bound on what waits to be drawn.
TEST_F(TreeListing, SameOrderOnEveryRunHoweverTheReadsAreShared) {
    // "docs" and "DOCS" are equal in capitals, so siblings such as docs3 and DOCS3 are told apart
    // by their bytes alone.
    const char* words[] = {"src", "Lib", "docs", "DOCS", "x-ray", "Build", "a", "B"};
    std::vector<std::string> paths{""};
    Model model;
    std::uint32_t seed = 12345;
    // A fixed seed gives the same tree on every run. The unsigned product wraps around at 32 bits,
    // and the low 8 bits are dropped because they repeat after few steps in such a generator.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int i = 1; i <= 1000; ++i) {
        // A reference into `paths`, which push_back may move: `path` has to be complete before
        // then, and `parent` is not used after it. The first entry, "", stands for the root.
        const std::string& parent = paths[next() % paths.size()];
        std::string path = (parent.empty() ? "" : parent + "/") + words[next() % 8] + std::to_string(i % 7);
        make_dir(path);
        model.add(path);
        paths.push_back(path);
    }
    std::string expected = heading() + model.drawing();

    struct Sharing {
        const char* what;
        host::WalkSettings settings;
    } sharings[] = {
        {"as the program does", {}},
        {"the drawer alone", {.readers = 0}},
        {"one reader", {.readers = 1}},
        {"two readers", {.readers = 2}},
        {"many readers", {.readers = 32}},
        {"many readers held back", {.readers = 16, .most_ahead = 8}},
        {"one directory ahead", {.readers = 4, .most_ahead = 1}},
    };
    // Three runs of each, since a fault in the order between threads need not show the first time.
    for (const Sharing& sharing : sharings)
        for (int run = 0; run < 3; ++run)
            EXPECT_EQ(draw(root(), sharing.settings).text, expected) << sharing.what << ", run " << run;
}

// Opened relative to its parent, a directory is reached however long its
// path: names of two bytes reach the longest path in about 2,000 levels.
TEST_F(TreeListing, DrawsATreeDeeperThanAnyPathWhole) {
    // At two bytes a level, "d/", 3000 levels make about 6000 bytes, well over the 4096 of
    // PATH_MAX.
    constexpr int levels = 3000;
    std::vector<std::string> names(levels, "d");
    names.back() = "bottom";
    make_chain("top", names);

    std::string expected = heading() + "\\---TOP\r\n";
    // Each directory is an only child, so every level adds four blanks. Over 3000 levels the
    // blanks alone come to about 18 million bytes.
    std::string groups = "    ";
    for (const std::string& name : names) {
        expected += groups + "\\---" + capitals(name) + "\r\n";
        groups += "    ";
    }
    for (host::WalkSettings settings : {host::WalkSettings{}, host::WalkSettings{.readers = 0}}) {
        Drawn drawn = draw(root(), settings);
        EXPECT_EQ(drawn.error, 0);
        EXPECT_EQ(drawn.text.size(), expected.size()) << settings.readers;
        // Compared as a truth value, so that a failure does not print both texts at their full
        // size.
        EXPECT_TRUE(drawn.text == expected) << settings.readers;
    }
}

// The mounts need root and a mount namespace of the child's own, which
// also takes them away again; skipped where that cannot be arranged.
TEST_F(TreeListing, LeavesOutPseudoFileSystemsMountedBelowButNotTheRoot) {
    make_dir("plain/inner");
    make_dir("inner/proc");
    make_dir("inner/kept");
    make_dir("scratch");

    enum { drawn_them = 0, cannot_mount = 2 };
    int whole = memfd_create("whole", 0);
    int scratch = memfd_create("scratch", 0);
    pid_t child = fork();
    if (child == 0) {
        // The order matters: first a mount namespace of its own, then private propagation all the
        // way down, and only then the mounts. Without the first two steps they could show up
        // outside the child.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("/proc", (root() / "inner/proc").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount("wox-test", (root() / "scratch").c_str(), "tmpfs", 0, nullptr) != 0)
            _exit(cannot_mount);
        // Made on the mounted tmpfs, so it exists only in the child's namespace and the parent
        // never finds it in its tree.
        mkdir((root() / "scratch/inside").c_str(), 0755);
        // The second drawing starts at the tmpfs itself, which is left out when met below a root
        // but must be drawn when it is the root.
        bool drawn = host::draw_tree(root().string(), whole, false) == 0 &&
                     host::draw_tree((root() / "scratch").string(), scratch, false) == 0;
        _exit(drawn ? drawn_them : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::string whole_text = read_all(whole);
    std::string scratch_text = read_all(scratch);
    close(whole);
    close(scratch);

    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == cannot_mount) GTEST_SKIP() << "cannot mount here";
    ASSERT_EQ(WEXITSTATUS(status), drawn_them);
    // Neither PROC nor SCRATCH has a line, and the branches close up as if they were not there:
    // KEPT is the last below INNER, and PLAIN the last of all.
    EXPECT_EQ(whole_text, heading() +
                              "+---INNER\r\n"
                              "|   \\---KEPT\r\n"
                              "\\---PLAIN\r\n"
                              "    \\---INNER\r\n");
    EXPECT_EQ(scratch_text, heading() + "\\---INSIDE\r\n");
}

}  // namespace
