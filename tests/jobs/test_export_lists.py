"""Direct exports of lists: the reason-paper workbook (23), the unit-price breakdown (3), the
review trades (86, and 94 without a dialog) and the performance records (100 to 106)."""
import glob
import os
import sqlite3

import xlrd

from harness import JobTestCase

NO_DATA = "엑셀 내보내기 할 데이타가 없습니다."
ITEM_HEADERS = ["공  종", "절감사유", "세부 공종명", "규 격", "단 위", "수 량", "재료비단가",
                "재료비", "노무비단가", "노무비", "경비단가", "경비", "합계단가", "합계"]


def grouped(value):
    """An amount with thousands separators, as the sheets show stored numbers."""
    if value is None or value == "":
        return ""
    f = float(value)
    if f == int(f):
        return "{:,}".format(int(f))
    return "{:,}".format(f).rstrip("0").rstrip(".")


class ListCase(JobTestCase):
    def setUp(self):
        super().setUp()
        self.db = self.make_bid("bid.db", "--items", "6", "--parts", "2", "--bid-name", "교사/증축")
        self.out = self.path("out")
        os.makedirs(self.out)

    def sql(self, *statements):
        with sqlite3.connect(self.db) as c:
            for s in statements:
                c.execute(s)

    def rows(self, query, *args):
        with sqlite3.connect(self.db) as c:
            return c.execute(query, args).fetchall()

    def export(self, job, *params, org="105", answers=None, env=None):
        r = self.tabwell(org + self.db, job, *params,
                         answers=answers if answers is not None else ["save " + self.out + "/"],
                         env=env)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(r.errors(), [])
        return r

    def written(self):
        files = glob.glob(os.path.join(self.out, "*"))
        self.assertEqual(len(files), 1, files)
        return files[0], xlrd.open_workbook(files[0], formatting_info=True)


class ReasonPapers(ListCase):
    def test_one_reason_row_per_paper_and_one_danga_row_per_breakdown_line(self):
        r = self.export("023")
        dialog = r.of("save-dialog")[0]
        self.assertEqual((dialog["dialog"], dialog["filename"]), ("sdlg_Bid", "사유서.xls"))
        path, book = self.written()
        self.assertEqual(os.path.basename(path), "사유서.xls")
        self.assertEqual(r.of("message")[-1]["caption"], "알림")
        self.assertEqual(r.messages(), [path + " 파일을 생성하였습니다."])
        self.assertEqual(book.sheet_names(), ["Reason", "Danga"])
        reason, danga = book.sheet_by_index(0), book.sheet_by_index(1)
        self.assertEqual(reason.row_values(0), [""] * 17)
        self.assertEqual(reason.row_values(1), ITEM_HEADERS + ["절감(초과)사유", "설계내용",
                                                               "변경내용"])
        self.assertEqual(danga.row_values(1), ITEM_HEADERS + ["산  출  내  용", "재료비", "노무비",
                                                              "경비", "합계"])
        papers = self.rows(
            "SELECT R.BR_No, R.BR_EstimateGJ, R.BR_Title, D.BD_Name, D.BD_Size, D.BD_Unit, "
            "D.BD_Qty, D.BD_MPrice, D.BD_MCost, D.BD_LPrice, D.BD_LCost, D.BD_EPrice, D.BD_ECost, "
            "D.BD_TPrice, D.BD_TCost, R.BR_Reason1, R.BR_Reason2, R.BR_Reason3 "
            "FROM Bid_ReasonPaper R LEFT JOIN Bid_Detail D ON D.BP_Cd = R.BP_Cd "
            "AND D.BD_DetailCd = R.BD_DetailCd ORDER BY R.BR_No")
        self.assertGreater(len(papers), 1)
        self.assertEqual(reason.nrows, len(papers) + 2)
        danga_row = 2
        for n, p in enumerate(papers, start=2):
            item = ["제 %s 공종" % p[1], p[2], p[3], p[4], p[5]] + [grouped(v) for v in p[6:15]]
            self.assertEqual(reason.row_values(n), item + [x or "" for x in p[15:18]])
            lines = self.rows("SELECT BDG_Detail, BDG_MCost, BDG_LCost, BDG_ECost, BDG_TCost "
                              "FROM Bid_DanGa WHERE BR_No = ? ORDER BY BDG_No", p[0])
            for line in lines or [("", "", "", "", "")]:
                self.assertEqual(danga.row_values(danga_row),
                                 item + [line[0]] + [grouped(v) for v in line[1:]])
                danga_row += 1
        self.assertEqual(danga.nrows, danga_row)
        self.assertGreater(danga_row - 2, len(papers))  # some paper has several lines
        amount_xf = book.xf_list[reason.cell_xf_index(2, 7)]
        self.assertEqual(book.format_map[amount_xf.format_key].format_str,
                         '_-* #,###_-;\\-* #,###_-;_-* "-"??_-;_-@_-')
        self.assertEqual(book.font_list[amount_xf.font_index].height, 200)

    def test_no_to_the_overwrite_question_keeps_the_file(self):
        target = os.path.join(self.out, "사유서.xls")
        with open(target, "wb") as f:
            f.write(b"old")
        r = self.export("023", answers=["save " + target, "button no"])
        self.assertEqual(r.of("message")[0]["caption"], "Excel 파일 덮어쓰기")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"old")

    def test_no_papers_says_so(self):
        self.sql("DELETE FROM Bid_ReasonPaper")
        r = self.export("023")
        self.assertEqual(r.messages(), [NO_DATA])
        self.assertEqual(glob.glob(os.path.join(self.out, "*")), [])


