"""Jobs 19 and 76: the cost statement and the construction cost statement, printed from a bid
whose statement is small enough to check by hand."""
import re
import sqlite3
import subprocess
import unittest

from harness import needs_tool
from report_runs import ReportCase, refill, run_report

# One part: an item (100, 200, 50 at unit prices 10, 20, 5, increased by 0.5: 5, 10, 2 more),
# a provisional sum, overhead lines at positions 1 to 3, and after the grand total a VAT line
# and a fixed amount.
STATEMENT = """
    INSERT INTO Bid_Part (BP_Cd, BP_GovSupp, BP_GOVSUPP_TYPE) VALUES ('1', 1000, 0);
    INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, BD_SundryPos,
        BD_Name, BD_Qty, BD_MPrice, BD_LPrice, BD_EPrice, BD_MCost, BD_LCost, BD_ECost,
        BD_TCost, BD_SumPQty, BD_EstimateGJ) VALUES
        ('1', '0019', 2, 'G', '6', NULL, 'group', 0, 0, 0, 0, 0, 0, 0, 150, 5, ''),
        ('1', '0001', 2, 'S', '0', NULL, 'item', 1, 10, 20, 5, 100, 200, 50, 350, NULL, ''),
        ('1', '0004', 2, 'S', '4', NULL, 'ps', 1, 0, 0, 0, 0, 0, 0, 1000, NULL, ''),
        ('1', '0010', 1, 'S', '6', '1', '간접재료비', 3.5, 0, 0, 0, 0, 0, 0, 12, 6, ''),
        ('1', '0011', 1, 'S', '6', '2', '산재보험료', NULL, 0, 0, 0, 0, 0, 0, 7, 2, ''),
        ('1', '0012', 1, 'S', '6', '3', '보증수수료', 0.1, 0, 0, 0, 0, 0, 0, 3, 11, ''),
        ('1', '0020', 1, 'S', '6', '6', '부가가치세', 10, 0, 0, 0, 0, 0, 0, 150, 5, 'H'),
        ('1', '0021', 1, 'S', '6', '6', '고정', 0, 0, 0, 0, 0, 0, 0, 20, 7, '');
    INSERT INTO Bid_DETAILAddqty (BP_Cd, BD_DetailCd, BD_ADDQTY) VALUES ('1', '0001', 0.5);
"""
TABLES = ("Bid_Detail", "BID_DETAILADD", "Bid_DETAILAddqty", "Bid_Part", "BID_DETAILNEWREG",
          "BID_SUNDRYINFO")
TITLE = "공 사 원 가 계 산 서"


