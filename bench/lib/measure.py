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


def main(argv):
    runs = 10
    env = dict(os.environ)
    i = 0
    while i < len(argv) and argv[i] != "--":
        if argv[i] == "--runs":
            runs = int(argv[i + 1]); i += 2
        elif argv[i] == "--env":
            k, _, v = argv[i + 1].partition("="); env[k] = v; i += 2
        else:
            sys.exit("measure.py: unknown option " + argv[i])
    cmd = argv[i + 1:]
    if not cmd:
        sys.exit("measure.py: no command")
    times, peak = [], 0
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
        times.append(time.perf_counter() - start)
        proc.returncode = os.waitstatus_to_exitcode(status)
        err = proc.stderr.read().decode(errors="replace")
        proc.stderr.close()
        if proc.returncode != 0:
            sys.exit("measure.py: %s failed (%d): %s" % (" ".join(cmd), proc.returncode, err))
        peak = max(peak, usage.ru_maxrss)
    print("%.6f\t%d" % (statistics.median(times), peak))


if __name__ == "__main__":
    main(sys.argv[1:])
