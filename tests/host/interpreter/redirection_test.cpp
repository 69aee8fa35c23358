/*
 * Runs one scenario on host::Redirection under two conditions: in the test process, where the
 * temporary file has no name, and in a forked child where opens with O_TMPFILE are refused. The
 * scenario gathers what went wrong as text instead of asserting, so the child can send it through
 * a pipe and the parent can check it. An empty text means that everything held.
 */
#include "host/interpreter/redirection.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "tests/host/interpreter/drive_fixture.h"
#include "tests/host/interpreter/unnamed_files_refused.h"

namespace {

namespace fs = std::filesystem;

// The failures of a scenario, as text, so that a child process can report
// them too.
class Failures {
public:
    // Notes the failure and goes on, so one run reports every check that failed.
    void expect(bool holds, const std::string& what) {
        if (!holds) text_ += what + "\n";
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

class RedirectionFile : public DriveFixture {
protected:
    std::set<std::string> entries(const fs::path& dir) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }

    // A new index replaces the old one only when kept; through a link it
    // replaces the link's target. `unnamed`: no temporary shows meanwhile.
    std::string replace_and_discard(bool unnamed) {
        Failures f;
        fs::path index = root() / "treeinfo.wox";
        write(index, "old");
        chmod(index.c_str(), 0640);

        host::Redirection kept;
        f.expect(kept.open(index, false), "open");
        ::write(kept.fd(), "new", 3);
        // Counted between open and keep: only treeinfo.wox makes 1, a named temporary beside it
        // makes 2.
        f.expect(entries(root()).size() == (unnamed ? 1u : 2u), "a temporary is named only where it must be");
        f.expect(kept.keep(), "keep");
        f.expect(read(index) == "new", "kept");
        f.expect(fs::status(index).permissions() == fs::perms(0640), "the mode stays");

        host::Redirection dropped;
        f.expect(dropped.open(index, false), "open again");
        ::write(dropped.fd(), "partial", 7);
        dropped.discard();
        f.expect(read(index) == "new", "the earlier index stays whole");
        f.expect(entries(root()) == std::set<std::string>{"treeinfo.wox"}, "nothing beside it");

        make_dir("elsewhere");
        write(root() / "elsewhere" / "real", "old");
        fs::path link = root() / "link";
        fs::create_symlink("elsewhere/real", link);
        host::Redirection through;
        // Nothing is written before keep, so the target going from "old" to empty shows that it
        // was replaced.
        f.expect(through.open(link, false) && through.keep(), "through a link");
        f.expect(fs::is_symlink(link) && read(root() / "elsewhere" / "real").empty(), "the target replaced");
        f.expect(entries(root() / "elsewhere") == std::set<std::string>{"real"}, "nothing beside the target");
        return f.text();
    }
};

TEST_F(RedirectionFile, AnUnnamedFileTakesTheIndexsPlace) { EXPECT_EQ(replace_and_discard(true), ""); }

#if UNNAMED_FILES_CAN_BE_REFUSED
TEST_F(RedirectionFile, WithoutUnnamedFilesANamedTemporaryIsRemovedAtTheEnd) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    if (child == 0) {
        // A seccomp filter cannot be taken off again, so it goes on in the child only. Exit code
        // 99 fails the status check in the parent.
        if (!refuse_unnamed_files()) _exit(99);
        std::string failures = replace_and_discard(false);
        ::write(report[1], failures.data(), failures.size());
        _exit(0);
    }
    // While the parent holds a write end, the read below would never see the end of the pipe.
    close(report[1]);
    std::string failures;
    char buffer[512];
    // Read to the end before waiting: a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) failures.append(buffer, n);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(failures, "");
}
#endif

}  // namespace
