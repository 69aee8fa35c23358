#include "host/interpreter/redirection.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <set>
#include <vector>

#include "tests/host/interpreter/drive_fixture.h"

namespace {

namespace fs = std::filesystem;

// The failures of a scenario, as text, so that a child process can report
// them too.
class Failures {
public:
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
        f.expect(through.open(link, false) && through.keep(), "through a link");
        f.expect(fs::is_symlink(link) && read(root() / "elsewhere" / "real").empty(), "the target replaced");
        f.expect(entries(root() / "elsewhere") == std::set<std::string>{"real"}, "nothing beside the target");
        return f.text();
    }
};

TEST_F(RedirectionFile, AnUnnamedFileTakesTheIndexsPlace) { EXPECT_EQ(replace_and_discard(true), ""); }

#if defined(__x86_64__)
// Makes every open of an unnamed file fail as on a file system without them.
void refuse_unnamed_files() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, __O_TMPFILE & ~O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
        _exit(99);
}

TEST_F(RedirectionFile, WithoutUnnamedFilesANamedTemporaryIsRemovedAtTheEnd) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    if (child == 0) {
        refuse_unnamed_files();
        std::string failures = replace_and_discard(false);
        ::write(report[1], failures.data(), failures.size());
        _exit(0);
    }
    close(report[1]);
    std::string failures;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) failures.append(buffer, n);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(failures, "");
}
#endif

}  // namespace
