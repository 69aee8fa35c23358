/*
 * Feeds single command lines to host::run_builtin on a drive made from a temporary directory, then
 * checks the outcome, the text printed, the working directory and the files left behind. The
 * fixture makes the drive's root the current directory, so a stray command run by a real shell
 * would leave its PWNED file where entries() finds it. run() puts standard output and error into
 * files for the length of one call and hands back both texts. The working directory belongs to the
 * whole process and carries over from one run() to the next, so later lines in a test start where
 * earlier ones ended.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>

#include "host/interpreter/interpreter.h"
#include "tests/host/interpreter/drive_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Shown {
    std::string out;
    std::string err;
};

// The capture files and redirect() work on the process's own descriptors 1 and 2, so output is
// caught below the level of any stream object.
class BuiltinInterpreter : public DriveFixture {
protected:
    // Runs the line with standard output and error caught in files; what
    // the interpreter says of it is `expected`.
    Shown run(const std::string& line, common::RunOutcome expected = common::RunOutcome::ran) {
        // The capture files lie beside the root, not in it: a root /tmp/t gives /tmp/t.out.
        // Inside, they would turn up in entries().
        fs::path out = root().parent_path() / (root().filename().string() + ".out");
        fs::path err = root().parent_path() / (root().filename().string() + ".err");
        // The copies keep the real output open while 1 and 2 point at files; without them nothing
        // could be put back.
        int saved_out = dup(STDOUT_FILENO), saved_err = dup(STDERR_FILENO);
        redirect(STDOUT_FILENO, out);
        redirect(STDERR_FILENO, err);
        EXPECT_EQ(host::run_builtin(line, drive()), expected) << line;
        dup2(saved_out, STDOUT_FILENO);
        dup2(saved_err, STDERR_FILENO);
        close(saved_out);
        close(saved_err);
        Shown shown{read(out), read(err)};
        fs::remove(out);
        fs::remove(err);
        return shown;
    }

    // Nothing but what the test made: no temporary left, nothing run.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        // Descends into subdirectories but not through links to directories, and keeps only the
        // last part of each path.
        for (const auto& e : fs::recursive_directory_iterator(root()))
            names.push_back(e.path().filename().string());
        // Directory iteration has no set order, so the names are sorted to compare with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static void redirect(int fd, const fs::path& file) {
        int to = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(to, fd);
        // The file stays open through fd, so the extra descriptor can go.
        close(to);
    }
};

TEST_F(BuiltinInterpreter, EchoShowsTheRestOfItsLine) {
    // One delimiter after the name is dropped and the rest is kept, so two blanks leave one. A
    // bare echo reports its state, while "echo." gives an empty line.
    const std::pair<const char*, const char*> cases[] = {
        {"echo Making A New Info Tree", "Making A New Info Tree\n"},
        {"Echo Mo Match Found", "Mo Match Found\n"},
        {"echo  two blanks", " two blanks\n"},
        {"echo.", "\n"},
        {"echo", "ECHO is on\n"},
        {"echo $(touch PWNED) `touch PWNED`", "$(touch PWNED) `touch PWNED`\n"},
    };
    for (auto [line, shown] : cases) EXPECT_EQ(run(line).out, shown) << line;
    EXPECT_TRUE(entries().empty());
}

TEST_F(BuiltinInterpreter, CdOutlastsItsChildAndFindsNamesInAnyCase) {
    make_dir("Tools/bin");
    run("cd\\TOOLS\\BIN");
    // Asked of the test's own process: a cd done only in a child would leave this at the root.
    EXPECT_EQ(fs::current_path(), root() / "Tools/bin");
    run("cd..");
    EXPECT_EQ(fs::current_path(), root() / "Tools");
    EXPECT_EQ(run("cd").out, "C:\\Tools\n");
    run("cd\\");
    EXPECT_EQ(fs::current_path(), root());
    EXPECT_EQ(run("CHDIR").out, "C:\\\n");
}

TEST_F(BuiltinInterpreter, CdTakesAnyNameLiterally) {
    const char* names[] = {
        "$(touch PWNED)", "x;touch PWNED", "`touch PWNED`", "a>PWNED", "b|touch PWNED", "it's \"q\"", "*",
        "$HOME",          "trailing  "};
    for (const char* name : names) {
        make_dir(name);
        Shown shown = run(std::string("cd\\") + name);
        EXPECT_EQ(fs::current_path(), root() / name) << name;
        EXPECT_EQ(shown.out + shown.err, "") << name;
        fs::current_path(root());
    }
    // No directory made here is called exactly PWNED ("a>PWNED" is another name), so such an entry
    // could only come from a part of a name being run or redirected to.
    for (const std::string& entry : entries()) EXPECT_NE(entry, "PWNED");
}

// The system names the working directory its own way: physically past a
// link, and, where case is ignored, by the spelling first opened. wox
// names it by the path it entered, while that still leads there.
TEST_F(BuiltinInterpreter, CdNamesTheDirectoryByThePathItEntered) {
    make_dir("Real/Below");
    fs::create_directory_symlink("Real", root() / "LINKED");
    run("cd\\LINKED\\BELOW");
    EXPECT_EQ(run("cd").out, "C:\\LINKED\\Below\n");
    // The path entered no longer leads to the directory, so the next cd has to fall back on the
    // physical one, through Real.
    fs::rename(root() / "LINKED", root() / "MOVED");
    EXPECT_EQ(run("cd").out, "C:\\Real\\Below\n");
}

// Only where a listing could have drawn: never off the drive, never
// through a name the listing leaves out, and nothing of such a name shown.
TEST_F(BuiltinInterpreter, CdGoesThroughNoNameTheListingLeavesOut) {
    // A sibling of the root, which PROJ/../../ would reach if the host's slash were taken as a
    // separator.
    std::string outside = root().filename().string() + ".outside";
    fs::create_directory(root().parent_path() / outside);
    // Control characters, a leading blank, and a leading plus or bar. The C1 literal is split
    // because the hex escape would otherwise take the 2 after it as another digit.
    const char* refused[] = {"EVIL\x1b]52;c;aGk=\x07",
                             "DEL\x7f",
                             "C1\xc2\x9b"
                             "2J",
                             " LEAD",
                             "+PLUS",
                             "|BAR"};
    make_dir("PROJ");
    for (const char* name : refused) make_dir(std::string("PROJ/") + name);
    std::vector<std::string> lines = {"cd\\PROJ/../../" + outside, "cd\\PROJ/..", "cd PROJ/../../" + outside};
    for (const char* name : refused) lines.push_back(std::string("cd\\PROJ\\") + name);
    for (const std::string& line : lines) {
        Shown shown = run(line, common::RunOutcome::failed);
        EXPECT_EQ(shown.err, "Invalid directory\n") << line;
        EXPECT_EQ(shown.out, "") << line;
        EXPECT_EQ(fs::current_path(), root()) << line;
    }
    // Up is as far as the root, written the DOS way.
    run("cd\\PROJ\\..\\..\\..");
    // One step up from PROJ is the root, and the two left over stay there.
    EXPECT_EQ(fs::current_path(), root());
    fs::remove(root().parent_path() / outside);
}

TEST_F(BuiltinInterpreter, MessagesForWhatItCannotDo) {
    // Covers an unknown path, unknown commands, bad arguments to tree, and a redirection that
    // names no file.
    const std::pair<const char*, const char*> cases[] = {
        {"cd\\NOWHERE", "Invalid directory\n"},        {"dir", "Bad command or file name\n"},
        {"touch PWNED", "Bad command or file name\n"}, {"tree/f", "Invalid switch - /f\n"},
        {"tree \\", "Invalid parameter - \\\n"},       {"echo x>", "File creation error\n"},
    };
    for (auto [line, message] : cases) {
        Shown shown = run(line, common::RunOutcome::failed);
        EXPECT_EQ(shown.err, message) << line;
        EXPECT_EQ(shown.out, "") << line;
        EXPECT_EQ(fs::current_path(), root()) << line;
    }
    EXPECT_TRUE(entries().empty());
}

TEST_F(BuiltinInterpreter, RedirectionReplacesTheFileOnlyWhenTheCommandWentWell) {
    write(root() / "treeinfo.wox", "earlier index");
    // Differs from the 0600 a new file gets, so the check further down can tell a kept mode from a
    // fresh one.
    chmod((root() / "treeinfo.wox").c_str(), 0640);

    EXPECT_EQ(run("bogus>treeinfo.wox", common::RunOutcome::failed).err, "Bad command or file name\n");
    EXPECT_EQ(run("tree/x>treeinfo.wox", common::RunOutcome::failed).err, "Invalid switch - /x\n");
    EXPECT_EQ(read(root() / "treeinfo.wox"), "earlier index");

    make_dir("Tools");
    run("tree/a>TREEINFO.WOX");
    std::string index = read(root() / "treeinfo.wox");
    // The name typed in capitals found the existing small-letter file, and the listing's lines end
    // in CR LF.
    EXPECT_NE(index.find("C:.\r\n\\---TOOLS\r\n"), std::string::npos) << index;
    EXPECT_EQ(fs::status(root() / "treeinfo.wox").permissions(), fs::perms(0640));

    run("echo one>log");
    run("echo two>>log");
    EXPECT_EQ(read(root() / "log"), "one\ntwo\n");
    EXPECT_EQ(fs::status(root() / "log").permissions(), fs::perms(0600)) << "a new file is private";
    // Also shows that no second TREEINFO.WOX was made. Capitals sort before small letters, hence
    // Tools first.
    EXPECT_EQ(entries(), (std::vector<std::string>{"Tools", "log", "treeinfo.wox"}));
}

TEST_F(BuiltinInterpreter, RedirectionThroughALinkWritesWhereItPoints) {
    write(root() / "real", "old");
    fs::create_symlink("real", root() / "link");
    run("echo new>link");
    // Putting a new file in place of the name itself would have turned the link into a regular
    // file.
    EXPECT_TRUE(fs::is_symlink(root() / "link"));
    EXPECT_EQ(read(root() / "real"), "new\n");
}

// Only into a regular file or a new one: anything else is refused with the
// interpreter's message and changes nothing, appends included.
TEST_F(BuiltinInterpreter, RedirectionIntoWhatIsNoRegularFileIsRefused) {
    // Root gets a device of its own: a fault here could replace /dev/null.
    fs::path device = root() / "null";
    // Only root may make a device node, and even root can be refused, so the system's own null
    // device is the fallback. Device 1, 3 is the null device on Linux.
    if (geteuid() != 0 || mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) device = "/dev/null";
    const std::pair<const char*, std::function<void()>> kinds[] = {
        {"FIFO", [&] { mkfifo((root() / "out").c_str(), 0600); }},
        {"directory", [&] { make_dir("out"); }},
        {"link to a device", [&] { fs::create_symlink(device, root() / "out"); }},
        {"link to a FIFO",
         [&] {
             mkfifo((root() / "fifo").c_str(), 0600);
             fs::create_symlink("fifo", root() / "out");
         }},
    };
    for (const auto& [what, make] : kinds) {
        make();
        // status follows links, so for a link this is the type of what it points to.
        fs::file_type before = fs::status(root() / "out").type();
        for (const char* line : {"echo x>out", "echo x>>out"}) {
            // A FIFO read meanwhile would be written to.
            int reader = open((root() / "out").c_str(), O_RDONLY | O_NONBLOCK);
            EXPECT_EQ(run(line, common::RunOutcome::failed).err, "File creation error\n")
                << what << ": " << line;
            if (reader >= 0) {
                char got[8];
                // Zero or less fits all the kinds: a FIFO with no writer and the null device give
                // 0, a directory gives an error. Text that got into the FIFO would give a positive
                // count.
                EXPECT_LE(::read(reader, got, sizeof got), 0) << what << ": " << line;
                close(reader);
            }
            EXPECT_EQ(fs::status(root() / "out").type(), before) << what;
        }
        fs::remove(root() / "out");
        // Exists only for the last kind; removing a missing name is no error.
        fs::remove(root() / "fifo");
    }
    if (device != "/dev/null") fs::remove(device);
    EXPECT_TRUE(entries().empty());
}

}  // namespace
