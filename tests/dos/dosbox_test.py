"""The DOS programs under DOSBox, against what the host programs do.

One DOSBox launch runs every case: a batch file drives the programs on
fixture drives and records what happened (output, exit status through
IF ERRORLEVEL, the current directory through CD) into files on drive D:,
which the tests then read back.

    dosbox_test.py DOS_PROGRAMS HOST_WOX [HOST_ZELTOMAR]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

DOS, HOST_WOX = sys.argv[1], sys.argv[2]
HOST_ZELTOMAR = sys.argv[3] if len(sys.argv) > 3 else None
# The host stopwatch on the test double, its clock answered from a table.
HOST_ZELTOMAR_WITH_CLOCK = sys.argv[4] if len(sys.argv) > 4 else None
del sys.argv[1:]

# A hung DOSBox ignores SIGTERM and exits 0 once killed, so every launch
# has a hard limit, and the batch leaves a mark when it got to its end.
LIMIT_SECONDS = 120

HEADER = b"Directory tree of drive C:\r\nVolume serial 1234-ABCD\r\nC:.\r\n"
# A small drive's index, with the directories it draws.
TOOLS_TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "tools_tree.wox")
DIRECTORIES = ["LETTERS", "TOOLS/SRC/OLD", "TOOLS/BIN/X-RAY", "TOOLS/BIN/ZIP", "GAMES/CHESS"]
TAILS = ["zip", "let", "s", "ray", "old", "chess", "xyz"]

BIG_TARGET = "ZTARGET"

# A chain of directories whose path outgrows what DOS can search: the
# ninth name no longer fits 80 characters after the eight above it.
DEEP_NAMES = ["DEEPNA%02d" % n for n in range(1, 11)]
DEEP_DRAWABLE = 9
# A floppy too full for the index of its directories: one cluster is free.
FULL_DIRECTORIES = ["DIRECT%02d" % n for n in range(1, 61)]

# Command lines about the longest the interpreter takes whole: "cd\" and a
# name of the length that makes them so. "/C ", 123 characters and the CR
# fill the child's 127-byte tail; a line of 124 would lose its CR, so it is
# refused and never run.
LONG_LENGTHS = range(121, 125)
LONGEST_LINE = 123


def long_name(length):
    return b"L%d" % length + b"X" * (length - len("cd\\") - 4)


LONG_DRAWING = [b"+---" + long_name(n) for n in LONG_LENGTHS[:-1]] + [b"\\---" + long_name(LONG_LENGTHS[-1])]


def keys(*presses):
    """Redirected input as the stopwatch reads it: each wait for a key
    first drains 32 pending ones, one byte each, then takes the next."""
    return b"".join(b"." * 32 + k for k in presses)


# Two timings with a continue between them, the elapsed line again, leave.
LEAVING_KEYS = keys(b" ", b" ", b"c", b" ", b" ", b";", b"e")
# The same without the leave: the input ends with the menu on the screen.
STAYING_KEYS = keys(b" ", b" ", b"c", b" ", b" ", b";")
# Timings read from a table of clock readings, each run left with its last
# elapsed line on the screen: ordinary timings, a continued sequence,
# midnight, the last half second of a day, and times late in the day,
# which single precision holds only to 1/128 second. Every capture reads
# the clock twice (seconds, then the time of day).
TIMINGS = {
    "HOUR": [((14, 5, 9, 37), (15, 10, 20, 90))],
    "CONT": [((14, 5, 9, 37), (15, 10, 20, 90)), ((15, 10, 25, 0), (15, 10, 40, 55))],
    "NOON": [((12, 0, 0, 12), (12, 0, 0, 67))],
    "MIDNIGHT": [((23, 59, 58, 0), (0, 0, 3, 0))],
    "LASTHALF": [((23, 59, 59, 50), (23, 59, 59, 99))],
    "LATE": [((19, 59, 59, 99), (21, 0, 0, 1)), ((21, 0, 0, 3), (23, 17, 41, 29))],
    "EARLY": [((0, 0, 0, 1), (4, 33, 4, 33))],
    # 69999.9978...: the difference rounded to single first would be 70000.
    "EXACT": [((0, 0, 0, 1), (19, 26, 40, 1))],
}


def timing_table(timings):
    return b"".join(bytes(reading) * 2 for timing in timings for reading in timing)


def timing_keys(timings):
    """Start and stop each timing, continue between them, and leave the
    input at the last menu; the elapsed line once more by ";" there."""
    presses = [b" ", b" "]
    for _ in timings[1:]:
        presses += [b"c", b" ", b" "]
    return keys(*presses, b";")


def key_script(*keys):
    """KEYS.COM's script: (ticks to wait, character, scan code, keep the
    screen before it) for each key."""
    return b"".join(bytes(k) for k in keys)


# Command tails exactly as a program may be given them: what the lookup
# hands over, and the exit status.
EXACT_TAILS = [
    (b"   zip", b"cd\\TOOLS\\BIN\\ZIP"),
    (b"zIp", b"cd\\TOOLS\\BIN\\ZIP"),
    (b"let\rzip", b"cd\\LETTERS"),
    (b"let\0zip", b"cd\\LETTERS"),
    (b"tools ", b"Echo Mo Match Found"),
    (b" " * 124 + b"zip", b"cd\\TOOLS\\BIN\\ZIP"),
]

TICK_SECOND = 18
# The key prompt at a real console: a key typed ahead of the failure is
# discarded; the one typed at the prompt answers it, an extended key whole.
PROMPT_SCRIPTS = {
    "PROMPT": key_script((0, ord("x"), 0x2D, 0), (TICK_SECOND, ord("y"), 0x15, 1)),
    "PROMPTF1": key_script((TICK_SECOND, 0, 0x3B, 0)),
}
# The stopwatch at a real console: a timing, Ctrl-C at the menu (a key like
# any other), F1 for the elapsed line again, Esc to leave, the screen kept
# before it.
CONSOLE_TIMING = key_script((3, 32, 0x39, 0), (3, 32, 0x39, 0), (3, 3, 0x2E, 0), (3, 0, 0x3B, 0), (3, 27, 0x01, 1))

STAMP = re.compile(rb"(Start Time  |Finish Time ) ?\d{1,2}:\d\d:\d\d")


def symbol(program, name):
    """An address the linker map of a DOS program gives."""
    with open(os.path.join(DOS, program + ".elf.map")) as f:
        found = re.search(r"0x([0-9a-f]+) +%s = " % re.escape(name), f.read())
    return int(found.group(1), 16)


def paragraphs(size):
    return (size + 15) // 16


# What a program's memory block must hold, in paragraphs: its data and
# stack; below the start-up floor not even the failure report fits.
STACK_SIZE = 0x1000


def needed(program):
    return paragraphs(symbol(program, "__bss_end") + STACK_SIZE)


def start_up_floor(program):
    return paragraphs(symbol(program, "__start_up_floor"))


def crlf(lines):
    return b"".join(line + b"\r\n" for line in lines)


# Texts as long as a text can be, where WOX.COM's storage holds them once.
LONGEST_TEXT = 32767
LONG_TEXTS_INDEX = b"H" * 17000 + b"\r\n" + HEADER + crlf([b"+---" + b"L" * 8189, b"\\---ZIP"])
LONGEST_LINE_INDEX = HEADER + crlf([b"+---" + b"M" * (LONGEST_TEXT - 4), b"\\---ZIP"])
LONG_NAME_INDEX = HEADER + crlf([b"+---A", b"\\---" + b"Z" * 8096])


def make_tools_tree(root, with_index=True):
    for d in DIRECTORIES:
        os.makedirs(os.path.join(root, d), exist_ok=True)
    if with_index:
        shutil.copy(TOOLS_TREE, os.path.join(root, "TREEINFO.WOX"))


def big_drawing():
    """5,000 lines, far more than the segment holds, with the one line that
    matches near the end; returns the lines and the path they lead to."""
    lines, path = [], None
    tops = 1250
    for t in range(tops):
        top = b"T%04d" % t
        last_top = t == tops - 1
        lines.append((b"\\---" if last_top else b"+---") + top)
        group = b"    " if last_top else b"|   "
        for c in range(3):
            child = b"C%04d%c" % (t, 65 + c)
            last_child = c == 2
            lines.append(group + (b"\\---" if last_child else b"+---") + child)
            if c == 1:
                leaf = BIG_TARGET.encode() if t == tops - 10 else b"L%04d" % t
                lines.append(group + b"|   \\---" + leaf)
                if leaf == BIG_TARGET.encode():
                    path = "T%04d/C%04dB/%s" % (t, t, BIG_TARGET)
    return lines, path


class Batch:
    """The batch file, and the names of the files it records into."""

    def __init__(self):
        self.lines = ["@echo off", "set PATH=D:\\"]

    def add(self, *lines):
        self.lines.extend(lines)

    def status_check(self, name):
        # DOSBox opens the target of a redirection even when IF is false,
        # so every record is appended to, never written afresh.
        self.add(f"if errorlevel 1 echo {name} >> D:\\OUT\\STATUS.TXT")

    def text(self):
        return "".join(line + "\r\n" for line in self.lines + ["echo done > D:\\OUT\\DONE.TXT"]).encode()


def full_floppy(work):
    """A 160 KB floppy image holding FULL_DIRECTORIES and a file that
    leaves one cluster free: less than their index needs."""
    image = os.path.join(work, "full.img")
    mtools = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    subprocess.run(["mformat", "-C", "-f", "160", "-i", image, "::"], check=True, env=mtools,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["mmd", "-i", image] + ["::" + d for d in FULL_DIRECTORIES], check=True, env=mtools)
    info = subprocess.run(["minfo", "-i", image, "::"], check=True, env=mtools, capture_output=True, text=True).stdout
    cluster = 512 * int(re.search(r"cluster size: (\d+) sectors", info).group(1))
    listing = subprocess.run(["mdir", "-i", image, "::"], check=True, env=mtools, capture_output=True, text=True).stdout
    free = int(re.search(r"([\d ]+) bytes free", listing).group(1).replace(" ", ""))
    filler = os.path.join(work, "filler")
    with open(filler, "wb") as f:
        f.write(b"F" * (free - cluster))
    subprocess.run(["mcopy", "-i", image, filler, "::FILLER"], check=True, env=mtools)
    return image


def run_dosbox(drives, batch, work, images=None):
    conf = os.path.join(work, "dosbox.conf")
    mounts = "\n".join(f"mount {letter} {path}" for letter, path in drives.items())
    for letter, image in (images or {}).items():
        mounts += f"\nimgmount {letter} {image} -t floppy"
    with open(conf, "w") as f:
        f.write(
            "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncore=normal\ncycles=max\n"
            "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[autoexec]\n"
            f"{mounts}\nd:\ncall SUITE.BAT\nexit\n"
        )
    with open(os.path.join(drives["d"], "SUITE.BAT"), "wb") as f:
        f.write(batch.text())
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=work)
    subprocess.run(
        ["timeout", "-s", "KILL", str(LIMIT_SECONDS), "dosbox", "-conf", conf, "-noconsole"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work,
    )


def host_zeltomar(key_bytes, work):
    """The host stopwatch's standard output for the same keys, with a
    pseudo-terminal of its own as the console device."""
    keys_file = os.path.join(work, "host_keys.txt")
    with open(keys_file, "wb") as f:
        f.write(key_bytes)
    master, slave = os.openpty()
    terminal = os.ttyname(slave)

    def own_terminal():
        os.setsid()
        os.close(os.open(terminal, os.O_RDWR))  # the first tty opened is the controlling one

    try:
        with open(keys_file, "rb") as stdin:
            return subprocess.run([HOST_ZELTOMAR], stdin=stdin, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, preexec_fn=own_terminal,
                                  env=dict(os.environ, TERM="xterm"), timeout=30).stdout
    finally:
        os.close(master)
        os.close(slave)


def host_wox(root, tail, comspec=None):
    """The host wox on the same fixture: its standard output and, with a
    recording COMSPEC, the command lines it handed over."""
    env = {k: v for k, v in os.environ.items() if k != "COMSPEC"}
    env["WOX_ROOT"] = root
    # What a rebuild keeps for later runs stays with the fixture.
    env["XDG_CACHE_HOME"] = os.path.abspath(os.path.join(root, "..", "cache"))
    log = os.path.join(root, "..", "host_commands.txt")
    if comspec:
        env["COMSPEC"] = comspec
        env["RECORD_TO"] = log
        if os.path.exists(log):
            os.remove(log)
    args = [HOST_WOX] + ([tail] if tail else [])
    out = subprocess.run(args, env=env, cwd=root, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout
    commands = []
    if comspec and os.path.exists(log):
        with open(log, "rb") as f:
            commands = f.read().split(b"\n")[:-1]
    return out, commands


class Suite:
    """Everything one DOSBox launch found out."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="dosbox-")
        self.drive = {letter: os.path.join(self.work, letter) for letter in "cdefghijkl"}
        for path in self.drive.values():
            os.makedirs(path)
        os.makedirs(os.path.join(self.drive["d"], "OUT"))
        for name in os.listdir(DOS):
            if name.endswith(".COM"):
                shutil.copy(os.path.join(DOS, name), self.drive["d"])

        make_tools_tree(self.drive["c"])
        make_tools_tree(self.drive["f"], with_index=False)
        lines, self.big_path = big_drawing()
        with open(os.path.join(self.drive["g"], "TREEINFO.WOX"), "wb") as f:
            f.write(HEADER + crlf(lines))
        os.makedirs(os.path.join(self.drive["g"], self.big_path))
        self.big_lines = len(lines)
        with open(os.path.join(self.drive["h"], "TREEINFO.WOX"), "wb") as f:
            f.write(HEADER + crlf(LONG_DRAWING))
        with open(os.path.join(self.drive["i"], "TREEINFO.WOX"), "wb") as f:
            f.write(LONG_TEXTS_INDEX)
        with open(os.path.join(self.drive["k"], "TREEINFO.WOX"), "wb") as f:
            f.write(LONGEST_LINE_INDEX)
        for drive in "ik":
            os.makedirs(os.path.join(self.drive[drive], "ZIP"))
        with open(os.path.join(self.drive["j"], "TREEINFO.WOX"), "wb") as f:
            f.write(LONG_NAME_INDEX)
        os.makedirs(os.path.join(self.drive["l"], *DEEP_NAMES))
        self.floppy = full_floppy(self.work)

        batch = Batch()
        self.add_recorded_lookups(batch)
        self.add_lookups(batch)
        self.add_missing_index(batch)
        self.add_rebuild(batch)
        self.add_big_index(batch)
        self.add_long_texts(batch)
        self.add_stopwatch(batch)
        self.add_console_keys(batch)
        self.add_old_versions(batch)
        self.add_faults(batch)
        self.add_foot_of_screen(batch)
        self.add_small_blocks(batch)
        self.add_shown_screens(batch)
        self.add_incomplete_trees(batch)
        self.add_smallest_blocks(batch)
        run_dosbox(self.drive, batch, self.work, images={"m": self.floppy})

    # ---- the cases ----

    def add_recorded_lookups(self, batch):
        batch.add("C:", "cd \\", "set COMSPEC=D:\\RECORD.COM")
        for tail in TAILS:
            batch.add(f"WOX {tail} > NUL")
        batch.add("H:")
        for n in LONG_LENGTHS:
            batch.add(f"WOX l{n} > D:\\OUT\\L{n}.TXT", f"if errorlevel 255 echo L{n} >> D:\\OUT\\STATUS.TXT")
        batch.add("C:")
        for i, (tail, _) in enumerate(EXACT_TAILS):
            with open(os.path.join(self.drive["d"], f"TAIL{i}.BIN"), "wb") as f:
                f.write(tail)
            batch.add(f"RUNTAIL D:\\TAIL{i}.BIN D:\\OUT\\TAILS.ST D:\\WOX.COM")
        with open(os.path.join(self.drive["d"], "TAILZIP.BIN"), "wb") as f:
            f.write(b"zip")
        batch.add("E:", "RUNTAIL D:\\TAILZIP.BIN D:\\OUT\\TAILS.ST D:\\WOX.COM > NUL")
        batch.add("set COMSPEC=Z:\\COMMAND.COM")

    def add_lookups(self, batch):
        batch.add("C:")
        for tail in TAILS:
            name = tail.upper()
            batch.add("cd \\", f"WOX {tail} > D:\\OUT\\{name}.TXT")
            batch.status_check(name)
            batch.add(f"cd > D:\\OUT\\{name}.CD")

    def add_missing_index(self, batch):
        batch.add("E:", "WOX zip > D:\\OUT\\MISSING.TXT",
                  "if errorlevel 255 echo MISSING 255 >> D:\\OUT\\STATUS.TXT")

    def add_rebuild(self, batch):
        batch.add("F:", "cd \\TOOLS\\BIN", "WOX > D:\\OUT\\REBUILD.TXT")
        batch.status_check("REBUILD")
        batch.add("cd > D:\\OUT\\REBUILD.CD", "WOX zip > NUL", "cd > D:\\OUT\\REBUILT.CD")

    def add_big_index(self, batch):
        batch.add("G:", "cd \\", f"WOX {BIG_TARGET} > D:\\OUT\\BIG.TXT")
        batch.status_check("BIG")
        batch.add("cd > D:\\OUT\\BIG.CD")

    def add_long_texts(self, batch):
        batch.add("I:", "cd \\", "WOX zip > D:\\OUT\\LONG.TXT")
        batch.status_check("LONG")
        batch.add("cd > D:\\OUT\\LONG.CD")
        batch.add("K:", "cd \\", "WOX zip > D:\\OUT\\LONGEST.TXT")
        batch.status_check("LONGEST")
        batch.add("cd > D:\\OUT\\LONGEST.CD")
        batch.add("J:", "WOX zzz > D:\\OUT\\LONGNAME.TXT",
                  "if errorlevel 255 echo LONGNAME >> D:\\OUT\\STATUS.TXT")

    def add_stopwatch(self, batch):
        for name, key_bytes in (("LEAVE.KEY", LEAVING_KEYS), ("STAY.KEY", STAYING_KEYS)):
            with open(os.path.join(self.drive["d"], name), "wb") as f:
                f.write(key_bytes)
        batch.add("D:", "cd \\", "ZELTOMAR < LEAVE.KEY > D:\\OUT\\ZLEAVE.TXT")
        batch.status_check("ZLEAVE")
        batch.add("SCRDUMP D:\\OUT\\ZLEAVE.SCR", "ZELTOMAR < STAY.KEY")
        batch.status_check("ZSTAY")
        batch.add("SCRDUMP D:\\OUT\\ZSTAY.SCR")
        for name, timings in TIMINGS.items():
            for suffix, content in ((".CLK", timing_table(timings)), (".KEY", timing_keys(timings))):
                with open(os.path.join(self.drive["d"], name + suffix), "wb") as f:
                    f.write(content)
            for prefix, tail in (("D", " d"), ("W", "")):
                out = f"D:\\OUT\\{prefix}{name[:7]}"
                batch.add(f"CLOCK D:\\{name}.CLK {out}.ST D:\\ZELTOMAR.COM{tail} < D:\\{name}.KEY > {out}.TXT",
                          f"SCRDUMP {out}.SCR")

    def add_console_keys(self, batch):
        for name, script in (*PROMPT_SCRIPTS.items(), ("ZCONSOLE", CONSOLE_TIMING)):
            with open(os.path.join(self.drive["d"], name + ".KS"), "wb") as f:
                f.write(script)
        batch.add("E:")
        for name in PROMPT_SCRIPTS:
            batch.add(f"KEYS D:\\{name}.KS D:\\OUT\\{name}.ST D:\\OUT\\{name}.SCR D:\\WOX.COM zip")
        batch.add("KEYS D:\\ZCONSOLE.KS D:\\OUT\\ZCONSOLE.ST D:\\OUT\\ZCONSOLE.SCR"
                  " D:\\CLOCK.COM D:\\HOUR.CLK D:\\OUT\\ZCONSOLC.ST D:\\ZELTOMAR.COM d")

    def add_old_versions(self, batch):
        batch.add("E:", "ver set 2 0", "WOX zip > D:\\OUT\\DOS20.TXT",
                  "if errorlevel 255 echo DOS20 255 >> D:\\OUT\\STATUS.TXT")
        batch.add("ver set 1 0", "WOX zip > D:\\OUT\\DOS10.TXT")
        batch.status_check("DOS10")
        batch.add("ver set 5 0")

    def add_faults(self, batch):
        # Twice each: the second run finds the system's handlers back.
        for kind in ("divide", "opcode", "divide", "opcode"):
            batch.add(f"FAULT {kind} >> D:\\OUT\\{kind}.TXT",
                      f"if errorlevel 255 echo {kind.upper()} >> D:\\OUT\\STATUS.TXT")

    def add_foot_of_screen(self, batch):
        # Enough lines to leave the cursor on row 25 when WOX starts.
        batch.add("C:", "cd \\", "cls", *[f"echo line {n}" for n in range(1, 31)])
        batch.add("WOX xyz", "SCRDUMP D:\\OUT\\FOOT.SCR")

    # The block DOS gives is what is free, less the copy of the environment
    # that it takes first (well below 64 paragraphs here).
    BLOCKS = {
        "enough": lambda program: needed(program) + 64,
        "short": lambda program: needed(program) - 1,
        "tiny": lambda program: start_up_floor(program) - 1,
    }
    PROGRAMS = (("WOX", " zip"), ("ZELTOMAR", " < D:\\LEAVE.KEY"))

    def add_small_blocks(self, batch):
        batch.add("E:")
        for size, paragraphs_for in self.BLOCKS.items():
            for program, rest in self.PROGRAMS:
                name = f"{program[0]}{size.upper()}"
                batch.add(f"RUNIN {paragraphs_for(program)} D:\\OUT\\{name}.ST D:\\{program}.COM{rest}"
                          f" > D:\\OUT\\{name}.TXT")

    def add_shown_screens(self, batch):
        """The stopwatch on video page 1, and on 50 rows, each screen full
        of old text before it starts."""
        batch.add("D:", "cd \\")
        for setting, name, key_file in (("PAGE1", "PAGE1", "STAY"), ("ROWS50", "ROWS50", "STAY"),
                                        ("ROWS50", "LEAVE50", "LEAVE")):
            batch.add(f"VIDEO {setting}", f"ZELTOMAR < D:\\{key_file}.KEY", f"SCRDUMP D:\\OUT\\{name}.SCR",
                      "VIDEO RESET")
        # The system's memory blocks said to be destroyed at every resize.
        batch.add("E:")
        for program, rest in self.PROGRAMS:
            name = f"{program[0]}ARENA"
            batch.add(f"RUNIN /A {self.BLOCKS['enough'](program)} D:\\OUT\\{name}.ST D:\\{program}.COM{rest}"
                      f" > D:\\OUT\\{name}.TXT")

    def add_incomplete_trees(self, batch):
        """TREE.COM where it cannot draw everything: a tree deeper than a
        DOS path, a disk that fills as the listing is written."""
        batch.add("L:", "cd \\", "ERRTO D:\\OUT\\DEEP.ERR D:\\OUT\\DEEP.ST D:\\TREE.COM /a > D:\\OUT\\DEEP.TXT")
        batch.add("M:", "cd \\", "ERRTO D:\\OUT\\FULL.ERR D:\\OUT\\FULL.ST D:\\TREE.COM /a > M:\\TREEINFO.WOX")

    def add_smallest_blocks(self, batch):
        """From blocks DOS cannot load the program into, up to the start-up
        floor: where the data does not even fit, the start-up code itself
        must tell. Last in the batch, as a program that runs over its block
        can hang the machine."""
        batch.add("E:")
        for version, name in (("", "SWEEP"), ("/V2.0 ", "OLD"), ("/V1.0 ", "ONE")):
            for program, rest in self.PROGRAMS:
                image = paragraphs(0x100 + os.path.getsize(os.path.join(DOS, program + ".COM")))
                out = f"D:\\OUT\\{program[0]}{name}"
                for size in range(image, start_up_floor(program), 2):
                    batch.add(f"RUNIN {version}{size} {out}.ST D:\\{program}.COM{rest} >> {out}.TXT",
                              f"echo. >> {out}.TXT")

    # ---- reading back ----

    def out(self, name):
        path = os.path.join(self.drive["d"], "OUT", name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def screen(self, name):
        """The rows of a screen dump, trailing blanks cut."""
        return [row.rstrip(b" ") for row in (self.out(name) or b"").split(b"\r\n")[:-1]]

    def statuses(self):
        return (self.out("STATUS.TXT") or b"").split()


SUITE = None


def setUpModule():
    global SUITE
    SUITE = Suite()


def tearDownModule():
    # KEEP_DOSBOX=1 leaves the drives and what the batch recorded for a look.
    if not os.environ.get("KEEP_DOSBOX"):
        shutil.rmtree(SUITE.work, ignore_errors=True)


class Launch(unittest.TestCase):
    def test_the_batch_ran_to_its_end(self):
        self.assertIsNotNone(SUITE.out("DONE.TXT"), "DOSBox did not finish the batch")


class Lookup(unittest.TestCase):
    def host_commands(self, tail):
        recorder = os.path.join(SUITE.work, "record.sh")
        with open(recorder, "w") as f:
            f.write('#!/bin/sh\nprintf "%s\\n" "$2" >> "$RECORD_TO"\n')
        os.chmod(recorder, 0o755)
        host_root = os.path.join(SUITE.work, "host_c")
        if not os.path.exists(host_root):
            os.makedirs(host_root)
            make_tools_tree(host_root)
        return host_wox(host_root, tail, comspec=recorder)[1]

    def recorded(self):
        return (SUITE.out("COMMANDS.TXT") or b"").split(b"\r\n")[:-1]

    def test_command_lines_are_the_hosts(self):
        recorded = self.recorded()[: len(TAILS)]
        self.assertEqual(len(recorded), len(TAILS))
        for tail, line in zip(TAILS, recorded):
            with self.subTest(tail=tail):
                self.assertTrue(line.startswith(b"/C "), line)
                self.assertEqual([line[3:]], self.host_commands(tail))

    def test_the_longest_command_lines_arrive_whole_and_a_longer_one_is_refused(self):
        taken = [n for n in LONG_LENGTHS if n <= LONGEST_LINE]
        recorded = self.recorded()[len(TAILS) : len(TAILS) + len(taken)]
        self.assertEqual(len(recorded), len(taken))
        for n, line in zip(taken, recorded):
            with self.subTest(length=n):
                # With its CR after it, or RECORD would have said so.
                self.assertEqual(line, b"/C cd\\" + long_name(n))
                self.assertEqual(len(line), 3 + n)
                self.assertEqual(SUITE.out(f"L{n}.TXT"), b"")
                self.assertNotIn(b"L%d" % n, SUITE.statuses())
        for n in LONG_LENGTHS:
            if n > LONGEST_LINE:
                with self.subTest(length=n):
                    self.assertTrue(SUITE.out(f"L{n}.TXT").startswith(b"\r\nIllegal function call in module WOX"))
                    self.assertIn(b"L%d" % n, SUITE.statuses())

    def test_an_exact_command_tail_is_taken_by_its_rules(self):
        recorded = self.recorded()[len(TAILS) + len([n for n in LONG_LENGTHS if n <= LONGEST_LINE]) :]
        self.assertEqual(recorded, [b"/C " + command for _, command in EXACT_TAILS])
        # The lookups (no match ends with 1), then a missing index.
        statuses = [b"1" if command == b"Echo Mo Match Found" else b"0" for _, command in EXACT_TAILS]
        self.assertIn(b"1", statuses)
        self.assertEqual(SUITE.out("TAILS.ST"), b"".join(s + b"\r\n" for s in statuses) + b"255\r\n")

    def test_the_directory_change_outlasts_the_program(self):
        cases = {
            "ZIP": b"C:\\TOOLS\\BIN\\ZIP",
            "LET": b"C:\\LETTERS",
            "S": b"C:\\TOOLS\\SRC",
            "RAY": b"C:\\TOOLS\\BIN\\X-RAY",
            "OLD": b"C:\\TOOLS\\SRC\\OLD",
            "CHESS": b"C:\\GAMES\\CHESS",
            "XYZ": b"C:\\",
        }
        for name, where in cases.items():
            with self.subTest(tail=name):
                self.assertEqual(SUITE.out(f"{name}.CD"), where + b"\r\n")
                if name == "XYZ":
                    self.assertIn(name.encode(), SUITE.statuses(), "no match ended with 0")
                else:
                    self.assertNotIn(name.encode(), SUITE.statuses(), "exit status not 0")

    def test_a_line_end_follows_an_interpreter_that_left_the_cursor_on_row_25(self):
        rows = SUITE.screen("FOOT.SCR")
        self.assertEqual(rows[21:], [b"line 30", b"Mo Match Found", b"", b""])

    def test_no_match_is_told_through_the_interpreter(self):
        self.assertEqual(SUITE.out("XYZ.TXT"), b"Mo Match Found\r\n")
        self.assertEqual(SUITE.out("ZIP.TXT"), b"")


class Failure(unittest.TestCase):
    def test_missing_index_reports_as_the_host_does_with_status_255(self):
        host_root = os.path.join(SUITE.work, "host_e")
        os.makedirs(host_root, exist_ok=True)
        report, _ = host_wox(host_root, "zip")
        self.assertTrue(report.startswith(b"\r\nFile not found in module WOX      at address "), report)
        self.assertEqual(SUITE.out("MISSING.TXT"), report)
        self.assertIn(b"MISSING", SUITE.statuses())


class VersionCheck(unittest.TestCase):
    def test_dos_2_0_is_told_to_need_2_10_and_ends_with_255(self):
        self.assertEqual(SUITE.out("DOS20.TXT"), b"\r\nrun-time error R6004\r\n- DOS 2.10 or later required")
        self.assertIn(b"DOS20", SUITE.statuses())

    def test_dos_1_ends_silently_with_0(self):
        self.assertEqual(SUITE.out("DOS10.TXT"), b"")
        self.assertNotIn(b"DOS10", SUITE.statuses())


class ConsoleKeys(unittest.TestCase):
    def test_the_key_prompt_takes_the_key_typed_at_it(self):
        for name in PROMPT_SCRIPTS:
            with self.subTest(script=name):
                # Exit status 255; every key typed, nothing left over.
                self.assertEqual(SUITE.out(f"{name}.ST"), b"255\r\n0 0\r\n")
        rows = SUITE.screen("PROMPT.SCR")
        report = [i for i, row in enumerate(rows) if row.startswith(b"File not found in module WOX      at address ")]
        self.assertEqual(len(report), 1, rows)
        self.assertEqual(rows[report[0] + 1 : report[0] + 3], [b"", b"Hit any key to return to system"])

    @unittest.skipUnless(HOST_ZELTOMAR_WITH_CLOCK, "no host stopwatch with a table clock given")
    def test_the_stopwatch_at_the_console_shows_what_the_host_shows(self):
        self.assertEqual(SUITE.out("ZCONSOLE.ST"), b"0\r\n0 0\r\n")
        self.assertEqual(SUITE.out("ZCONSOLC.ST"), b"0\r\n")
        paths = []
        for suffix, content in ((".clk", timing_table(TIMINGS["HOUR"])), (".key", keys(b" ", b" ", b"\3", b"\0;"))):
            paths.append(os.path.join(SUITE.work, "host_console" + suffix))
            with open(paths[-1], "wb") as f:
                f.write(content)
        output = os.path.join(SUITE.work, "host_console.txt")
        screen = subprocess.run([HOST_ZELTOMAR_WITH_CLOCK, *paths, "d", output, "console"],
                                stdout=subprocess.PIPE, timeout=30, check=True).stdout
        self.assertEqual(SUITE.out("ZCONSOLE.SCR"), screen)


class Faults(unittest.TestCase):
    def test_a_fault_ends_the_program_with_a_message_and_255(self):
        for kind, message in (("divide", b"Divide overflow"), ("opcode", b"Invalid instruction")):
            with self.subTest(kind=kind):
                self.assertEqual(SUITE.out(f"{kind.upper()}.TXT"), b"\r\n" + message + b"\r\n" + b"\r\n" + message + b"\r\n")
                self.assertEqual(SUITE.statuses().count(kind.upper().encode()), 2)


class SmallBlock(unittest.TestCase):
    def test_a_block_too_small_for_data_and_stack_is_the_start_up_out_of_memory(self):
        for program in ("W", "Z"):
            for size in ("SHORT", "TINY"):
                with self.subTest(program=program, size=size):
                    self.assertEqual(SUITE.out(f"{program}{size}.TXT"), b"Out of memory")
                    self.assertEqual(SUITE.out(f"{program}{size}.ST"), b"255\r\n")

    def test_a_block_too_small_for_the_data_itself_is_told_by_the_start_up(self):
        # After the version check, as ever: DOS 2.0 is told it is too old,
        # DOS 1, which keeps no status, is left silently.
        too_old = (b"255", b"run-time error R6004")
        for program in ("W", "Z"):
            for name, outcome in (("SWEEP", (b"255", b"Out of memory")), ("OLD", too_old), ("ONE", (b"0", None))):
                with self.subTest(program=program, version=name):
                    statuses = (SUITE.out(f"{program}{name}.ST") or b"").split(b"\r\n")[:-1]
                    # A blank line before R6004 and another after it.
                    outputs = [o for o in (SUITE.out(f"{program}{name}.TXT") or b"").split(b"\r\n")[:-1]
                               if o not in (b"", b"- DOS 2.10 or later required")]
                    loaded = [s for s in statuses if s != b"EXEC 8"]
                    self.assertGreater(len(loaded), 3)
                    self.assertLess(len(loaded), len(statuses))
                    self.assertEqual(set(loaded), {outcome[0]})
                    self.assertEqual(outputs, [outcome[1]] * len(loaded) if outcome[1] else [])

    def test_a_block_that_holds_them_runs_the_program(self):
        self.assertTrue(SUITE.out("WENOUGH.TXT").startswith(b"\r\nFile not found in module WOX"))
        self.assertEqual(SUITE.out("WENOUGH.ST"), b"255\r\n")
        self.assertEqual(without_stamps(SUITE.out("ZENOUGH.TXT")), without_stamps(SUITE.out("ZLEAVE.TXT")))
        self.assertEqual(SUITE.out("ZENOUGH.ST"), b"0\r\n")


class Rebuild(unittest.TestCase):
    def test_tree_com_draws_the_index_the_host_draws(self):
        host_root = os.path.join(SUITE.work, "host_f")
        make_tools_tree(host_root, with_index=False)
        host_wox(host_root, "")
        with open(os.path.join(host_root, "treeinfo.wox"), "rb") as f:
            # The host's one drive is C:; this one is F:.
            expected = f.read().replace(b"C:", b"F:")
        with open(os.path.join(SUITE.drive["f"], "TREEINFO.WOX"), "rb") as f:
            self.assertEqual(f.read(), expected)

    def test_rebuild_says_so_and_leaves_the_user_at_the_root(self):
        self.assertEqual(SUITE.out("REBUILD.TXT"), b"Making A New Info Tree\r\n")
        self.assertEqual(SUITE.out("REBUILD.CD"), b"F:\\\r\n")
        self.assertNotIn(b"REBUILD", SUITE.statuses())

    def test_the_rebuilt_index_is_found_in(self):
        self.assertEqual(SUITE.out("REBUILT.CD"), b"F:\\TOOLS\\BIN\\ZIP\r\n")


class BigIndex(unittest.TestCase):
    def test_a_directory_near_the_end_of_5000_lines_is_found(self):
        self.assertGreaterEqual(SUITE.big_lines, 5000)
        expected = "G:\\" + SUITE.big_path.replace("/", "\\")
        self.assertEqual(SUITE.out("BIG.CD"), expected.encode() + b"\r\n")
        self.assertNotIn(b"BIG", SUITE.statuses())


class LongTexts(unittest.TestCase):
    def test_texts_as_long_as_a_text_can_be_are_read(self):
        for name, drive in (("LONG", "I"), ("LONGEST", "K")):
            with self.subTest(index=name):
                self.assertEqual(SUITE.out(f"{name}.TXT"), b"")
                self.assertEqual(SUITE.out(f"{name}.CD"), drive.encode() + b":\\ZIP\r\n")
                self.assertNotIn(name.encode(), SUITE.statuses())

    def test_a_long_matching_name_is_too_long_a_path_as_on_the_host(self):
        host_root = os.path.join(SUITE.work, "host_j")
        os.makedirs(host_root, exist_ok=True)
        with open(os.path.join(host_root, "treeinfo.wox"), "wb") as f:
            f.write(LONG_NAME_INDEX)
        report, _ = host_wox(host_root, "zzz")
        self.assertTrue(report.startswith(b"\r\nIllegal function call in module WOX"), report)
        self.assertEqual(SUITE.out("LONGNAME.TXT"), report)
        self.assertIn(b"LONGNAME", SUITE.statuses())


def without_stamps(text):
    return STAMP.sub(rb"\1<stamp>", text)


def at(column, text):
    return b" " * (column - 1) + text


@unittest.skipUnless(HOST_ZELTOMAR, "no host stopwatch given")
class Stopwatch(unittest.TestCase):
    def test_direct_output_is_the_hosts_for_the_same_keys(self):
        dos = SUITE.out("ZLEAVE.TXT")
        self.assertRegex(dos, STAMP)
        host = host_zeltomar(LEAVING_KEYS, SUITE.work)
        self.assertEqual(without_stamps(dos), without_stamps(host))
        self.assertNotIn(b"ZLEAVE", SUITE.statuses())

    @unittest.skipUnless(HOST_ZELTOMAR_WITH_CLOCK, "no host stopwatch with a table clock given")
    def test_timings_from_a_table_clock_give_the_hosts_digits(self):
        for name, timings in TIMINGS.items():
            for prefix, tail in (("D", "d"), ("W", "")):
                with self.subTest(timings=name, tail=tail):
                    paths = []
                    for suffix, content in ((".clk", timing_table(timings)), (".key", timing_keys(timings))):
                        paths.append(os.path.join(SUITE.work, "host_times" + suffix))
                        with open(paths[-1], "wb") as f:
                            f.write(content)
                    output = os.path.join(SUITE.work, "host_times.txt")
                    screen = subprocess.run([HOST_ZELTOMAR_WITH_CLOCK, *paths, tail, output],
                                            stdout=subprocess.PIPE, timeout=30, check=True).stdout
                    self.assertEqual(SUITE.out(f"{prefix}{name[:7]}.SCR"), screen)
                    with open(output, "rb") as f:
                        self.assertEqual(SUITE.out(f"{prefix}{name[:7]}.TXT"), f.read())
                    self.assertEqual(SUITE.out(f"{prefix}{name[:7]}.ST"), b"0\r\n")

    def test_table_clock_digits(self):
        """Digits known by heart, and midnight mended."""
        rows = {name: SUITE.screen(f"D{name[:7]}.SCR") for name in ("HOUR", "MIDNIGHT", "LASTHALF")}
        self.assertEqual(rows["HOUR"][14], at(10, b" 1 hour  5 minutes  11.52734 seconds"))
        self.assertEqual(rows["MIDNIGHT"][14], at(10, b" 5 seconds"))
        self.assertEqual(SUITE.screen("WEXACT.SCR")[14], at(10, b" 19 hours  26 minutes  39 seconds"))
        self.assertIn(b"Start Time   2:05:09\r\nFinish Time  3:10:21", SUITE.out("DHOUR.TXT"))
        self.assertIn(b"Start Time  12:00:00\r\nFinish Time 12:00:00", SUITE.out("DLASTHAL.TXT"))

    def test_leaving_clears_the_screen(self):
        self.assertEqual(SUITE.screen("ZLEAVE.SCR"), [b""] * 25)

    def test_the_screen_in_video_memory_when_input_ends(self):
        rows = SUITE.screen("ZSTAY.SCR")
        self.assertEqual(len(rows), 25)
        expected = {
            1: b"Zeltomar" + b" " * 58 + b"By Quorvandell",
            5: at(10, b"Press the space bar to start the timer"),
            7: at(10, b"press the space bar to stop the timer"),
            10: at(10, b"Start Time  <stamp>"),
            12: at(10, b"Finish Time <stamp>"),
            15: at(10, b" 0 seconds"),
            17: at(10, b"Press e or esc to exit"),
            18: at(10, b"Press c to continue timing"),
            19: at(10, b"Press s to start a new timing sequence"),
        }
        for row in range(1, 26):
            with self.subTest(row=row):
                self.assertEqual(without_stamps(rows[row - 1]), expected.get(row, b""))
        self.assertNotIn(b"ZSTAY", SUITE.statuses())


class ShownScreen(unittest.TestCase):
    """The screen as another program left it: the page it shows, the rows
    it has."""

    def layout(self, name):
        return [without_stamps(row) for row in SUITE.screen(name)]

    def test_the_stopwatch_draws_on_the_page_on_show(self):
        self.assertEqual(self.layout("PAGE1.SCR"), self.layout("ZSTAY.SCR"))

    def test_rows_below_the_layout_are_blanked_too(self):
        rows = self.layout("ROWS50.SCR")
        self.assertEqual(len(rows), 50)
        self.assertEqual(rows[:25], self.layout("ZSTAY.SCR"))
        self.assertEqual(rows[25:], [b""] * 25)
        self.assertEqual(SUITE.screen("LEAVE50.SCR"), [b""] * 50)


class ArenaError(unittest.TestCase):
    def test_only_the_directory_jumper_claims_memory_at_start(self):
        self.assertEqual(SUITE.out("WARENA.TXT"), b"DOS memory-arena error")
        self.assertEqual(SUITE.out("WARENA.ST"), b"255\r\n")
        # The stopwatch runs in the block it was given, as with none of this.
        self.assertEqual(without_stamps(SUITE.out("ZARENA.TXT")), without_stamps(SUITE.out("ZLEAVE.TXT")))
        self.assertEqual(SUITE.out("ZARENA.ST"), b"0\r\n")


class IncompleteTree(unittest.TestCase):
    def test_a_tree_deeper_than_a_dos_path_is_said_to_be_cut(self):
        path = "\\".join(DEEP_NAMES[:DEEP_DRAWABLE]).encode()
        self.assertEqual(SUITE.out("DEEP.ERR"), b"Too deep to list: " + path + b"\r\n")
        self.assertEqual(SUITE.out("DEEP.ST"), b"1\r\n")
        drawn = [line for line in SUITE.out("DEEP.TXT").split(b"\r\n") if b"---" in line]
        self.assertEqual(len(drawn), DEEP_DRAWABLE)

    def test_a_disk_that_fills_is_insufficient_disk_space(self):
        self.assertEqual(SUITE.out("FULL.ERR"), b"Insufficient disk space\r\n")
        self.assertEqual(SUITE.out("FULL.ST"), b"1\r\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