class CostStatementJobs(ReportCase):
    def bid(self, *options, statement=True):
        db = self.make_bid("bid.db", "--items", "0", "--parts", "1", "--bid-name", "도로공사",
                           "--header", "BI_ConDay=2", "--header", "BI_ADDCOST=5",
                           "--header", "BI_CoName=회사", "--header", "BI_CoRegNo=3148112345",
                           *options)
        refill(db, TABLES, STATEMENT if statement else None)
        return db

    def printed(self, org, db, job, *params):
        """Runs a report job and returns the preview event and the page's text lines."""
        r = run_report(self, db, job, *params, org=org)
        previews = r.of("preview")
        self.assertEqual(len(previews), 1, r.events)
        self.assertEqual(previews[0]["pages"], 1)
        self.assertEqual(previews[0]["title"], TITLE)
        with open(previews[0]["text"], encoding="utf-8") as f:
            lines = f.read().split("\n")
        return previews[0], lines

    def test_standard_statement_prints_every_line_with_its_rate_and_amount(self):
        db = self.bid()
        preview, lines = self.printed("102", db, "019", "1")
        self.assertEqual(preview["report"], "Tqrpt_CostAccount_Ver5")
        self.assertEqual(lines[1:5], [TITLE, "( 입찰자용 )", "공사명", "도로공사"])
        self.assertRuns(
            lines,
            ["직접재료비", "105"],
            ["간접재료비", "12"],  # material lines show no rates
            ["재 료 비", "117"],
            ["직접노무비", "210"],
            ["산재보험료", "직접 노무비의", "0%", "7"],
            ["노 무 비", "217"],
            ["산출경비", "52"],
            ["보증수수료", "공사이행보증서발급수수료 계상", "((재료비+직접노무비+산출경비)*요율",
             " + 5만원)*공사기간{2년}", "0.1%", "3"],
            ["경 비", "55"],
            ["순 공 사 원 가", "389"],
            ["미확정설계공종(PS)", "1,000"],
            ["[총합계]", "1,389"],
            ["부가가치세", "총합계의", "10%", "150"],
            ["고정", "고정금액", "20"],
            ["[도급비계]", "1,559"],
            ["[도급자설치 관급자재대(부가가치세별도)]", "1,000"],
        )

    def test_organisation_10_prints_group_labels_without_amounts(self):
        db = self.bid()
        _, lines = self.printed("110", db, "019", "1")
        self.assertRuns(lines, ["간접재료비", "12", "재 료 비", "직접노무비"],
                        ["산재보험료", "직접 노무비의", "0%", "7", "노 무 비", "산출경비"],
                        ["보증수수료", "0.1%", "3", "경 비", "순 공 사 원 가", "미확정설계공종(PS)"])
        for subtotal in ("117", "217", "55", "389"):
            self.assertNotIn(subtotal, lines)

    def test_judge_way_type_1_prints_the_second_report_with_the_company(self):
        db = self.bid("--judge-way-type", "1")
        preview, lines = self.printed("114", db, "019", "1", "Z")
        self.assertEqual(preview["report"], "Tqrpt_CostAccount_Kepco")
        self.assertIn("(314 - 81 - 12345(회사))", lines)
        self.assertRuns(lines, ["직접재료비+기계경비", "157"], ["직접노무비", "210"],
                        ["직 접 공 사 비", "374"], ["[직접공사비+간접공사비]", "389"],
                        ["[도급금액]", "1,559"])

    def test_organisation_3_prints_the_construction_cost_rows(self):
        db = self.bid()
        preview, lines = self.printed("103", db, "019", "1")
        self.assertEqual(preview["report"], "Tqrep_WONGAPRINTkicox")
        self.assertEqual(lines[1:5], [TITLE, "[ 입 찰 자 용 ]", "공사명", "도로공사"])
        self.assertRuns(
            lines,
            ["순공사원가", "    재료비", "117", "      직접재료비", "105", "      간접재료비",
             "재료비의", "3.5%", "12"],
            ["      산재보험료", "직접노무비의", "7"],
            ["      보증수수료", "물량내역서금액 이상", "0.1%", "3"],
            ["[총합계]", "1,389"],
            ["부가가치세", "총합계의", "10%", "150"],
            ["[도급비계]", "1,559", "[도급자설치 관급자재대(부가가치세별도)]", "1,000"],
        )

    def test_job_76_chooses_rows_and_form_by_organisation(self):
        db = self.bid()
        for org, form, label in (("105", "Tqrep_WONGAPRINTkicox", "공사이행보증서발급수수료 계상"),
                                 ("103", "Tqrep_WONGAPRINTkicox", "물량내역서 금액 이상"),
                                 ("104", "Tqrep_WONGAPRINTshp", "정기안전점검비 계상")):
            with self.subTest(org=org):
                preview, lines = self.printed(org, db, "076", "1")
                self.assertEqual(preview["report"], form)
                self.assertRuns(lines, [TITLE, "[ 입 찰 자 용 ]", "공사명", "도로공사"],
                                ["      보증수수료", label, "0.1%", "3"], ["[도급비계]", "1,559"])

    def test_missing_part_and_missing_rows_show_their_messages(self):
        db = self.bid(statement=False)
        cases = (("105", "019", "0", "두번째 파라미터를 확인하세요!!!\rsParam2="),
                 ("105", "076", "7", "해당데이타가 없습니다.(sParam1=076,sParam2=7)"))
        for org, job, part, message in cases:
            with self.subTest(job=job):
                r = self.tabwell(org + db, job, part)
                self.assertEqual(r.code, 0, r.stderr)
                self.assertEqual(r.messages(), [message])
                self.assertEqual(r.of("preview"), [])

    def test_construction_period_that_is_no_number_stops_before_printing(self):
        db = self.bid("--header", "BI_ConDay=abc")
        r = self.tabwell("105" + db, "019", "1")
        self.assertEqual(r.code, 2)
        self.assertEqual(r.errors(), ["'abc' is not a valid floating point value"])
        self.assertEqual(r.of("preview"), [])

    def test_part_codes_are_compared_as_the_stored_codes(self):
        db = self.bid()
        # An integer text names the part of that number.
        _, lines = self.printed("102", db, "019", "01")
        self.assertRuns(lines, ["간접재료비", "12"], ["부가가치세", "총합계의", "10%", "150"])
        _, lines = self.printed("105", db, "076", "01")
        self.assertRuns(lines, ["      간접재료비", "재료비의", "3.5%", "12"])
        # A code that names no part prints nothing that looks like a statement.
        for job in ("019", "076"):
            for part in ("abc", "9", "1 OR 1=1"):
                with self.subTest(job=job, part=part):
                    r = self.tabwell("102" + db, job, part)
                    self.assertEqual(r.code, 0, r.stderr)
                    self.assertEqual(r.messages(), [
                        "해당데이타가 없습니다.(sParam1=%s,sParam2=%s)" % (job, part)])
                    self.assertEqual(r.of("preview"), [])

    def test_jobs_19_and_76_print_fractional_amounts_alike(self):
        # The statement's first line is a whole number; the amounts after it keep their fractions.
        db = self.bid()
        con = sqlite3.connect(db)
        with con:
            con.execute("UPDATE Bid_Detail SET BD_TCost = 1234.5 WHERE BD_DetailCd = '0010'")
            con.execute("UPDATE Bid_Detail SET BD_TCost = 9446994.5 WHERE BD_DetailCd = '0012'")
        con.close()
        _, job19 = self.printed("102", db, "019", "1")
        self.assertRuns(job19, ["간접재료비", "1,234.5"], ["재 료 비", "1,339.5"])
        self.assertIn("9,446,994.5", job19)
        _, job76 = self.printed("105", db, "076", "1")
        self.assertRuns(job76, ["    재료비", "1,339.5", "      직접재료비", "105"])
        self.assertIn("1,234.5", job76)
        self.assertIn("9,446,994.5", job76)
    @needs_tool("pdftotext")
    def test_a_statement_longer_than_a_page_goes_on_over_the_next(self):
        db = self.bid()
        con = sqlite3.connect(db)
        with con:
            con.executemany(
                "INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, "
                "BD_SundryPos, BD_Name, BD_Qty, BD_MPrice, BD_LPrice, BD_EPrice, BD_MCost, "
                "BD_LCost, BD_ECost, BD_TCost, BD_SumPQty, BD_EstimateGJ) VALUES "
                "('1', ?, 1, 'S', '6', '6', ?, 0, 0, 0, 0, 0, 0, 0, ?, 7, '')",
                [("%04d" % (100 + i), "추가금액%02d" % i, 1000 + i) for i in range(36)])
        con.close()
        r = self.tabwell("102" + db, "019", "1")
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        preview = r.of("preview")[0]
        self.assertEqual(preview["pages"], 2)
        with open(preview["text"], encoding="utf-8") as f:
            dump = [[]]
            for line in f.read().split("\n"):
                if line.startswith("=== page "):
                    dump.append([])
                elif line.strip():
                    dump[-1].append(line)
            dump = dump[1:]
        self.assertEqual(len(dump), 2)
        layout = subprocess.run(["pdftotext", "-layout", preview["pdf"], "-"], check=True,
                                capture_output=True).stdout.decode("utf-8").split("\f")
        squeeze = lambda text: "".join(text.split())
        for number, (texts, drawn) in enumerate(zip(dump, layout), 1):
            drawn_lines = [squeeze(line) for line in drawn.split("\n") if line.strip()]
            for text in texts:
                with self.subTest(page=number, text=text):
                    self.assertTrue(any(squeeze(text) in line for line in drawn_lines))
            # The heading repeats on every page.
            self.assertIn(squeeze(TITLE), squeeze(drawn))
        self.assertIn("[도급자설치 관급자재대(부가가치세별도)]", dump[1])
        self.assertIn("추가금액35", dump[1])
        self.assertIn("추가금액00", dump[0])
        # Every word lies inside the frame of its page's detail band (page 1 below the title).
        for number, band_top in ((1, 10 + 22.2 + 8.6), (2, 10 + 22.2)):
            html = subprocess.run(["pdftotext", "-f", str(number), "-l", str(number), "-bbox",
                                   preview["pdf"], "-"], check=True,
                                  capture_output=True).stdout.decode("utf-8")
            for m in re.finditer(r'<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" '
                                 r'yMax="([\d.]+)">([^<]*)</word>', html):
                top, bottom = float(m.group(1)) * 25.4 / 72, float(m.group(2)) * 25.4 / 72
                if top > band_top:
                    self.assertLess(bottom, band_top + 235.8, (number, m.group(3)))
                    continue
                self.assertLess(bottom, band_top + 0.5, (number, m.group(3)))


if __name__ == "__main__":
    unittest.main()
