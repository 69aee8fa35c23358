// The listing as the index: drawn into "\treeinfo.wox", then read by the
// built wox, which must find every directory by its name and hand over the
// "cd" to its path. A recording $COMSPEC shows what wox handed over.
#include <fcntl.h>
#include <sys/wait.h>

#include <fstream>
#include <vector>

#include "tests/host/listing/listing_fixture.h"

namespace {

using TreeRoundTrip = ListingFixture;

// The command line wox hands $COMSPEC when run with `tail` on the drive.
std::string command_for(const std::filesystem::path& drive, const std::string& tail) {
    std::filesystem::path log = drive / "handed-over";
    std::filesystem::remove(log);
    pid_t child = fork();
    if (child == 0) {
        int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDERR_FILENO);
        setenv("WOX_ROOT", drive.c_str(), 1);
        setenv("COMSPEC", (drive / "record").c_str(), 1);
        setenv("RECORD_TO", log.c_str(), 1);
        execl(WOX_PROGRAM, "wox", tail.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << tail;
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    return line;
}

TEST_F(TreeRoundTrip, WoxFindsEveryDirectoryOfTheListing) {
    // Each name begins no other name and follows a hyphen in none, so it
    // finds its own directory.
    struct Dir {
        const char* path;  // on the host
        const char* cd;    // what wox hands over for its last name
    } dirs[] = {
        {"Alpha", "cd\\ALPHA"},
        {"Alpha/Inner-Core", "cd\\ALPHA\\INNER-CORE"},
        {"Alpha/deep", "cd\\ALPHA\\DEEP"},
        {"Alpha/deep/Bottom", "cd\\ALPHA\\DEEP\\BOTTOM"},
        {"Alpha/zulu", "cd\\ALPHA\\ZULU"},
        {"beta gamma", "cd\\BETA GAMMA"},
        {"beta gamma/x-ray", "cd\\BETA GAMMA\\X-RAY"},
        {"\xc3\x9cnicode", "cd\\\xc3\x9cNICODE"},
        {"\xc3\x9cnicode/$(touch PWNED)", "cd\\\xc3\x9cNICODE\\$(TOUCH PWNED)"},
        {"semi;colon", "cd\\SEMI;COLON"},
        {"semi;colon/quote'd \"both\"", "cd\\SEMI;COLON\\QUOTE'D \"BOTH\""},
    };
    for (const Dir& d : dirs) make_dir(d.path);
    make_dir(".hidden/Alphabet");

    std::ofstream(root() / "record") << "#!/bin/sh\nprintf '%s\\n' \"$2\" >> \"$RECORD_TO\"\n";
    std::filesystem::permissions(root() / "record", std::filesystem::perms::owner_all);
    int index = open((root() / "treeinfo.wox").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(host::draw_tree(root().string(), index, false), 0);
    close(index);

    for (const Dir& d : dirs) {
        std::string name = std::filesystem::path(d.path).filename().string();
        EXPECT_EQ(command_for(root(), name), d.cd) << d.path;
    }
}

}  // namespace
