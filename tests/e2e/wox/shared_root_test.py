"""A drive root that another user can write in, as a sticky shared
directory is: whatever user A plants there under the index's name, user B's
rebuild writes only where B meant, or fails with its message and status 1
and changes nothing. Two real users, made for the test and removed after it
(root is needed for that); root's own rebuild is held to the same rule."""

import fcntl
import os
import pwd
import shutil
import signal
import stat
import subprocess
import tempfile
import unittest

from interrupt_test import children_of, ended, make_large_tree, wait_until, writes_into
from support import WOX, as_user

OLD = b"alias ls='ls --color'\n"


def make_user(name):
    subprocess.run(["useradd", "--no-create-home", "--shell", "/bin/sh", name], check=True,
                   capture_output=True)
    return pwd.getpwnam(name)


@unittest.skipUnless(os.geteuid() == 0, "needs root to make the two users")
class SharedRoot(unittest.TestCase):
    def setUp(self):
        tag = f"{os.getpid() % 100000}"
        self.a = make_user(f"woxa{tag}")
        self.addCleanup(subprocess.run, ["userdel", self.a.pw_name], capture_output=True)
        self.b = make_user(f"woxb{tag}")
        self.addCleanup(subprocess.run, ["userdel", self.b.pw_name], capture_output=True)
        self.top = tempfile.mkdtemp(prefix="wox-shared-")
        self.addCleanup(shutil.rmtree, self.top)
        os.chmod(self.top, 0o755)
        # The programs where both users may run them.
        self.wox = os.path.join(self.top, "wox")
        shutil.copy(WOX, self.wox)
        os.chmod(self.wox, 0o755)
        launcher = os.environ.get("WITHOUT_UNNAMED_FILES")
        self.without_unnamed = None
        if launcher:
            self.without_unnamed = os.path.join(self.top, "without_unnamed_files")
            shutil.copy(launcher, self.without_unnamed)
        # B's home, closed to others, with a file A would have B's shell run.
        self.home_b = self.owned_dir("home-b", self.b, 0o700)
        self.aliases = os.path.join(self.home_b, ".bash_aliases")
        self.owned_file(self.aliases, self.b, OLD, 0o644)
        # The shared root: anyone writes in it, and only owners remove.
        self.shared = self.owned_dir("shared", None, 0o1777)
        os.mkdir(os.path.join(self.shared, "$(touch PWNED)"))
        self.index = os.path.join(self.shared, "treeinfo.wox")

    def owned_dir(self, name, user, mode):
        path = os.path.join(self.top, name)
        os.mkdir(path)
        if user:
            os.chown(path, user.pw_uid, user.pw_gid)
        os.chmod(path, mode)
        return path

    def large_tree_of_b(self, name, mode):
        """A directory of B's, its many subdirectories all B's too."""
        root = self.owned_dir(name, self.b, mode)
        make_large_tree(root)
        subprocess.run(["chown", "-R", f"{self.b.pw_uid}:{self.b.pw_gid}", root], check=True)
        return root

    @staticmethod
    def owned_file(path, user, content, mode):
        with open(path, "wb") as f:
            f.write(content)
        os.chown(path, user.pw_uid, user.pw_gid)
        os.chmod(path, mode)

    @staticmethod
    def plant_link(target, at, user):
        os.symlink(target, at)
        os.lchown(at, user.pw_uid, user.pw_gid)

    def rebuild(self, user, root=None, launcher=()):
        """A rebuild of `root` (the shared one) by `user` (None: root)."""
        env = {"PATH": "/usr/bin:/bin", "WOX_ROOT": root or self.shared, "HOME": self.home_b}
        prefix = as_user(user) if user else []
        return subprocess.run(prefix + [*launcher, self.wox], cwd=env["WOX_ROOT"], env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)

    def entries(self, *dirs):
        return {d: sorted(os.listdir(d)) for d in dirs}

    def assert_refused(self, run, unchanged):
        self.assertEqual((run.returncode, run.stderr), (1, b"File creation error\n"))
        with open(self.aliases, "rb") as f:
            self.assertEqual(f.read(), OLD)
        self.assertEqual(self.entries(self.shared, self.home_b), unchanged)
        self.assertFalse(os.path.lexists(os.path.join(self.shared, "PWNED")))

    def test_another_users_link_is_never_followed(self):
        a_dir = os.path.join(self.shared, "a-dir")
        rows = [
            ("to B's file", lambda: self.plant_link(self.aliases, self.index, self.a)),
            ("to a new file in B's closed home",
             lambda: self.plant_link(os.path.join(self.home_b, ".profile"), self.index, self.a)),
            ("B's link through A's link",
             lambda: (self.plant_link(self.aliases, os.path.join(self.shared, "a-link"), self.a),
                      self.plant_link("a-link", self.index, self.b))),
            ("B's link through A's link to a directory",
             lambda: (self.plant_link(self.home_b, a_dir, self.a),
                      self.plant_link("a-dir/.bash_aliases", self.index, self.b))),
        ]
        for what, plant in rows:
            for user in (self.b, None):
                with self.subTest(what, rebuilt_by=user.pw_name if user else "root"):
                    plant()
                    before = self.entries(self.shared, self.home_b)
                    self.assert_refused(self.rebuild(user), before)
                for made in ("treeinfo.wox", "a-link", "a-dir"):
                    if os.path.lexists(os.path.join(self.shared, made)):
                        os.remove(os.path.join(self.shared, made))

    def test_another_users_fifo_is_never_written(self):
        os.mkfifo(self.index, 0o666)
        os.chown(self.index, self.a.pw_uid, self.a.pw_gid)
        reader = os.open(self.index, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        before = self.entries(self.shared, self.home_b)
        self.assert_refused(self.rebuild(self.b), before)
        self.assertEqual(os.read(reader, 4096), b"", "the FIFO was written to")

    def test_a_users_own_link_to_their_own_file_keeps_working(self):
        # B's own link, and root's (who could write the file anyway).
        root = pwd.getpwuid(0)
        for owner in (self.b, root):
            with self.subTest(link_of=owner.pw_name):
                own = os.path.join(self.home_b, "index")
                self.owned_file(own, self.b, b"old index\r\n", 0o640)
                self.plant_link(own, self.index, owner)
                run = self.rebuild(self.b)
                self.assertEqual((run.returncode, run.stderr), (0, b""))
                self.assertTrue(os.path.islink(self.index))
                with open(own, "rb") as f:
                    self.assertIn(b"C:.\r\n\\---$(TOUCH PWNED)\r\n", f.read())
                st = os.stat(own)
                self.assertEqual((st.st_uid, stat.S_IMODE(st.st_mode)), (self.b.pw_uid, 0o640))
                os.remove(self.index)

    def test_another_users_index_in_the_sticky_root_stays_theirs(self):
        # B may not replace A's file there: the message and status 1, and
        # neither A's index nor a temporary of B's changed or left.
        self.owned_file(self.index, self.a, b"A's index\r\n", 0o644)
        before = self.entries(self.shared, self.home_b)
        run = self.rebuild(self.b)
        self.assertEqual((run.returncode, run.stderr), (1, b"File creation error\n"))
        with open(self.index, "rb") as f:
            self.assertEqual(f.read(), b"A's index\r\n")
        self.assertEqual(self.entries(self.shared, self.home_b), before)

    def test_a_root_reached_through_another_users_link_is_not_written(self):
        # A's link above the index, to a directory of B's: A could point it
        # anywhere B may write, at any moment.
        project = self.owned_dir("b-project", self.b, 0o700)
        via = os.path.join(self.shared, "a-root")
        self.plant_link(project, via, self.a)
        run = self.rebuild(self.b, via)
        self.assertEqual((run.returncode, run.stderr), (1, b"File creation error\n"))
        self.assertEqual(os.listdir(project), [])
        # The same way through B's own link is B's choice.
        os.remove(via)
        self.plant_link(project, via, self.b)
        run = self.rebuild(self.b, via)
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        self.assertEqual(os.listdir(project), ["treeinfo.wox"])

    def test_a_jump_never_follows_another_users_link(self):
        """A's directory, drawn in B's index, swapped since for A's link to
        a directory off the drive: B's jump ends there only through a link
        of B's own."""
        project = os.path.join(self.shared, "PROJ")  # a link is followed by its name as written
        os.mkdir(project)
        os.chown(project, self.a.pw_uid, self.a.pw_gid)
        self.assertEqual(self.rebuild(self.b).returncode, 0)
        os.rmdir(project)
        for owner, status, said in [(self.a, 1, b"Invalid directory\n"), (self.b, 0, b"")]:
            with self.subTest(link_of=owner.pw_name):
                self.plant_link(self.home_b, project, owner)
                env = {"PATH": "/usr/bin:/bin", "WOX_ROOT": self.shared, "HOME": self.home_b}
                run = subprocess.run(as_user(self.b) + [self.wox, "proj"], cwd=self.shared, env=env,
                                     stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                os.remove(project)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertEqual(run.stderr.startswith(b"Invalid directory"), bool(said), run.stderr)

    def test_a_directory_swapped_for_a_link_mid_rebuild_does_not_move_the_index(self):
        """A's project directory, B's root, renamed away and replaced by a
        link to B's closed home while B's listing runs: the index lands in
        the directory B's rebuild entered, never in B's home."""
        project = os.path.join(self.shared, "a-project")
        os.mkdir(project)
        os.chmod(project, 0o777)
        os.chown(project, self.a.pw_uid, self.a.pw_gid)
        make_large_tree(project)
        launchers = [[]] + ([[self.without_unnamed]] if self.without_unnamed else [])
        for launcher in launchers:
            with self.subTest(unnamed_files=not launcher):
                wox, listing = self.held_mid_listing(project, launcher)
                moved = project + ".moved"
                os.rename(project, moved)
                self.plant_link(self.home_b, project, self.a)
                os.kill(listing, signal.SIGCONT)
                _, err = wox.communicate(timeout=60)
                self.assertEqual(wox.returncode, 0, err)
                self.assertEqual(sorted(os.listdir(self.home_b)), [".bash_aliases"])
                self.assertIn("treeinfo.wox", os.listdir(moved))
                os.remove(project)
                os.rename(moved, project)

    def held_mid_listing(self, root, launcher):
        """B's rebuild of `root` with its listing stopped: the rebuild and
        the listing's process."""
        for _ in range(5):
            env = {"PATH": "/usr/bin:/bin", "WOX_ROOT": root}
            wox = subprocess.Popen(as_user(self.b) + [*launcher, self.wox], cwd="/", env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            listing = None
            while listing is None and wox.poll() is None:
                listing = next((c for c in children_of(wox.pid) if writes_into(c, root)), None)
            if listing is not None:
                os.kill(listing, signal.SIGSTOP)
                if not ended(listing) and wox.poll() is None:
                    return wox, listing
            self.let_finish(wox, listing)
        self.fail("no listing was caught under way")

    @staticmethod
    def let_finish(wox, listing=None):
        """A rebuild whose listing was not caught in time, left to end as it
        would: killed, it would leave its temporary to the next one, and
        running on, it would meet the next one."""
        try:
            if listing is not None:
                os.kill(listing, signal.SIGCONT)
        except ProcessLookupError:
            pass
        wox.communicate(timeout=60)

    def test_a_new_index_is_private_and_a_replaced_one_keeps_its_users_mode(self):
        home = self.owned_dir("open-home", self.b, 0o755)
        index = os.path.join(home, "treeinfo.wox")
        self.assertEqual(self.rebuild(self.b, home).returncode, 0)
        self.assertEqual(stat.S_IMODE(os.stat(index).st_mode), 0o600, "made under umask 022")
        os.chmod(index, 0o644)
        self.assertEqual(self.rebuild(self.b, home).returncode, 0)
        self.assertEqual(stat.S_IMODE(os.stat(index).st_mode), 0o644, "B's own choice")
        # Root's rebuild of B's index leaves it B's.
        self.assertEqual(self.rebuild(None, home).returncode, 0)
        st = os.stat(index)
        self.assertEqual((st.st_uid, stat.S_IMODE(st.st_mode)), (self.b.pw_uid, 0o644))
        # Another user's index in a directory both may change: B's own one
        # takes its place, private again.
        group_dir = self.owned_dir("group-dir", None, 0o777)
        theirs = os.path.join(group_dir, "treeinfo.wox")
        self.owned_file(theirs, self.a, b"A's index\r\n", 0o666)
        self.assertEqual(self.rebuild(self.b, group_dir).returncode, 0)
        st = os.stat(theirs)
        self.assertEqual((st.st_uid, stat.S_IMODE(st.st_mode)), (self.b.pw_uid, 0o600))

    def test_a_killed_rebuilds_temporary_is_removed_by_the_next_only_if_its_users(self):
        if not self.without_unnamed:
            self.skipTest("run through ctest, which builds the launcher")
        root = self.large_tree_of_b("big", 0o1777)
        left = self.killed_mid_listing(root)
        # Of the pattern but not B's, or not a regular file, or not of the
        # pattern, or held by a rebuild under way: all stay.
        stays = [".treeinfo.wox.Aaaaa1", ".treeinfo.wox.Bbbbb2", ".treeinfo.wox.Ccccc", ".treeinfo.wox.Ddddd4",
                 ".treeinfo.wox.Eeeeee5", ".treeinfo.wox.Ff-ff6", ".treeinfo.wox.Gg_gg7"]
        # A's may be read, and B may remove it from B's own directory.
        self.owned_file(os.path.join(root, stays[0]), self.a, b"A's", 0o644)
        os.mkfifo(os.path.join(root, stays[1]))
        os.chown(os.path.join(root, stays[1]), self.b.pw_uid, self.b.pw_gid)
        self.owned_file(os.path.join(root, stays[2]), self.b, b"", 0o600)
        self.owned_file(os.path.join(root, stays[3]), self.b, b"", 0o600)
        for name in stays[4:]:
            self.owned_file(os.path.join(root, name), self.b, b"B's own", 0o600)
        held = os.open(os.path.join(root, stays[3]), os.O_RDONLY)
        self.addCleanup(os.close, held)
        fcntl.flock(held, fcntl.LOCK_EX)

        run = self.rebuild(self.b, root)
        self.assertEqual(run.returncode, 0, run.stderr)
        found = sorted(n for n in os.listdir(root) if n.startswith("."))
        self.assertEqual(found, sorted(stays), f"{left} should be gone, the rest kept")

    def test_a_rebuild_under_way_keeps_its_temporary_when_another_starts(self):
        if not self.without_unnamed:
            self.skipTest("run through ctest, which builds the launcher")
        root = self.large_tree_of_b("busy", 0o755)
        first, listing = self.held_mid_listing(root, [self.without_unnamed])
        second = self.rebuild(self.b, root, launcher=[self.without_unnamed])
        self.assertEqual(second.returncode, 0, second.stderr)
        os.kill(listing, signal.SIGCONT)
        _, err = first.communicate(timeout=60)
        self.assertEqual(first.returncode, 0, err)
        self.assertEqual([n for n in os.listdir(root) if n.startswith(".")], [])

    def killed_mid_listing(self, root):
        """B's rebuild, where no unnamed file can be made, killed by SIGKILL
        with its listing held still: the temporary it leaves."""
        for _ in range(5):
            env = {"PATH": "/usr/bin:/bin", "WOX_ROOT": root}
            wox = subprocess.Popen(as_user(self.b) + [self.without_unnamed, self.wox], cwd="/", env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            listing = None
            while listing is None and wox.poll() is None:
                listing = next((c for c in children_of(wox.pid) if writes_into(c, root)), None)
            if listing is None:
                self.let_finish(wox)
                continue
            os.kill(listing, signal.SIGSTOP)
            if ended(listing) or wox.poll() is not None:
                self.let_finish(wox, listing)
                continue
            wox.kill()
            wox.wait()
            wait_until(lambda: ended(listing), "the listing outlived wox", timeout=10)
            left = [n for n in os.listdir(root) if n.startswith(".treeinfo.wox.")]
            self.assertEqual(len(left), 1, left)
            return left[0]
        self.fail("no listing was caught under way")


if __name__ == "__main__":
    unittest.main()
