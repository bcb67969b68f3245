#!/usr/bin/python3
"""Reference side of the xls benchmark: `gen.py write FILE` writes the same sheet as xls_bench with
xlwt, `gen.py read FILE` reads a workbook with xlrd, `gen.py read-xlsx FILE` reads an .xlsx with
openpyxl in its read-only mode, every value of every row."""
import sys

ROWS, COLS = 50000, 16


def write(path):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet 1")
    for r in range(ROWS):
        row = sheet.row(r)
        for c in range(COLS):
            if c % 2 == 0:
                row.write(c, (r * COLS + c) * 1.25)
            else:
                row.write(c, "품명 %d 규격 %d" % (r % 5000, c))
    book.save(path)


def read(path):
    import xlrd
    xlrd.open_workbook(path)


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    for sheet in book.worksheets:
        for _ in sheet.iter_rows(values_only=True):
            pass
    book.close()


if __name__ == "__main__":
    {"write": write, "read": read, "read-xlsx": read_xlsx}[sys.argv[1]](sys.argv[2])
