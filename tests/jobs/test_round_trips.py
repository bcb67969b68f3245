"""Every export read back by its import, as a user does it: export a sheet, (a) import it
untouched, then (b) change one value in one column the import reads and import again.

(a) The untouched sheet changes nothing stored, or is refused with the database as it was; the
only changes allowed are those the import makes whatever the sheet holds, each computed by its
case from the state before: the quantity writer marks every item it writes as taken from a
workbook, with the sheet's quantity change; job 98 recomputes each subcontract amount as
quantity × price cut to whole won (a stored amount summed from three amounts may move by a
won); job 120 rebuilds the subcontract rows from the total price alone; organisations 14, 16
and 17 under judge way type 1 keep no material amount in the industry split; job 4 numbers a
breakdown afresh; the construction records keep shares as whole numbers.
(b) The changed value comes back into the row it came from, with what the import derives from
it, and nothing else changes. Databases are compared whole, as multisets of rows per table.

The cases run in parallel, each with a home of its own.
"""
import collections
import concurrent.futures
import math
import os
import shutil
import sqlite3
import traceback
import unittest

import xlrd

import harness
from harness import JobTestCase
from report_runs import basic_bid_program
from statement_fixtures import INDUSTRY, written
from test_import_statement import copy_sheet

PART = "1"
# The sample prices some items below their reference prices, which every pricing rule
# refuses; the cases price them at their references or above (one case keeps them).
ABOVE_REFERENCES = ("UPDATE Bid_Detail SET BD_MsPrice = MIN(BD_MsPrice, BD_MPrice), "
                    "BD_LsPrice = MIN(BD_LsPrice, BD_LPrice), "
                    "BD_EsPrice = MIN(BD_EsPrice, BD_EPrice)")
ITEM = "1000002"  # an item of the sample without reference code, with a subcontract row
SUB_ITEM = "1000006"  # a subcontracted item of sub-contract work type "1"


def cut(value, digits):
    scale = 10 ** digits
    return math.floor(abs(value) * scale + 1e-7) / scale * (1 if value >= 0 else -1)


def snapshot(db):
    """Every table as a multiset of rows (rowids left out: rebuilt rows may move), and the
    schema."""
    with sqlite3.connect(db) as c:
        tables = [r[0] for r in c.execute(
            "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")]
        shot = {"": collections.Counter(c.execute("SELECT type, name, sql FROM sqlite_master"))}
        for t in tables:
            cols = [r[1] for r in c.execute('PRAGMA table_info("%s")' % t)]
            shot[t] = (cols, collections.Counter(c.execute('SELECT * FROM "%s"' % t)))
        return shot


def changed(shot, table, where, values):
    """`shot` with `values` set in the rows of `table` that match `where` (at least one)."""
    out = dict(shot)
    cols, rows = shot[table]
    new = collections.Counter()
    hits = 0
    # Column names as SQL reads them, whatever their case.
    name = {c.lower(): c for c in cols}
    where = {name[k.lower()]: v for k, v in where.items()}
    values = {name[k.lower()]: v for k, v in values.items()}
    for row, n in rows.items():
        d = dict(zip(cols, row))
        if all(str(d[k]) == str(v) for k, v in where.items()):
            hits += n
            d.update(values)
            row = tuple(d[c] for c in cols)
        new[row] += n
    assert hits, (table, where)
    out[table] = (cols, new)
    return out


def differences(expected, actual):
    """A readable account of the rows that differ, table by table."""
    lines = []
    for t in sorted(set(expected) | set(actual)):
        e, a = expected.get(t), actual.get(t)
        if e == a:
            continue
        if t == "" or e is None or a is None:
            lines.append("%s: schema or table differs" % (t or "schema"))
            continue
        missing = e[1] - a[1]
        extra = a[1] - e[1]
        for row in list(missing)[:4]:
            lines.append("%s  expected %s" % (t, dict(zip(e[0], row))))
        for row in list(extra)[:4]:
            lines.append("%s  found    %s" % (t, dict(zip(a[0], row))))
    return "\n".join(lines)


# ---- Edits: one value in one column, and the row it must reach --------------------------------

class Edit:
    """Column `col` of the picked sheet row gets `value(old)`; `expect(trip, key, new)` gives
    the (table, where, values) changes that must follow, none when the column is read but
    not kept."""

    def __init__(self, col, value, expect, key=None):
        self.col, self.value, self.expect, self.key = col, value, expect, key


def plus(n):
    return lambda old: (old or 0) + n


def bid_detail(**cols):
    """Prices stored in Bid_Detail as the sheet gave them."""
    return lambda t, key, new: [("Bid_Detail", {"BP_Cd": PART, "BD_DetailCd": key},
                                 {c: f(new) for c, f in cols.items()})]


def price(col, column):
    return Edit(col, plus(111), bid_detail(**{column: lambda v: v}))


def prices(first, columns=("BD_MPrice", "BD_LPrice", "BD_EPrice")):
    return [price(first + i, c) for i, c in enumerate(columns)]


def quantity_mark(col):
    """The quantity or quantity change, kept by the quantity writer."""
    return Edit(col, plus(1.25), lambda t, key, new: [
        ("BID_EXIMPORT", {"BP_Cd": PART, "BD_DetailCd": key}, {"BD_XLSQTY": new})])


