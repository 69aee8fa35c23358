#include "host/interpreter/own_links.h"

#include <unistd.h>

#include <cerrno>

#include "tests/host/interpreter/drive_fixture.h"

namespace {

namespace fs = std::filesystem;

class OwnLinks : public DriveFixture {};

// The user's own links, however they are written, lead where the kernel's
// lookup would; the last part may not exist yet. (Another user's link is
// shown with two real users end to end.)
TEST_F(OwnLinks, AreFollowedToTheFileTheyFinallyName) {
    make_dir("a/b");
    make_dir("c");
    write(root() / "a/b/index", "x");
    fs::create_symlink("a/b/index", root() / "relative");
    fs::create_symlink(root() / "a/b/index", root() / "absolute");
    fs::create_symlink("relative", root() / "chained");
    fs::create_symlink("a/b", root() / "dir-link");
    fs::create_symlink("dir-link/../b/./index", root() / "through-dir-link");
    fs::create_symlink("../c", root() / "a/up");
    fs::create_symlink("a/up/new", root() / "dangling");
    const std::pair<const char*, fs::path> cases[] = {
        {"plain", root() / "plain"},
        {"relative", root() / "a/b/index"},
        {"absolute", root() / "a/b/index"},
        {"chained", root() / "a/b/index"},
        {"through-dir-link", root() / "a/b/index"},
        {"dangling", root() / "c/new"},
    };
    for (const auto& [name, expected] : cases) {
        host::FinalName found;
        ASSERT_TRUE(host::follow_own_links(root() / name, found)) << name << ": " << errno;
        EXPECT_EQ(found.path(), expected.string()) << name;
    }
}

TEST_F(OwnLinks, FailWhereTheKernelsLookupWould) {
    fs::create_symlink("loop-b", root() / "loop-a");
    fs::create_symlink("loop-a", root() / "loop-b");
    write(root() / "file", "x");
    // 40 links in a row are followed, as the kernel follows them; one more
    // is a loop.
    for (int i = 0; i < 41; ++i)
        fs::create_symlink(i == 40 ? "file" : "chain-" + std::to_string(i + 1),
                           root() / ("chain-" + std::to_string(i)));
    host::FinalName forty;
    EXPECT_TRUE(host::follow_own_links(root() / "chain-1", forty));
    EXPECT_EQ(forty.path(), (root() / "file").string());
    fs::create_symlink("file/below", root() / "through-a-file");
    fs::create_symlink("gone/below", root() / "through-nothing");
    const std::pair<const char*, int> cases[] = {
        {"loop-a", ELOOP}, {"chain-0", ELOOP}, {"through-a-file", ENOTDIR}, {"through-nothing", ENOENT}};
    for (const auto& [name, error] : cases) {
        host::FinalName found;
        errno = 0;
        EXPECT_FALSE(host::follow_own_links(root() / name, found)) << name;
        EXPECT_EQ(errno, error) << name;
    }
}

}  // namespace
