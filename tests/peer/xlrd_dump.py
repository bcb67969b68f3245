#!/usr/bin/python3
"""Prints the cells of a workbook as xlrd reads them, one line each:
sheet<TAB>row<TAB>col<TAB>kind<TAB>value, kind one of text number boolean error, after a line
#sheet<TAB>name for each sheet.
Numbers are written with 17 significant digits, texts with \\t \\r \\n escaped.
Exit code 3 when xlrd refuses the file."""
import sys

import xlrd

ERRORS = {0x00: "#NULL!", 0x07: "#DIV/0!", 0x0F: "#VALUE!", 0x17: "#REF!", 0x1D: "#NAME?",
          0x24: "#NUM!", 0x2A: "#N/A"}


def escape(text):
    return text.replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def main():
    try:
        book = xlrd.open_workbook(sys.argv[1], on_demand=False, logfile=open("/dev/null", "w"))
    except Exception as e:  # xlrd refuses: nothing to compare
        print("xlrd: %s" % e, file=sys.stderr)
        sys.exit(3)
    out = sys.stdout
    for sheet in book.sheets():
        name = escape(sheet.name)
        out.write("#sheet\t%s\n" % name)
        for r in range(sheet.nrows):
            for c, cell in enumerate(sheet.row(r)):
                t = cell.ctype
                if t == xlrd.XL_CELL_TEXT:
                    kind, value = "text", escape(cell.value)
                elif t in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    kind, value = "number", "%.17g" % cell.value
                elif t == xlrd.XL_CELL_BOOLEAN:
                    kind, value = "boolean", "TRUE" if cell.value else "FALSE"
                elif t == xlrd.XL_CELL_ERROR:
                    kind, value = "error", ERRORS.get(cell.value, "#ERR%d" % cell.value)
                else:
                    continue
                out.write("%s\t%d\t%d\t%s\t%s\n" % (name, r, c, kind, value))


if __name__ == "__main__":
    main()