def not_kept(col, delta=1.25):
    """A column the import reads (and judges) but does not store under this bid."""
    return Edit(col, plus(delta), lambda t, key, new: [])


def sub_total_price(col):
    """Job 98: the total subcontract price, and its amount recomputed from the item quantity."""
    def expect(t, key, new):
        qty = t.item(key)["BD_Qty"]
        return [("BID_SUBCONTRACT", {"BP_Cd": PART, "BD_DetailCd": key},
                 {"BD_SUBTPRICE": new, "BD_SUBTCOST": cut(qty * new, 0)})]
    return Edit(col, plus(111), expect)


# ---- Changes an untouched sheet makes: each documented, each computed from the sheet --------

def decimals_shown(value):
    text = ("%.6f" % value).rstrip("0").rstrip(".")
    return len(text.split(".")[1]) if "." in text else 0


def quantity_marks(col, kinds=("0", "5", "8")):
    """The quantity writer marks every item it writes as taken from a workbook (3) with the
    sheet's quantity or change, cut to 4 decimals (organisations 2, 3 and 7: to the decimals
    the design quantity shows)."""
    def check(run, before, after):
        expected = before
        sheet = xlrd.open_workbook(run.sheet_path).sheet_by_index(0)
        org = int(run.trip.org) - 100
        for r in range(1, sheet.nrows):
            key = run.key_of(sheet, r)
            item = run.item(key) if key else None
            if not item or item["BD_Class"] != "S" or item["BD_Kind"] not in kinds:
                continue
            value = sheet.cell_value(r, col) or 0
            digits = decimals_shown(item["BD_ORIQTY"] or 0) if org in (2, 3, 7) else 4
            expected = changed(expected, "BID_EXIMPORT", {"BP_Cd": PART, "BD_DetailCd": key},
                               {"BD_XLSQTY": cut(value, digits), "BD_QTYMODIFIED": "3"})
        return expected
    return check


# ---- The cases ---------------------------------------------------------------------------------

class Trip:
    """One pair under one organisation and bid: the export with its parameters, the import
    with its, where the key of a sheet row is, the row to edit and the edits."""

    def __init__(self, name, export, imp, org="105", options=(), setup=(), key_col=1,
                 key=ITEM, edits=(), refused=None, check=None, keep_sample=False, save_name=""):
        self.name, self.export, self.imp, self.org = name, export, imp, org
        self.options, self.setup, self.key_col, self.key = options, setup, key_col, key
        self.edits, self.refused, self.check = edits, refused, check
        self.keep_sample = keep_sample
        self.save_name = save_name  # for an export that proposes no name


JW3 = ("--judge-way", "3")
JW1 = ("--judge-way", "1")
JW6 = ("--judge-way", "6")
KIND2 = ("--bid-kind", "2")
# Organisation 13 keeps the labour ratio where the others keep the material price, and the
# labour price follows from it and the total; the sample is made such a bid.
ORG13_BID = ("UPDATE Bid_Detail SET BD_MPrice = 12.5, BD_LPrice = CAST(CAST(substr("
             "12.5 * BD_TPrice / 100, 1, 16) AS TEXT) AS INT) WHERE BD_Class = 'S'")


def ratio_labour(ratio, total):
    return int(ratio * total / 100)


def org13_ratio(col):
    return Edit(col, plus(1.25), lambda t, key, new: [(
        "Bid_Detail", {"BP_Cd": PART, "BD_DetailCd": key},
        {"BD_MPrice": new, "BD_LPrice": ratio_labour(new, t.item(key)["BD_TPrice"])})])


def org13_total(col):
    return Edit(col, plus(111), lambda t, key, new: [(
        "Bid_Detail", {"BP_Cd": PART, "BD_DetailCd": key},
        {"BD_TPrice": new, "BD_LPrice": ratio_labour(t.item(key)["BD_MPrice"], new)})])


def stored(shot, table, column):
    """detail code -> a column of the part's rows of a table, as a snapshot holds them."""
    cols, rows = shot[table]
    return {d["BD_DetailCd"]: d[column] for d in (dict(zip(cols, r)) for r in rows)
            if d["BP_Cd"] == PART}


def item_quantities(run, added=False):
    with sqlite3.connect(run.db) as c:
        return dict(c.execute(
            "SELECT d.BD_DetailCd, IFNULL(d.BD_Qty, 0) + %s FROM Bid_Detail d LEFT JOIN "
            "Bid_DETAILAddqty q ON q.BP_Cd = d.BP_Cd AND q.BD_DetailCd = d.BD_DetailCd "
            "WHERE d.BP_Cd = ?" % ("IFNULL(q.BD_ADDQTY, 0)" if added else "0"), (PART,)))


def recomputed_amounts(run, before, after):
    """Job 98 writes every subcontract amount as the item quantity × the price, cut to whole
    won, whatever the sheet holds; the stored amount may have been summed from the three
    amounts, a won apart."""
    expected = before
    qty = item_quantities(run)
    for key, price in stored(before, "BID_SUBCONTRACT", "BD_SUBTPRICE").items():
        expected = changed(expected, "BID_SUBCONTRACT", {"BP_Cd": PART, "BD_DetailCd": key},
                           {"BD_SUBTCOST": cut(qty[key] * price, 0)})
    return expected


