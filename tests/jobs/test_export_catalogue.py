"""Statement exports of the catalogue end to end: the statements split by work category with
their marks of origin and subtotals (jobs 95 and 160), the subcontract and industry statements,
the subcontract cost statement, the variants of the bid statement, the survey sheets and the
blank form. The written workbooks are read by xlrd and opened by LibreOffice."""
import csv
import os
import shutil
import subprocess
import unittest

from statement_fixtures import (BID_NAME, CLOSING, GREY25, INDUSTRY, REG_TEXT, ROUND_TRIPS,
                                STAMP, TEXT_FORMAT, ExportCase, Workbook, exported_sheet,
                                keep_two_categories, query, sql, statement_bid, statement_rows)

CATEGORY_HEADERS = ["순번", "공종명", "규격", "단위", "설계수량", "증감수량", "재료비단가",
                    "노무비단가", "경비단가", "합계단가", "재료비", "노무비", "경비", "합 계",
                    "비  고", "세부공종구분", "원설계코드"]
PRICE_HEADERS = CATEGORY_HEADERS[6:14]
FAILED = " Data를 Excel로 내보내기 작업이 실패하였습니다.\r"
BID_GRID = "입찰내역을 나타내는 그리드에 문제가 있습니다."
SEVEN_DECIMALS = '#,##0.#######;-#,##0.#######;"";@'


