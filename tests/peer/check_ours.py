#!/usr/bin/python3
"""xlrd and olefile read the workbooks that peer_write makes: sheets, values, Korean text, number
formats, fonts, fills, column widths, row heights, merged ranges, a 65,536-row sheet and a file
above 7 MB. Usage: check_ours.py PEER_WRITE XLSDUMP"""
import os
import subprocess
import sys
import tempfile

import olefile
import xlrd


def check(cond, what):
    if not cond:
        raise SystemExit("FAILED: " + what)


def check_formats(path):
    check(olefile.isOleFile(path), "compound file")
    with olefile.OleFileIO(path) as ole:
        check(ole.exists("Workbook"), "Workbook stream")
    book = xlrd.open_workbook(path, formatting_info=True)
    check(book.sheet_names() == ["자료 Data", "둘째"], "sheet names %r" % book.sheet_names())
    sheet = book.sheet_by_index(0)
    check(sheet.cell_value(0, 0) == "품명", "header text")
    for r in range(1, 11):
        check(sheet.cell_value(r, 0) == "공종 %d 철근콘크리트" % r, "text row %d" % r)
        check(sheet.cell_value(r, 1) == r * 1234567.0 - 500, "amount row %d" % r)
        check(sheet.cell_value(r, 2) == r / 16.0, "ratio row %d" % r)
        check(sheet.cell_value(r, 3) == -r, "negative row %d" % r)

    def xf(r, c):
        return book.xf_list[sheet.cell_xf_index(r, c)]

    check(book.format_map[xf(1, 1).format_key].format_str == "#,##0", "amount format")
    check(book.format_map[xf(1, 2).format_key].format_str == "0.00%", "ratio format")
    head = xf(0, 0)
    font = book.font_list[head.font_index]
    check(font.name == "굴림" and font.bold and font.height == 240, "header font %r" % font.name)
    check(head.background.fill_pattern == 1, "solid fill")
    check(head.background.pattern_colour_index == 13, "yellow fill")
    check(head.alignment.hor_align == 2, "centred")
    check(sheet.colinfo_map[0].width == 8000, "width of column A")
    check(sheet.colinfo_map[1].width == 4000 and sheet.colinfo_map[2].width == 4000, "widths B:C")
    check(sheet.rowinfo_map[0].height == 600, "height of row 1")
    check(sheet.merged_cells == [(12, 14, 0, 4)], "merged %r" % sheet.merged_cells)
    second = book.sheet_by_index(1)
    check(second.nrows == 65536 and second.ncols == 256, "last cell of the second sheet")
    check(second.cell_value(65535, 255) == 42, "value of the last cell")


def check_big(path):
    check(os.path.getsize(path) > 7 * 1024 * 1024, "file above 7 MB")
    with olefile.OleFileIO(path) as ole:
        check(ole.exists("Workbook"), "Workbook stream of the big file")
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    check(sheet.nrows == 65536, "65,536 rows")
    for r in (0, 1, 4095, 32768, 65535):
        for c in range(7):
            check(sheet.cell_value(r, c) == r * 1.1 + c, "big value %d,%d" % (r, c))
        check(sheet.cell_value(r, 7) == "행 %d" % r, "big text %d" % r)


def main():
    peer_write, xlsdump = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([peer_write, tmp], check=True)
        check_formats(os.path.join(tmp, "formats.xls"))
        check_big(os.path.join(tmp, "big.xls"))
        # And we read it back ourselves.
        out = subprocess.run([xlsdump, os.path.join(tmp, "formats.xls")], check=True,
                             capture_output=True, text=True).stdout.splitlines()
        check("자료 Data\t1\t0\ttext\t공종 1 철근콘크리트" in out, "our own reading")
        check("둘째\t65535\t255\tnumber\t42" in out, "our own reading of the last cell")
    print("ok")


if __name__ == "__main__":
    main()
