"""Imports read what current spreadsheet programs save: one edit, saved by LibreOffice Calc as
.xls, .xlsx and .ods, imported into three copies of one bid, leaves the three databases
byte-identical, for a validated import (job 2) and a direct import (job 101). The format is told
by the content, not the name; a ZIP that holds no workbook is refused like any other file that
is no workbook."""
import hashlib
import os
import shutil
import subprocess
import zipfile

import direct_sheets as sheets
from test_import_statement import ImportCase

FORMATS = ("xls", "xlsx", "ods")


class Packages(ImportCase):
    def saved_by_libreoffice(self, source):
        """The workbook as LibreOffice Calc saves it in each format, by format."""
        saved = {}
        for fmt in FORMATS:
            out = self.path("lo-" + fmt)
            os.makedirs(out, exist_ok=True)
            subprocess.run(["soffice", "-env:UserInstallation=file://" + self.path("lo-profile"),
                            "--headless", "--norestore", "--convert-to", fmt, "--outdir", out,
                            source], check=True, capture_output=True, timeout=300)
            [name] = os.listdir(out)
            saved[fmt] = os.path.join(out, name)
        with zipfile.ZipFile(saved["xlsx"]) as z:
            self.assertIn("xl/workbook.xml", z.namelist())
        with zipfile.ZipFile(saved["ods"]) as z:
            self.assertEqual(z.read("mimetype"), b"application/vnd.oasis.opendocument.spreadsheet")
        return saved

    def digest(self, db):
        with open(db, "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()

    def import_each(self, db, org, job, saved, *params):
        """Imports each saved workbook into a copy of db; the copies' digests by format."""
        digests = {}
        for fmt, path in saved.items():
            copy = self.path("bid-%s.db" % fmt)
            shutil.copyfile(db, copy)
            r = self.tabwell(org + copy, job, *params, answers=["open " + path])
            self.assertEqual((r.code, r.messages()), (0, []), (fmt, r.stderr, r.events))
            digests[fmt] = self.digest(copy)
        return digests

    def test_validated_import_of_three_formats(self):
        db = self.bid()
        exported = self.export(db, "001")
        filled, typed = self.filled(exported, db)
        saved = self.saved_by_libreoffice(filled)
        before = self.digest(db)
        digests = self.import_each(db, "001", "002", saved, "1")
        self.assertNotEqual(digests["xls"], before, "the import changed nothing")
        self.assertEqual(digests["xlsx"], digests["xls"])
        self.assertEqual(digests["ods"], digests["xls"])
        # What was typed is what the copies hold.
        code, (_, _, kept) = next(iter(typed.items()))
        self.assertEqual(self.query(self.path("bid-ods.db"),
                                    "SELECT BD_MPrice, BD_LPrice, BD_EPrice FROM Bid_Detail "
                                    "WHERE BP_Cd = '1' AND BD_DetailCd = '%s'" % code),
                         [tuple(kept)])

    def test_direct_import_of_three_formats(self):
        db = self.bid()
        source = sheets.write(self.path("construction.xls"), sheets.SHEETS["construction"])
        saved = self.saved_by_libreoffice(source)
        before = self.digest(db)
        digests = self.import_each(db, "105", "101", saved)
        self.assertNotEqual(digests["xls"], before, "the import changed nothing")
        self.assertEqual(digests["xlsx"], digests["xls"])
        self.assertEqual(digests["ods"], digests["xls"])

    def test_format_by_content_and_a_zip_that_is_no_workbook(self):
        db = self.bid()
        exported = self.export(db, "001")
        filled, _ = self.filled(exported, db)
        saved = self.saved_by_libreoffice(filled)
        # An .xlsx under an .xls name (and the other way round) imports all the same.
        renamed = {"xlsx": self.path("입찰내역_renamed.xls"), "xls": self.path("입찰내역_x.ods")}
        for fmt, path in renamed.items():
            shutil.copyfile(saved[fmt], path)
        digests = self.import_each(db, "001", "002", {**saved, **renamed}, "1")
        self.assertEqual(len(set(digests.values())), 1, digests)
        # A ZIP of another kind is refused with the message of any file that is no workbook.
        other = self.path("입찰내역_document.xlsx")
        with zipfile.ZipFile(other, "w") as z:
            z.writestr("word/document.xml", "<w/>")
        text = self.path("입찰내역_text.xls")
        with open(text, "w") as f:
            f.write("no workbook\n")
        before = self.digest(db)
        refusals = []
        for path in (other, text):
            r = self.tabwell("001" + db, "002", "1", answers=["open " + path])
            self.assertEqual((r.code, r.errors()), (1, []), r.stderr)
            refusals.append(r.messages())
        self.assertEqual(refusals[0], refusals[1])
        self.assertEqual(len(refusals[0]), 1)
        self.assertEqual(self.digest(db), before)