class CategoryStatements(ExportCase):
    def test_job_95_layout_formats_and_marks_of_origin(self):
        db = statement_bid(self, "--judge-way", "6")
        r, s = self.export(db, "095", "1")
        self.assert_dialog(r, "sdlg_Bid_Bu", "입찰내역_" + BID_NAME + "_건축공사.xls")
        self.assertEqual(self.captions(r), {"입찰내역 데이타 엑셀 내보내기"})
        self.assertEqual(r.messages(), [])
        self.assertEqual(s.headers(), CATEGORY_HEADERS)
        self.assertEqual(s.widths(), [2048, 7168, 5120, 1536, 3072, 3072] + [3584] * 8 +
                         [6400, 3584, 4608])
        self.assertEqual(s.sheet.colinfo_map[100].width, 0)
        self.assertEqual(s.sheet.rowinfo_map[0].height, 340)

        rows = statement_rows(db)
        self.assertEqual(s.sheet.nrows, len(rows) + 2)  # header, rows, closing line
        self.assertEqual(s.column(0)[:-1], [row[0] for row in rows])
        self.assertEqual(s.column(100)[:-1], [STAMP] * len(rows))
        self.assertEqual(s.row(s.sheet.nrows - 1)[0], CLOSING)

        heading = s.row(1)
        self.assertEqual(heading[:4], ["1000001", "가설공사", "", ""])
        self.assertEqual(heading[4:14], [0.0] * 10)
        item = s.row([row[0] for row in rows].index("1000004") + 1)
        self.assertEqual(item[:6], ["1000004", "액체방수", "2차", "M2", 1992.92, 0.00001])
        self.assertEqual(item[14:17], ["물량내역수정 허용 공종(수량,단가)", "표준시장단가",
                                       "1-1000004"])
        r4 = [row[0] for row in rows].index("1000004") + 1
        self.assertEqual(s.yellow_columns(r4), [5, 6, 7, 8])
        self.assertEqual(s.fill(0, 0), GREY25)
        self.assertEqual(s.number_format(r4, 4), SEVEN_DECIMALS)
        self.assertEqual(s.number_format(r4, 10), '#,###;-#,###;"";@')
        self.assertEqual(s.number_format(r4, 14), TEXT_FORMAT)

    def test_organisation_and_judge_way_variants(self):
        cases = [  # organisation, judge way, extra header, quantity change width
            ("110", "6", ["구분"], 3072),
            ("112", "6", ["구분"], 3072),
            ("105", "5", [], 0),
            ("105", "13", [], 0),
            ("113", "7", [], 0),
        ]
        for org, way, extra, change_width in cases:
            with self.subTest(org=org, judge_way=way):
                db = statement_bid(self, "--judge-way", way, name="bid%s%s.db" % (org, way))
                _, s = self.export(db, "095", "1", org=org)
                headers = CATEGORY_HEADERS + extra
                if org == "113":
                    # The labour ratio, kept as the material price, is what its import reads.
                    headers = headers[:6] + ["노무비비율(%)"] + headers[7:]
                self.assertEqual(s.headers(), headers)
                self.assertEqual(s.widths()[5], change_width)
                data = range(1, s.sheet.nrows - 1)
                if org == "110":
                    # The number stands where the sequence would, and the row kind follows.
                    self.assertEqual(set(s.column(0)[:-1]), {REG_TEXT})
                    kinds = dict(zip([row[0] for row in statement_rows(db)], s.column(17)))
                    self.assertEqual((kinds["1000001"], kinds["1000004"]), ("공종", "내역"))
                if org == "112":
                    self.assertTrue(set(s.column(17)[:-1]) <= {"공동주택", "업무근생",
                                                               "지하주차장", ""})
                    self.assertIn("업무근생", s.column(17))
                if org == "113":
                    # Material and expense stay empty; the ratio and labour are kept.
                    for r in data:
                        self.assertEqual([s.row(r)[c] for c in (8, 10, 12)], [0.0] * 3)
                    self.assertTrue(any(s.row(r)[6] for r in data))
                    self.assertTrue(any(s.row(r)[7] for r in data))

    def test_remarks_of_provisional_sums_by_ordering_organisation(self):
        cases = [  # ordering organisation, kind, remark of item 1000006 (no code)
            ("102", "8", "TAB(PS/입력불가)"),
            ("102", "9", "설치-완제품비(PS/입력불가)"),
            ("102", "10", "임목폐기물(PS/입력불가)"),
            ("102", "11", "안전관리비(입력불가)"),
            ("102", "17", "품질관리비(입력불가)"),
            ("101", "9", "안전관리비(입력불가)"),
            ("101", "18", "품질관리비(입력불가)"),
            ("101", "8", ""),
        ]
        dbs = {}
        for order_org, kind, remark in cases:
            with self.subTest(order_org=order_org, kind=kind):
                if order_org not in dbs:
                    dbs[order_org] = statement_bid(self, "--judge-way", "6", "--order-org-id",
                                                   order_org, name="o%s.db" % order_org)
                db = dbs[order_org]
                sql(db, ("UPDATE Bid_Detail SET BD_Kind = ?, BD_Memo = '' WHERE BP_Cd = '1' AND "
                         "BD_DetailCd = '1000006'", (kind,)))
                _, s = self.export(db, "095", "1", org="110")
                rows = dict(zip([row[0] for row in statement_rows(db)], s.column(14)))
                self.assertEqual(rows["1000006"], remark)

    def test_items_only_and_refused_judge_way_and_empty_part(self):
        db = statement_bid(self, "--judge-way", "6")
        _, s = self.export(db, "095", "1", "1")
        expected = query(db, "SELECT BD_DetailCd FROM Bid_Detail WHERE BP_Cd = '1' AND "
                         "BD_Class = 'S' AND BD_Kind NOT IN ('1', '6') ORDER BY BD_DetailCd")
        self.assertEqual(s.column(0)[:-1], [e[0] for e in expected])

        db3 = statement_bid(self, "--judge-way", "3", name="way3.db")
        for job in ("095", "160"):
            r, s = self.export(db3, job, "1")
            self.assertIsNone(s)
            self.assertEqual(r.messages(), ["입찰내역" + FAILED + BID_GRID])

        sql(db, "DELETE FROM Bid_Detail WHERE BP_Cd = '2'")
        r, s = self.export(db, "095", "2")
        self.assertIsNone(s)
        self.assertEqual(r.messages(), ["데이타가 없습니다."])

    def test_job_160_subtotal_per_work_category_and_a_total(self):
        db = statement_bid(self, "--judge-way", "6")
        first, second = keep_two_categories(db)
        r, s = self.export(db, "160", "1", org="110")
        self.assertEqual(s.headers(), CATEGORY_HEADERS + ["공종구분"])
        labels = [s.row(r)[1] for r in range(1, s.sheet.nrows)]
        self.assertEqual(labels.count("소계"), 2)
        self.assertEqual(labels.count("합계"), 1)
        last = s.sheet.nrows - 1
        self.assertEqual((labels[-3], labels[-2]), ("소계", "합계"))
        self.assertEqual(s.row(last)[0], CLOSING)
        for row in range(1, last):
            self.assertEqual((s.row(row)[0], s.row(row)[100]), (REG_TEXT, STAMP), row)

        # Each subtotal sums the items of its category; the total sums the subtotals.
        subtotal_rows = [i + 1 for i, label in enumerate(labels) if label == "소계"]
        total_row = labels.index("합계") + 1
        columns = ("BD_MPrice, BD_LPrice, BD_EPrice, BD_TPrice, BD_MCost, BD_LCost, BD_ECost, "
                   "BD_TCost")
        sums = []
        for low, high in ((first, second), (second, "9999999")):
            [expected] = query(db, "SELECT " + ", ".join("sum(%s)" % c for c in columns.split(", "))
                               + " FROM Bid_Detail WHERE BP_Cd = '1' AND BD_Class = 'S' AND "
                               "BD_Kind <> '6' AND BD_DetailCd > ? AND BD_DetailCd < ?", low, high)
            sums.append([float(v) for v in expected])
        self.assertEqual([s.row(r)[6:14] for r in subtotal_rows], sums)
        self.assertEqual(s.row(total_row)[6:14], [a + b for a, b in zip(*sums)])
        # The second heading comes right after the first subtotal.
        self.assertEqual(s.row(subtotal_rows[0] + 1)[17], "공종")
        self.assertEqual(s.number_format(total_row, 13), '#,###;-#,###;"";@')

    def test_job_160_without_row_kinds_ends_with_one_subtotal_and_the_total(self):
        db = statement_bid(self, "--judge-way", "6")
        r, s = self.export(db, "160", "1")
        self.assertEqual(self.captions(r), {"입찰내역 데이타 엑셀 내보내기"})
        labels = [s.row(r)[1] for r in range(1, s.sheet.nrows)]
        self.assertEqual((labels.count("소계"), labels.count("합계")), (1, 1))
        self.assertEqual(labels[-3:-1], ["소계", "합계"])
        self.assertEqual(s.row(s.sheet.nrows - 3)[6:14], s.row(s.sheet.nrows - 2)[6:14])


