// The listing of a tree deeper than any path, drawn into "\treeinfo.wox"
// and read by the built wox. (Ordinary trees make the same round trip in
// the shell jump tests.) A recording $COMSPEC shows what wox handed over.
#include <fcntl.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/host/listing/listing_fixture.h"

namespace {

using TreeRoundTrip = ListingFixture;

// What wox hands $COMSPEC when run with `tail` on the drive (its first
// command line, or nothing), the failure report it wrote, if any, and its
// exit status.
struct WoxRun {
    std::string handed_over;
    std::string report;
    int status;
};

WoxRun run_wox(const std::filesystem::path& drive, const std::string& tail) {
    std::filesystem::path log = drive / "handed-over", report = drive / "report";
    std::filesystem::remove(log);
    pid_t child = fork();
    if (child == 0) {
        int quiet = open("/dev/null", O_RDWR);
        int out = open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(quiet, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        setenv("WOX_ROOT", drive.c_str(), 1);
        setenv("COMSPEC", (drive / "record").c_str(), 1);
        setenv("RECORD_TO", log.c_str(), 1);
        execl(WOX_PROGRAM, "wox", tail.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    WoxRun run{"", "", WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    std::ifstream in(log);
    std::getline(in, run.handed_over);
    // The report begins on a line of its own.
    std::ifstream reported(report);
    while (run.report.empty() && std::getline(reported, run.report))
        if (!run.report.empty() && run.report.back() == '\r') run.report.pop_back();
    return run;
}

std::string command_for(const std::filesystem::path& drive, const std::string& tail) {
    WoxRun run = run_wox(drive, tail);
    EXPECT_EQ(run.status, 0) << tail;
    return run.handed_over;
}

// The recording $COMSPEC, and the listing drawn into "\treeinfo.wox".
void make_drive(const std::filesystem::path& drive) {
    std::ofstream(drive / "record") << "#!/bin/sh\nprintf '%s\\n' \"$2\" >> \"$RECORD_TO\"\n";
    std::filesystem::permissions(drive / "record", std::filesystem::perms::owner_all);
    int index = open((drive / "treeinfo.wox").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(host::draw_tree(drive.string(), index, false), 0);
    close(index);
}

// A chain of 3,000 levels, deeper than any path can name, drawn whole: a
// directory whose path from the root the lookup can hold is reached, and
// the deepest one ends the lookup with a failure report, handing nothing
// over: the chain's lines, each four characters longer than the one
// before, do not fit in the text storage once.
TEST_F(TreeRoundTrip, ReachesWhatTheLookupCanHoldInATreeDeeperThanAnyPath) {
    std::vector<std::string> names(2999, "d");
    names[39] = "middle";
    names.push_back("bottom");
    make_chain("d", names);
    make_drive(root());

    std::string middle = "cd";
    for (int level = 0; level < 40; ++level) middle += "\\D";
    middle += "\\MIDDLE";
    EXPECT_EQ(command_for(root(), "middle"), middle);

    WoxRun bottom = run_wox(root(), "bottom");
    EXPECT_EQ(bottom.status, 255);
    EXPECT_EQ(bottom.report.rfind("Out of string space", 0), 0u) << bottom.report;
    EXPECT_EQ(bottom.handed_over, "");
}

}  // namespace
