#!/usr/bin/python3
"""Prints the cell values openpyxl reads from an .xlsx (cached results of formulas), one line
each: sheet, row, column (zero-based), kind (n number, s text, b boolean), value. Numbers with
15 significant digits, dates and times as serial day numbers, texts with their escapes
decoded. Only the cells a workbook of 256
columns and 65536 rows holds. Exit code 3 when openpyxl refuses the file."""
import datetime
import re
import sys
import warnings

warnings.simplefilter("ignore")
import openpyxl  # noqa: E402
import openpyxl.worksheet._reader as sheet_reader  # noqa: E402
from openpyxl.utils.datetime import to_excel  # noqa: E402

# Numbers in date formats stay numbers: openpyxl's dates and times round to microseconds, and
# the serial number is what the file holds.
_parser_init = sheet_reader.WorkSheetParser.__init__


def _parser_without_dates(self, *args, **kwargs):
    _parser_init(self, *args, **kwargs)
    self.date_formats = set()


sheet_reader.WorkSheetParser.__init__ = _parser_without_dates

# openpyxl leaves the _xHHHH_ escapes of texts (other than an escaped underscore) as written;
# spreadsheet programs show the character they stand for.
_ESCAPE = re.compile("_x([0-9A-Fa-f]{4})_")


def unescape(text):
    return _ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text)


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def main(path):
    try:
        book = openpyxl.load_workbook(path, data_only=True)
    except Exception as e:  # openpyxl refuses it
        print("openpyxl: %s: %s" % (type(e).__name__, e), file=sys.stderr)
        return 3
    out = sys.stdout
    epoch = getattr(book, "epoch", None)
    for sheet in book.worksheets:
        for row in sheet.iter_rows(max_row=min(sheet.max_row, 65536), max_col=min(sheet.max_column, 256)):
            for cell in row:
                v = cell.value
                if v is None or cell.row > 65536 or cell.column > 256:
                    continue
                if isinstance(v, bool):
                    kind, text = "b", "1" if v else "0"
                elif isinstance(v, (int, float)):
                    kind, text = "n", "%.15g" % v
                elif isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
                    kind, text = "n", "%.15g" % to_excel(v, epoch) if epoch else "%.15g" % to_excel(v)
                elif isinstance(v, datetime.timedelta):
                    kind, text = "n", "%.15g" % (v.total_seconds() / 86400)
                else:
                    kind, text = "s", unescape(str(v))
                    if text == "":
                        continue
                out.write("%s\t%d\t%d\t%s\t%s\n" % (escape(sheet.title), cell.row - 1, cell.column - 1, kind, escape(text)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