class SubcontractStatements(ExportCase):
    def test_job_112_quantities_and_prices_to_fill_in(self):
        db = statement_bid(self, "--judge-way", "6")
        r, s = self.export(db, "112", "1")
        self.assert_dialog(r, "sdlg_hadodata", "하도급내역_" + BID_NAME + "_건축공사.xls")
        self.assertEqual(self.captions(r), {"하도급내역 데이타 엑셀 내보내기."})
        self.assertEqual(s.headers(), [
            "코드번호", "품명", "규격", "단위", "입찰수량", "하도급수량", "재료비입찰단가",
            "노무비입찰단가", "경비입찰단가", "합계입찰단가", "재료비하도급단가", "노무비하도급단가",
            "경비하도급단가", "합계하도급단가", "비  고", "세부공종구분", "표준시장단가코드",
            "원설계코드"])
        codes = s.column(0)
        r2 = codes.index("1000002") + 1
        self.assertEqual(s.row(r2)[4:14], [9.0, 9.0, 385939.0, 59728.0, 0.0, 445667.0,
                                           331907.0, 51366.0, 0.0, 383273.0])
        self.assertEqual(s.yellow_columns(r2), [5, 10, 11, 12])
        # An item without a subcontract row offers empty cells.
        r4 = codes.index("1000004") + 1
        self.assertEqual(s.row(r4)[5], 0.0)
        self.assertEqual(s.row(r4)[10:14], [0.0] * 4)

        r, s = self.export(statement_bid(self, name="way3.db"), "112", "1")
        self.assertEqual(r.messages(), ["하도급내역" + FAILED +
                                        "하도급내역을 나타내는 그리드에 문제가 있습니다."])

    def test_job_119_one_subcontract_price_and_job_97_by_organisation(self):
        db = statement_bid(self, "--judge-way", "6")
        r, s = self.export(db, "119", "1")
        self.assert_dialog(r, "sdlg_Bid", "하도급내역_" + BID_NAME + "_건축공사.xls")
        self.assertEqual(len(s.headers()), 13)
        self.assertEqual(s.headers()[5:9], ["설계단가", "입찰단가", "하도급단가", "하도급금액"])
        r2 = s.column(0).index("1000002") + 1
        self.assertEqual(s.row(r2)[7:9], [383273.0, 3449457.0])
        self.assertEqual(s.yellow_columns(r2), [7])
        self.assertEqual(s.number_format(r2, 7), SEVEN_DECIMALS)

        subcontracted = [c for (c,) in query(db, "SELECT BD_DetailCd FROM BID_SUBCONTRACT WHERE "
                                              "BP_Cd = '1' ORDER BY BD_DetailCd")]
        cases = [  # organisation, headers
            ("105", ["세부공종코드", "세부공종명", "규격", "단위", "수량", "입찰단가", "하도급단가",
                     "입찰금액", "하도급금액"]),
            ("102", ["세부공종번호", "세부공종명", "규격", "단위", "수량", "설계단가(A)",
                     "입찰단가(B)", "하도급 단가(C)", "코드번호", "입찰금액", "하도급금액"]),
        ]
        for org, headers in cases:
            r, s = self.export(db, "097", "1", org=org)
            self.assert_dialog(r, "sdlg_Bid_Bu", "하도급내역_" + BID_NAME + "_건축공사.xls")
            self.assertEqual(s.headers(), headers)
            self.assertEqual(s.column(0), subcontracted)
        r, s = self.export(db, "097", "1", org="101")
        self.assertEqual((r.messages(), r.of("save-dialog"), s), (["관리자에게 문의"], [], None))
        sql(db, "DELETE FROM BID_SUBCONTRACT")
        r, s = self.export(db, "097", "1")
        self.assertEqual((r.messages(), s), (["엑셀 내보내기 할 데이타가 없습니다."], None))

    def test_job_125_items_of_one_industry_in_every_part(self):
        db = statement_bid(self, "--judge-way", "6")
        # One item of the second part joins the industry, with a share of its quantity.
        sql(db, ("INSERT INTO BID_INDUSTRYDETAIL (BP_Cd, BD_DetailCd, BD_INDUSTRYCODE) SELECT "
                 "BP_Cd, BD_DetailCd, ? FROM Bid_Detail WHERE BP_Cd = '2' AND BD_Class = 'S' "
                 "AND BD_Kind = '0' ORDER BY BD_DetailCd LIMIT 1", (INDUSTRY,)))
        items = query(db, "SELECT BP_Cd, BD_DetailCd FROM BID_INDUSTRYDETAIL WHERE "
                      "BD_INDUSTRYCODE = ? ORDER BY BP_Cd, BD_DetailCd", INDUSTRY)
        self.assertEqual({p for p, _ in items}, {"1", "2"})
        r, s = self.export(db, "125", "1", INDUSTRY)
        self.assert_dialog(r, "sdlg_hadodata", "하도급계약내역서_" + BID_NAME + "_01.xls")
        self.assertEqual(self.captions(r), {"하도급계약내역 데이타 엑셀 내보내기."})
        headers = s.headers()
        self.assertEqual(len(headers), 28)
        self.assertEqual(headers[:8], ["공종코드", "코드번호", "품명", "규격", "단위", "입찰수량",
                                       "하도급수량", "재료비하도급단가"])
        self.assertEqual(headers[23:], ["비  고", "세부공종구분", "표준시장단가코드", "원설계코드",
                                        "대공종"])
        self.assertEqual(list(zip(s.column(0), s.column(1))), items)
        self.assertEqual(set(s.column(27)), {"건축공사", "토목공사"})
        r2 = s.column(1).index("1000002") + 1
        self.assertEqual(s.row(r2)[6:15], [9.0, 331907.0, 2987163.0, 51366.0, 462294.0, 0.0, 0.0,
                                           383273.0, 3449457.0])
        self.assertEqual(s.yellow_columns(r2), [6, 7, 9, 11])
        self.assertNotIn(100, s.sheet.colinfo_map)

        r, _ = self.export(db, "125", "1", INDUSTRY, org="101")
        self.assertEqual(r.of("save-dialog")[0]["filename"],
                         "하도급계획심사업종내역서_" + BID_NAME + "_01.xls")
        r, s = self.export(db, "125", "1", INDUSTRY, org="110")
        self.assertEqual(s.headers()[28], "사업자등록번호")
        self.assertEqual(set(s.column(28)[:-1]), {REG_TEXT})
        self.assertEqual(s.column(100)[:-1], [STAMP] * len(items))
        self.assertEqual(s.sheet.colinfo_map[100].width, 0)
        self.assertEqual(s.row(s.sheet.nrows - 1)[0], CLOSING)
        # The industry code is a value, never part of the statement.
        for code in ("99", "01' OR '1'='1"):
            r, s = self.export(db, "125", "1", code)
            self.assertEqual((r.messages(), s), (["데이타가 없습니다."], None))

    def test_jobs_134_and_138_subcontract_cost_statement(self):
        db = statement_bid(self, "--judge-way", "6")
        r, s = self.export(db, "134", "1", INDUSTRY, "철근콘크리트공사업")
        self.assert_dialog(r, "sdlg_hadodata",
                           "하도급계약공사비산출서_" + BID_NAME + "_철근콘크리트공사업.xls")
        self.assertEqual(self.captions(r), {"하도급계약공사비산출서 데이타 엑셀 내보내기."})
        self.assertEqual(s.headers(), ["구분", "조사금액", "입찰금액", "하도급금액"])
        names = s.column(0)
        direct = ["직접재료비", "직접노무비", "산출경비"]
        for name in direct + ["[계]", "[총합계]", "[하도급금액]"]:
            self.assertIn(name, names)
        self.assertEqual(names[0], "직접재료비")
        self.assertEqual(s.yellow_columns(1), [1, 3])
        [(m, l, e)] = query(db, "SELECT BD_INVMCOST, BD_INVLCOST, BD_INVECOST FROM "
                            "BID_INDUSTRYINVERST WHERE BD_INDUSTRYCODE = ?", INDUSTRY)
        self.assertEqual([s.row(names.index(n) + 1)[1] for n in direct],
                         [float(m), float(l), float(e)])

        r, s = self.export(db, "138", "1", INDUSTRY, "철근/콘크리트")
        self.assertEqual(r.of("save-dialog")[0]["filename"],
                         "하도급계약공사비산출서_" + BID_NAME + "_철근_콘크리트.xls")
        self.assertEqual(s.headers(), ["구분", "하도급금액"])
        self.assertEqual(s.column(0), names)

        r, s = self.export(db, "134", "1", INDUSTRY, "x", answers=["save " + self.path("w.xls")])
        self.assertEqual(r.messages()[0].split("\r")[0],
                         "Error : 하도급계약공사비산출서 파일 이름은  \"하도급계약공사비산출서_\" "
                         "으로 시작되어야합니다.")