def sub_row(run, key, table="BID_SUBCONTRACT", where=None):
    with sqlite3.connect(run.db) as c:
        c.row_factory = sqlite3.Row
        w = where or {"BP_Cd": PART, "BD_DetailCd": key}
        return dict(c.execute("SELECT * FROM %s WHERE %s" % (
            table, " AND ".join("%s = ?" % k for k in w)), tuple(w.values())).fetchone())


def sub_amounts(row, qty=None, prices=None, material_cost=True):
    """A subcontract row with its quantity or prices changed and its amounts recomputed
    (without the material amount where the organisation merges material and expense)."""
    qty = row["BD_QTY"] if qty is None else qty
    p = [row["BD_SUBMPRICE"], row["BD_SUBLPRICE"], row["BD_SUBEPRICE"]]
    for i, v in (prices or {}).items():
        p[i] = v
    costs = [cut(qty * v, 0) for v in p]
    if not material_cost:
        costs[0] = 0
    return {"BD_QTY": qty, "BD_SUBMPRICE": p[0], "BD_SUBLPRICE": p[1], "BD_SUBEPRICE": p[2],
            "BD_SUBTPRICE": cut(sum(p), 1), "BD_SUBMCOST": costs[0], "BD_SUBLCOST": costs[1],
            "BD_SUBECOST": costs[2], "BD_SUBTCOST": sum(costs)}


def sub_edits(qty_col, first_price, table="BID_SUBCONTRACT", industry=None, qty_step=-1.25,
              material_cost=True):
    """The subcontract quantity and the three prices, with the amounts they give."""
    def where(key):
        w = {"BP_Cd": PART, "BD_DetailCd": key}
        if industry:
            w["BD_INDUSTRYCODE"] = industry
        return w

    def qty(t, key, new):
        return [(table, where(key), sub_amounts(sub_row(t, key, table, where(key)), qty=new,
                                                material_cost=material_cost))]

    def price(i):
        return lambda t, key, new: [(table, where(key), sub_amounts(
            sub_row(t, key, table, where(key)), prices={i: new}, material_cost=material_cost))]
    return [Edit(qty_col, plus(qty_step), qty)] + [
        Edit(first_price + i * (2 if industry else 1), plus(11), price(i)) for i in range(3)]


def rebuilt_total_price(col):
    """Job 120: the total subcontract price, its amount from the item quantity with what was
    added to it."""
    def expect(t, key, new):
        with sqlite3.connect(t.db) as c:
            [(qty,)] = c.execute(
                "SELECT IFNULL(d.BD_Qty, 0) + IFNULL(q.BD_ADDQTY, 0) FROM Bid_Detail d LEFT "
                "JOIN Bid_DETAILAddqty q ON q.BP_Cd = d.BP_Cd AND q.BD_DetailCd = "
                "d.BD_DetailCd WHERE d.BP_Cd = ? AND d.BD_DetailCd = ?", (PART, key)).fetchall()
        return [("BID_SUBCONTRACT", {"BP_Cd": PART, "BD_DetailCd": key},
                 {"BD_SUBTPRICE": new, "BD_SUBTCOST": cut(qty * new, 0)})]
    return Edit(col, plus(111), expect)


def industry_without_material(run, before, after):
    """Organisations 14, 16 and 17 under judge way type 1 merge material into expense: the
    industry rows the import writes have no material amount."""
    expected = before
    cols, rows = before["BID_INDUSTRYPARTSPEC"]
    for row in (dict(zip(cols, r)) for r in rows):
        if row["BD_INDUSTRYCODE"] != INDUSTRY:
            continue
        expected = changed(expected, "BID_INDUSTRYPARTSPEC",
                           {k: row[k] for k in ("BD_INDUSTRYCODE", "BP_Cd", "BD_DetailCd")},
                           {"BD_SUBMCOST": 0, "BD_SUBTCOST": row["BD_SUBLCOST"] +
                            row["BD_SUBECOST"]})
    return expected


def rebuilt_from_totals(run, before, after):
    """Job 120 rebuilds the part's subcontract rows from the sheet's total price alone: the
    quantity and the three prices are not kept, the amount is the item quantity (with what was
    added to it) × the price cut to whole won, and only the items written keep their flag."""
    shot = dict(before)
    cols, rows = before["BID_SUBCONTRACT"]
    kept = collections.Counter({r: n for r, n in rows.items()
                                if dict(zip(cols, r))["BP_Cd"] != PART})
    prices = stored(before, "BID_SUBCONTRACT", "BD_SUBTPRICE")
    qty = item_quantities(run, added=True)
    with sqlite3.connect(run.db) as c:
        items = c.execute("SELECT BD_DetailCd, BD_Class, BD_Kind FROM Bid_Detail "
                          "WHERE BP_Cd = ?", (PART,)).fetchall()
    flagged = set()
    for key, cls, kind in items:
        price = prices.get(key)
        if cls == "S" and kind in ("0", "5", "8") and price and price > 0 and qty[key] != 0:
            row = dict.fromkeys(cols)
            row.update(BP_Cd=PART, BD_DetailCd=key, BD_SUBTPRICE=price,
                       BD_SUBTCOST=cut(qty[key] * price, 0))
            kept[tuple(row[c] for c in cols)] += 1
            flagged.add(key)
    shot["BID_SUBCONTRACT"] = (cols, kept)
    for key, *_ in items:
        shot = changed(shot, "Bid_Detail", {"BP_Cd": PART, "BD_DetailCd": key},
                       {"BD_SUBCONT": 1 if key in flagged else 0})
    return shot


