"""Every letter has its capital on Linux: the listing draws UTF-8 names in
Unicode's capitals, the typed name is made capitals the same way, and the
jump finds the directory through them; bytes that are not UTF-8 stay."""

import os
import unittest

from support import DriveCase


class Letters(DriveCase):
    NAMES = ["Ärger/Öl", "ärger", "Ÿ/b", "ÿ/b", "ſrc", "Straße", "Ωmega", "Привет"]

    def setUp(self):
        super().setUp()
        for name in self.NAMES:
            os.makedirs(os.path.join(self.root, name))
        os.makedirs(os.path.join(self.root.encode(), b"raw\xff\xc3x"))
        self.assertEqual(self.run_wox().returncode, 0)

    def test_the_index_shows_every_name_in_its_capitals_sorted_by_them(self):
        with open(os.path.join(self.root, "treeinfo.wox"), "rb") as f:
            drawing = f.read().split(b"C:.\r\n", 1)[1].decode("utf-8", "surrogateescape")
        self.assertEqual(drawing.split("\r\n"), [
            "+---RAW\udcff\udcc3X",
            "+---SRC",
            "+---STRAßE",
            "+---ÄRGER",
            "|   \\---ÖL",
            "+---ÄRGER",
            "+---Ÿ",
            "|   \\---B",
            "+---Ÿ",
            "|   \\---B",
            "+---ΩMEGA",
            "\\---ПРИВЕТ",
            "",
        ])

    def test_a_name_typed_in_small_letters_finds_its_capitals(self):
        rows = [
            ("ärger", "Ärger"),     # the first of the two in the listing's order
            ("öl", "Ärger/Öl"),
            ("ÿ", "ÿ"),             # its small letter sorts before its capital
            ("src", "ſrc"),         # a long s has S as its capital
            ("straße", "Straße"),
            ("ωm", "Ωmega"),
            ("при", "Привет"),
        ]
        for typed, reached in rows:
            for locale in ("C", "C.UTF-8"):
                with self.subTest(typed=typed, locale=locale):
                    run, handed = self.jump(typed, env={"LC_ALL": locale})
                    self.assertEqual(run.returncode, 0, run)
                    self.assertEqual(handed, os.path.join(self.root, reached).encode() + b"/")

    def test_bytes_that_are_not_utf8_are_matched_as_they_are(self):
        run, handed = self.jump(b"raw\xff\xc3x".decode("utf-8", "surrogateescape"))
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(handed, os.path.join(self.root.encode(), b"raw\xff\xc3x/"))

    def test_completion_offers_the_names_as_stored(self):
        run = self.run_wox("ä", env={"WOX_COMPLETE": "1", "HOME": self.root})
        self.assertEqual(run.stdout.decode(), "Ärger\t~/Ärger\n")


if __name__ == "__main__":
    unittest.main()
