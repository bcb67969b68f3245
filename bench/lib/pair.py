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
import sys

from measure import options, run


def main(argv):
    runs, env, rest = options(argv, "pair.py")
    if "--then" not in rest:
        sys.exit("pair.py: no --then COMMAND_B")
    split = rest.index("--then")
    sides = ((rest[:split], env), (rest[split + 1:], dict(os.environ)))
    if not sides[0][0] or not sides[1][0]:
        sys.exit("pair.py: a command is missing")
    times = ([], [])
    peaks = [0, 0]
    for _ in range(runs):
        for side, (cmd, cmd_env) in enumerate(sides):
            seconds, rss = run(cmd, cmd_env, "pair.py")
            times[side].append(seconds)
            peaks[side] = max(peaks[side], rss)
    print("%.6f\t%d\t%.6f\t%d" % (statistics.median(times[0]), peaks[0],
                                  statistics.median(times[1]), peaks[1]))


if __name__ == "__main__":
    main(sys.argv[1:])
