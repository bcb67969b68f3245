"""Subcontract cost statements (jobs 129, 131, 153) and subcontract plans (jobs 99, 116, 127,
128, 152, 154) end to end: the form each job and organisation gets, the texts of the rendered
pages, the sums and ratios checked against sqlite3 on the same bid, and the no-data messages."""
import datetime
import sqlite3

from report_runs import ReportCase, dump_lines, refill, run_report

# Work part 1: a group and five items (four taken into the subcontract), an overhead line at position
# 1; work part 2: one item. Item 0002 is priced exactly at its design price, 0003 has no bid price,
# 0004 no subcontract price, 0005 is not taken into the subcontract.
STATEMENT = """
    INSERT INTO Bid_Part (BP_Cd, BP_Name) VALUES ('1', '토목공사'), ('2', '건축공사');
    INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, BD_SundryPos,
        ED_NUM, BD_Name, BD_Size, BD_Unit, BD_Qty, BD_MPrice, BD_LPrice, BD_EPrice, BD_TPrice,
        BD_MCost, BD_LCost, BD_ECost, BD_TCost, BD_MsPrice, BD_LsPrice, BD_EsPrice, BD_TsPrice,
        BD_SumPQty, BD_EstimateGJ, BD_SUBCONT) VALUES
        ('1', '0000', 1, 'G', '0', NULL, '', '토공', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0,
         0, 0, 0, 0, 1, '', 0),
        ('1', '0001', 2, 'S', '0', NULL, '1', '흙깎기', '보통토사', 'M3', 10, 1, 1, 1, 3,
         10, 10, 10, 30, 2, 1, 1, 4, 1, '1', 1),
        ('1', '0002', 2, 'S', '0', NULL, '2', '되메우기', '', 'M3', 50, 3, 2, 2, 7,
         150, 100, 100, 350, 3, 2, 2, 7, 1, '2', 1),
        ('1', '0003', 2, 'S', '7', NULL, '3', '잔토처리', '', '식', 1, 0, 0, 0, 0,
         0, 0, 0, 0, 0, 0, 0, 0, 1, '3', 1),
        ('1', '0004', 2, 'S', '0', NULL, '4', '다짐', '', 'M2', 10, 4, 4, 1, 9,
         40, 40, 10, 90, 5, 4, 1, 10, 1, '2', 1),
        ('1', '0005', 2, 'S', '0', NULL, '5', '측량', '', '식', 1, 100, 0, 0, 100,
         100, 0, 0, 100, 100, 0, 0, 100, 1, '', 0),
        ('1', '0010', 1, 'S', '6', '1', '', '간접재료비', '', '', 3.5, 0, 0, 0, 0,
         0, 0, 0, 12, 0, 0, 0, 0, 6, '', 0),
        ('2', '0101', 2, 'S', '0', NULL, '1', '철근가공', '', 'TON', 2, 10, 0, 0, 10,
         20, 0, 0, 20, 12, 0, 0, 12, 1, '1', 1);
    INSERT INTO BID_SUBCONTRACT (BP_Cd, BD_DetailCd, BD_QTY, BD_SUBMPRICE, BD_SUBLPRICE,
        BD_SUBEPRICE, BD_SUBTPRICE, BD_SUBMCOST, BD_SUBLCOST, BD_SUBECOST, BD_SUBTCOST) VALUES
        ('1', '0000', 0, 0, 0, 0, 0, 0, 0, 0, 0),
        ('1', '0001', 10, 1, 1, 0, 2, 10, 10, 0, 20),
        ('1', '0002', 50, 3, 2, 2, 7, 150, 100, 100, 350),
        ('1', '0003', 1, 5, 0, 0, 5, 0, 0, 0, 0),
        ('1', '0004', 10, 0, 0, 0, 0, 0, 0, 0, 0),
        ('1', '0005', 1, 90, 0, 0, 90, 90, 0, 0, 90),
        ('2', '0101', 2, 8, 0, 0, 8, 16, 0, 0, 16);
    INSERT INTO BID_INDUSTRY (BD_INDUSTRYCODE, BD_INDUSTRYNAME, BD_WEIGHTORDER) VALUES
        ('B02', '철근콘크리트공사업', 2), ('A01', '토공사업', 1), ('0000', '기타', 0);
    INSERT INTO BID_INDUSTRYDETAIL (BP_Cd, BD_DetailCd, BD_INDUSTRYCODE, BD_INDUSTRYNAME,
        BD_WEIGHTORDER) VALUES ('1', '0001', 'A01', '토공사업', 1),
        ('1', '0002', 'A01', '토공사업', 1);
    INSERT INTO BID_INDUSTRYPARTSPEC (BD_INDUSTRYCODE, BP_Cd, BD_DetailCd, BD_QTY, BD_SUBMPRICE,
        BD_SUBLPRICE, BD_SUBEPRICE, BD_SUBTPRICE, BD_SUBMCOST, BD_SUBLCOST, BD_SUBECOST,
        BD_SUBTCOST) VALUES
        ('A01', '1', '0001', 10, 1, 1, 0, 2, 10, 10, 0, 20),
        ('A01', '1', '0002', 50, 3, 2, 2, 7, 150, 100, 100, 350),
        ('B02', '2', '0101', 2, 8, 0, 0, 8, 16, 0, 0, 16);
    INSERT INTO BID_INDUSTRYINVERST (BD_INDUSTRYCODE, BD_INVMCOST, BD_INVLCOST, BD_INVECOST,
        BD_INVESTCOST) VALUES ('A01', 100, 100, 100, 300);
    INSERT INTO BID_COSTACOUNT (BD_INDUSTRYCODE, BD_DetailCd, BC_SURCOST, BC_TCOST, BC_SUBTCOST)
        VALUES ('A01', '0010', 10, 12, 9);
"""
TABLES = ("Bid_Detail", "BID_DETAILADD", "Bid_DETAILAddqty", "Bid_Part", "BID_DETAILNEWREG",
          "BID_SUBCONTRACT", "BID_INDUSTRY", "BID_INDUSTRYDETAIL", "BID_INDUSTRYPARTSPEC",
          "BID_INDUSTRYINVERST", "BID_COSTACOUNT", "BID_SUNDRYINFO")
