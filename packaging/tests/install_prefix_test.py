"""An install names the prefix it was given, not the one the build was
configured for: `cmake --install BUILD_DIR --prefix X` gives a rebuild
service that starts X/bin/wox, and a wox whose hint, given when no shell
integration is loaded, names the integration file under X.

Usage: install_prefix_test.py BUILD_DIR"""
import os
import shlex
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR = sys.argv.pop(1) if len(sys.argv) > 1 else "build/test"


def exec_start(service):
    """The service's command line as systemd splits it ($$ stands for $)."""
    with open(service) as f:
        for line in f:
            if line.startswith("ExecStart="):
                return shlex.split(line[len("ExecStart="):].replace("$$", "$").replace("%%", "%"))
    raise AssertionError(f"no ExecStart in {service}")


class InstallPrefix(unittest.TestCase):
    def install(self, prefix, destdir=None):
        env = dict(os.environ)
        if destdir:
            env["DESTDIR"] = destdir
        done = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], env=env, capture_output=True,
                              text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_the_unit_and_the_hint_name_the_install_prefix(self):
        with tempfile.TemporaryDirectory() as top:
            prefix = os.path.join(top, "a prefix, 100%")
            self.install(prefix)
            program = os.path.join(prefix, "bin", "wox")
            command = exec_start(os.path.join(prefix, "share", "systemd", "user", "wox-rebuild.service"))
            self.assertEqual(command[-1], program)

            # A jump without the integration: the shell stays, and is told
            # which file to load.
            root = os.path.join(top, "drive")
            os.makedirs(os.path.join(root, "Tools"))
            env = {"PATH": os.environ["PATH"], "HOME": top, "SHELL": "/bin/bash", "WOX_ROOT": root}
            for args in ([], ["tools"]):
                done = subprocess.run([program, *args], cwd=root, env=env, stdin=subprocess.DEVNULL,
                                      capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn(f". '{prefix}/share/wox/wox.bash'", done.stderr)
            self.assertTrue(os.path.isfile(os.path.join(prefix, "share", "wox", "wox.bash")))

    def test_a_system_prefix_puts_the_units_where_systemd_reads_them(self):
        with tempfile.TemporaryDirectory() as stage:
            self.install("/usr", destdir=stage)
            service = os.path.join(stage, "usr", "lib", "systemd", "user", "wox-rebuild.service")
            self.assertEqual(exec_start(service)[-1], "/usr/bin/wox")
            self.assertTrue(os.path.isfile(os.path.join(os.path.dirname(service), "wox-rebuild.timer")))


if __name__ == "__main__":
    unittest.main()