class Breakdown(ListCase):
    def test_the_lines_of_one_paper_with_amounts_as_texts_and_no_questions(self):
        target = os.path.join(self.out, "산출.xls")
        with open(target, "wb") as f:
            f.write(b"old")
        self.sql("UPDATE Bid_DanGa SET BDG_MCost = 1234567.5 WHERE BR_No = 1 AND BDG_No = 2")
        r = self.export("003", "1", answers=["save " + target])
        self.assertEqual(r.of("save-dialog")[0]["filename"], "")
        self.assertEqual(r.messages(), [])  # neither a name check nor an overwrite question
        self.assertEqual(r.of("progress")[0]["caption"], "단가산출 데이타 -> Excel 파일")
        sheet = xlrd.open_workbook(target).sheet_by_index(0)
        self.assertEqual(sheet.row_values(0), ["내    용", "재 료 비", "노 무 비", "경    비",
                                               "합    계"])
        lines = self.rows("SELECT BDG_Detail, BDG_MCost, BDG_LCost, BDG_ECost, BDG_TCost "
                          "FROM Bid_DanGa WHERE BR_No = 1 ORDER BY BDG_No")
        self.assertEqual(sheet.nrows, len(lines) + 1)
        for n, line in enumerate(lines, start=1):
            self.assertEqual(sheet.row_values(n), [line[0]] + [grouped(v) for v in line[1:]])
        self.assertEqual(sheet.cell_value(2, 1), "1,234,567.5")

    def test_a_paper_without_lines_says_so(self):
        r = self.export("003", "999", answers=["save " + os.path.join(self.out, "x.xls")])
        self.assertEqual(r.messages(), [NO_DATA])


