"""Direct exports built as rows of the export table (main materials 29 and 88, reference price
tables 31 and 109) end to end; the workbooks are read back by xlrd."""
import glob
import os
import sqlite3

import xlrd

from harness import JobTestCase

MATERIAL_HEADERS = ["대 공 종", "상세코드", "공 종 명", "규    격", "단    위", "수    량",
                    "단    가"]
PRICE_TABLE_HEADERS = ["대공종", "공종코드", "공종명", "규격", "단위", "재료비", "노무비", "경비",
                       "합계", "적용조건"]
NO_DATA = "엑셀 내보내기 할 데이타가 없습니다."
WHOLE = '#,###;-#,###;"";@'
THREE_DECIMALS = '#,###.###;-#,###.###;"";@'


class DirectExportCase(JobTestCase):
    def setUp(self):
        super().setUp()
        self.db = self.make_bid("bid.db", "--items", "30", "--parts", "2",
                                "--bid-name", "도로/공사")
        self.out = self.path("out")
        os.makedirs(self.out)

    def sql(self, *statements):
        with sqlite3.connect(self.db) as c:
            for s in statements:
                c.execute(s)

    def rows(self, query):
        with sqlite3.connect(self.db) as c:
            return c.execute(query).fetchall()

    def export(self, job, org="105", answers=None):
        r = self.tabwell(org + self.db, job,
                         answers=answers if answers is not None else ["save " + self.out + "/"])
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(r.errors(), [])
        return r

    def written(self):
        files = glob.glob(os.path.join(self.out, "*"))
        self.assertEqual(len(files), 1, files)
        book = xlrd.open_workbook(files[0], formatting_info=True)
        return os.path.basename(files[0]), book, book.sheet_by_index(0)

    def number_format(self, book, sheet, row, col):
        xf = book.xf_list[sheet.cell_xf_index(row, col)]
        return book.format_map[xf.format_key].format_str

    def progress(self, r):
        return [(e["state"], e.get("caption"), e.get("message")) for e in r.of("progress")]


class MainMaterials(DirectExportCase):
    def mark_materials(self):
        # Three main-material items, one of them priced by a sub-contractor, and a heading that
        # carries the kind but is no item.
        self.sql("UPDATE Bid_Detail SET ED_ITEMKIND = '2', BD_SUBCONT = 0 WHERE BP_Cd = '1' "
                 "AND BD_DetailCd IN "
                 "(SELECT BD_DetailCd FROM Bid_Detail WHERE BD_Class = 'S' AND BP_Cd = '1' "
                 "ORDER BY BD_DetailCd LIMIT 2)",
                 "UPDATE Bid_Detail SET ED_ITEMKIND = '2', BD_SUBCONT = 1, BD_Qty = 1234.5678, "
                 "BD_TsPrice = 98765.125 WHERE BP_Cd = '2' AND BD_DetailCd = (SELECT "
                 "MIN(BD_DetailCd) FROM Bid_Detail WHERE BD_Class = 'S' AND BP_Cd = '2')",
                 "UPDATE Bid_Detail SET ED_ITEMKIND = '2', BD_SUBCONT = 1 WHERE BD_Class = 'G' "
                 "AND BP_Cd = '1'")

    def test_every_main_material_item_of_every_part_in_part_order(self):
        self.mark_materials()
        r = self.export("029", org="102")
        dialog = r.of("save-dialog")[0]
        self.assertEqual(dialog["dialog"], "sdlg_Bid")
        self.assertEqual(dialog["filename"], "주요자재_도로_공사.xls")
        self.assertEqual(self.progress(r)[0],
                         ("open", "주요자재 데이타 -> Excel 파일",
                          "주요자재 데이타를 엑셀파일(Excel file)로 내보내고 있습니다."))

        name, book, sheet = self.written()
        self.assertEqual(name, "주요자재_도로_공사.xls")
        self.assertEqual(sheet.row_values(0), MATERIAL_HEADERS)
        self.assertEqual([sheet.colinfo_map[c].width for c in range(7)],
                         [5120, 2560, 7168, 5120, 1536, 3072, 3584])
        expected = self.rows(
            "SELECT p.BP_Name, d.BD_DetailCd, d.BD_Name, d.BD_Size, d.BD_Unit, d.BD_Qty, "
            "d.BD_TsPrice FROM Bid_Detail d, Bid_Part p WHERE p.BP_Cd = d.BP_Cd AND "
            "d.BD_Class = 'S' AND d.ED_ITEMKIND = '2' ORDER BY p.BP_Cd, d.BD_DetailCd")
        self.assertEqual(len(expected), 3)
        self.assertEqual(sheet.nrows, 4)
        for r_, row in enumerate(expected, start=1):
            values = sheet.row_values(r_)
            self.assertEqual(values[:5], [str(v) for v in row[:5]])
            self.assertEqual(sheet.cell_type(r_, 5), xlrd.XL_CELL_NUMBER)
            self.assertAlmostEqual(values[5], float(row[5]))
            self.assertAlmostEqual(values[6], float(row[6]))
        self.assertEqual(sheet.row_values(3)[5:], [1234.5678, 98765.125])
        self.assertEqual(self.number_format(book, sheet, 1, 6), THREE_DECIMALS)
        self.assertEqual(self.number_format(book, sheet, 0, 0), 'General;-General,"";@')
        header_xf = book.xf_list[sheet.cell_xf_index(0, 0)]
        self.assertEqual(header_xf.background.pattern_colour_index, 22)  # grey 25 %

    def test_organisations_3_and_5_show_whole_prices(self):
        self.mark_materials()
        for org in ("103", "105"):
            for f in glob.glob(os.path.join(self.out, "*")):
                os.remove(f)
            self.export("029", org=org)
            _, book, sheet = self.written()
            self.assertEqual(self.number_format(book, sheet, 1, 6), WHOLE, org)

    def test_job_88_keeps_the_sub_contract_items_only(self):
        self.mark_materials()
        self.export("088")
        _, _, sheet = self.written()
        self.assertEqual(sheet.nrows, 2)
        code = self.rows("SELECT BD_DetailCd FROM Bid_Detail WHERE BD_SUBCONT = 1 AND "
                         "ED_ITEMKIND = '2' AND BD_Class = 'S'")
        self.assertEqual(sheet.cell_value(1, 1), str(code[0][0]))

    def test_no_main_material_says_so_and_writes_nothing(self):
        r = self.export("029")
        self.assertEqual(r.messages(), [NO_DATA])
        self.assertEqual(glob.glob(os.path.join(self.out, "*")), [])
        self.assertEqual(self.progress(r)[-1][0], "close")

    def test_a_name_without_the_prefix_ends_the_job(self):
        self.mark_materials()
        r = self.export("029", answers=["save " + os.path.join(self.out, "자재.xls"),
                                        "save " + os.path.join(self.out, "주요자재_x.xls")])
        self.assertEqual(r.messages(), [
            'Error : 주요자재 파일 이름은  "주요자재_" 으로 시작되어야합니다.\r'
            "주요자재 파일 이름을 다시 넣어주십시요."])
        self.assertEqual(len(r.of("save-dialog")), 1)
        self.assertEqual(glob.glob(os.path.join(self.out, "*")), [])


