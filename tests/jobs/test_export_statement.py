"""Itemised statement exports (jobs 51, 90 and 1) end to end; the written workbooks are read by
xlrd, an independent reader."""
import glob
import os
import shutil
import sqlite3
import unittest

import xlrd

import harness
from harness import JobTestCase

TEXT_FORMAT = 'General;-General,"";@'
GREY25, LIGHT_YELLOW = 22, 43

DESIGN_HEADERS = ["공종코드", "순번", "번호", "공종명", "규격", "단위", "설계수량", "증감수량",
                  "재료비단가", "노무비단가", "경비단가", "합계단가", "재료비", "노무비", "경비",
                  "합 계", "비  고", "세부공종구분", "심사공종", "표준시장단가코드", "원설계코드"]
QUANTITY_HEADERS = DESIGN_HEADERS[:6] + ["수량"] + DESIGN_HEADERS[8:]
SIMPLE_HEADERS = ["공종코드", "순번", "번호", "공종명", "규격", "단위", "수량", "재료비단가",
                  "노무비단가", "경비단가", "합계단가", "재료비", "노무비", "경비", "합 계", "비고"]
FAILED = "내역 Data를 Excel로 내보내기 작업이 실패하였습니다.\r"
GRID = "입찰내역을 나타내는 그리드에 문제가 있습니다."


class Sheet:
    """The first sheet of a written workbook, with the formats of its cells."""

    def __init__(self, path):
        self.book = xlrd.open_workbook(path, formatting_info=True)
        self.sheet = self.book.sheet_by_index(0)
        self.by_code = {self.sheet.cell_value(r, 1): r for r in range(1, self.sheet.nrows)}

    def headers(self):
        return self.sheet.row_values(0)

    def row(self, detail_cd):
        return self.sheet.row_values(self.by_code[detail_cd])

    def widths(self):
        return [self.sheet.colinfo_map[c].width for c in range(self.sheet.ncols)]

    def xf(self, row, col):
        return self.book.xf_list[self.sheet.cell_xf_index(row, col)]

    def number_format(self, row, col):
        return self.book.format_map[self.xf(row, col).format_key].format_str

    def fill(self, row, col):
        xf = self.xf(row, col)
        return xf.background.pattern_colour_index if xf.background.fill_pattern else None


class StatementCase(JobTestCase):
    def bid(self, *options, name="bid.db"):
        return self.make_bid(name, "--items", "30", "--parts", "2", *options)

    def sql(self, db, *statements):
        with sqlite3.connect(db) as c:
            for s in statements:
                c.execute(*s) if isinstance(s, tuple) else c.execute(s)

    def export(self, db, job="051", part="1", org="105", answers=None):
        out = self.path("out")
        os.makedirs(out, exist_ok=True)
        r = self.tabwell(org + db, job, part,
                         answers=answers if answers is not None else ["save " + out + "/"])
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(r.errors(), [])
        return r

    def written(self):
        files = glob.glob(os.path.join(self.path("out"), "*.xls"))
        self.assertEqual(len(files), 1, files)
        return files[0]

    def assert_nothing_written(self):
        self.assertEqual(glob.glob(os.path.join(self.path("out"), "*")), [])