class ReviewTrades(ListCase):
    HEADERS = ["심사", "금액", "비율", "조사금액", "조사금액대비", "사유서필요유무",
               "사유서등록유무"]

    def fixture(self):
        self.sql("UPDATE Bid_Detail SET BD_EstimateGJ = '1', BD_TCost = 100 WHERE BD_Class = 'S'",
                 "UPDATE Bid_Detail SET BD_EstimateGJ = '2', BD_TCost = 300 WHERE BD_Class = 'S' "
                 "AND BP_Cd = '2'",
                 "UPDATE Bid_Detail SET BD_EstimateGJ = '150', BD_TCost = 50 WHERE BD_Class = 'S' "
                 "AND BP_Cd = '2' AND BD_DetailCd = (SELECT MAX(BD_DetailCd) FROM Bid_Detail "
                 "WHERE BP_Cd = '2' AND BD_Class = 'S' AND BD_Kind <> '6')",
                 "DELETE FROM Bid_EstimateInfo",
                 "INSERT INTO Bid_EstimateInfo (BE_EstimateGJ, BE_TSCOST) VALUES ('1', 1000000)",
                 "INSERT INTO Bid_EstimateInfo (BE_EstimateGJ, BE_TSCOST) VALUES ('3', 70)",
                 "UPDATE Bid_ReasonPaper SET BR_EstimateGJ = '3'")

    def expected(self, last):
        amounts = dict(self.rows("SELECT CAST(BD_EstimateGJ AS INTEGER), SUM(BD_TCost) "
                                 "FROM Bid_Detail WHERE BD_Class = 'S' AND BD_Kind <> '6' "
                                 "GROUP BY 1"))
        amounts = {k: v for k, v in amounts.items() if 1 <= k <= last}
        total = sum(amounts.values())
        survey = {1: 1000000, 3: 70}
        rows = []
        for gj in sorted(set(amounts) | set(survey)):
            a = amounts.get(gj, 0)
            s = survey.get(gj, 0)
            rows.append([str(gj), float(a), str(int(a * 1000 / total) / 10), float(s),
                         str(int(a * 1000 / s) / 10) if s else "-",
                         "유" if s and a < s else "무", "유" if gj == 3 else "무"])
        return rows

    def test_job_86_lists_trades_1_to_99(self):
        self.fixture()
        r = self.export("086", answers=["save " + os.path.join(self.out, "아무.xls")])
        self.assertEqual(r.of("save-dialog")[0]["filename"], "심사공종_교사_증축(314-81-12345).xls")
        self.assertEqual(r.messages(), [])  # no name check
        _, book = self.written()
        sheet = book.sheet_by_index(0)
        self.assertEqual(sheet.row_values(0), self.HEADERS)
        self.assertEqual([sheet.row_values(n) for n in range(1, sheet.nrows)], self.expected(99))

    def test_job_94_writes_under_the_home_folder_and_replaces_its_file_atomically(self):
        self.fixture()
        env = {"HOME": self.home}
        folder = os.path.join(self.home, "심사공종엑셀저장")
        target = os.path.join(folder, "20260417_314-81-12345.xls")
        r = self.export("094", answers=[], env=env)
        self.assertEqual(r.of("save-dialog"), [])
        sheet = xlrd.open_workbook(target).sheet_by_index(0)
        self.assertEqual([sheet.row_values(n) for n in range(1, sheet.nrows)], self.expected(999))

        # Again over the old file, which another name still holds: that name keeps the old
        # contents, so the new file came by a rename and never overwrote the old one in place.
        held = os.path.join(self.home, "held.xls")
        os.link(target, held)
        with open(held, "rb") as f:
            old = f.read()
        self.sql("UPDATE Bid_Detail SET BD_TCost = 7 WHERE BD_EstimateGJ = '150'")
        r = self.export("094", answers=[], env=env)
        self.assertEqual(r.messages(), [])
        with open(held, "rb") as f:
            self.assertEqual(f.read(), old)
        self.assertNotEqual(os.stat(held).st_ino, os.stat(target).st_ino)
        sheet = xlrd.open_workbook(target).sheet_by_index(0)
        self.assertEqual(sheet.row_values(sheet.nrows - 1)[:2], ["150", 7.0])

        # Open in LibreOffice: the warning, and the file stays as it is.
        with open(os.path.join(folder, ".~lock.20260417_314-81-12345.xls#"), "w") as f:
            f.write("x")
        with open(target, "rb") as f:
            before = f.read()
        r = self.export("094", answers=[], env=env)
        warning = "같은 이름의 파일이 실행 중입니다.\r\r엑셀을 종료하거나, 해당파일을 닫고 다시 시도하십시오."
        self.assertEqual(r.of("message")[0]["caption"], "쓰기방지오류")
        self.assertEqual(r.messages(), [warning + "\r\r다른 프로그램이 파일을 사용하고 있습니다."])
        with open(target, "rb") as f:
            self.assertEqual(f.read(), before)

        # A failed write test names its cause after the warning.
        os.remove(os.path.join(folder, ".~lock.20260417_314-81-12345.xls#"))
        os.remove(target)
        os.makedirs(os.path.join(target, "inside"))
        r = self.export("094", answers=[], env=env)
        self.assertEqual(r.messages(), [warning + "\r\r같은 이름의 폴더가 있습니다."])
        self.assertEqual(os.listdir(target), ["inside"])

    def test_job_94_names_stay_inside_its_folder(self):
        self.sql("UPDATE Bid_Info SET BI_ConstCd = '../../x', BI_CoRegNo = '/etc/passwd'")
        self.export("094", answers=[], env={"HOME": self.home})
        folder = os.path.join(self.home, "심사공종엑셀저장")
        self.assertEqual(os.listdir(folder), [".._.._x__etc_passwd.xls"])


