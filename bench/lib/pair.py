#!/usr/bin/python3
"""Runs two commands in turn, A then B, several times; prints each one's median wall time in
seconds and peak RSS in KiB. Taking turns keeps a drift of the machine (another process, the
clock of the processor) out of their ratio, which two runs one after the other would take in.

usage: pair.py [--runs N] [--env K=V ...] -- COMMAND_A [ARG ...] --then COMMAND_B [ARG ...]
The --env settings are COMMAND_A's; COMMAND_B runs in the environment pair.py was given.
Output: "<median_a>\t<peak_a>\t<median_b>\t<peak_b>" on one line. Fails when a command fails.
"""
import os
import statistics
import subprocess
import sys
import time


def run(cmd, env):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if code != 0:
        sys.exit("pair.py: %s failed (%d): %s" % (" ".join(cmd), code, err))
    return seconds, usage.ru_maxrss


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
            sys.exit("pair.py: unknown option " + argv[i])
    rest = argv[i + 1:]
    if "--then" not in rest:
        sys.exit("pair.py: no --then COMMAND_B")
    split = rest.index("--then")
    a, b = rest[:split], rest[split + 1:]
    if not a or not b:
        sys.exit("pair.py: a command is missing")
    times = {"a": [], "b": []}
    peaks = {"a": 0, "b": 0}
    for _ in range(runs):
        for key, cmd, cmd_env in (("a", a, env), ("b", b, dict(os.environ))):
            seconds, peak = run(cmd, cmd_env)
            times[key].append(seconds)
            peaks[key] = max(peaks[key], peak)
    print("%.6f\t%d\t%.6f\t%d" % (statistics.median(times["a"]), peaks["a"],
                                  statistics.median(times["b"]), peaks["b"]))


if __name__ == "__main__":
    main(sys.argv[1:])