BID_NAME = "하천정비공사"
CONST_CD = "2026-0815"
COMPANY = "(주)한결건설"


def amount(value):
    """An amount grouped by thousands, whole numbers without decimals."""
    value = float(value)
    return "{:,.0f}".format(value) if value == int(value) else "{:,}".format(value)


def sqlite_ratio(con, x, y, suffix="%"):
    """x / y * 100 rounded by sqlite3 and written as Python writes that number."""
    if not y:
        return "0" + suffix
    (r,) = con.execute("SELECT ROUND(?, 3)", (float(x) / float(y) * 100,)).fetchone()
    return ("0" if r == 0 else repr(r)) + suffix


class SubcontractCase(ReportCase):
    def bid(self, statement=True):
        db = self.make_bid("bid.db", "--items", "0", "--parts", "1", "--bid-name", BID_NAME,
                           "--header", "BI_ConstCd=" + CONST_CD, "--header",
                           "BI_CoName=" + COMPANY)
        refill(db, TABLES, STATEMENT if statement else None)
        return db

    def run_job(self, db, org, job, *params):
        return run_report(self, db, job, *params, org=org)

    def printed(self, db, org, job, *params):
        """The preview event and the text dump's lines of a job that must print."""
        r = self.run_job(db, org, job, *params)
        self.assertEqual(r.messages(), [])
        [preview] = r.of("preview")
        return preview, dump_lines(preview)


