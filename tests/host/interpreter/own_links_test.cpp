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
        std::string target;
        ASSERT_TRUE(host::follow_own_links(root() / name, target)) << name << ": " << errno;
        EXPECT_EQ(target, expected.string()) << name;
    }
}

TEST_F(OwnLinks, FailWhereTheKernelsLookupWould) {
    fs::create_symlink("loop-b", root() / "loop-a");
    fs::create_symlink("loop-a", root() / "loop-b");
    write(root() / "file", "x");
    fs::create_symlink("file/below", root() / "through-a-file");
    fs::create_symlink("gone/below", root() / "through-nothing");
    const std::pair<const char*, int> cases[] = {
        {"loop-a", ELOOP}, {"through-a-file", ENOTDIR}, {"through-nothing", ENOENT}};
    for (const auto& [name, error] : cases) {
        std::string target;
        errno = 0;
        EXPECT_FALSE(host::follow_own_links(root() / name, target)) << name;
        EXPECT_EQ(errno, error) << name;
    }
}

}  // namespace