class StatementVariants(ExportCase):
    def test_job_144_with_newly_registered_items(self):
        db = statement_bid(self, "--judge-way", "10")
        r, s = self.export(db, "144", "1")
        self.assert_dialog(r, "sdlg_Bid_Bu", "입찰내역_" + BID_NAME + "_건축공사.xls")
        self.assertEqual(s.headers(), CATEGORY_HEADERS[:5] + ["적용수량"] + PRICE_HEADERS +
                         ["비  고", "세부공종구분", "원설계코드", "내역수정공종구분"])
        new = query(db, "SELECT BD_DetailCd, BD_Name FROM BID_DETAILNEWREG WHERE BP_Cd = '1' "
                    "ORDER BY BD_DetailCd")
        self.assertEqual(list(zip(s.column(0), s.column(1)))[-len(new):], new)
        self.assertEqual(s.sheet.nrows - 1, len(statement_rows(db)) + len(new))
        kinds = dict(zip(s.column(0), s.column(17)))
        permits = dict(query(db, "SELECT BD_DetailCd, BD_NPERMITQTY || '/' || BD_NPERMITTYPE "
                             "FROM Bid_Detail WHERE BP_Cd = '1' AND BD_Class = 'S'"))
        expected = {"0/1": "가설공종", "0/0": "주요공종", "1/0": "일반공종", "1/1": "일반공종"}
        for code, permit in permits.items():
            if code in kinds:
                self.assertEqual(kinds[code], expected[permit], code)
        self.assertEqual(kinds[new[0][0]], "주요공종")
        self.assertEqual(kinds["1000001"], "")
        remarks = dict(zip(s.column(0), s.column(14)))
        self.assertTrue(remarks["1000004"].startswith("물량내역수정 허용공종"))
        r4 = s.column(0).index("1000004") + 1
        self.assertEqual(s.yellow_columns(r4), [5, 6, 7, 8])
        self.assertEqual(s.number_format(r4, 17), TEXT_FORMAT)

    def test_headers_dialogs_and_names_of_the_other_variants(self):
        later = ["공종코드", "순번", "번호", "공종명", "규격", "단위"]
        prices = PRICE_HEADERS
        org1 = ["매입세대상여부", "공사손해보험료대상물량", "업종명"]
        code = ["비  고", "세부공종구분", "표준시장단가코드", "원설계코드"]
        part = "_" + BID_NAME + "_건축공사"
        cases = [  # job, org, judge way, dialog, file name, headers
            ("113", "105", "5", "sdlg_Bid", "입찰내역" + part + ".xls",
             later + ["수량"] + prices + code + org1),
            ("113", "101", "6", "sdlg_Bid", "입찰내역" + part + ".xls",
             later + ["설계수량", "증감수량"] + prices + code + org1),
            ("132", "105", "6", "sdlg_Bid", "입찰내역" + part + ".xls",
             later + ["수량"] + prices + code + org1),
            ("132", "106", "6", "sdlg_Bid", "입찰내역" + part + ".xls",
             later + ["설계수량", "증감수량"] + prices + code + org1),
            ("133", "104", "5", "sdlg_Bid", "입찰내역" + part + ".xls",
             later + ["수량"] + prices + code + ["평가"]),
            ("136", "105", "6", "sdlg_Bid_Bu", "부계약공종내역" + part + ".xls",
             later + ["설계수량", "증감수량"] + prices +
             ["비  고", "세부공종구분", "심사공종", "표준시장단가코드", "원설계코드"]),
            ("139", "105", "8", "sdlg_Bid_Bu", "부계약공종내역" + part + ".xls",
             later + ["수량"] + prices + code),
            ("158", "105", "6", "sdlg_Bid_Bu", "입찰내역(부계약)" + part + ".xls",
             ["순번", "공종명", "규격", "단위", "수량"] + prices +
             ["비  고", "세부공종구분", "원설계코드"]),
            ("161", "105", "6", "sdlg_Bid", "조사단가" + part + ".xls",
             ["품명", "규격", "단위", "수량", "재료비단가", "노무비단가", "경비단가", "합계단가"]),
            ("181", "105", "6", "sdlg_Bid", "조사내역" + part + ".xls",
             later + ["수량", "조사재료비단가", "조사노무비단가", "조사경비단가", "조사합계단가",
                      "조사재료비", "조사노무비", "조사경비", "조사합계금액", "비고",
                      "세부공종구분", "표준시장단가코드", "원설계코드"] + org1),
        ]
        for job, org, way, dialog, name, headers in cases:
            with self.subTest(job=job, org=org):
                db = statement_bid(self, "--judge-way", way, name="b%s%s.db" % (job, org))
                r, s = self.export(db, job, "1", org=org)
                self.assert_dialog(r, dialog, name)
                self.assertEqual(r.messages(), [])
                self.assertEqual(s.headers(), headers)

    def test_judge_ways_without_a_layout(self):
        cases = [  # job, judge way, message
            ("113", "7", "입찰내역" + FAILED + BID_GRID),
            ("133", "7", "입찰내역" + FAILED + BID_GRID),
            ("139", "5", "부계약공종내역" + FAILED + BID_GRID),
            ("144", "3", "입찰내역" + FAILED + BID_GRID),
        ]
        for job, way, message in cases:
            with self.subTest(job=job, judge_way=way):
                db = statement_bid(self, "--judge-way", way, name="w%s.db" % job)
                r, s = self.export(db, job, "1")
                self.assertEqual((r.messages(), s), ([message], None))

    def test_survey_prices_and_the_kind_names_of_job_133(self):
        db = statement_bid(self, "--judge-way", "6")
        _, s = self.export(db, "161", "1")
        [(qty, ms, ls, es, ts)] = query(db, "SELECT BD_Qty, BD_MsPrice, BD_LsPrice, BD_EsPrice, "
                                        "BD_TsPrice FROM Bid_Detail WHERE BP_Cd = '1' AND "
                                        "BD_DetailCd = '1000004'")
        codes = [row[0] for row in statement_rows(db)]
        r4 = codes.index("1000004") + 1
        self.assertEqual(s.row(r4)[3:8], [float(qty), float(ms), float(ls), float(es), float(ts)])
        self.assertEqual(s.yellow_columns(r4), [4, 5, 6])

        _, s = self.export(db, "181", "1")
        self.assertEqual(s.row(r4)[7:11], [float(ms), float(ls), float(es), float(ts)])
        self.assertEqual(s.row(r4)[11], float(int(float(qty) * float(ms) + 1e-9)))

        # Job 133 names the kinds from the code table for every organisation.
        [(cd, kind)] = query(db, "SELECT BD_DetailCd, BD_Kind FROM Bid_Detail WHERE BP_Cd = '1' "
                             "AND BD_Kind = '2' AND BD_Class = 'S' LIMIT 1")
        [(name,)] = query(db, "SELECT BC_NAME1 FROM BID_COMCODE WHERE BC_CODEGUBUN = 'KIND' AND "
                          "BC_CODE = ?", kind)
        _, s = self.export(db, "133", "1")
        remarks = dict(zip(s.column(1), s.column(16)))
        self.assertEqual(remarks[cd], name + "(입력불가)")

    def test_job_162_blank_form_even_for_an_empty_part(self):
        db = statement_bid(self)
        sql(db, "DELETE FROM Bid_Detail WHERE BP_Cd = '2'")
        r, s = self.export(db, "162", "2")
        self.assert_dialog(r, "sdlg_Bid", "입찰내역_" + BID_NAME + "_토목공사(양식).xls")
        self.assertEqual(r.messages(), [])
        self.assertEqual(len(s.headers()), 23)
        self.assertEqual(s.headers()[16:], ["비  고", "세부공종구분", "표준시장단가코드",
                                            "원설계코드", "매입세대상여부",
                                            "공사손해보험료대상물량", "업종명"])
        self.assertEqual(s.sheet.nrows, 2)
        self.assertEqual(s.row(1)[6:16], [0.0] * 10)
        self.assertEqual(s.row(1)[:6], [""] * 6)
        self.assertEqual(s.yellow_columns(1), [7, 8, 9, 10])
        self.assertEqual(s.xf(1, 3).border.top_line_style, 1)