class CostStatements(SubcontractCase):
    def test_form_by_job_and_organisation(self):
        db = self.bid()
        cases = (("129", "105", "Tqrep_IndWONGAPRINTDoc", "하도급계약 공사비산출서", "하도급계약 건명"),
                 ("131", "102", "Tqrep_IndkongsabiHipass", "하도급계약 공사비산출서", "하도급계약 건명"),
                 ("131", "110", "Tqrep_IndkongsabiHipass", "하도급계약 공사비산출서", "하도급계약 건명"),
                 ("131", "105", "Tqrep_IndWONGAPRINTDocppsinv", "하도급계획심사업종 공사비산출서",
                  "하도급계획심사업종명"),
                 ("131", "111", "Tqrep_IndWONGAPRINTDocppsinv", "하도급계획심사업종 공사비산출서",
                  "하도급계획심사업종명"),
                 ("153", "103", "Tqrep_IndkongsabiHipass", "하도급계약 공사비산출서", "하도급계약 건명"))
        for job, org, form, title, caption in cases:
            with self.subTest(job=job, org=org):
                preview, lines = self.printed(db, org, job, "1", "A01", "토공 하도급")
                self.assertEqual(preview["report"], form)
                self.assertEqual(preview["title"], title)
                self.assertEqual(preview["pages"], 1)
                self.assertRuns(lines, [title, "공 사 명", caption, BID_NAME, "토공 하도급"],
                                ["구  분", "산출근거", "요율", "입찰금액", "하도급금액"])

    def test_total_rows_against_sqlite(self):
        db = self.bid()
        with sqlite3.connect(db) as con:
            # [계]: the cut amounts of the industry's items plus its overhead lines at 1 to 3.
            (items,) = con.execute(
                "SELECT SUM(CAST(S.BD_QTY * D.BD_MPrice AS INTEGER) + CAST(S.BD_QTY * D.BD_LPrice "
                "AS INTEGER) + CAST(S.BD_QTY * D.BD_EPrice AS INTEGER)), SUM(S.BD_SUBTCOST) FROM "
                "BID_INDUSTRYPARTSPEC S JOIN Bid_Detail D USING (BP_Cd, BD_DetailCd) WHERE "
                "S.BD_INDUSTRYCODE = 'A01'").fetchall()
            (overhead,) = con.execute(
                "SELECT BC_TCOST, BC_SUBTCOST FROM BID_COSTACOUNT WHERE BD_INDUSTRYCODE = 'A01'"
            ).fetchall()
        con.close()
        total = (items[0] + overhead[0], items[1] + overhead[1])
        _, lines = self.printed(db, "105", "131", "1", "A01", "토공")
        self.assertRuns(lines, ["간접재료비", "재료비의", "3.5%", "12", "9"],
                        ["[계]", amount(total[0]), amount(total[1])])
        # The contract statement of organisation 2 labels code 6 too, from its own label set.
        _, lines = self.printed(db, "102", "129", "1", "A01", "토공")
        self.assertRuns(lines, ["[계]", amount(total[0]), amount(total[1])])

    def test_no_data_messages(self):
        db = self.bid()
        for job, part, industry in (("129", "9", "A01"), ("131", "1", "Z99"),
                                    ("153", "1 OR 1=1", "A01")):
            with self.subTest(job=job, part=part, industry=industry):
                r = self.run_job(db, "103", job, part, industry, "x")
                self.assertEqual(r.messages(), ["해당데이타가 없습니다.(sParam2=%s,sParam3=%s)"
                                                % (part, industry)])
                self.assertEqual(r.of("preview"), [])