class Layouts(StatementCase):
    def test_design_quantity_layout_cells_formats_and_progress(self):
        db = self.bid()
        self.sql(db,
                 "UPDATE Bid_Detail SET BD_Memo = '현장여건 반영' WHERE BD_DetailCd = '1000004'",
                 "UPDATE Bid_Detail SET BD_Memo = '메모만' WHERE BD_DetailCd = '1000006'",
                 "UPDATE Bid_Detail SET BD_Level = 0 WHERE BD_DetailCd = '1000007'",
                 "UPDATE Bid_Detail SET BD_Level = 13 WHERE BD_DetailCd = '1000008'",
                 "UPDATE Bid_Detail SET BD_Level = 12, BD_Name = '최하위 공종' "
                 "WHERE BD_DetailCd = '1000010'",
                 "UPDATE Bid_Detail SET BD_Name = '  띄어쓴 이름 ', BD_Size = ' 규격 ' "
                 "WHERE BD_DetailCd = '1000009'")
        r = self.export(db)
        [dialog] = r.of("save-dialog")
        self.assertEqual(dialog["dialog"], "sdlg_Bid")
        self.assertEqual(dialog["filename"], "입찰내역_한빛초등학교 교사 증축 및 부대공사_건축공사.xls")
        self.assertEqual(dialog["filter"], "모든 Microsoft Office Excel 파일(*.xls)|*.xls")
        self.assertEqual(dialog["default_ext"], "xls")
        self.assertEqual(r.messages(), [])

        progress = r.of("progress")
        self.assertTrue(all(p["caption"] == "입찰내역 데이타 엑셀 내보내기." for p in progress))
        self.assertEqual([p["message"] for p in progress if p["state"] == "message"],
                         ["입찰내역 데이타를 정리중입니다.", "Excel포맷으로 변환하는 중."])
        s = Sheet(self.written())
        rows = s.sheet.nrows - 1
        self.assertEqual(rows, 35)
        # Each of the 35 rows is stepped twice: once staged into the grid, once converted.
        self.assertEqual((progress[-1]["state"], progress[-1]["max"], progress[-1]["position"]),
                         ("close", 70, 70))

        with sqlite3.connect(db) as c:
            expected_rows = c.execute("SELECT count(*) FROM Bid_Detail WHERE BP_Cd = '1' "
                                      "AND BD_Kind <> '6'").fetchone()[0]
        self.assertEqual(rows, expected_rows)
        self.assertEqual(self_sheet_names(s), ["Sheet 1"])
        self.assertEqual(s.headers(), DESIGN_HEADERS)
        self.assertEqual(s.widths(), [2048, 2048, 2048, 7168, 5120, 1536, 3072, 3072] +
                         [3584] * 8 + [6400, 3584, 2304, 3584, 4608])
        self.assertEqual(s.sheet.rowinfo_map[0].height, 340)
        self.assertEqual(list(s.by_code)[:3], ["1000001", "1000002", "1000004"])

        heading = s.row("1000001")
        self.assertEqual(heading[:6], ["_", "1000001", "1", "가설공사", "", ""])
        self.assertEqual(heading[6:16], [0.0] * 10)
        self.assertEqual(heading[16:19], ["공종(입력불가)", "", ""])

        self.assertEqual(s.row("1000002")[6:11], [9.0, -0.5, 385939.0, 59728.0, 0.0])
        item = s.row("1000004")
        self.assertEqual(item[:8], ["_", "1000004", "1.3", "액체방수", "2차", "M2", 1992.92, 0.00001])
        self.assertEqual(item[16:], ["물량내역수정 허용 공종(수량,단가), 현장여건 반영",
                                     "표준시장단가", "1", "A01-0005", "1-1000004"])
        self.assertEqual(s.row("1000005")[6:8], [0.0, 0.0])  # no design quantity
        self.assertEqual(s.row("1000006")[16], "메모만")
        self.assertEqual(s.row("1000007")[3], "")
        self.assertEqual(s.row("1000008")[3], "")
        self.assertEqual(s.row("1000010")[3], "최하위 공종")  # the deepest level keeps its name
        self.assertEqual(s.row("1000009")[3:5], ["띄어쓴 이름", "규격"])
        self.assertEqual(s.row("1000002")[17], "단일직종 노무비")

        header_xf = s.xf(0, 0)
        self.assertEqual(s.fill(0, 0), GREY25)
        self.assertTrue(s.book.font_list[header_xf.font_index].bold)
        self.assertEqual(s.book.font_list[header_xf.font_index].height, 180)
        self.assertEqual(s.number_format(0, 0), TEXT_FORMAT)
        r4 = s.by_code["1000004"]
        formats = {3: TEXT_FORMAT, 6: "#,##0.#######;-#,##0.#######;\"\";@",
                   7: "#,##0.#######;-#,##0.#######;\"\";@", 12: "#,###;-#,###;\"\";@",
                   16: TEXT_FORMAT}
        for col, fmt in formats.items():
            self.assertEqual(s.number_format(r4, col), fmt, col)
        for col in (7, 8, 9, 10):
            self.assertEqual(s.fill(r4, col), LIGHT_YELLOW, col)
        for col in (6, 11, 12, 16):
            self.assertIsNone(s.fill(r4, col), col)
        self.assertEqual(s.xf(r4, 3).border.top_line_style, 1)

    def test_quantity_layout_under_judge_way_one_and_the_cost_record_label(self):
        db = self.bid("--judge-way", "1", "--std-div", "0")
        self.export(db)
        s = Sheet(self.written())
        self.assertEqual(s.headers(), QUANTITY_HEADERS[:18] + ["실적공사비코드", "원설계코드"])
        self.assertEqual(s.row("1000004")[6:8], [1992.92, 2289.0])
        self.assertEqual(s.row("1000004")[15:17], ["물량내역수정 허용 공종(수량,단가)", "실적공사비"])

    def test_contract_of_simple_kind_uses_the_simple_layout_and_the_contract_word(self):
        db = self.bid("--bid-kind", "A0", "--judge-way", "3")
        r = self.export(db)
        self.assertTrue(r.of("save-dialog")[0]["filename"].startswith("계약내역_"))
        self.assertEqual(r.of("progress")[0]["caption"], "계약내역 데이타 엑셀 내보내기.")
        s = Sheet(self.written())
        self.assertTrue(os.path.basename(self.written()).startswith("계약내역_"))
        self.assertEqual(s.headers(), SIMPLE_HEADERS)
        self.assertEqual(s.widths(), [2048, 2048, 1536, 5120, 5120, 1536] + [2560] * 9 + [5120])
        r4 = s.by_code["1000004"]
        self.assertEqual(s.row("1000004")[6:8], [1992.92, 2289.0])
        self.assertEqual(s.number_format(r4, 6), "#,##0.####;-#,##0.####;\"\";@")
        self.assertEqual(s.number_format(r4, 7), "#,##0.#;-#,##0.#;\"\";@")
        self.assertEqual(s.number_format(r4, 10), "#,##0.#;-#,##0.#;\"\";@")
        self.assertEqual(s.fill(r4, 7), LIGHT_YELLOW)

    def test_organisation_four_adds_an_empty_evaluation_column(self):
        db = self.bid()
        self.export(db, org="104")
        s = Sheet(self.written())
        self.assertEqual(s.headers(), DESIGN_HEADERS + ["평가"])
        self.assertEqual(s.row("1000004")[16], "물량내역수정 허용 공종(수량,단가)")
        self.assertEqual(s.row("1000004")[21], "")
        # Kind names come from the code table.
        with sqlite3.connect(db) as c:
            cd = c.execute("SELECT BD_DetailCd FROM Bid_Detail WHERE BP_Cd = '1' AND "
                           "BD_Kind = '2' AND BD_Class = 'S'").fetchone()[0]
        self.assertEqual(s.row(cd)[16], "관급자재내역(입력불가)")

    def test_remarks_by_organisation_job_and_ordering_organisation(self):
        # Row 1000004 carries a reference code and may change; row 1000006 has no code and
        # takes the kind of the case.
        cases = [  # organisation, job, ordering organisation, row, kind, remark
            ("105", "051", "101", "1000006", "21", ""),
            ("105", "090", "101", "1000006", "21", "작업설등"),
            ("105", "090", "102", "1000006", "21", ""),
            ("105", "051", "101", "1000006", "1", "무대(입력불가)"),
            ("105", "051", "101", "1000006", "4", "미확정설계공종(PS)(입력불가)"),
            ("105", "051", "103", "1000004", "0", "물량내역수정 허용 공종(수량)"),
            ("105", "051", "105", "1000004", "0", "물량내역수정 허용 공종(수량,단가)"),
            ("105", "090", "105", "1000004", "0", "물량내역수정 허용 공종"),
            ("105", "051", "104", "1000004", "0", "물량내역수정 허용 공종"),
        ]
        for org, job, order, row, kind, remark in cases:
            with self.subTest(org=org, job=job, order=order, kind=kind):
                db = self.bid("--order-org-id", order, name="r%s%s%s.db" % (job, order, kind))
                self.sql(db, "UPDATE Bid_Detail SET BD_Memo = '', BD_SUBCONT = 1",
                         "UPDATE Bid_Detail SET BD_Kind = '%s', BD_EstimateGJ = '0' "
                         "WHERE BP_Cd = '1' AND BD_DetailCd = '1000006'" % kind)
                if os.path.exists(self.path("out")):
                    shutil.rmtree(self.path("out"))
                self.export(db, job=job, org=org)
                self.assertEqual(Sheet(self.written()).row(row)[16], remark)

    def test_organisation_one_adds_four_columns(self):
        # Organisation 101 reads the basic bid database of the data folder beside the program.
        prefix = self.path("prefix")
        os.makedirs(os.path.join(prefix, "bin"))
        os.makedirs(os.path.join(prefix, "data"))
        program = os.path.join(prefix, "bin", "tabwell")
        shutil.copy2(harness.TABWELL, program)
        db = self.bid(name="basic.db")
        shutil.copy(db, os.path.join(prefix, "data", "basicbiddataPPS.db"))
        saved = harness.TABWELL
        harness.TABWELL = program
        try:
            self.export("/nowhere.db", org="101")
        finally:
            harness.TABWELL = saved
        s = Sheet(self.written())
        self.assertEqual(s.headers(), DESIGN_HEADERS + ["매입세대상여부", "공사손해보험료대상물량",
                                                        "업종명", "평가"])
        self.assertEqual(s.widths()[-4:], [4608, 6300, 4608, 4608])
        self.assertEqual(s.row("1000001")[-4:], ["", " ", " ", ""])
        self.assertEqual(s.row("1000010")[-4:], [" ", "1055.93", "", ""])
        self.assertEqual(s.row("1000002")[-4:], [" ", "", "철근콘크리트공사업", ""])