class PerformanceRecords(ListCase):
    CASES = [
        ("100", "시공실적", "수행능력 시공실적",
         ["업        종", "공 종  그 룹", "공        종", "공   사   명", "국내  / 해외",
          "총 공사 금액", "지 분 율 (%)", "준공일자(YYYY/MM/DD)", "시공평가결과", "실적규모(m)"],
         "BID_CONSTRUCTION"),
        ("102", "시공인력", "수행능력 시공인력",
         ["업    종", "공종그룹", "공    종", "공 사 명", "성    명", "등급계수", "경력계수",
          "관리능력계수"], "BID_PERSON"),
        ("104", "동일공종", "매출액비중 동일공종그룹",
         ["업        종", "공 종  그 룹", "공        종", "공   사   명", "국내  / 해외",
          "총 공사 금액", "지 분 율 (%)", "준공일자(YYYY/MM/DD)"], "BID_SALES WHERE BC_TITLE = 1"),
        ("106", "해당업종", "매출액비중 해당업종",
         ["업        종", "공   사   명", "국내  / 해외", "총 공사 금액", "지 분 율 (%)",
          "준공일자(YYYY/MM/DD)"], "BID_SALES WHERE BC_TITLE = 2"),
    ]

    def test_every_record_as_text_under_its_headers(self):
        for job, word, caption, headers, table in self.CASES:
            with self.subTest(job=job):
                for f in glob.glob(os.path.join(self.out, "*")):
                    os.remove(f)
                r = self.export(job)
                self.assertEqual(r.of("save-dialog")[0]["filename"], word + "_교사_증축.xls")
                self.assertEqual(r.of("progress")[0]["caption"], caption + " 데이타 -> Excel 파일")
                self.assertIn(word + " 데이타를 엑셀파일(Excel file)로 내보내고 있습니다.",
                              [e["message"] for e in r.of("progress")])
                _, book = self.written()
                sheet = book.sheet_by_index(0)
                self.assertEqual(sheet.row_values(0), headers)
                count = self.rows("SELECT COUNT(*) FROM " + table)[0][0]
                self.assertEqual(sheet.nrows, count + 1)
                for n in range(1, sheet.nrows):
                    self.assertEqual({sheet.cell_type(n, c) for c in range(sheet.ncols)},
                                     {xlrd.XL_CELL_TEXT})

    def test_the_values_of_a_construction_record_and_a_staff_grade(self):
        self.export("100")
        _, book = self.written()
        self.assertEqual(book.sheet_by_index(0).row_values(1)[3:], [
            "푸른중학교 체육관 신축공사", "국내", "4850000000", "100", "2024-11-30", "4850000000",
            "0"])
        for f in glob.glob(os.path.join(self.out, "*")):
            os.remove(f)
        self.export("102")
        _, book = self.written()
        self.assertEqual(book.sheet_by_index(0).row_values(1)[4:],
                         ["오세훈", "10년 이상", "특급", "5년 이상"])

    def test_no_records_give_the_headers_alone(self):
        self.sql("DELETE FROM BID_PERSON")
        r = self.export("102")
        self.assertEqual(r.messages(), [])
        _, book = self.written()
        self.assertEqual(book.sheet_by_index(0).nrows, 1)