def cost_line(column):
    """Job 135: a line of the subcontract cost sheet, by the detail code of its line."""
    def expect(t, key, new):
        return [("BID_COSTACOUNT", {"BD_INDUSTRYCODE": INDUSTRY, "BD_DetailCd": "1000039"},
                 {column: new})]
    return expect


def investment(column):
    """Job 135: a direct cost line sets the industry's investment amount from the surveyed
    amount, and their sum."""
    def expect(t, key, new):
        row = sub_row(t, key, "BID_INDUSTRYINVERST", {"BD_INDUSTRYCODE": INDUSTRY})
        row[column] = new
        return [("BID_INDUSTRYINVERST", {"BD_INDUSTRYCODE": INDUSTRY},
                 {column: new, "BD_INVESTCOST": row["BD_INVMCOST"] + row["BD_INVLCOST"] +
                  row["BD_INVECOST"]})]
    return expect


def renumbered_breakdown(paper):
    """Job 4 deletes the reason paper's breakdown and inserts its lines again: codes after the
    largest left, line numbers by 100 from 100 (the stored numbering is not kept, nor the column
    the insert does not name)."""
    def check(run, before, after):
        shot = dict(before)
        cols, rows = before["Bid_DanGa"]
        ours = sorted((r for r in rows if dict(zip(cols, r))["BR_No"] == paper),
                      key=lambda r: dict(zip(cols, r))["BDG_CD"])
        left = collections.Counter({r: n for r, n in rows.items() if r not in ours})
        code = max(dict(zip(cols, r))["BDG_CD"] for r in left)
        for n, r in enumerate(ours, 1):
            d = dict(zip(cols, r))
            d.update(BDG_CD=code + n, BDG_No=100 * n, BDG_BPNo=None)
            left[tuple(d[c] for c in cols)] += 1
        shot["Bid_DanGa"] = (cols, left)
        return shot
    return check


def proof_text(table, number, column):
    return lambda t, key, new: [(table, {number: key}, {column: new})]


def breakdown_line(column):
    """Job 4: an amount of a breakdown line, and the line's total."""
    def expect(t, key, new):
        row = sub_row(t, key, "Bid_DanGa", {"BR_No": 1, "BDG_Detail": key})
        row[column] = new
        return [("Bid_DanGa", {"BR_No": 1, "BDG_Detail": key},
                 {column: new, "BDG_TCost": row["BDG_MCost"] + row["BDG_LCost"] +
                  row["BDG_ECost"]})]
    return expect


def text_edit(suffix=" 수정"):
    return lambda old: str(old) + suffix


def whole_shares(table, title=None):
    """The direct imports keep shares (and amounts) as whole numbers, cut."""
    def check(run, before, after):
        expected = before
        cols, rows = before[table]
        for row in rows:
            d = dict(zip(cols, row))
            if title is not None and d["BC_TITLE"] != title:
                continue
            if d["BC_RATE"] != int(d["BC_RATE"]):
                expected = changed(expected, table, {"BC_SEQ": d["BC_SEQ"]} if title is None
                                   else {"BC_SEQ": d["BC_SEQ"], "BC_TITLE": title},
                                   {"BC_RATE": cut(d["BC_RATE"], 0)})
        return expected
    return check


def record(table, name_col, name_field, title=None, **cols):
    """A direct import's row, found by its name: the column's value as the import keeps it."""
    def expect(t, key, new):
        where = {name_field: t.sheet_value(name_col)}
        if title is not None:
            where["BC_TITLE"] = title
        return [(table, where, {c: f(new) for c, f in cols.items()})]
    return expect