def self_sheet_names(s):
    return s.book.sheet_names()


class FileChoice(StatementCase):
    def test_cancel_does_nothing(self):
        db = self.bid()
        r = self.export(db, answers=[])
        self.assertEqual([e["event"] for e in r.events], ["save-dialog"])
        self.assert_nothing_written()

    def test_wrong_prefix_shows_the_error_and_asks_again(self):
        db = self.bid()
        out = self.path("out")
        r = self.export(db, answers=["save %s/test.xls" % out, "save %s/" % out])
        self.assertEqual(r.messages(), ["Error : 입찰내역 파일 이름은  \"입찰내역_\" 으로 "
                                        "시작되어야합니다.\r입찰내역 파일 이름을 다시 넣어주십시요."])
        self.assertEqual(r.of("message")[0]["icon"], "error")
        dialogs = r.of("save-dialog")
        self.assertEqual(len(dialogs), 2)
        self.assertEqual(dialogs[0]["filename"], dialogs[1]["filename"])
        self.assertFalse(os.path.exists(os.path.join(out, "test.xls")))
        Sheet(self.written())

    def test_slash_in_the_bid_name_does_not_make_a_folder(self):
        db = self.bid("--bid-name", "1/2공구 공사")
        r = self.export(db)
        self.assertEqual(r.of("save-dialog")[0]["filename"], "입찰내역_1_2공구 공사_건축공사.xls")
        self.assertEqual(os.path.basename(self.written()), "입찰내역_1_2공구 공사_건축공사.xls")

    def test_contract_prefix(self):
        db = self.bid("--bid-kind", "A1")
        out = self.path("out")
        r = self.export(db, answers=["save %s/입찰내역_x.xls" % out])
        self.assertEqual(r.messages(), ["Error : 계약내역 파일 이름은  \"계약내역_\" 으로 "
                                        "시작되어야합니다.\r계약내역 파일 이름을 다시 넣어주십시요."])
        self.assert_nothing_written()

    def test_existing_file_answered_no_then_yes(self):
        db = self.bid()
        out = self.path("out")
        os.makedirs(out)
        target = os.path.join(out, "입찰내역_old.xls")
        with open(target, "wb") as f:
            f.write(b"old contents")
        r = self.export(db, answers=["save " + target, "button no"])
        [m] = r.of("message")
        self.assertEqual((m["caption"], m["text"], m["buttons"], m["answer"]),
                         ("Excel 파일 덮어쓰기", "같은 이름의 파일이 존재합니다.\r\r덮어쓰시겠습니까?",
                          "yesno", "no"))
        self.assertEqual(r.of("progress"), [])
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"old contents")

        r = self.export(db, answers=["save " + target, "button yes"])
        self.assertEqual(len(r.messages()), 1)
        self.assertEqual(Sheet(target).headers(), DESIGN_HEADERS)
        self.assertEqual(os.listdir(out), ["입찰내역_old.xls"])

    def test_target_in_use(self):
        db = self.bid()
        out = self.path("out")
        os.makedirs(out)
        target = os.path.join(out, "입찰내역_old.xls")
        with open(target, "wb") as f:
            f.write(b"old contents")
        folder = os.path.join(out, "입찰내역_folder.xls")
        os.makedirs(folder)
        with open(os.path.join(out, ".~lock.입찰내역_old.xls#"), "w") as f:
            f.write("someone,host,01.01.2026 10:00,\n")
        causes = {target: "다른 프로그램이 파일을 사용하고 있습니다.",
                  folder: "같은 이름의 폴더가 있습니다."}
        for chosen in (target, folder):
            with self.subTest(chosen=chosen):
                r = self.export(db, answers=["save " + chosen, "button yes"])
                m = r.of("message")
                self.assertEqual(len(m), 2)
                self.assertEqual((m[1]["caption"], m[1]["icon"]), ("쓰기방지오류", "warning"))
                self.assertEqual(m[1]["text"], "같은 이름의 파일이 실행 중입니다.\r\r엑셀을 "
                                 "종료하거나, 해당파일을 닫고 다시 시도하십시오.\r\r" +
                                 causes[chosen])
                self.assertEqual(r.of("progress"), [])
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"old contents")


