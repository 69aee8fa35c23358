"""What the benchmarks share: a program timed against another in alternating
runs, so that a busy machine slows both alike, and the medians."""
import statistics
import subprocess
import sys
import time


def wall_time(argv, env, cwd=None, ok=(0,)):
    """Seconds one run of argv takes; the benchmark ends if it fails."""
    start = time.perf_counter()
    done = subprocess.run(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if done.returncode not in ok:
        sys.exit(f"{argv} failed with {done.returncode}")
    return elapsed


def alternating_times(runs, commands, env, cwd=None, ok=(0,)):
    """The seconds of each of `runs` runs of each command, run in turn."""
    times = [[] for _ in commands]
    for _ in range(runs):
        for argv, taken in zip(commands, times):
            taken.append(wall_time(argv, env, cwd, ok))
    return times


def median_ms(runs, commands, env, cwd=None, ok=(0,)):
    """The median milliseconds of each command over `runs` alternating runs."""
    return [statistics.median(taken) * 1e3 for taken in alternating_times(runs, commands, env, cwd, ok)]