CASES = [
    # The itemised statement (51) and its older form (1) read by jobs 2 and 50, the items a
    # sub-contractor prices (90) by job 89. Design-quantity layout under judge way 3, quantity
    # layout under 1, the simple layout for bid kind "0"; organisation 1's and 4's extra
    # columns; organisation 3 keeps whole won and cuts the change to the design quantity's
    # decimals.
    Trip("51-2 org5 jw3", ("051", [PART]), ("002", [PART]), options=JW3,
         edits=[quantity_mark(7)] + prices(8), check=quantity_marks(7)),
    Trip("51-2 org5 sample prices", ("051", [PART]), ("002", [PART]), options=JW3,
         keep_sample=True, refused="재료비(2289)는 실적단가 위반입니다."),
    Trip("51-2 org1 jw3", ("051", [PART]), ("002", [PART]), org="101", options=JW3,
         edits=[quantity_mark(7)] + prices(8), check=quantity_marks(7)),
    Trip("51-2 org4 jw3", ("051", [PART]), ("002", [PART]), org="104", options=JW3,
         edits=[quantity_mark(7)] + prices(8), check=quantity_marks(7)),
    Trip("51-2 org3 jw3", ("051", [PART]), ("002", [PART]), org="103", options=JW3,
         edits=prices(8), check=quantity_marks(7)),
    Trip("51-2 org5 jw1", ("051", [PART]), ("002", [PART]), options=JW1,
         edits=[not_kept(6)] + prices(7)),
    Trip("51-2 org5 kind0", ("051", [PART]), ("002", [PART]),
         options=JW3 + ("--bid-kind", "0"), edits=[not_kept(6)] + prices(7)),
    Trip("51-50 org5 jw3", ("051", [PART]), ("050", [PART]), options=JW3,
         edits=[quantity_mark(7)] + prices(8), check=quantity_marks(7)),
    Trip("51-50 org1 jw1", ("051", [PART]), ("050", [PART]), org="101", options=JW1,
         edits=[quantity_mark(6)] + prices(7), check=quantity_marks(6)),
    Trip("1-2 org5 jw3", ("001", [PART]), ("002", [PART]), options=JW3,
         edits=[quantity_mark(7)] + prices(8), check=quantity_marks(7)),
    Trip("1-50 org5 jw1", ("001", [PART]), ("050", [PART]), options=JW1,
         edits=[quantity_mark(6)] + prices(7), check=quantity_marks(6)),
    Trip("90-89 org5 jw3", ("090", [PART]), ("089", [PART]), options=JW3, key=SUB_ITEM,
         edits=[quantity_mark(7)] + prices(8), check=quantity_marks(7)),

    # The statement split by work category (95) read by job 96: the usual layout, organisation
    # 13's labour ratio and total, 14's labour and merged prices, 10's stamped sheet.
    Trip("95-96 org5 jw6", ("095", [PART]), ("096", [PART]), options=JW6, key_col=0,
         edits=[quantity_mark(5)] + prices(6), check=quantity_marks(5)),
    Trip("95-96 org13 jw6", ("095", [PART]), ("096", [PART]), org="113", options=JW6,
         setup=[ORG13_BID], key_col=0,
         edits=[quantity_mark(5), org13_ratio(6), not_kept(7, 111), org13_total(9)],
         check=quantity_marks(5, ("0", "5", "8", "13"))),
    Trip("95-96 org13 material prices", ("095", [PART]), ("096", [PART]), org="113",
         options=JW6, key_col=0, refused="번째 줄의 노무비비율(%)(385939)은 0에서 100 사이의 "
                                         "값이어야 합니다."),
    Trip("95-96 org14 type1", ("095", [PART]), ("096", [PART]), org="114",
         options=JW6 + ("--judge-way-type", "1"), key_col=0,
         edits=[quantity_mark(5), not_kept(6, 111), price(7, "BD_LPrice"),
                price(8, "BD_EPrice")],
         check=quantity_marks(5, ("0", "5", "8", "10"))),
    Trip("95-96 org10 stamped", ("095", [PART]), ("096", [PART]), org="110", options=JW6,
         key_col=None, edits=[quantity_mark(5)] + prices(6), check=quantity_marks(5)),

    # The subcontract unit prices: job 97's two layouts and job 119's, read by job 98
    # (organisations 2, 3 and 7 read the sheet, the others write the stored prices back).
    Trip("97-98 org2", ("097", [PART]), ("098", [PART]), org="102", key_col=0,
         edits=[sub_total_price(7)], check=recomputed_amounts),
    Trip("97-98 org3", ("097", [PART]), ("098", [PART]), org="103", key_col=0,
         edits=[sub_total_price(6)], check=recomputed_amounts),
    Trip("97-98 org7", ("097", [PART]), ("098", [PART]), org="107", key_col=0,
         edits=[sub_total_price(6)], check=recomputed_amounts),
    Trip("119-98 org2", ("119", [PART]), ("098", [PART]), org="102", key_col=0,
         edits=[sub_total_price(7)], check=recomputed_amounts),
    Trip("119-98 org3", ("119", [PART]), ("098", [PART]), org="103", key_col=0,
         edits=[sub_total_price(7)], check=recomputed_amounts),
    Trip("119-98 org7", ("119", [PART]), ("098", [PART]), org="107", key_col=0,
         edits=[sub_total_price(7)], check=recomputed_amounts),
    Trip("119-98 org5", ("119", [PART]), ("098", [PART]), key_col=0,
         edits=[not_kept(7, 111)], check=recomputed_amounts),

    # Subcontract quantities and prices (112) read by jobs 111 and 115 (organisation 1); the
    # total subcontract price (119) by job 120 (organisations 2, 3 and 7).
    Trip("112-111 org5 jw6", ("112", [PART]), ("111", [PART]), options=JW6, key_col=0,
         edits=sub_edits(5, 10)),
    Trip("112-115 org1 jw6", ("112", [PART]), ("115", [PART]), org="101",
         options=JW6 + KIND2, key_col=0, edits=sub_edits(5, 10),
         # The sample subcontracts more of one item than its quantity less what was taken
         # off it, which the import refuses.
         setup=["UPDATE Bid_DETAILAddqty SET BD_ADDQTY = 0 WHERE BD_ADDQTY < 0"]),
    Trip("119-120 org2 jw6", ("119", [PART]), ("120", [PART]), org="102",
         options=JW6 + KIND2, key_col=0, edits=[rebuilt_total_price(7)],
         check=rebuilt_from_totals),
    Trip("119-120 org3 jw6", ("119", [PART]), ("120", [PART]), org="103",
         options=JW6 + KIND2, key_col=0, edits=[rebuilt_total_price(7)],
         check=rebuilt_from_totals),
    Trip("119-120 org7 jw6", ("119", [PART]), ("120", [PART]), org="107",
         options=JW6 + KIND2, key_col=0, edits=[rebuilt_total_price(7)],
         check=rebuilt_from_totals),

    # The split among subcontracted industries (125, 150) read by jobs 126 and 151: the three
    # handlers of job 126 (organisations 1, 2 and the others), 10's stamp, 14's merged prices.
    Trip("125-126 org5", ("125", [PART, INDUSTRY]), ("126", [INDUSTRY]), options=JW6 + KIND2,
         edits=sub_edits(6, 7, "BID_INDUSTRYPARTSPEC", INDUSTRY)),
    # Organisation 1 leaves the items of the joint sub-contractor (BD_SUBCONT 1) out of the
    # industries: the sample's industry items are made its own.
    Trip("125-126 org1", ("125", [PART, INDUSTRY]), ("126", [INDUSTRY]), org="101",
         options=JW6 + KIND2, setup=["UPDATE Bid_Detail SET BD_SUBCONT = 0"],
         edits=sub_edits(6, 7, "BID_INDUSTRYPARTSPEC", INDUSTRY)),
    # Organisation 2 keeps as many decimals of the quantity as the design quantity shows.
    Trip("125-126 org2", ("125", [PART, INDUSTRY]), ("126", [INDUSTRY]), org="102",
         options=JW6 + KIND2,
         edits=sub_edits(6, 7, "BID_INDUSTRYPARTSPEC", INDUSTRY, qty_step=-2)),
    Trip("125-126 org10", ("125", [PART, INDUSTRY]), ("126", [INDUSTRY]), org="110",
         options=JW6 + KIND2, edits=sub_edits(6, 7, "BID_INDUSTRYPARTSPEC", INDUSTRY)),
    Trip("125-126 org14 type1", ("125", [PART, INDUSTRY]), ("126", [INDUSTRY]), org="114",
         options=JW6 + KIND2 + ("--judge-way-type", "1"), check=industry_without_material,
         edits=sub_edits(6, 7, "BID_INDUSTRYPARTSPEC", INDUSTRY, material_cost=False)),
    # Under bid kind "1" the industry's rows are not written back, and so not deleted either.
    Trip("125-126 org5 kind1", ("125", [PART, INDUSTRY]), ("126", [INDUSTRY]), options=JW6,
         edits=[not_kept(6, -1.25), not_kept(7, 11)]),
    Trip("150-151 org5", ("150", [PART, INDUSTRY]), ("151", [INDUSTRY, "", PART]),
         options=JW6 + KIND2, edits=sub_edits(6, 7, "BID_INDUSTRYPARTSPEC", INDUSTRY)),

    # The subcontract cost sheet (134) read by job 135: the lines by their names; the direct
    # material line goes to the industry's investment amounts, the others to their lines.
    Trip("134-135 org5", ("134", [PART, INDUSTRY, "철근콘크리트공사업"]), ("135", [PART, INDUSTRY]),
         options=JW6, key_col=0, key="산재보험료",
         edits=[Edit(c, plus(1000), cost_line(column))
                for c, column in ((1, "BC_SURCOST"), (2, "BC_TCOST"), (3, "BC_SUBTCOST"))] + [
             Edit(1, plus(1000), investment("BD_INVMCOST"), key="직접재료비"),
             Edit(1, plus(1000), investment("BD_INVLCOST"), key="직접노무비"),
             Edit(1, plus(1000), investment("BD_INVECOST"), key="산출경비")]),

    # The statement variants: organisation 1 under judge way 7 (132 -> 114), the sub-contract
    # work types (136 -> 137 under judge way 6, 136 -> 140 under 14, 139 -> 140 under 7), the
    # statement with newly registered items (144 -> 145), one work type's prices (158 -> 159).
    Trip("132-114 org1 jw7", ("132", [PART]), ("114", [PART]), org="101",
         options=("--judge-way", "7") + KIND2, edits=[quantity_mark(7)] + prices(8),
         check=quantity_marks(7)),
    Trip("136-137 org5 jw6", ("136", [PART]), ("137", [PART]), options=JW6 + KIND2,
         key=SUB_ITEM, edits=[quantity_mark(7)] + prices(8), check=quantity_marks(7)),
    Trip("136-140 org5 jw14", ("136", [PART]), ("140", [PART]),
         options=("--judge-way", "14", "--bid-kind", "3"), key=SUB_ITEM,
         edits=[quantity_mark(6)] + prices(7), check=quantity_marks(6)),
    Trip("139-140 org5 jw7", ("139", [PART]), ("140", [PART]),
         options=("--judge-way", "7", "--bid-kind", "3"), key=SUB_ITEM,
         edits=[quantity_mark(7)] + prices(8), check=quantity_marks(7)),
    Trip("144-145 org5 jw10", ("144", [PART]), ("145", [PART]), options=("--judge-way", "10"),
         key_col=0, edits=[not_kept(5)] + prices(6)),
    Trip("158-159 org5 jw6", ("158", [PART, "1"]), ("159", [PART, "1"]), options=JW6,
         key_col=0, key=SUB_ITEM, edits=prices(5)),

    # The unit-price breakdown of a reason paper (3 -> 4, the bid as its second database) and
    # the proof list's texts (84 -> 85, the bid as the proof database).
    Trip("3-4", ("003", ["1"]), ("004", ["1", "{db}"]), key_col=0, save_name="단가.xls",
         key="노무비: 시중노임 적용", check=renumbered_breakdown(1),
         edits=[Edit(c, plus(1000.5), breakdown_line(column))
                for c, column in ((1, "BDG_MCost"), (2, "BDG_LCost"), (3, "BDG_ECost"))]),
    Trip("84-85 bid proofs", ("084", ["1", "", "{db}"]), ("085", ["1", "", "{db}"]), key_col=0,
         key="1",
         edits=[Edit(c, text_edit(), proof_text("BID_PROOF_INFO", "BP_NO", column))
                for c, column in ((2, "BP_CONTENT"), (3, "BP_DESIGNVALUE"), (4, "BP_BIDVALUE"),
                                  (5, "BP_SOURCE"))] +
               [Edit(6, text_edit(), proof_text("Bid_Proof", "BP_No", "BP_Memo"))]),
    Trip("84-85 quantity proofs", ("084", ["2", "", "{db}"]), ("085", ["2", "", "{db}"]),
         key_col=0, key="2",
         edits=[Edit(2, text_edit(), proof_text("BID_QTYPROOF_INFO", "BQP_NO", "BQP_CONTENT")),
                Edit(6, text_edit(), proof_text("Bid_QtyProof", "BQP_NO", "BQP_Memo"))]),

    # The performance records: construction records, staff, sales by work type and by
    # industry (100 -> 101, 102 -> 103, 104 -> 105, 106 -> 107).
    # The rows are found by their names; shares of 45.5 % are kept as 45 (whole numbers).
    Trip("100-101", ("100", []), ("101", []), key_col=3, key="해외 근로자 숙소 신축공사",
         check=whole_shares("BID_CONSTRUCTION"),
         edits=[Edit(5, plus(1000), record("BID_CONSTRUCTION", 3, "BC_CONSTNAME",
                                           BC_TCOST=lambda v: v)),
                Edit(6, lambda old: 12, record("BID_CONSTRUCTION", 3, "BC_CONSTNAME",
                                               BC_RATE=lambda v: v)),
                Edit(8, plus(0.5), record("BID_CONSTRUCTION", 3, "BC_CONSTNAME",
                                          BC_CONRESULT=lambda v: v)),
                Edit(9, plus(2.5), record("BID_CONSTRUCTION", 3, "BC_CONSTNAME",
                                          BC_LEN=lambda v: v))]),
    Trip("102-103", ("102", []), ("103", []), key_col=4, key="윤가람",
         edits=[Edit(5, lambda old: "10년 이상", record("BID_PERSON", 4, "BP_NAME",
                                                       BP_GRADE=lambda v: 3)),
                Edit(6, lambda old: "특급", record("BID_PERSON", 4, "BP_NAME",
                                                 BP_POSITION=lambda v: 1)),
                Edit(7, lambda old: "5년 이상", record("BID_PERSON", 4, "BP_NAME",
                                                      BP_YEAR=lambda v: 3))]),
    Trip("104-105", ("104", []), ("105", []), key_col=3, key="한빛초등학교 다목적강당",
         edits=[Edit(5, plus(1000), record("BID_SALES", 3, "BC_CONSTNAME", 1,
                                           BC_TCOST=lambda v: v)),
                Edit(6, lambda old: 55, record("BID_SALES", 3, "BC_CONSTNAME", 1,
                                               BC_RATE=lambda v: v))]),
    Trip("106-107", ("106", []), ("107", []), key_col=1, key="2025년 토목공사업 매출",
         edits=[Edit(3, plus(1000), record("BID_SALES", 1, "BC_CONSTNAME", 2,
                                           BC_TCOST=lambda v: v)),
                Edit(4, lambda old: 55, record("BID_SALES", 1, "BC_CONSTNAME", 2,
                                               BC_RATE=lambda v: v))]),
]