class Failures(StatementCase):
    def test_part_without_rows(self):
        db = self.bid()
        self.sql(db, "INSERT INTO Bid_Part (BP_Cd, BP_Name, BP_PartCd) VALUES ('9', '빈공종', 'Z')")
        r = self.export(db, part="9")
        self.assertEqual(r.messages(), ["데이타가 없습니다."])
        self.assert_nothing_written()

    def test_judge_way_without_layout_keeps_an_existing_file(self):
        db = self.bid("--judge-way", "5")
        out = self.path("out")
        os.makedirs(out)
        target = os.path.join(out, "입찰내역_old.xls")
        with open(target, "wb") as f:
            f.write(b"old contents")
        r = self.export(db, answers=["save " + target, "button yes"])
        self.assertEqual(r.messages()[1:], ["입찰" + FAILED + GRID])
        self.assertEqual(r.of("message")[1]["icon"], "error")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"old contents")
        self.assertEqual(os.listdir(out), ["입찰내역_old.xls"])

    def test_part_code_is_bound_not_pasted(self):
        db = self.bid()
        r = self.tabwell("105" + db, "051", "1 OR 1=1", answers=["save %s/" % self.path("out")])
        self.assertEqual(r.code, 2)
        self.assertEqual(r.errors(), ["Field BP_PartCd Not found. Empty dataset"])


