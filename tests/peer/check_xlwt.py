#!/usr/bin/python3
"""We read what xlwt writes: xlsdump gives the values xlrd gives for workbooks made by xlwt, and
xlscopy writes them again as BIFF8 files that xlrd reads to the same values and merges.
Usage: check_xlwt.py XLSDUMP XLSCOPY"""
import os
import subprocess
import sys
import tempfile

import xlrd
import xlwt

HANGUL = "가나다라마바사아자차카타파하"
ERRORS = {0x00: "#NULL!", 0x07: "#DIV/0!", 0x0F: "#VALUE!", 0x17: "#REF!", 0x1D: "#NAME?",
          0x24: "#NUM!", 0x2A: "#N/A"}


def make_workbook(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("한글 시트")
    bold = xlwt.easyxf("font: bold on, name 굴림; pattern: pattern solid, fore_colour yellow")
    money = xlwt.easyxf(num_format_str="#,##0.00")
    sheet.write(0, 0, "공사명", bold)
    sheet.write(0, 1, "mixed 혼합 text")
    sheet.write(0, 2, "line\nbreak\tand tab")
    values = [0, 1, -1, -123456, 2 ** 29, -2 ** 29, 0.01, -0.25, 1234.5678, 1e-7, 1e300,
              123456789012345.0, 0.1 + 0.2, 3.14159265358979]
    for i, v in enumerate(values):
        sheet.write(1 + i, 0, v)
        sheet.write(1 + i, 1, v, money)
    sheet.write(1, 2, True)
    sheet.write(2, 2, False)
    sheet.write(3, 2, xlwt.Formula("A2*2"))
    sheet.write(4, 2, xlwt.Formula('"가"&"나"'))
    sheet.write_merge(20, 21, 0, 3, "병합 범위")
    # Long and many texts: the string table spans several CONTINUE records.
    for i in range(3):
        sheet.write(30 + i, 0, "".join(HANGUL[(i + j) % 14] for j in range(5000 + i)))
    for r in range(40, 2040):
        sheet.write(r, 1, "항목 %d %s" % (r, "x" * (r % 50)))
    other = book.add_sheet("Second")
    other.write(65535, 255, "끝")
    book.save(path)


def xlrd_cells(path):
    book = xlrd.open_workbook(path, ragged_rows=True)
    cells = {}
    for sheet in book.sheets():
        for r in range(sheet.nrows):
            for c, cell in enumerate(sheet.row(r)):
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    cells[(sheet.name, r, c)] = ("text", cell.value)
                elif cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    cells[(sheet.name, r, c)] = ("number", "%.15g" % cell.value)
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    cells[(sheet.name, r, c)] = ("boolean", "TRUE" if cell.value else "FALSE")
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    cells[(sheet.name, r, c)] = ("error", ERRORS[cell.value])
    return cells, [s.merged_cells for s in xlrd.open_workbook(path, formatting_info=True, ragged_rows=True).sheets()]


def unescape(text):
    return text.replace("\\t", "\t").replace("\\r", "\r").replace("\\n", "\n")


def our_cells(xlsdump, path):
    """Our cells as (kind, text); a formula keeps kind "formula" and the text of its result."""
    out = subprocess.run([xlsdump, path], check=True, capture_output=True).stdout.decode("utf-8")
    cells = {}
    for line in out.splitlines():
        sheet, r, c, kind, text = line.split("\t", 4)
        text = unescape(text)
        if kind == "blank":
            continue
        if kind == "number":
            text = "%.15g" % float(text)
        cells[(sheet, int(r), int(c))] = (kind, text)
    return cells


def same(ours, theirs):
    """A formula's result matches a value of any kind with the same text (numbers by value)."""
    if ours is None or theirs is None or ours[0] != "formula":
        return ours == theirs
    if theirs[0] == "number":
        try:
            return "%.15g" % float(ours[1]) == theirs[1]
        except ValueError:
            return False
    return ours[1] == theirs[1]


def compare(what, ours, theirs):
    diffs = [k for k in set(ours) | set(theirs) if not same(ours.get(k), theirs.get(k))]
    for k in sorted(diffs)[:10]:
        print("%s %r: ours %r, xlrd %r" % (what, k, ours.get(k), theirs.get(k)))
    if diffs:
        raise SystemExit("FAILED: %s differs in %d cells" % (what, len(diffs)))


def main():
    xlsdump, xlscopy = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        original = os.path.join(tmp, "xlwt.xls")
        make_workbook(original)
        theirs, merged = xlrd_cells(original)
        compare("xlsdump of the xlwt file", our_cells(xlsdump, original), theirs)
        copy = os.path.join(tmp, "copy.xls")
        subprocess.run([xlscopy, original, copy], check=True)
        copied, copied_merged = xlrd_cells(copy)
        compare("xlrd of our copy", copied, theirs)
        if copied_merged != merged:
            raise SystemExit("FAILED: merged ranges %r, expected %r" % (copied_merged, merged))
    print("ok")


if __name__ == "__main__":
    main()
