#!/usr/bin/python3
"""xlsdump and xlscopy as users meet them: --records flags records longer than 8,224 bytes,
--formats shows each cell's format, .xlsx and .ods dump as .xls does, and failures go to stderr
with exit code 1.
Usage: check_tools.py XLSDUMP XLSCOPY PEER_WRITE"""
import os
import struct
import subprocess
import sys
import tempfile


def check(cond, what):
    if not cond:
        raise SystemExit("FAILED: " + what)


def record(rid, data):
    return struct.pack("<HH", rid, len(data)) + data


def run(*args):
    return subprocess.run(list(args), capture_output=True)


def main():
    xlsdump, xlscopy, peer_write = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as tmp:
        # A plain BIFF4 file holding one record longer than any record may be.
        plain = os.path.join(tmp, "long.xls")
        with open(plain, "wb") as f:
            f.write(record(0x0409, struct.pack("<HHHH", 0, 0x10, 0, 0)) +
                    record(0x0203, struct.pack("<HHHd", 2, 3, 0, 2.5)) +
                    record(0x1234, bytes(9000)) + record(0x000A, b""))
        out = run(xlsdump, "--records", plain)
        check(out.returncode == 0, "--records of a plain file")
        lines = out.stdout.decode().splitlines()
        check(lines[0] == "0\t0x0409\tBOF\t8", "first record line %r" % lines[0])
        check(lines[1] == "12\t0x0203\tNUMBER\t14", "second record line %r" % lines[1])
        check(lines[2].startswith("30\t0x1234\t\t9000\t") and "8224" in lines[2],
              "long record flagged: %r" % lines[2])
        check(not any("8224" in l for l in lines[:2] + lines[3:]), "only the long record flagged")
        cells = run(xlsdump, plain).stdout.decode().splitlines()
        check(len(cells) == 1 and cells[0].endswith("\t2\t3\tnumber\t2.5"), "cell %r" % cells)

        # --formats: XF index, number format, font, size, bold, fill colour, alignment.
        subprocess.run([peer_write, tmp], check=True)
        lines = run(xlsdump, "--formats", os.path.join(tmp, "formats.xls")).stdout.decode()
        fields = {tuple(l.split("\t")[1:3]): l.split("\t") for l in lines.splitlines()}
        head, amount = fields[("0", "0")], fields[("1", "1")]
        check(head[3:5] == ["text", "품명"] and head[6:] == ["General", "굴림", "12", "bold", "13",
                                                          "center"], "header formats %r" % head)
        check(amount[6] == "#,##0" and amount[9] == "regular" and amount[10] == "",
              "amount formats %r" % amount)

        # One workbook saved as .xls, .xlsx and .ods: the same lines but for the blank cells
        # the .xls holds, and LibreOffice's .xls keeps the text formula's result as 0.
        packages = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures",
                                "packages")
        dumps = {}
        for ext in ("xls", "xlsx", "ods"):
            out = run(xlsdump, os.path.join(packages, "values." + ext))
            check(out.returncode == 0, "xlsdump of values.%s: %r" % (ext, out.stderr))
            dumps[ext] = [l for l in out.stdout.decode().splitlines()
                          if "\tblank\t" not in l and not l.startswith("내역\t3\t2\t")]
        check(dumps["xls"] and dumps["xlsx"] == dumps["xls"] and dumps["ods"] == dumps["xls"],
              "dumps of the three formats: %r" % dumps)
        out = run(xlsdump, "--records", os.path.join(packages, "values.xlsx"))
        check(out.returncode == 1 and b"package" in out.stderr, "--records of a package")

        # Failures: stderr and exit code 1, nothing half-written.
        garbage = os.path.join(tmp, "garbage.xls")
        with open(garbage, "wb") as f:
            f.write(b"not a workbook at all")
        for args, message in (([xlsdump, garbage], "BOF is missing in file"),
                              ([xlsdump, os.path.join(tmp, "missing.xls")], "missing.xls"),
                              ([xlsdump], "usage"),
                              ([xlscopy, garbage, os.path.join(tmp, "out.xls")],
                               "BOF is missing in file")):
            out = run(*args)
            check(out.returncode == 1, "%r exits with 1" % args)
            check(message in out.stderr.decode(), "%r says %r" % (args, out.stderr))
        check(not os.path.exists(os.path.join(tmp, "out.xls")), "no output after a failed read")
    print("ok")


if __name__ == "__main__":
    main()