class SubcontractAndOlderForm(StatementCase):
    def test_job_90_lists_subcontractable_items_and_every_heading(self):
        db = self.bid()
        self.sql(db, "UPDATE Bid_Detail SET BD_SUBCONT = 0 WHERE BP_Cd = '2'")
        r = self.export(db, job="090")
        [dialog] = r.of("save-dialog")
        self.assertEqual(dialog["dialog"], "sdlg_Bid_Bu")
        self.assertTrue(dialog["filename"].startswith("부계약공종내역_"))
        self.assertEqual(r.of("progress")[0]["caption"], "부계약공종내역 데이타 엑셀 내보내기.")
        s = Sheet(self.written())
        with sqlite3.connect(db) as c:
            want = [row[0] for row in c.execute(
                "SELECT BD_DetailCd FROM Bid_Detail WHERE BP_Cd = '1' AND BD_Kind <> '6' AND "
                "(BD_SUBCONT = 1 OR BD_Class = 'G') ORDER BY BD_DetailCd")]
        self.assertEqual(list(s.by_code), want)
        self.assertEqual(s.headers(), DESIGN_HEADERS)

        shutil.rmtree(self.path("out"))
        self.export(db, job="090", org="104")  # organisation 4 takes every item
        with sqlite3.connect(db) as c:
            every = [row[0] for row in c.execute(
                "SELECT BD_DetailCd FROM Bid_Detail WHERE BP_Cd = '1' AND BD_Kind <> '6' "
                "ORDER BY BD_DetailCd")]
        self.assertEqual(list(Sheet(self.written()).by_code), every)

        shutil.rmtree(self.path("out"))
        self.export(db, job="090", part="2")
        s = Sheet(self.written())
        with sqlite3.connect(db) as c:
            headings = [row[0] for row in c.execute(
                "SELECT BD_DetailCd FROM Bid_Detail WHERE BP_Cd = '2' AND BD_Class = 'G' "
                "AND BD_Kind <> '6' ORDER BY BD_DetailCd")]
        self.assertEqual(list(s.by_code), headings)

    def test_job_90_of_a_contract_and_judge_way_one(self):
        db = self.bid("--bid-kind", "A0", "--judge-way", "1")
        r = self.export(db, job="090")
        self.assertTrue(r.of("save-dialog")[0]["filename"].startswith("계약내역_"))
        self.assertEqual(Sheet(self.written()).headers(), QUANTITY_HEADERS)

    def test_job_1_writes_what_job_2_reads(self):
        for kind, way, headers in (("1", "3", DESIGN_HEADERS), ("0", "3", DESIGN_HEADERS),
                                   ("0", "1", QUANTITY_HEADERS), ("2", "6", QUANTITY_HEADERS)):
            with self.subTest(kind=kind, way=way):
                db = self.bid("--bid-kind", kind, "--judge-way", way, name="b%s%s.db" % (kind, way))
                if os.path.exists(self.path("out")):
                    shutil.rmtree(self.path("out"))
                r = self.export(db, job="001", org="104")
                self.assertEqual(r.of("save-dialog")[0]["filename"],
                                 "입찰내역_한빛초등학교 교사 증축 및 부대공사_A.xls")
                s = Sheet(self.written())
                self.assertEqual(s.headers(), headers)
                quantity = 7 if headers is DESIGN_HEADERS else 6
                self.assertEqual(s.row("1000004")[1:6], ["1000004", "1.3", "액체방수", "2차", "M2"])
                self.assertEqual(s.row("1000004")[quantity + 1], 2289.0)

    def test_job_1_of_an_empty_part_reports_the_grid(self):
        db = self.bid()
        self.sql(db, "INSERT INTO Bid_Part (BP_Cd, BP_Name, BP_PartCd) VALUES ('9', '빈공종', 'Z')")
        r = self.export(db, job="001", part="9")
        self.assertEqual(r.messages(), ["입찰" + FAILED + GRID])
        self.assert_nothing_written()