# ---- Running a case -----------------------------------------------------------------------------

class TripRun:
    def __init__(self, trip):
        self.trip = trip

        class Home(JobTestCase):
            """A home for one case (the harness's, used from a worker thread)."""

            def runTest(self):
                pass

        self.case = Home()
        self.case.setUp()

    def close(self):
        self.case.doCleanups()

    def tabwell(self, job, params, answers):
        """Organisation 1 works on the basic bid database beside the program: the bid is
        copied there and back."""
        db = self.db
        program = None
        if self.trip.org == "101":
            program = basic_bid_program(self.case, db)
            db = "/nowhere.db"
        r = self.case.tabwell(self.trip.org + db, job, *params, program=program,
                              answers=answers)
        if program:
            shutil.copy(os.path.join(os.path.dirname(os.path.dirname(program)), "data",
                                     "basicbiddataPPS.db"), self.db)
        return r

    def item(self, key):
        with sqlite3.connect(self.db) as c:
            c.row_factory = sqlite3.Row
            row = c.execute("SELECT * FROM Bid_Detail WHERE BP_Cd = ? AND BD_DetailCd = ?",
                            (PART, key)).fetchone()
            return dict(row) if row else None

    def run(self):
        t = self.trip
        c = self.case
        self.db = c.make_bid("bid.db", "--items", "30", "--parts", "2", *t.options)
        with sqlite3.connect(self.db) as con:
            for s in (() if t.keep_sample else (ABOVE_REFERENCES,)) + tuple(t.setup):
                con.execute(s)
        out = c.path("out")
        os.makedirs(out)
        job, params = t.export
        params = [p.replace("{db}", self.db) for p in params]
        r = self.tabwell(job, params, ["save " + out + "/" + t.save_name])
        c.assertEqual((r.code, r.errors()), (0, []), r.stderr + str(r.events))
        exported = written(out)
        c.assertIsNotNone(exported, "job %s wrote no sheet: %s" % (job, r.events))
        sheet_path = self.sheet_path = c.path("exported.xls")
        shutil.copy(exported, sheet_path)

        # (a) The untouched sheet.
        before = snapshot(self.db)
        job, params = t.imp
        params = [p.replace("{db}", self.db) for p in params]
        r = self.tabwell(job, params, ["open " + sheet_path])
        after = snapshot(self.db)
        if t.refused:
            c.assertEqual(r.code, 1 if int(job) not in (101, 103, 105, 107) else 0, r.stderr)
            c.assertEqual(len(r.messages()), 1, r.events)
            c.assertIn(t.refused, r.messages()[0])
            c.assertEqual(after, before, differences(before, after))
            return
        c.assertEqual((r.code, r.messages(), r.errors()), (0, [], []),
                      r.stderr + str(r.events))
        expected = before
        if t.check:
            expected = t.check(self, before, after)
        c.assertEqual(after, expected, "untouched:\n" + differences(expected, after))

        # (b) One value per column read, each on its own, against the untouched state.
        if not t.edits:
            return
        book = xlrd.open_workbook(sheet_path)
        sheet = book.sheet_by_index(0)
        for e in t.edits:
            key = e.key or t.key
            row = self.pick(sheet, key)
            old = sheet.cell_value(row, e.col)
            if isinstance(old, str) and old.strip().replace(",", "").replace(".", "", 1) \
                    .lstrip("-").isdigit():
                old = float(old.replace(",", ""))  # the direct exports write numbers as texts
            new = e.value(old if old != "" else 0)
            self.row = row
            path = copy_sheet(sheet_path, c.path("edit%d.xls" % e.col), {(row, e.col): new})
            base = snapshot(self.db)
            r = self.tabwell(job, params, ["open " + path])
            c.assertEqual((r.code, r.messages(), r.errors()), (0, [], []),
                          "column %d: %s%s" % (e.col, r.stderr, r.events))
            got = snapshot(self.db)
            want = base
            for table, where, values in e.expect(self, key, new):
                want = changed(want, table, where, values)
            c.assertEqual(got, want, "column %d (%r -> %r):\n%s" % (
                e.col, old, new, differences(want, got)))
            # Back to the untouched state for the next column.
            r = self.tabwell(job, params, ["open " + sheet_path])
            c.assertEqual(r.code, 0, r.events)

    def sheet_value(self, col):
        """A cell of the edited row as the exported sheet holds it."""
        return xlrd.open_workbook(self.sheet_path).sheet_by_index(0).cell_value(self.row, col)

    def key_of(self, sheet, r):
        """The detail code of a sheet row, or None; without a key column the sheet lists the
        part's rows (kind "6" left out) in their order."""
        if self.trip.key_col is None:
            with sqlite3.connect(self.db) as c:
                keys = [k for (k,) in c.execute(
                    "SELECT BD_DetailCd FROM Bid_Detail WHERE BP_Cd = ? AND BD_Kind <> '6' "
                    "ORDER BY BD_DetailCd", (PART,))]
            return keys[r - 1] if 0 < r <= len(keys) else None
        if r >= sheet.nrows or self.trip.key_col >= sheet.ncols:
            return None
        v = sheet.cell_value(r, self.trip.key_col)
        return str(int(v)) if isinstance(v, float) else v.strip() or None

    def pick(self, sheet, key):
        """The sheet row of an item (or line, or record) by its key."""
        for r in range(1, sheet.nrows):
            if self.key_of(sheet, r) == key:
                return r
        raise AssertionError("no sheet row for %s" % key)


def run_case(trip):
    run = TripRun(trip)
    try:
        run.run()
        return None
    except Exception as e:
        where = traceback.extract_tb(e.__traceback__)[-1]
        return "line %d: %s" % (where.lineno, e) if isinstance(e, AssertionError) \
            else traceback.format_exc()
    finally:
        run.close()


class RoundTrips(unittest.TestCase):
    def test_every_pair(self):
        if not harness.TABWELL:
            self.skipTest("TABWELL_BIN not set")
        only = os.environ.get("ROUND_TRIPS_ONLY", "")
        cases = [t for t in CASES if only in t.name]
        workers = max(1, min(4, os.cpu_count() or 1))
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            results = list(pool.map(run_case, cases))
        for trip, failure in zip(cases, results):
            with self.subTest(trip.name):
                if failure:
                    self.fail(failure)


if __name__ == "__main__":
    unittest.main()
