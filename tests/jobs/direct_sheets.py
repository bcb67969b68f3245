"""The workbooks the direct-import tests feed the program, as rows of cells (row 0 the heading),
and the writer that makes them with xlwt. The LibreOffice fixtures of these jobs are the same
workbooks saved again by LibreOffice Calc (tests/fixtures/import/make_direct_fixtures.py)."""
import xlwt

# Breakdown lines: a 600-byte text whose cut at 500 bytes would split a Korean character (so
# 499 bytes stay), one whose cut does not, prices with more decimals than are kept (one typed
# as text with a thousands separator) and a text with blanks at its end.
SPLIT_TEXT = "A" + "가" * 300
WHOLE_TEXT = "나" * 300
BREAKDOWN = [
    ["산출내역", "재료비", "노무비", "경비"],
    [SPLIT_TEXT, 1234.56789, "2,000.1239", 0.0005],
    [WHOLE_TEXT, 0, 0, 77.7777],
    ["장비 임대료 실적 반영   ", 10, 20.5, 30.25],
]

# Proof list texts (the export's columns: number, name, content, design, bid, source, memo).
QUOTED_NAME = '특허증 "사본"'
LONG_CONTENT = "증" * 100  # 200 bytes; the cut at 125 falls inside a character
PROOF_TEXTS = [
    ["증빙서일련번호", "증빙서류명", "증빙서내용", "설계내용", "변경내용", "근거(출처)", "비  고"],
    [1, "레미콘 견적서", LONG_CONTENT, "80,000", "70,000", "제조사 견적", "새 메모"],
    # A name that is not the proof's: nothing of proof 2 changes.
    [2, "다른 이름", "x", "x", "x", "x", "x"],
    # A name that once closed the quoted text of the statement.
    [3, '" OR "1"="1', "y", "y", "y", "y", "y"],
    # A name with double quotes in it, given to proof 4 before the import.
    [4, QUOTED_NAME, "특허 내용", "-", "-", "특허청", "원본 대조필"],
]
QUANTITY_PROOF_TEXTS = [
    PROOF_TEXTS[0],
    [2, "현장 실측도", "토공 물량 재측정", "1,300", "1,210.5", "현장 실측", "재측정 결과"],
]

# The performance-record sheets carry the headers their exports (jobs 100 to 106) write.
CONSTRUCTION = [
    ["업        종", "공 종  그 룹", "공        종", "공   사   명", "국내  / 해외", "총 공사 금액",
     "지 분 율 (%)", "준공일자(YYYY/MM/DD)", "시공평가결과", "실적규모(m)"],
    ["건축공사업", "교육시설", "체육관", "새빛고 체육관 신축공사", "국내", 1234567.89, 99.9,
     "2025-01-31", 1000.5, 12.345],
    ["토목공사업", "도로", "아스팔트포장", "시도 3호선 포장공사", "국외", "2,500,000", 60,
     "2024-12-01", 0, 3.5],
]
STAFF = [
    ["업    종", "공종그룹", "공    종", "공 사 명", "성    명", "등급계수", "경력계수",
     "관리능력계수"],
    ["건축공사업", "교육시설", "학교", "한빛초 신축공사", "김하늘", "10년 이상", "고급",
     "5년 이상"],
    ["토목공사업", "교량", "강교", "교량 보수공사", "이바다", "3년 이상", "초급", "2년 미만"],
]
WORK_TYPE_SALES = [CONSTRUCTION[0][:8],
                   ["건축공사업", "주거용 건축물", "아파트", "행복마을 아파트", "국외", 987654321.9,
                    55.5, "2025-03-31"],
                   ["조경공사업", "공원", "근린공원", "숲속 근린공원", "국내", 12000000, 100,
                    "2024-06-30"]]
INDUSTRY_SALES = [
    ["업        종", "공   사   명", "국내  / 해외", "총 공사 금액", "지 분 율 (%)",
     "준공일자(YYYY/MM/DD)"],
    ["토목건축공사업", "2026년 토목건축공사업 매출", "국내", 31000000000.75, 100, "2026-12-31"],
]

# Items added in the statement form (the columns of the form: code, sequence, number, name,
# size, unit, design quantity, quantity change, three unit prices, ...).
ADDED_ITEMS = [["공종코드", "순번", "번호", "공종명", "규격", "단위", "설계수량", "증감수량",
                "재료비단가", "노무비단가", "경비단가"]] + [
    ["", "", "", "추가항목 %d" % n, "규격 %d" % n, "m", 0, 1.23456 * n, 1234.56 * n, 99.99, 0.05]
    for n in range(1, 6)]

SHEETS = {
    "breakdown": BREAKDOWN,
    "proof-texts": PROOF_TEXTS,
    "quantity-proof-texts": QUANTITY_PROOF_TEXTS,
    "construction": CONSTRUCTION,
    "staff": STAFF,
    "work-type-sales": WORK_TYPE_SALES,
    "industry-sales": INDUSTRY_SALES,
    "added-items": ADDED_ITEMS,
}


def write(path, rows, edits=None):
    """Writes the rows with xlwt; edits {(row, col): value} change cells first."""
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet 1")
    rows = [list(r) for r in rows]
    for (r, c), v in (edits or {}).items():
        while len(rows) <= r:
            rows.append([])
        while len(rows[r]) <= c:
            rows[r].append("")
        rows[r][c] = v
    for r, cells in enumerate(rows):
        for c, v in enumerate(cells):
            if v != "":
                sheet.write(r, c, v)
    book.save(path)
    return path