class RoundTrip(StatementCase):
    """What the exports write, their import counterparts read back."""

    def test_imports_take_the_prices_of_the_exported_sheet(self):
        cases = [("001", "002", "1", "3"), ("001", "002", "0", "1"), ("001", "002", "2", "6"),
                 ("051", "050", "1", "3"), ("051", "050", "1", "1"), ("090", "089", "1", "3")]
        for export, import_, kind, way in cases:
            with self.subTest(export=export, kind=kind, way=way):
                db = self.bid("--bid-kind", kind, "--judge-way", way,
                              name="t%s%s%s.db" % (export, kind, way))
                if os.path.exists(self.path("out")):
                    shutil.rmtree(self.path("out"))
                self.sql(db, "UPDATE Bid_Detail SET BD_SUBCONT = 1 WHERE BD_DetailCd = '1000004'")
                self.export(db, job=export, org="106")
                self.sql(db, "UPDATE Bid_Detail SET BD_MPrice = 1 WHERE BP_Cd = '1' "
                             "AND BD_DetailCd = '1000004'")
                r = self.tabwell("106" + db, import_, "1", answers=["open " + self.written()])
                self.assertEqual(r.code, 0, str(r.events))
                self.assertEqual(r.messages(), [])
                with sqlite3.connect(db) as c:
                    price = c.execute("SELECT BD_MPrice FROM Bid_Detail WHERE BP_Cd = '1' AND "
                                      "BD_DetailCd = '1000004'").fetchone()[0]
                self.assertEqual(price, 2289)


class LargePart(StatementCase):
    def test_fifty_thousand_items(self):
        db = self.make_bid("big.db", "--items", "50000", "--parts", "1")
        self.export(db)
        book = xlrd.open_workbook(self.written())
        sheet = book.sheet_by_index(0)
        with sqlite3.connect(db) as c:
            codes = [row[0] for row in c.execute(
                "SELECT BD_DetailCd FROM Bid_Detail WHERE BP_Cd = '1' AND BD_Kind <> '6' "
                "ORDER BY BD_DetailCd")]
        self.assertGreater(len(codes), 50000)
        self.assertEqual(sheet.nrows, len(codes) + 1)
        self.assertEqual(sheet.col_values(1, 1), codes)


if __name__ == "__main__":
    unittest.main()