class PartPlans(SubcontractCase):
    """Job 99: the plan of a part in the forms of organisations 2, 3 and 7."""

    def expected_items(self, db):
        with sqlite3.connect(db) as con:
            rows = con.execute(
                "SELECT D.BD_DetailCd, D.BD_TPrice, D.BD_TsPrice, S.BD_SUBTPRICE, D.BD_TCost, "
                "S.BD_SUBTCOST FROM BID_SUBCONTRACT S JOIN Bid_Detail D USING (BP_Cd, "
                "BD_DetailCd) WHERE D.BP_Cd = '1' AND D.BD_SUBCONT = 1 ORDER BY "
                "D.BD_DetailCd").fetchall()
            out = {}
            for code, tprice, tsprice, subprice, tcost, subcost in rows:
                out[code] = {
                    "unit": sqlite_ratio(con, subprice, tprice),
                    "amount": sqlite_ratio(con, subcost, tcost),
                    "design": sqlite_ratio(con, subprice, tsprice),
                }
            sums = con.execute(
                "SELECT SUM(D.BD_TPrice), SUM(S.BD_SUBTPRICE), SUM(D.BD_TCost), "
                "SUM(S.BD_SUBTCOST), SUM(D.BD_TsPrice) FROM BID_SUBCONTRACT S JOIN Bid_Detail D "
                "USING (BP_Cd, BD_DetailCd) WHERE D.BP_Cd = '1' AND D.BD_SUBCONT = 1").fetchone()
        con.close()
        return out, [amount(s) for s in sums]

    def test_organisation_2(self):
        db = self.bid()
        ratios, (tprice, subprice, tcost, subcost, _) = self.expected_items(db)
        # The cases the fixture holds: a third, exactly equal prices, zero denominators, zero.
        self.assertEqual([ratios[c]["unit"] for c in ("0001", "0002", "0003", "0004")],
                         ["66.667%", "100.0%", "0%", "0%"])
        preview, lines = self.printed(db, "102", "099", "1")
        self.assertEqual(preview["report"], "Tu_rep_BidSubCont")
        self.assertEqual(preview["title"], "하 도 급 계 획 서")
        self.assertEqual(preview["pages"], 1)
        today = datetime.date.today()
        self.assertRuns(
            lines, ["하 도 급 계 획 서", "( 토목공사 )", "공 사 명 :", BID_NAME],
            ["하도급 시공금액 세부내역", "하도급 금액 :", subcost + " 원"],
            ["1", "흙깎기", "보통토사", "10", "3", "30", "2", "20", ratios["0001"]["unit"],
             ratios["0001"]["amount"]],
            ["2", "되메우기", "50", "7", "350", "7", "350", "100.0%", "100.0%"],
            ["3", "잔토처리", "1", "0", "0", "5", "0", "0%", "0%"],
            ["계", tprice, tcost, subprice, subcost],
            ["종합심사낙찰제심사세부기준 제9조제5항 및 제6항에 의거 상기와 같이 하도급계획서를 제출합니다.",
             "%d    년    %d     월    %d     일" % (today.year, today.month, today.day)],
            ["한국수자원공사 사장 귀하", "%s( %s )" % (BID_NAME, CONST_CD), "- 1", COMPANY])
        self.assertNotIn("측량", lines)  # not taken into the subcontract
        self.assertNotIn("철근가공", lines)  # another part

    def test_organisations_3_and_7(self):
        db = self.bid()
        ratios, (tprice, subprice, _, subcost, tsprice) = self.expected_items(db)
        preview, lines = self.printed(db, "103", "099", "1")
        self.assertEqual(preview["report"], "Tu_rep_BidSub_H")
        self.assertRuns(
            lines,
            ["1", "흙깎기", "4", "3", "2", ratios["0001"]["design"], ratios["0001"]["unit"]],
            ["2", "되메우기", "7", "7", "7", "100.0%", "100.0%"],
            ["2", "다짐", "10", "9", "0", "0%", "0%"],
            ["계", tsprice, tprice, subprice],
            ["종합심사낙찰제 특례 운용기준 제11조제4항에 의거 상기와 같이 하도급계획서를 제출합니다."])
        self.assertNotIn("하도급 금액 :", lines)
        preview, lines = self.printed(db, "107", "099", "1")
        self.assertEqual(preview["report"], "Tu_rep_BidSub_KR")
        self.assertRuns(
            lines, ["하도급 금액 :", subcost + " 원"],
            ["0001", "흙깎기", "보통토사", "10", "4", "3", "2", "20", ratios["0001"]["design"],
             ratios["0001"]["unit"]],
            ["한국철도시설공단 종합심사낙찰제 특례 운용기준 제5조제1항제5호에 따라, 하도급계획서를 "
             "위와 같이 제출합니다."])
        self.assertIn("한국철도시설공단 이사장 귀하", lines)

    def test_a_few_hundred_items_go_on_over_the_pages(self):
        db = self.bid()
        with sqlite3.connect(db) as con:
            con.executemany(
                "INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, "
                "BD_Name, BD_Qty, BD_TPrice, BD_TCost, BD_TsPrice, BD_EstimateGJ, BD_SUBCONT) "
                "VALUES ('1', ?, 2, 'S', '0', ?, 1, ?, ?, ?, '1', 1)",
                [("1%03d" % i, "추가항목%03d" % i, 100 + i, 100 + i, 120 + i) for i in range(300)])
            con.executemany(
                "INSERT INTO BID_SUBCONTRACT (BP_Cd, BD_DetailCd, BD_QTY, BD_SUBTPRICE, "
                "BD_SUBTCOST) VALUES ('1', ?, 1, ?, ?)",
                [("1%03d" % i, 80 + i, 80 + i) for i in range(300)])
            sums = con.execute(
                "SELECT SUM(D.BD_TPrice), SUM(D.BD_TCost), SUM(S.BD_SUBTPRICE), "
                "SUM(S.BD_SUBTCOST) FROM BID_SUBCONTRACT S JOIN "
                "Bid_Detail D USING (BP_Cd, BD_DetailCd) WHERE D.BP_Cd = '1' AND "
                "D.BD_SUBCONT = 1").fetchone()
        con.close()
        r = self.run_job(db, "102", "099", "1")
        [preview] = r.of("preview")
        with open(preview["text"], encoding="utf-8") as f:
            pages = [p.split("\n") for p in f.read().split("=== page ")[1:]]
        # Page 1 holds 16 rows of 8 mm under the title (the 4 items of the fixture first), the
        # others 20; the last 8 rows leave room for the 66 mm of the summary.
        self.assertEqual(preview["pages"], 16)
        self.assertEqual(len(pages), 16)
        self.assertEqual([sum(l.startswith("추가항목") for l in p) for p in pages],
                         [12] + [20] * 14 + [8])
        for number, lines in enumerate(pages, 1):
            with self.subTest(page=number):
                self.assertIn("세부공종명", lines)
                self.assertIn("- %d" % number, lines)
                self.assertIn(COMPANY, lines)
        names = [l for p in pages for l in p if l.startswith("추가항목")]
        self.assertEqual(names, ["추가항목%03d" % i for i in range(300)])
        self.assertEqual(sum(p.count("계") for p in pages), 1)
        self.assertRuns(pages[-1], ["계"] + [amount(v) for v in sums])
        self.assertIn(amount(sums[3]) + " 원", pages[0])

    def test_other_organisations_and_no_data(self):
        db = self.bid()
        for org in ("104", "105", "106"):
            with self.subTest(org=org):
                r = self.run_job(db, org, "099", "1")
                self.assertEqual(r.messages(), ["관리자에게 문의"])
                self.assertEqual(r.of("preview"), [])
        r = self.run_job(db, "101", "099", "1")
        self.assertEqual((r.messages(), r.of("preview")), (["관리자에게 문의"], []))
        for org in ("108", "113"):
            with self.subTest(org=org):
                r = self.run_job(db, org, "099", "1")
                self.assertEqual((r.messages(), r.of("preview")), ([], []))
        for part in ("9", "1 OR 1=1"):
            r = self.run_job(db, "102", "099", part)
            self.assertEqual((r.messages(), r.of("preview")), (["데이타가 없습니다."], []))