class ReviewReasonPapers(ListCase):
    def test_three_merged_header_rows_and_the_items_of_each_trade_from_row_3(self):
        self.sql("UPDATE Bid_Detail SET BD_EstimateGJ = ''",
                 "UPDATE Bid_Detail SET BD_EstimateGJ = '12', BD_ORIQTY = 3, BD_MPrice = 10, "
                 "BD_LPrice = 20, BD_EPrice = 30, BD_TPrice = 60, BD_TCost = 180, "
                 "BD_MsPrice = 11, BD_LsPrice = 21, BD_EsPrice = 31, BD_TsPrice = 63.5 "
                 "WHERE BP_Cd = '1' AND BD_DetailCd = '1000002'",
                 "UPDATE Bid_Detail SET BD_EstimateGJ = '2', BD_TsPrice = 0, BD_ORIQTY = 4 "
                 "WHERE BP_Cd = '2' AND BD_DetailCd = '1000002'",
                 "DELETE FROM BID_DETAIL_DEL",
                 "INSERT INTO BID_DETAIL_DEL (BP_Cd, BD_DetailCd, BD_Class, BD_Kind, BD_Name, "
                 "BD_Size, BD_Unit, BD_ORIQTY, BD_MsPrice, BD_LsPrice, BD_EsPrice, BD_TsPrice, "
                 "BD_EstimateGJ) VALUES ('1', '1000099', 'S', '0', '삭제항목', '', 'EA', 2, 1, 2, 3, "
                 "6, '12')")
        r = self.export("036", answers=["save " + os.path.join(self.out, "이름.xls")])
        self.assertEqual(r.messages(), [])
        self.assertEqual(r.of("save-dialog")[0]["filename"], "심사사유서_교사_증축.xls")
        _, book = self.written()
        sheet = book.sheet_by_index(0)
        self.assertEqual(sheet.row_values(0), ["심사공종", "대공종", "명칭", "규격", "단위",
                                               "설계수량", "입찰(A)", "", "", "", "", "설계(B)",
                                               "", "", "", "", "A/B*100(%)"])
        self.assertEqual(sheet.row_values(1)[6:16], ["단가", "", "", "", "금액"] * 2)
        self.assertEqual(sheet.row_values(2)[6:16], ["재료비", "노무비", "경비", "계", ""] * 2)
        self.assertEqual(sorted(sheet.merged_cells), sorted(
            [(0, 3, c, c + 1) for c in (0, 1, 2, 3, 4, 5, 16)] +
            [(0, 1, 6, 11), (0, 1, 11, 16), (1, 2, 6, 10), (1, 2, 11, 15), (1, 3, 10, 11),
             (1, 3, 15, 16)]))
        self.assertEqual(sheet.nrows, 6)
        part = dict(self.rows("SELECT BP_Cd, BP_Name FROM Bid_Part"))
        self.assertEqual([sheet.cell_value(n, 0) for n in range(3, 6)], ["2", "12", "12"])
        self.assertEqual(sheet.row_values(4)[1:], [
            part["1"], sheet.cell_value(4, 2), sheet.cell_value(4, 3), sheet.cell_value(4, 4), 3.0,
            10.0, 20.0, 30.0, 60.0, 180.0, 11.0, 21.0, 31.0, 63.5, 190.0, "94.7"])
        self.assertEqual(sheet.row_values(5)[2], "삭제항목")
        self.assertEqual(sheet.row_values(5)[6:], [0.0] * 5 + [1.0, 2.0, 3.0, 6.0, 12.0, "0.0"])
        self.assertEqual(sheet.cell_value(3, 16), "-")


