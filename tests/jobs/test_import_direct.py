"""Direct imports end to end (jobs 4, 85, 101, 103, 105, 107, 163): workbooks written by an
independent writer (xlwt) and the same workbooks saved by LibreOffice Calc are imported, and the
rows are read back from the database; refused and failed imports leave every table as it was
(compared as `sqlite3 .dump`)."""
import glob
import hashlib
import os
import shutil
import sqlite3
import subprocess
import unittest

import xlrd

import direct_sheets as sheets
from harness import JobTestCase, without_root_overrides

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "fixtures", "import")
WRONG_FORM = "형식에 맞지 않은 엑셀 파일을 불러왔습니다."


def cp949_len(text):
    return len(text.encode("cp949"))


class DirectCase(JobTestCase):
    def bid(self, name="bid.db"):
        return self.make_bid(name, "--items", "12", "--parts", "2")

    def query(self, db, sql, *args):
        with sqlite3.connect(db) as c:
            return c.execute(sql, args).fetchall()

    def sql(self, db, *statements):
        with sqlite3.connect(db) as c:
            for s in statements:
                c.execute(s)

    def dump(self, db):
        return subprocess.run(["sqlite3", db, ".dump"], check=True, capture_output=True,
                              text=True).stdout

    def digest(self, db):
        with open(db, "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()

    def book(self, name, rows=None, edits=None):
        """The xlwt workbook of a sheet of direct_sheets (or of the rows given)."""
        return sheets.write(self.path(name + ".xls"), rows or sheets.SHEETS[name], edits)

    def fixture(self, name):
        return os.path.join(FIXTURES, "direct-%s-libreoffice.xls" % name)

    def run_job(self, db, job, path, *params, org="105", answers=(), preexec=None):
        answers = (["open " + path] if path else []) + list(answers)
        return self.tabwell(org + db, job, *params, answers=answers, preexec=preexec)

    def assert_box(self, r, text, caption="경고", icon="warning"):
        self.assertEqual(r.messages(), [text], r.stderr)
        self.assertEqual(r.of("message")[0]["caption"], caption)
        self.assertEqual(r.of("message")[0]["icon"], icon)


# ---- Job 4: the unit-price breakdown of a reason paper ----------------------------------------

class UnitPriceBreakdown(DirectCase):
    def setUp(self):
        super().setUp()
        self.db = self.bid()
        self.second = self.bid("second.db")

    def breakdown(self, db, paper=1):
        return self.query(db, "SELECT BDG_CD, BDG_No, BDG_Detail, BDG_MCost, BDG_LCost, "
                              "BDG_ECost, BDG_TCost FROM Bid_DanGa WHERE BR_No = ? "
                              "ORDER BY BDG_CD", paper)

    def others(self, db):
        return self.query(db, "SELECT * FROM Bid_DanGa WHERE BR_No <> 1 ORDER BY BDG_CD")

    def assert_imported(self, db, trimmed):
        # Paper 1's three rows (codes 1 to 3) go; the largest code left is 9.
        rows = self.breakdown(db)
        self.assertEqual([r[:2] for r in rows], [(10, 100), (11, 200), (12, 300)])
        split, whole, blanks = (r[2] for r in rows)
        self.assertEqual(split, sheets.SPLIT_TEXT[:250])
        self.assertEqual(cp949_len(split), 499)
        self.assertEqual(whole, sheets.WHOLE_TEXT[:250])
        self.assertEqual(blanks, "장비 임대료 실적 반영" + ("" if trimmed else "   "))
        self.assertEqual([tuple(round(v, 6) for v in r[3:]) for r in rows],
                         [(1234.567, 2000.123, 0, 3234.69), (0, 0, 77.777, 77.777),
                          (10, 20.5, 30.25, 60.75)])

    def test_into_the_bid_and_the_second_database(self):
        for source in (self.book("breakdown"), self.fixture("breakdown")):
            with self.subTest(source=os.path.basename(source)):
                others = self.others(self.db), self.others(self.second)
                r = self.run_job(self.db, "004", source, "1", self.second)
                self.assertEqual(r.code, 0, r.stderr)
                self.assertEqual(r.messages(), [])
                self.assertEqual(r.of("open-dialog")[0]["filter"],
                                 "모든 Microsoft Office Excel 파일(*.xls;*.xlsx;*.ods)|*.xls;*.xlsx;*.ods")
                self.assert_imported(self.db, trimmed=True)
                self.assert_imported(self.second, trimmed=False)
                self.assertEqual((self.others(self.db), self.others(self.second)), others)
                # Again from fresh copies for the next source.
                self.db, self.second = self.bid("bid2.db"), self.bid("second2.db")

    def test_an_empty_table_starts_at_code_2(self):
        self.sql(self.db, "DELETE FROM Bid_DanGa")
        r = self.run_job(self.db, "004", self.book("breakdown"), "1", self.second)
        self.assertEqual(r.code, 0, r.stderr)
        self.assertEqual([row[:2] for row in self.breakdown(self.db)],
                         [(2, 100), (3, 200), (4, 300)])

    def test_a_second_database_that_does_not_exist(self):
        before = self.dump(self.db)
        missing = self.path("work", "nowhere", "evidence.db")
        for path in (missing, "relative-missing.db"):
            with self.subTest(path=path):
                r = self.run_job(self.db, "004", self.book("breakdown"), "1", path)
                self.assertEqual(r.code, 0, r.stderr)
                self.assertEqual(len(r.messages()), 1)
                self.assertIn("데이터베이스 파일을 찾을 수 없습니다", r.messages()[0])
                self.assertIn(os.path.basename(path), r.messages()[0])
                self.assertEqual(r.of("message")[0]["caption"], "Tabwell")
                self.assertEqual(r.of("open-dialog"), [])
                self.assertEqual(self.dump(self.db), before)
        self.assertFalse(os.path.exists(missing))
        self.assertEqual(sorted(os.listdir(self.work)), ["bid.db", "second.db"])

    def test_a_failure_in_the_second_database_keeps_both_breakdowns(self):
        self.sql(self.second, "CREATE TRIGGER refuse BEFORE INSERT ON Bid_DanGa "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")
        before = self.dump(self.db), self.dump(self.second)
        r = self.run_job(self.db, "004", self.book("breakdown"), "1", self.second)
        self.assertEqual(r.code, 0, r.stderr)
        self.assert_box(r, WRONG_FORM, caption="Tabwell", icon="none")
        self.assertEqual((self.dump(self.db), self.dump(self.second)), before)

    def test_the_bid_database_named_as_the_second_gets_one_breakdown(self):
        r = self.run_job(self.db, "004", self.book("breakdown"), "1", self.db)
        self.assertEqual(r.code, 0, r.stderr)
        self.assertEqual(r.messages(), [])
        self.assert_imported(self.db, trimmed=True)

    def test_parameters(self):
        before = self.dump(self.db)
        for params, text in (((" ", self.second), "선택된 사유서명을 확인하세요!!"),
                             (("1 OR 1=1", self.second), "선택된 사유서명을 확인하세요!!"),
                             (("1", " "), "파라미터(sParam3= )를 확인하세요!!!")):
            with self.subTest(params=params):
                r = self.run_job(self.db, "004", self.book("breakdown"), *params)
                self.assertEqual(r.code, 0)
                self.assert_box(r, text, caption="Tabwell", icon="none")
                self.assertEqual(self.dump(self.db), before)


# ---- Job 85: texts of the proof lists ---------------------------------------------------------

class ProofTexts(DirectCase):
    def setUp(self):
        super().setUp()
        self.db = self.bid()
        self.proofs = self.bid("proofs.db")
        self.sql(self.proofs, "UPDATE Bid_Proof SET BP_ProofName = '%s' WHERE BP_No = 4"
                 % sheets.QUOTED_NAME.replace("'", "''"))

    def texts(self, db):
        return {r[0]: r[1:] for r in self.query(
            db, "SELECT P.BP_No, P.BP_Memo, I.BP_CONTENT, I.BP_DESIGNVALUE, I.BP_BIDVALUE, "
                "I.BP_SOURCE FROM Bid_Proof P JOIN BID_PROOF_INFO I ON I.BP_NO = P.BP_No")}

    def test_bid_amount_proofs(self):
        for source in (self.book("proof-texts"), self.fixture("proof-texts")):
            with self.subTest(source=os.path.basename(source)):
                before, bid = self.texts(self.proofs), self.dump(self.db)
                r = self.run_job(self.db, "085", source, "1", "", self.proofs)
                self.assertEqual(r.code, 0, r.stderr)
                self.assertEqual(r.messages(), [])
                after = self.texts(self.proofs)
                # 125 bytes would end inside a character: 124 stay.
                content = sheets.LONG_CONTENT[:62]
                self.assertEqual(cp949_len(content), 124)
                self.assertEqual(after[1], ("새 메모", content, "80,000", "70,000", "제조사 견적"))
                self.assertEqual(after[4], ("원본 대조필", "특허 내용", "-", "-", "특허청"))
                # Rows whose name is not the proof's, and the rows not named, are as they were.
                for no in (2, 3, 5):
                    self.assertEqual(after[no], before[no])
                self.assertEqual(self.dump(self.db), bid)
                self.proofs = self.bid("proofs2.db")
                self.sql(self.proofs, "UPDATE Bid_Proof SET BP_ProofName = '%s' "
                                      "WHERE BP_No = 4" % sheets.QUOTED_NAME.replace("'", "''"))

    def test_quantity_proofs(self):
        r = self.run_job(self.db, "085", self.fixture("quantity-proof-texts"), "2", "",
                         self.proofs)
        self.assertEqual(r.code, 0, r.stderr)
        rows = self.query(self.proofs, "SELECT P.BQP_No, P.BQP_Memo, I.BQP_CONTENT, "
                                       "I.BQP_DESIGNVALUE, I.BQP_BIDVALUE, I.BQP_SOURCE "
                                       "FROM Bid_QtyProof P JOIN BID_QTYPROOF_INFO I "
                                       "ON I.BQP_NO = P.BQP_No ORDER BY 1")
        self.assertEqual(rows[0], (1, "설계도서 기준 재산출", "철근콘크리트공사 물량", "1,250.5",
                                   "1,180.2", "자체 산출"))
        self.assertEqual(rows[1], (2, "재측정 결과", "토공 물량 재측정", "1,300", "1,210.5",
                                   "현장 실측"))

    def test_a_number_that_is_no_number_refuses_the_file(self):
        before = self.dump(self.proofs)
        path = self.book("proof-texts", edits={(3, 0): "3 OR 1=1"})
        r = self.run_job(self.db, "085", path, "1", "", self.proofs)
        self.assertEqual(r.code, 0)
        self.assert_box(r, WRONG_FORM, caption="Tabwell", icon="none")
        self.assertEqual(self.dump(self.proofs), before)

    def test_a_proof_database_that_does_not_exist(self):
        missing = self.path("work", "proofs-missing.db")
        r = self.run_job(self.db, "085", self.book("proof-texts"), "1", "", missing)
        self.assertEqual(r.code, 0)
        self.assertIn("데이터베이스 파일을 찾을 수 없습니다", r.messages()[0])
        self.assertFalse(os.path.exists(missing))


# ---- Jobs 101 to 107: construction records, staff and sales -----------------------------------

def construction_rows(db, query):
    return query(db, "SELECT BC_SEQ, BC_CODE1, BC_CODE2, BC_CODE3, BC_CONSTNAME, BC_GUBUN, "
                     "BC_TCOST, BC_RATE, BC_DATE, BC_CONRESULT, BC_LEN FROM BID_CONSTRUCTION "
                     "ORDER BY BC_SEQ")


def staff_rows(db, query):
    return query(db, "SELECT * FROM BID_PERSON ORDER BY BP_SEQ")


def sales_rows(title):
    def rows(db, query):
        return query(db, "SELECT BC_SEQ, BC_CODE1, BC_CODE2, BC_CODE3, BC_CONSTNAME, BC_GUBUN, "
                         "BC_RATE, BC_TCOST, BC_DATE FROM BID_SALES WHERE BC_TITLE = ? "
                         "ORDER BY BC_SEQ", title)
    return rows


# Job, sheet, the rows afterwards, what they are read with.
RECORD_JOBS = [
    ("101", "construction", construction_rows, [
        (1, "2", "22", "222", "새빛고 체육관 신축공사", "1", 1234567, 99, "2025-01-31", 1000.5,
         12.345),
        (2, "1", "11", "111", "시도 3호선 포장공사", "2", 2500000, 60, "2024-12-01", 0, 3.5)]),
    ("103", "staff", staff_rows, [
        (1, "2", "22", "221", "한빛초 신축공사", "김하늘", 3, 2, 3),
        (2, "1", "12", "121", "교량 보수공사", "이바다", 1, 4, 1)]),
    ("105", "work-type-sales", sales_rows(1), [
        (1, "2", "21", "211", "행복마을 아파트", "2", 55, 987654321, "2025-03-31"),
        (2, "4", "41", "411", "숲속 근린공원", "1", 100, 12000000, "2024-06-30")]),
    ("107", "industry-sales", sales_rows(2), [
        (1, "3", "0", "0", "2026년 토목건축공사업 매출", "1", 100, 31000000000, "2026-12-31")]),
]

# Asked before a sheet with its heading and no rows empties the job's table.
EMPTY_QUESTIONS = {
    "101": "수행능력 시공실적 자료를 모두 삭제합니다. 계속하시겠습니까?",
    "103": "수행능력 시공인력 자료를 모두 삭제합니다. 계속하시겠습니까?",
    "105": "매출액비중 동일공종그룹 자료를 모두 삭제합니다. 계속하시겠습니까?",
    "107": "매출액비중 해당업종 자료를 모두 삭제합니다. 계속하시겠습니까?",
}

# A second row that fails one look-up: job, sheet, column, value, message after the row number.
INDUSTRY = " 번째 줄의 정확한 업종을 입력해 주시기 바랍니다."
GROUP = " 번째 줄의 정확한 공종그룹을 입력해 주시기 바랍니다."
WORK_TYPE = " 번째 줄의 정확한 공종을 입력해 주시기 바랍니다."
NATIONALITY = " 번째 줄의 정확한 국적을 입력해 주시기 바랍니다."
REFUSALS = [
    ("101", "construction", 0, "없는공사업", INDUSTRY),
    # A group and a work type that exist, but under another industry or group.
    ("101", "construction", 1, "교량", GROUP),
    ("101", "construction", 2, "강교", WORK_TYPE),
    ("101", "construction", 4, "해외", NATIONALITY),
    ("103", "staff", 0, "건축공사", INDUSTRY),
    ("103", "staff", 1, "공원", GROUP),
    ("103", "staff", 2, "아파트", WORK_TYPE),
    ("103", "staff", 5, "3년이상", " 번째 줄의 정확한 등급계수를 입력해 주시기 바랍니다."),
    ("103", "staff", 6, "특급 ", " 번째 줄의 정확한 경려계수를 입력해 주시기 바랍니다."),
    ("103", "staff", 7, "1년 미만", " 번째 줄의 정확한 관리능력계수를 입력해 주시기 바랍니다."),
    ("105", "work-type-sales", 0, "", INDUSTRY),
    ("105", "work-type-sales", 1, "도로", GROUP),
    ("105", "work-type-sales", 2, "학교", WORK_TYPE),
    ("105", "work-type-sales", 4, "", NATIONALITY),
    ("107", "industry-sales", 0, "전기공사업", INDUSTRY),
    ("107", "industry-sales", 2, "국 내", NATIONALITY),
]


class PerformanceRecords(DirectCase):
    def setUp(self):
        super().setUp()
        self.db = self.bid()

    def test_rows_from_xlwt_and_libreoffice(self):
        for job, name, read, expected in RECORD_JOBS:
            for n, source in enumerate((self.book(name), self.fixture(name))):
                with self.subTest(job=job, source=os.path.basename(source)):
                    db = self.bid("records-%s-%d.db" % (job, n))
                    other_sales = self.query(db, "SELECT * FROM BID_SALES WHERE BC_TITLE <> ?",
                                             1 if job == "105" else 2)
                    r = self.run_job(db, job, source)
                    self.assertEqual(r.code, 0, r.stderr)
                    self.assertEqual(r.messages(), [])
                    self.assertEqual(r.of("open-dialog")[0]["filter"],
                                     "모든 Microsoft Office Excel 파일(*.xls;*.xlsx;*.ods)|*.xls;*.xlsx;*.ods")
                    self.assertEqual(read(db, self.query), expected)
                    if job in ("105", "107"):
                        self.assertEqual(self.query(
                            db, "SELECT * FROM BID_SALES WHERE BC_TITLE <> ?",
                            1 if job == "105" else 2), other_sales)

    def test_a_row_failing_a_look_up_leaves_every_table(self):
        before = self.dump(self.db)
        for job, name, col, value, message in REFUSALS:
            with self.subTest(job=job, col=col, value=value):
                # The first row again as the third, with the fault: the row above it was
                # inserted before the refusal.
                rows = [list(sheets.SHEETS[name][r]) for r in (0, 1, 1)]
                rows[2][col] = value
                r = self.run_job(self.db, job, self.book("refused", rows))
                self.assertEqual(r.code, 0, r.stderr)
                self.assert_box(r, "3" + message)
                self.assertEqual(self.dump(self.db), before)

    def test_a_failing_statement_rolls_the_deletion_back(self):
        self.sql(self.db, "CREATE TRIGGER refuse BEFORE INSERT ON BID_PERSON "
                          "WHEN NEW.BP_SEQ = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
        before = self.dump(self.db)
        r = self.run_job(self.db, "103", self.book("staff"))
        self.assertEqual(r.code, 0, r.stderr)
        self.assert_box(r, WRONG_FORM)
        self.assertEqual(self.dump(self.db), before)
        # The transaction is not left open: the database takes the next import.
        self.sql(self.db, "DROP TRIGGER refuse")
        r = self.run_job(self.db, "103", self.book("staff"))
        self.assertEqual(r.messages(), [])
        self.assertEqual(len(staff_rows(self.db, self.query)), 2)

    def test_construction_records_on_an_empty_table(self):
        self.sql(self.db, "DELETE FROM BID_CONSTRUCTION")
        digest = self.digest(self.db)
        # A sheet with its heading only, the deletion confirmed: no statement touches the file
        # (a delete would).
        r = self.run_job(self.db, "101", self.book("heading", sheets.CONSTRUCTION[:1]),
                         answers=["button yes"])
        self.assertEqual((r.code, r.messages()), (0, [EMPTY_QUESTIONS["101"]]), r.stderr)
        self.assertEqual(self.digest(self.db), digest)
        r = self.run_job(self.db, "101", self.book("construction"))
        self.assertEqual([row[0] for row in construction_rows(self.db, self.query)], [1, 2])

    def test_a_failure_names_its_cause_after_the_text(self):
        # The documented text stays; a cause that can be named follows it, and the technical
        # text goes to stderr and the transcript.
        junk = self.path("junk.xls")
        with open(junk, "w") as f:
            f.write("not a workbook")

        def read_only():
            os.chmod(self.db, 0o444)
            return self.book("construction"), "\r데이터베이스 파일이 읽기 전용이라 쓸 수 없습니다.", \
                "readonly database"

        def refused_by_the_database():
            self.sql(self.db, "CREATE TRIGGER refuse BEFORE INSERT ON BID_CONSTRUCTION "
                              "BEGIN SELECT RAISE(ABORT, 'refused here'); END")
            return self.book("construction"), "", "refused here"

        def no_workbook():
            return junk, "", "BOF is missing"

        for case in (read_only, refused_by_the_database, no_workbook):
            with self.subTest(case.__name__):
                self.db = self.bid(case.__name__ + ".db")
                book, cause, detail = case()
                before = self.dump(self.db)
                r = self.run_job(self.db, "101", book, preexec=without_root_overrides)
                self.assertEqual(r.code, 0, r.stderr)
                self.assert_box(r, WRONG_FORM + cause)
                notes = [e["text"] for e in r.of("note")]
                self.assertEqual(len(notes), 1)
                self.assertIn(detail, notes[0])
                self.assertIn(detail, r.stderr)
                self.assertEqual(self.dump(self.db), before)

    def test_a_sheet_without_the_layouts_headers_is_refused_before_anything_is_deleted(self):
        """Another export's sheet, one with the headers in the old documented order, and a
        sheet without a cell: each is refused as the validated imports refuse a sheet of
        another layout, and every table stays."""
        before = self.dump(self.db)
        staff, sales = sheets.STAFF, sheets.WORK_TYPE_SALES
        cases = [
            # The staff sheet writes its industry header with fewer blanks.
            ("101", staff, "A", "업    종", "업        종"),
            ("103", sales, "A", "업        종", "업    종"),
            # The sheet of job 104 read by job 107: the amount is not where 107 reads it.
            ("107", sales, "B", "공 종  그 룹", "공   사   명"),
            ("105", [["업        종", "공 종  그 룹", "공        종", "공   사   명",
                      "국내  / 해외", "지분율", "공사금액", "준공일"]] + sales[1:],
             "F", "지분율", "총 공사 금액"),
            ("105", [], "A", "", "업        종"),
        ]
        for job, rows, letters, found, expected in cases:
            with self.subTest(job=job, found=found):
                path = sheets.write(self.path("other.xls"), rows)
                r = self.run_job(self.db, job, path)
                self.assertEqual(r.code, 0, r.stderr)
                self.assert_box(r, "Excel file을 읽는 도중 에러가 발생했습니다.\r\r1 번째 줄 %s열의 "
                                   "제목(%s)이 불러올 양식의 제목(%s)과 다릅니다.\r현재 입찰 정보로 "
                                   "내보낸 파일인지 확인하여 주십시오." % (letters, found, expected),
                                caption="Excel 불러오기 오류")
                self.assertEqual(self.dump(self.db), before)

    def test_a_sheet_with_the_heading_only_asks_before_it_empties_the_table(self):
        tables = {"101": "SELECT * FROM BID_CONSTRUCTION",
                  "103": "SELECT * FROM BID_PERSON",
                  "105": "SELECT * FROM BID_SALES WHERE BC_TITLE = 1",
                  "107": "SELECT * FROM BID_SALES WHERE BC_TITLE = 2"}
        names = {"101": "construction", "103": "staff", "105": "work-type-sales",
                 "107": "industry-sales"}
        for job, table in tables.items():
            with self.subTest(job=job):
                heading = self.book("heading", sheets.SHEETS[names[job]][:1])
                self.assertTrue(self.query(self.db, table))
                before = self.dump(self.db)
                sales_before = self.query(self.db, "SELECT * FROM BID_SALES WHERE NOT (%s)" %
                                          table.split("WHERE ")[-1]) if "WHERE" in table else []
                for answers in ([], ["button no"]):
                    r = self.run_job(self.db, job, heading, answers=answers)
                    self.assertEqual(r.code, 0, r.stderr)
                    [box] = r.of("message")
                    self.assertEqual((box["caption"], box["text"], box["icon"], box["buttons"],
                                      box["answer"]),
                                     ("경고", EMPTY_QUESTIONS[job], "question", "yesno", "no"))
                    self.assertEqual(self.dump(self.db), before)
                r = self.run_job(self.db, job, heading, answers=["button yes"])
                self.assertEqual((r.code, r.messages()), (0, [EMPTY_QUESTIONS[job]]), r.stderr)
                self.assertEqual(self.query(self.db, table), [])
                # Nothing else went with them.
                name = table.split()[3]
                other = "SELECT * FROM BID_SALES WHERE NOT (%s)" % table.split("WHERE ")[-1] \
                    if "WHERE" in table else None

                def rest(dump):
                    return [line for line in dump.splitlines()
                            if not line.startswith("INSERT INTO %s " % name)]
                self.assertEqual(rest(self.dump(self.db)), rest(before))
                if other:
                    self.assertEqual(self.query(self.db, other), sales_before)
                self.db = self.bid("again-%s.db" % job)

    def test_cancel_and_unreadable_file_end_with_0(self):
        before = self.dump(self.db)
        r = self.run_job(self.db, "101", None)
        self.assertEqual((r.code, r.messages()), (0, []))
        junk = self.path("junk.xls")
        with open(junk, "w") as f:
            f.write("not a workbook")
        r = self.run_job(self.db, "107", junk)
        self.assertEqual(r.code, 0)
        self.assert_box(r, WRONG_FORM)
        self.assertEqual(self.dump(self.db), before)


# ---- Job 163: statement items added in the statement form -------------------------------------

class AddedItems(DirectCase):
    def setUp(self):
        super().setUp()
        self.db = self.bid()

    def max_code(self, part="1"):
        return self.query(self.db, "SELECT MAX(CAST(BD_DetailCd AS INTEGER)) FROM Bid_Detail "
                                   "WHERE BP_Cd = ?", part)[0][0]

    def added(self):
        return self.query(self.db, "SELECT BD_DetailCd, BD_Name, BD_Size, BD_Unit, BD_Qty, "
                                   "BD_MPrice, BD_LPrice, BD_EPrice, BD_Class, BD_Kind, BD_Level, "
                                   "BD_QTYMODIFIED, BD_ITEMMODIFIED, BD_MNEGATIVE, BD_LNEGATIVE, "
                                   "BD_ENEGATIVE, BD_TCost, BD_ACode FROM Bid_Detail "
                                   "WHERE BP_Cd = '1' AND BD_Memo = '내역추가' "
                                   "ORDER BY CAST(BD_DetailCd AS INTEGER)")

    def expected(self, start):
        rows = []
        for n in range(1, 6):
            # Quantity cut to 4 decimals, prices to 1.
            qty = int(1.23456 * n * 10000) / 10000
            price = int(round(1234.56 * n * 100)) // 10 / 10
            rows.append((str(start + 100 * n), "추가항목 %d" % n, "규격 %d" % n, "m", qty, price,
                         99.9, 0.0, "S", "0", 1, "1", "2", "N", "N", "N", 0, ""))
        return rows

    def test_items_from_xlwt_and_libreoffice_and_the_export_shows_them(self):
        for source in (self.book("added-items"), self.fixture("added-items")):
            with self.subTest(source=os.path.basename(source)):
                start = self.max_code()
                other = self.query(self.db, "SELECT * FROM Bid_Detail WHERE BP_Cd = '2'")
                r = self.run_job(self.db, "163", source, "1")
                self.assertEqual(r.code, 0, r.stderr)
                self.assertEqual(r.messages(), [])
                dialog = r.of("open-dialog")[0]
                self.assertEqual((dialog["filename"], dialog["filter"]),
                                 ("입찰내역_", "입찰내역 Excel 파일|입찰내역_*.xls;입찰내역_*.xlsx;입찰내역_*.ods"))
                progress = r.of("progress")
                self.assertEqual(progress[0]["caption"], "입찰내역 데이타 파일을 읽고 있습니다.")
                self.assertEqual(progress[-1]["state"], "close")
                added = self.added()[-5:]
                self.assertEqual([a[:4] for a in added], [e[:4] for e in self.expected(start)])
                self.assertEqual([tuple(round(v, 6) if isinstance(v, float) else v for v in a)
                                  for a in added], self.expected(start))
                codes = [a[0] for a in added]
                self.assertEqual(self.query(
                    self.db, "SELECT BD_DetailCd, BD_ADDQTY FROM Bid_DETAILAddqty "
                             "WHERE BP_Cd = '1' AND BD_DetailCd IN (?, ?, ?, ?, ?) "
                             "ORDER BY 1", *codes), [(c, 0) for c in codes])
                self.assertEqual(self.query(self.db, "SELECT * FROM Bid_Detail WHERE BP_Cd = '2'"),
                                 other)

        out = self.path("out")
        os.makedirs(out)
        r = self.tabwell("105" + self.db, "051", "1", answers=["save " + out + "/"])
        self.assertEqual(r.code, 0, r.stderr)
        [exported] = glob.glob(os.path.join(out, "*.xls"))
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        texts = {sheet.cell_value(r, c) for r in range(sheet.nrows) for c in range(sheet.ncols)}
        for n in range(1, 6):
            self.assertIn("추가항목 %d" % n, texts)

    def test_codes_follow_the_largest_as_a_number(self):
        # As texts "999" would be the largest code.
        self.sql(self.db, "UPDATE Bid_Detail SET BD_DetailCd = '999' "
                          "WHERE BP_Cd = '1' AND BD_DetailCd = '1000001'")
        start = self.max_code()
        r = self.run_job(self.db, "163", self.book("added-items"), "1")
        self.assertEqual(r.code, 0, r.stderr)
        self.assertEqual([a[0] for a in self.added()],
                         [str(start + 100 * n) for n in range(1, 6)])

    def test_cancel_unreadable_file_and_unknown_part_end_with_1(self):
        before = self.dump(self.db)
        r = self.run_job(self.db, "163", None, "1")
        self.assertEqual((r.code, r.messages()), (1, []))
        junk = self.path("junk.xls")
        with open(junk, "w") as f:
            f.write("not a workbook")
        r = self.run_job(self.db, "163", junk, "1")
        self.assertEqual(r.code, 1)
        self.assert_box(r, "지정된 경로의 파일을 찾을 수 없습니다.\r\r다시 한번 확인하고 시도하여 "
                           "주십시오.", caption="실행오류")
        r = self.run_job(self.db, "163", self.book("added-items"), "77")
        self.assertEqual(r.code, 1)
        self.assertEqual(r.messages(), ["해당데이타가 없습니다.(sParam1=163,sParam2=77)"])
        self.assertEqual(self.dump(self.db), before)


if __name__ == "__main__":
    unittest.main()