class ReferencePriceTables(DirectExportCase):
    def test_the_catalogue_in_its_order_with_the_trade_of_two_characters(self):
        self.sql("UPDATE ACODE SET A_NO = 100 - A_NO",
                 "UPDATE ACODE SET A_MEMO = '할증 포함', A_MCOST = 1500.25 WHERE A_NO = 99")
        for job, prefix in (("031", "실적단가_"), ("109", "표준시장단가_")):
            for f in glob.glob(os.path.join(self.out, "*")):
                os.remove(f)
            r = self.export(job)
            self.assertEqual(r.of("save-dialog")[0]["filename"], prefix + "도로_공사.xls")
            name, book, sheet = self.written()
            self.assertEqual(sheet.row_values(0), PRICE_TABLE_HEADERS)
            expected = self.rows("SELECT A_PART, A_CODE, A_DES, A_SIZE, A_UNIT, A_MCOST, A_LCOST, "
                                 "A_ECOST, A_TCOST, A_MEMO FROM ACODE ORDER BY A_NO")
            self.assertEqual(sheet.nrows, len(expected) + 1)
            for r_, row in enumerate(expected, start=1):
                values = sheet.row_values(r_)
                self.assertEqual(values[0], row[0][:2])
                self.assertEqual(values[1:5], list(row[1:5]))
                self.assertEqual(values[5:9], [float(v) for v in row[5:9]])
                self.assertEqual(values[9], row[9] or "")
            self.assertEqual(sheet.row_values(len(expected))[5], 1500.25)
            self.assertEqual(sheet.row_values(len(expected))[9], "할증 포함")

    def test_an_empty_catalogue_gives_the_headers_alone(self):
        self.sql("DELETE FROM ACODE")
        r = self.export("031")
        self.assertEqual(r.messages(), [])
        _, _, sheet = self.written()
        self.assertEqual(sheet.nrows, 1)
        self.assertEqual(sheet.row_values(0), PRICE_TABLE_HEADERS)

    def test_more_codes_than_a_sheet_holds_are_refused_in_korean(self):
        # 70,101 codes: more rows than a sheet has. The old file stays, the result is 0.
        self.sql("INSERT INTO ACODE (A_NO, A_PART, A_CODE, A_DES) "
                 "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n "
                 "WHERE i < 1000 + 70100 - (SELECT COUNT(*) FROM ACODE)) "
                 "SELECT i, '토공사', 'X' || i, '시험' FROM n")
        self.assertEqual(self.rows("SELECT COUNT(*) FROM ACODE"), [(70101,)])
        target = os.path.join(self.out, "실적단가_도로_공사.xls")
        with open(target, "wb") as f:
            f.write(b"old")
        r = self.export("031", answers=["save " + target, "button yes"])
        self.assertEqual(r.messages()[-1], "저장도중 오류가 발생하였습니다.\r"
                                           "엑셀 시트 하나에는 65,536행까지만 쓸 수 있습니다.")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"old")
        self.assertEqual(os.listdir(self.out), ["실적단가_도로_공사.xls"])
