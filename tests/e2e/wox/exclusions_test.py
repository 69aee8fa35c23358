"""Exclusions through a real rebuild: patterns from the configuration file
and from $WOX_EXCLUDE leave directories out of the index with everything
below them; none are set by default."""

import os
import unittest

from support import DriveCase, listing

TREE = [
    "src/app/node_modules/left-pad",
    "src/app/lib",
    "src/private/keys",
    "src/vendor/dep/inner",
    "other/private",
    "other/node_modules",
    "build-x86/obj",
    "build",
    "Build",
    "notes.cache/a",
    "my project/docs",
    "deep/a/b/c/vendor/v1",
]


class Exclusions(DriveCase):
    def setUp(self):
        super().setUp()
        self.drive = os.path.join(self.root, "drive")
        self.config = os.path.join(self.root, "config")
        os.makedirs(os.path.join(self.config, "wox"))
        for path in TREE:
            os.makedirs(os.path.join(self.drive, path))

    def rebuilt(self, file_lines=None, variable=None, config_home=True):
        exclude_file = os.path.join(self.config, "wox", "exclude")
        if file_lines is None:
            if os.path.exists(exclude_file):
                os.remove(exclude_file)
        else:
            with open(exclude_file, "w") as f:
                f.write("".join(line + "\n" for line in file_lines))
        env = {"WOX_ROOT": self.drive, "HOME": self.drive}
        if config_home:
            env["XDG_CONFIG_HOME"] = self.config
        else:
            env["XDG_CONFIG_HOME"] = ""
            os.makedirs(os.path.join(self.drive, ".config"), exist_ok=True)
            os.replace(os.path.join(self.config, "wox"), os.path.join(self.drive, ".config", "wox"))
        if variable is not None:
            env["WOX_EXCLUDE"] = variable
        run = self.run_wox(env=env)
        self.assertEqual(run.returncode, 0, run)
        with open(os.path.join(self.drive, "treeinfo.wox"), "rb") as f:
            return f.read().split(b"C:.\r\n", 1)[1]

    def expected(self, *left_out):
        """The drawing of the tree without the directories named (paths
        below the drive), and without all below them."""
        kept = [p for p in TREE if not any(p == o or p.startswith(o + "/") for o in left_out)]
        shadow = os.path.join(self.root, "shadow")
        for path in kept:
            os.makedirs(os.path.join(shadow, path), exist_ok=True)
        for o in left_out:
            parent = os.path.dirname(o)
            if parent:
                os.makedirs(os.path.join(shadow, parent), exist_ok=True)
        drawn = b"".join(line + b"\r\n" for line, _ in listing(shadow.encode()))
        for dirpath, dirnames, _ in os.walk(shadow, topdown=False):
            for d in dirnames:
                os.rmdir(os.path.join(dirpath, d))
        os.rmdir(shadow)
        return drawn

    def test_none_by_default(self):
        self.assertEqual(self.rebuilt(), self.expected())
        self.assertEqual(self.rebuilt(file_lines=[], variable=""), self.expected())

    def test_patterns_leave_directories_out_with_all_below(self):
        rows = [
            ("a name", ["node_modules"], None, ["src/app/node_modules", "other/node_modules"]),
            ("a name with wildcards", ["build*", "*.cache"], None, ["build-x86", "build", "notes.cache"]),
            ("names are matched as they are, not in capitals", ["Build"], None, ["Build"]),
            ("a name with a blank", ["my project"], None, ["my project"]),
            ("a path from the home directory", ["~/src/private"], None, ["src/private"]),
            ("a path whose * crosses levels", ["*/vendor/*"], None, ["src/vendor/dep", "deep/a/b/c/vendor/v1"]),
            ("a directory named with a slash after it", ["private/"], None, ["src/private", "other/private"]),
            ("comments and blank lines", ["# node_modules", "", "   ", "build"], None, ["build"]),
            ("from the variable, separated by colons", None, "node_modules:*/src/vendor", [
                "src/app/node_modules", "other/node_modules", "src/vendor"]),
            ("the file and the variable together", ["build"], "Build", ["build", "Build"]),
            ("a pattern that matches the root's own name", [os.path.basename(self.drive), "drive"], None, []),
        ]
        for what, file_lines, variable, left_out in rows:
            with self.subTest(what):
                self.assertEqual(self.rebuilt(file_lines, variable), self.expected(*left_out))

    def test_an_absolute_path_pattern(self):
        drawn = self.rebuilt([os.path.join(self.drive, "src")])
        self.assertEqual(drawn, self.expected("src"))

    def test_the_configuration_folder_defaults_to_dot_config(self):
        self.assertEqual(self.rebuilt(["node_modules"], config_home=False),
                         self.expected("src/app/node_modules", "other/node_modules"))

    def test_a_file_that_cannot_be_read_is_said_and_the_tree_drawn_whole(self):
        exclude_file = os.path.join(self.config, "wox", "exclude")
        makers = [("a FIFO, which must not hold the rebuild up", os.mkfifo), ("a directory", os.mkdir)]
        for what, make in makers:
            with self.subTest(what):
                make(exclude_file)
                run = self.run_wox(env={"WOX_ROOT": self.drive, "HOME": self.drive, "XDG_CONFIG_HOME": self.config})
                if os.path.isdir(exclude_file):
                    os.rmdir(exclude_file)
                else:
                    os.remove(exclude_file)
                self.assertEqual(run.returncode, 0, run)
                self.assertIn(f"Exclusions not readable - {exclude_file}".encode(), run.stderr)
                with open(os.path.join(self.drive, "treeinfo.wox"), "rb") as f:
                    self.assertEqual(f.read().split(b"C:.\r\n", 1)[1], self.expected())

    def test_a_lookup_does_not_find_what_is_left_out(self):
        self.rebuilt(["node_modules"])
        run = self.run_wox("left", env={"WOX_ROOT": self.drive})
        self.assertIn(b"Mo Match Found", run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