class SmallerLists(ListCase):
    def sheet(self, job, *params, org="105"):
        for f in glob.glob(os.path.join(self.out, "*")):
            os.remove(f)
        r = self.export(job, *params, org=org)
        path, book = self.written()
        return r, os.path.basename(path), book.sheet_by_index(0)

    def test_negotiation_rates(self):
        self.sql("UPDATE Bid_Detail SET BD_TCost = 900, BD_ORIQTY = 2, BD_TsPrice = 500.7 "
                 "WHERE BP_Cd = '1' AND BD_DetailCd = '1000002'")
        _, name, sheet = self.sheet("070")
        self.assertEqual(name, "협의율_교사_증축.xls")
        self.assertEqual(sheet.row_values(0), ["공종명", "규격", "단위", "입찰금액(A)",
                                               "설계금액(B)", "협의율(%)", "(A/B)(%)"])
        self.assertEqual(sheet.nrows, 3)
        self.assertEqual(sheet.row_values(1)[3:], [900.0, 1001.0, 12.0, "89.9"])

    def test_reason_papers_with_the_group_title_and_the_reasons(self):
        _, _, sheet = self.sheet("071")
        self.assertEqual(sheet.row_values(0), ["심사공종", "사유서제목", "사유서"])
        first = self.rows("SELECT BR_EstimateGJ, BR_Reason1, BR_Reason2, BR_Reason3 "
                          "FROM Bid_ReasonPaper ORDER BY BR_No")
        self.assertEqual(sheet.nrows, len(first) + 1)
        self.assertEqual(sheet.row_values(1), [first[0][0], "자재 구매방법 개선에 의한 절감",
                                               "\n".join(first[0][1:])])

    def test_added_items_by_organisation(self):
        for org, word in (("105", "공종추가내역서"), ("102", "별도공종내역서")):
            r, name, sheet = self.sheet("072", org=org)
            self.assertEqual(name, word + "_교사_증축.xls")
            self.assertEqual(r.of("progress")[0]["caption"], word + " 데이타 -> Excel 파일")
            self.assertEqual(sheet.row_values(0)[:5], ["구분", "공종명", "규격", "단위", "수량"])
            self.assertEqual(sheet.row_values(0)[13:], ["심사공종", "비고"])
            self.assertEqual(sheet.row_values(1)[1:], ["레미콘", "25-24-150", "M3", 12.5, 72000.0,
                                                       0.0, 0.0, 72000.0, 900000.0, 0.0, 0.0,
                                                       900000.0, "1", ""])

    def test_quantity_change_reasons(self):
        self.sql("UPDATE Bid_Detail SET BD_Name = '액체방수(변경)' "
                 "WHERE BP_Cd = '1' AND BD_DetailCd = '1000004'")
        _, _, sheet = self.sheet("073")
        self.assertEqual(sheet.row_values(0), ["구분", "심사공종", "공종명", "규격", "단위",
                                               "수량", "수정사유"])
        kinds = [sheet.cell_value(n, 0) for n in range(1, sheet.nrows)]
        self.assertEqual(kinds, ["수량변경"] * 2 + ["삭제"] * 2 + ["추가"] * 2)
        # a name shows only where it differs from the first design
        self.assertEqual([sheet.cell_value(n, 2) for n in (1, 2)], ["", "액체방수(변경)"])
        self.assertEqual(sheet.row_values(1)[5:], [-0.5, "설계 물량 과다"])
        _, _, sheet = self.sheet("121")
        self.assertEqual(sheet.row_values(0), ["구분", "공종명", "규격", "단위", "수량",
                                               "수정사유"])
        _, _, sheet = self.sheet("148")
        new = self.rows("SELECT COUNT(*) FROM BID_DETAILNEWREG WHERE BD_Class = 'S'")[0][0]
        self.assertGreater(new, 0)
        self.assertEqual([sheet.cell_value(n, 0) for n in range(1, sheet.nrows)].count("신규"),
                         new)

    def test_proof_lists_by_kind_and_from_the_named_database(self):
        r, name, sheet = self.sheet("084", "1")
        self.assertEqual(name, "증빙목록_입찰금액사유서증빙서류교사_증축.xls")
        self.assertEqual(sheet.row_values(0), ["증빙서일련번호", "증빙서류명", "증빙서내용",
                                               "설계내용", "변경내용", "근거(출처)", "비고"])
        self.assertEqual(sheet.row_values(1), ["1", "레미콘 견적서", "레미콘 견적서 제출",
                                               "72,000", "65,400", "제조사", "제조사 견적"])
        proofs = self.path("proofs.db")
        with sqlite3.connect(proofs) as c:
            c.execute("CREATE TABLE Bid_QtyProof (BQP_No INTEGER, BQP_ProofName TEXT, "
                      "BQP_FILEEXT TEXT, BQP_Memo TEXT)")
            c.execute("CREATE TABLE BID_QTYPROOF_INFO (BQP_NO INTEGER, BQP_PROOFNAME TEXT, "
                      "BQP_IMAGETYPE TEXT, BQP_MEMO TEXT, BQP_SIZE TEXT, BQP_REGDATE TEXT, "
                      "BQP_CONTENT TEXT, BQP_DESIGNVALUE TEXT, BQP_BIDVALUE TEXT, BQP_SOURCE TEXT)")
            c.execute("INSERT INTO BID_QTYPROOF_INFO (BQP_NO, BQP_PROOFNAME, BQP_CONTENT) "
                      "VALUES (7, '실측도면', '현장 실측')")
        r, name, sheet = self.sheet("084", "2", "", proofs)
        self.assertEqual(name, "증빙목록_물량변경증빙서류교사_증축.xls")
        self.assertEqual(sheet.row_values(1), ["7", "실측도면", "현장 실측", "", "", "", ""])

    def test_items_whose_quantity_may_change(self):
        self.sql("UPDATE Bid_Detail SET BD_NPERMITQTY = 1",
                 "UPDATE Bid_Detail SET BD_NPERMITQTY = 0, BD_NPERMITTYPE = 2 "
                 "WHERE BD_Class = 'S' AND BP_Cd = '2'")
        count = self.rows("SELECT COUNT(*) FROM Bid_Detail WHERE BD_Class = 'S' AND BP_Cd = '2'")
        for job, headers in (("130", ["공종", "품명"]), ("149", ["공종", "내역수정공종구분", "품명"])):
            _, name, sheet = self.sheet(job)
            self.assertEqual(name, "물량허용공종_교사_증축.xls")
            self.assertEqual(sheet.row_values(0)[:len(headers)], headers)
            self.assertEqual(sheet.row_values(0)[-2:], ["경비  단가", "합계  단가"])
            self.assertEqual(sheet.nrows, count[0][0] + 1)
        self.assertEqual(sheet.cell_value(1, 1), "2")

        # Where the cost statement joins material and expense, job 130 shows their sum too.
        self.sql("UPDATE Bid_Detail SET BD_MPrice = 100.5, BD_EPrice = 20 "
                 "WHERE BD_Class = 'S' AND BP_Cd = '2'")
        prices = ["재료비단가", "노무비단가", "(재료비+경비) 단가", "경비  단가", "합계  단가"]
        for org, judge_way_type, joined in (("114", "1", True), ("116", "1", True),
                                            ("116", "0", False), ("117", "1", False)):
            with self.subTest(org=org, judge_way_type=judge_way_type):
                self.sql("UPDATE Bid_Info SET BI_JUDGEWAYTYPE = '%s'" % judge_way_type)
                _, _, sheet = self.sheet("130", org=org)
                headers = sheet.row_values(0)
                self.assertEqual(headers[5:], prices if joined else prices[:2] + prices[3:])
                if joined:
                    self.assertEqual(sheet.cell_value(1, 7), 120.5)


