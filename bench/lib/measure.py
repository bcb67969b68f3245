#!/usr/bin/python3
"""Runs a command several times; prints its median wall time in seconds and peak RSS in KiB.

usage: measure.py [--runs N] [--env K=V ...] -- COMMAND [ARG ...]
Output: "<median_seconds>\t<peak_rss_kib>" on one line. Fails when the command fails.
"""
import os
import statistics
import subprocess
import sys
import time


def options(argv, program):
    """The run count, the environment and the words after "--" of a command line."""
    runs = 10
    env = dict(os.environ)
    i = 0
    while i < len(argv) and argv[i] != "--":
        if argv[i] == "--runs":
            runs = int(argv[i + 1]); i += 2
        elif argv[i] == "--env":
            k, _, v = argv[i + 1].partition("="); env[k] = v; i += 2
        else:
            sys.exit("%s: unknown option %s" % (program, argv[i]))
    return runs, env, argv[i + 1:]


def run(cmd, env, program):
    """One run of the command: its wall time in seconds and its peak RSS in KiB."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if code != 0:
        sys.exit("%s: %s failed (%d): %s" % (program, " ".join(cmd), code, err))
    return seconds, usage.ru_maxrss


def main(argv):
    runs, env, cmd = options(argv, "measure.py")
    if not cmd:
        sys.exit("measure.py: no command")
    times, peak = [], 0
    for _ in range(runs):
        seconds, rss = run(cmd, env, "measure.py")
        times.append(seconds)
        peak = max(peak, rss)
    print("%.6f\t%d" % (statistics.median(times), peak))


if __name__ == "__main__":
    main(sys.argv[1:])