class OtherPlans(SubcontractCase):
    def test_management_plan_of_organisation_1(self):
        db = self.bid()
        with sqlite3.connect(db) as con:
            direct, = con.execute(
                "SELECT SUM(BD_MCost + BD_LCost + BD_ECost) FROM Bid_Detail WHERE BD_Class = 'S' "
                "AND BD_Kind IN ('0', '7')").fetchone()
            sub, = con.execute("SELECT SUM(BD_SUBMCOST + BD_SUBLCOST + BD_SUBECOST) FROM "
                               "BID_SUBCONTRACT WHERE BD_QTY > 0").fetchone()
            ratio, = con.execute("SELECT ROUND(? * 100.0 / ?, 4)", (sub, direct)).fetchone()
            sums = con.execute("SELECT SUM(S.BD_SUBTCOST), SUM(D.BD_TCost) FROM BID_SUBCONTRACT "
                               "S JOIN Bid_Detail D USING (BP_Cd, BD_DetailCd)").fetchone()
        con.close()
        preview, lines = self.printed(db, "101", "116")
        self.assertEqual(preview["report"], "Tu_rep_BidSubContjongbid3")
        self.assertEqual(preview["title"], "하도급관리 계획서")
        self.assertRuns(lines, ["입찰금액 (전체)", "입찰금액 (하도급)", "하도급비율",
                                amount(direct), amount(sub), "%g%%" % ratio])
        # The group carries only its name; items their prices; the closing row the sums.
        self.assertRuns(lines, ["0000", "토공", "0001", "1", "흙깎기", "10", "1", "1", "1", "1",
                                "1", "0", "30", "20"],
                        ["0101", "1", "철근가공", "2", "10", "0", "0", "8", "0", "0", "20", "16"])
        self.assertIn("계", [l.strip() for l in lines])
        self.assertRuns(lines, [amount(sums[1]), amount(sums[0])], ["조  달  청  장  귀하"])
        for org in ("102", "105"):
            r = self.run_job(db, org, "116")
            self.assertEqual((r.messages(), r.of("preview")), ([], []))

    def test_management_ratio_below_one_and_at_zero(self):
        db = self.bid()
        # Direct cost 590; the subcontracted cost is that of the rows with a positive quantity.
        for update, ratio in (("UPDATE BID_SUBCONTRACT SET BD_SUBMCOST = 0, BD_SUBLCOST = 0, "
                               "BD_SUBECOST = 0", "0%"),
                              ("UPDATE BID_SUBCONTRACT SET BD_QTY = 0 WHERE BD_DetailCd <> '0001'",
                               None),
                              ("UPDATE BID_SUBCONTRACT SET BD_SUBMCOST = 3, BD_SUBLCOST = 0 "
                               "WHERE BD_DetailCd = '0001'", None)):
            with sqlite3.connect(db) as con:
                con.execute(update)
                if ratio is None:
                    sub, = con.execute("SELECT SUM(BD_SUBMCOST + BD_SUBLCOST + BD_SUBECOST) FROM "
                                       "BID_SUBCONTRACT WHERE BD_QTY > 0").fetchone()
                    r, = con.execute("SELECT ROUND(? * 100.0 / 590, 4)", (sub,)).fetchone()
                    ratio = "%g%%" % r
            con.close()
            with self.subTest(ratio=ratio):
                _, lines = self.printed(db, "101", "116")
                self.assertRuns(lines, ["하도급비율", "590"])
                self.assertIn(ratio, lines)
        self.assertEqual(ratio, "0.5085%")  # 3 of 590: written with its leading zero

    def test_management_plan_without_rows(self):
        db = self.bid(statement=False)
        r = self.run_job(db, "101", "116")
        self.assertEqual((r.messages(), r.of("preview")), (["데이타가 없습니다."], []))

    def test_trade_statement(self):
        db = self.bid()
        # Every organisation's statement is the plan review trade's, as the job table names it.
        for job, org in (("127", "105"), ("152", "101"), ("127", "101"), ("152", "105")):
            with self.subTest(job=job, org=org):
                preview, lines = self.printed(db, org, job, "A01", "토공사업 하도급")
                self.assertEqual(preview["report"], "Tu_rep_BidINDSubContMAKE")
                self.assertEqual(preview["title"], "하도급계획심사업종 내역서")
                self.assertEqual(lines[:2], ["하도급계획심사업종 내역서", "공  사  명 :"])
                self.assertRuns(lines, ["하도급계획심사업종명 :", "토공사업 하도급"])
                # 0001: 10 × (1, 1, 1); 0002: 50 × (3, 2, 2).
                self.assertRuns(lines, ["토목공사", "흙깎기", "보통토사", "M3", "10", "1", "10",
                                        "1", "10", "1", "10", "3", "30", "1", "10", "1", "10",
                                        "0", "0", "2", "20"],
                                ["하도급계약별 직접공사비 합계", "160", "110", "110", "380", "160",
                                 "110", "100", "370"])
        r = self.run_job(db, "105", "127", "Z99", "x")
        self.assertEqual((r.messages(), r.of("preview")), (["데이타가 없습니다."], []))

    def test_trade_statement_lists_parts_in_number_order(self):
        # The work sections coded "9" and "10" follow section "1" by number, though "10" sorts
        # before "9" as a text; sections "3" and "4" order alike either way.
        for parts in (("9", "10"), ("3", "4")):
            with self.subTest(parts=parts):
                db = self.bid()
                with sqlite3.connect(db) as con:
                    for i, part in enumerate(parts):
                        name = "항목" + part
                        con.execute("INSERT INTO Bid_Part (BP_Cd, BP_Name) VALUES (?, ?)",
                                    (part, "공사" + part))
                        con.execute("INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, "
                                    "BD_Class, BD_Kind, BD_Name, BD_Unit, BD_Qty, BD_MPrice) "
                                    "VALUES (?, ?, 2, 'S', '0', ?, 'M', 1, 1)",
                                    (part, "000" + str(i), name))
                        con.execute("INSERT INTO BID_INDUSTRYPARTSPEC (BD_INDUSTRYCODE, BP_Cd, "
                                    "BD_DetailCd, BD_QTY) VALUES ('A01', ?, ?, 1)",
                                    (part, "000" + str(i)))
                _, lines = self.printed(db, "105", "127", "A01", "토공사업 하도급")
                names = [line for line in lines if line in ("흙깎기", "항목" + parts[0],
                                                            "항목" + parts[1])]
                self.assertEqual(names, ["흙깎기", "항목" + parts[0], "항목" + parts[1]])

    def test_industry_plans(self):
        db = self.bid()
        # A01: 380 of items + 12 overhead, contracted 370 + 9; B02: 20, contracted 16.
        cases = (("128", "105", "Tu_rep_BidINDPlanfrm", True, 392),
                 ("128", "102", "Trep_BidINDEXkrONLYPlan", False, 392),
                 ("154", "105", "Trep_BidINDEXkrONLYPlan", False, 392 + 50))
        with sqlite3.connect(db) as con:
            con.execute("INSERT INTO BID_DETAILNEWREG (BP_Cd, BD_DetailCd, BD_MPrice, BD_LPrice,"
                        " BD_EPrice) VALUES ('1', '0002', 1, 0, 0)")
            ratio_a = sqlite_ratio(con, 379, 392, "")
            ratio_b = sqlite_ratio(con, 16, 20, "")
            ratio_t = sqlite_ratio(con, 395, 412, "")
        con.close()
        for job, org, form, with_ratio, bid_a in cases:
            with self.subTest(job=job, org=org):
                preview, lines = self.printed(db, org, job)
                self.assertEqual(preview["report"], form)
                self.assertEqual(preview["title"], "하도급 계획서")
                first = ["1", "토공사업", amount(bid_a), "379"] + ([ratio_a] if with_ratio else [])
                second = ["2", "철근콘크리트공사업", "20", "16"] + ([ratio_b] if with_ratio else [])
                total = ["합계", amount(bid_a + 20), "395"] + ([ratio_t] if with_ratio else [])
                self.assertRuns(lines, ["하도급 시공금액", CONST_CD, BID_NAME, "395 원"], first,
                                second, total)
                self.assertNotIn("기타", lines)
        with sqlite3.connect(db) as con:
            con.execute("DELETE FROM BID_INDUSTRY")
        con.close()
        r = self.run_job(db, "105", "128")
        self.assertEqual((r.messages(), r.of("preview")), (["데이타가 없습니다."], []))


if __name__ == "__main__":
    import unittest
    unittest.main()