class TradePrices(ListCase):
    def test_the_four_forms_by_organisation_and_judge_way(self):
        self.sql("UPDATE Bid_Detail SET BD_EstimateGJ = ''",
                 "UPDATE Bid_Detail SET BD_EstimateGJ = '10', BD_MsPrice = 1.5, BD_QTYMODIFIED = '1' "
                 "WHERE BP_Cd = '1' AND BD_DetailCd = '1000002'",
                 "UPDATE Bid_Detail SET BD_EstimateGJ = '9', BD_QTYMODIFIED = '0' "
                 "WHERE BP_Cd = '2' AND BD_DetailCd = '1000002'",
                 "DELETE FROM Bid_EstimateInfo",
                 "INSERT INTO Bid_EstimateInfo VALUES ('10', 1, 2, 3, 6, 0)",
                 "INSERT INTO Bid_EstimateInfo VALUES ('12', 10, 20, 30, 60, 0)")
        for org, judge, word in (("205", "3", "조사단가"), ("201", "5", "조사금액"),
                                 ("102", "4", "설계단가"), ("107", "2", "설계금액")):
            with self.subTest(org=org, judge=judge):
                self.sql("UPDATE Bid_Info SET BI_JudgeWay = '%s'" % judge)
                for f in glob.glob(os.path.join(self.out, "*")):
                    os.remove(f)
                r = self.export("028", org=org)
                self.assertEqual(r.of("save-dialog")[0]["filename"], word + "_교사_증축.xls")
                _, book = self.written()
                sheet = book.sheet_by_index(0)
                if word.endswith("단가"):
                    self.assertEqual(sheet.row_values(0), [
                        "심사공종", "물량수정", "품명", "규격", "단위", "재료비단가", "노무비단가",
                        "경비  단가", "합계  단가"])
                    self.assertEqual([sheet.cell_value(n, 0) for n in (1, 2)], ["9", "10"])
                    self.assertEqual(sheet.row_values(2)[1], "○")
                    self.assertEqual(sheet.row_values(2)[5], 1.5)
                else:
                    self.assertEqual(sheet.row_values(0), ["심사공종", "재 료 비", "노 무 비",
                                                           "경    비", "합    계"])
                    self.assertEqual([sheet.row_values(n) for n in range(1, sheet.nrows)], [
                        ["9", 0.0, 0.0, 0.0, 0.0], ["10", 1.0, 2.0, 3.0, 6.0],
                        ["12", 10.0, 20.0, 30.0, 60.0], ["합계", 11.0, 22.0, 33.0, 66.0]])


class EvidenceFiles(ListCase):
    def test_the_proofs_of_the_bid_of_both_kinds(self):
        for org, name in (("105", "증빙목록_교사_증축.xls"),
                          ("102", "증빙목록_설정해주세요!!교사_증축.xls")):
            for f in glob.glob(os.path.join(self.out, "*")):
                os.remove(f)
            r = self.export("093", org=org)
            self.assertEqual(r.of("save-dialog")[0]["filename"], name)
        _, book = self.written()
        sheet = book.sheet_by_index(0)
        self.assertEqual(sheet.row_values(0), ["구분", "일련번호", "증빙서류명", "파일형식",
                                               "작성일자", "용량", "비고"])
        reasons = self.rows("SELECT BP_NO, BP_PROOFNAME, BP_IMAGETYPE, BP_REGDATE, BP_SIZE, "
                            "BP_MEMO FROM BID_PROOF_INFO ORDER BY BP_NO")
        quantities = self.rows("SELECT COUNT(*) FROM BID_QTYPROOF_INFO")[0][0]
        self.assertEqual(sheet.nrows, len(reasons) + quantities + 1)
        self.assertEqual(sheet.row_values(1), ["BID-사유서"] + [str(v) for v in reasons[0]])
        self.assertEqual(sheet.cell_value(sheet.nrows - 1, 0), "BID-물량변경")
        # the second database of the data folder is read where it exists, never made
        data = os.path.join(os.path.dirname(os.path.dirname(os.environ["TABWELL_BIN"])), "data")
        self.assertFalse(os.path.exists(os.path.join(data, "zorvbiddata.db")))