class RoundTripFixtures(ExportCase):
    def test_every_import_finds_its_sheet(self):
        for import_job in ROUND_TRIPS:
            with self.subTest(import_job=import_job):
                db, path = exported_sheet(self, import_job, name="rt%s.db" % import_job)
                self.assertTrue(os.path.exists(db))
                self.assertGreater(Workbook(path).sheet.nrows, 1)


class LibreOffice(ExportCase):
    def test_each_kind_of_workbook_opens_with_the_same_texts(self):
        db = statement_bid(self, "--judge-way", "6")
        keep = self.path("keep")
        os.makedirs(keep)
        runs = [("095", ("1",), "110"), ("160", ("1",), "110"), ("112", ("1",), "105"),
                ("125", ("1", INDUSTRY), "105"),
                ("134", ("1", INDUSTRY, "철근콘크리트공사업"), "105"), ("144", ("1",), "105"),
                ("162", ("1",), "105")]
        books = []
        for job, params, org in runs:
            _, s = self.export(db, job, *params, org=org)
            target = os.path.join(keep, "job%s.xls" % job)
            shutil.copy(s.path, target)
            books.append((target, Workbook(target)))
        profile = "file://" + self.path("lo-profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless",
                        "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                        "--outdir", self.path("csv")] + [b for b, _ in books],
                       check=True, capture_output=True, timeout=300)
        for path, book in books:
            with self.subTest(book=os.path.basename(path)):
                name = os.path.splitext(os.path.basename(path))[0] + ".csv"
                with open(os.path.join(self.path("csv"), name), encoding="utf-8") as f:
                    rows = list(csv.reader(f))
                self.assertEqual(len(rows), book.sheet.nrows)
                width = len(book.headers())
                self.assertEqual(rows[0][:width], book.headers())
                for r in (1, book.sheet.nrows - 1):
                    texts = {c: v for c, v in enumerate(book.row(r)) if isinstance(v, str)}
                    self.assertEqual({c: rows[r][c] if c < len(rows[r]) else "" for c in texts},
                                     texts)


if __name__ == "__main__":
    unittest.main()
