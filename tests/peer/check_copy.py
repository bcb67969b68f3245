#!/usr/bin/python3
"""xlscopy keeps the values: for the committed fixtures and every workbook of the real-world
corpus (when present) that we read, xlrd reads our BIFF8 copy to the values xlsdump shows for the
original. Usage: check_copy.py XLSDUMP XLSCOPY FIXTURE_DIR [CORPUS_DIR]"""
import glob
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_xlwt import our_cells, same, xlrd_cells  # noqa: E402

LONGEST_TEXT = 32767  # a cell holds at most this many characters
# Workbooks whose copy is known to differ, listed as reported faults.
KNOWN = set()


def trimmed(cells):
    return {k: (kind, text[:LONGEST_TEXT] if kind in ("text", "formula") else text)
            for k, (kind, text) in cells.items()
            if not (kind in ("text", "formula") and text == "")}


def main():
    xlsdump, xlscopy, fixtures = sys.argv[1:4]
    files = sorted(glob.glob(os.path.join(fixtures, "*.xls")))
    if len(sys.argv) > 4 and os.path.isdir(sys.argv[4]):
        files += sorted(glob.glob(os.path.join(sys.argv[4], "*.xls")))
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for path in files:
            name = os.path.basename(path)
            try:
                ours = trimmed(our_cells(xlsdump, path))
            except subprocess.CalledProcessError:
                continue  # refused with a message: nothing to copy
            copy = os.path.join(tmp, "copy.xls")
            result = subprocess.run([xlscopy, path, copy], capture_output=True, text=True)
            if result.returncode != 0:
                print("%s: xlscopy failed: %s" % (name, result.stderr.strip()))
                failures += 1
                continue
            theirs = trimmed(xlrd_cells(copy)[0])
            diffs = sorted(k for k in set(ours) | set(theirs) if not same(ours.get(k), theirs.get(k)))
            if diffs and name in KNOWN:
                print("%s: known fault, %d cells differ" % (name, len(diffs)))
            elif diffs:
                failures += 1
                print("%s: %d cells differ" % (name, len(diffs)))
                for k in diffs[:3]:
                    print("  %r: original %.80r, copy %.80r" % (k, ours.get(k), theirs.get(k)))
    if failures:
        raise SystemExit("FAILED: %d workbooks" % failures)
    print("ok, %d workbooks" % len(files))


if __name__ == "__main__":
    main()