class EmptyAndRefused(ListCase):
    # job, organisation, parameters, default name, whether the name is checked
    JOBS = [
        ("003", "105", ("1",), "", False),
        ("023", "105", (), "사유서.xls", False),
        ("028", "102", (), "설계단가_교사_증축.xls", True),
        ("030", "102", (), "실적위반_교사_증축.xls", True),
        ("035", "102", (), "단가위반_교사_증축.xls", True),
        ("036", "105", (), "심사사유서_교사_증축.xls", False),
        ("052", "102", (), "물량위반_교사_증축.xls", True),
        ("070", "105", (), "협의율_교사_증축.xls", True),
        ("071", "105", (), "사유서_교사_증축.xls", True),
        ("072", "105", (), "공종추가내역서_교사_증축.xls", True),
        ("073", "105", (), "물량변경사유서_교사_증축.xls", True),
        ("084", "105", ("1",), "증빙목록_입찰금액사유서증빙서류교사_증축.xls", True),
        ("086", "105", (), "심사공종_교사_증축(314-81-12345).xls", False),
        ("093", "105", (), "증빙목록_교사_증축.xls", True),
        ("100", "105", (), "시공실적_교사_증축.xls", True),
        ("102", "105", (), "시공인력_교사_증축.xls", True),
        ("104", "105", (), "동일공종_교사_증축.xls", True),
        ("106", "105", (), "해당업종_교사_증축.xls", True),
        ("108", "102", (), "표준시장단가위반_교사_증축.xls", True),
        ("110", "201", (), "표준시장단가위반_교사_증축.xls", True),
        ("121", "105", (), "물량변경사유서_교사_증축.xls", True),
        ("130", "105", (), "물량허용공종_교사_증축.xls", True),
        ("148", "105", (), "물량변경사유서_교사_증축.xls", True),
        ("149", "105", (), "물량허용공종_교사_증축.xls", True),
        ("182", "105", (), "위반항목_교사_증축.xls", False),
    ]
    HEADERS_ONLY = {"100", "102", "104", "106"}

    def clear(self):
        for f in glob.glob(os.path.join(self.out, "*")):
            os.remove(f)

    def test_an_empty_bid_says_so_or_writes_the_headers(self):
        self.sql(*["DELETE FROM " + t for t in (
            "Bid_Detail", "BID_DETAIL_DEL", "BID_DETAILADD", "Bid_DETAILAddqty",
            "BID_DETAILNEWREG", "Bid_EstimateInfo", "Bid_ReasonPaper", "Bid_DanGa",
            "BID_PROOF_INFO", "BID_QTYPROOF_INFO", "BID_CONSTRUCTION", "BID_PERSON",
            "BID_SALES")])
        for job, org, params, default, _ in self.JOBS:
            with self.subTest(job=job):
                self.clear()
                target = os.path.join(self.out, default or "x.xls")
                r = self.export(job, *params, org=org, answers=["save " + target])
                self.assertEqual(r.of("save-dialog")[0]["filename"], default)
                if job in self.HEADERS_ONLY:
                    self.assertEqual(r.messages(), [])
                    self.assertEqual(xlrd.open_workbook(target).sheet_by_index(0).nrows, 1)
                else:
                    self.assertEqual(r.messages(), [NO_DATA])
                    self.assertFalse(os.path.exists(target))
                self.assertEqual(r.of("progress")[-1]["state"], "close")

    def test_a_name_without_the_prefix_ends_the_job_where_names_are_checked(self):
        for job, org, params, default, checked in self.JOBS:
            with self.subTest(job=job):
                self.clear()
                r = self.export(job, *params, org=org,
                                answers=["save " + os.path.join(self.out, "다른이름.xls")])
                prefix = default[:default.index("_") + 1] if checked else ""
                if checked:
                    p = prefix[:-1]
                    self.assertEqual(r.messages(), [
                        'Error : %s 파일 이름은  "%s" 으로 시작되어야합니다.\r'
                        "%s 파일 이름을 다시 넣어주십시요." % (p, prefix, p)])
                    self.assertEqual(os.listdir(self.out), [])
                else:
                    self.assertFalse([m for m in r.messages() if m.startswith("Error :")])
