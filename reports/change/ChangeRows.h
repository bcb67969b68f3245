// The rows of the change statements: what the bidder changed against the first design, as the
// two-line rows of the bid detail statement (first design over the change), and the one-line
// rows of the quantity calculation sheets. Parts are bound as parameters; the change texts and
// indentation are those of the bid detail statement.
#pragma once

#include "db/u_SqlDb.h"
#include "reports/detail/BidDetailRows.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tw::reports::change {

using detail::TChangeRow;

// Which items of a part a quantity statement lists, and the quantity its lower line prints.
enum class TQuantityRows {
    Increased,   // a positive added quantity: the added quantity, priced
    Changed,     // any added-quantity row: the bid quantity, priced, marked "(증)" or "(감)"
    GrownOverDesign // bid quantity above the design quantity: the growth, priced
};

// The items of the part as the enum says, ordered by detail code; amounts are the cut amounts
// of quantity × unit price and their sum. `room`: rows the caller appends after them (a row is
// large, and a statement holds thousands: growing the vector would move every one).
std::vector<TChangeRow> QueryQuantityRows(db::TSqlDatabase& db, const std::string& partCd,
                                          TQuantityRows which, std::size_t room = 0);

// The added items (under 9000000 + their code) with a heading row 9000000 first when `heading`
// is set and there are any; `buyTaxMark` appends "매입세" to the remark of items subject to
// purchase tax, where the table records it.
std::vector<TChangeRow> QueryAddedRows(db::TSqlDatabase& db, bool heading, bool buyTaxMark);

// True when partCd is the first part of the bid (the part the added items print with).
bool IsFirstPart(db::TSqlDatabase& db, const std::string& partCd);

// The reason statements over the whole bid: changed items, deleted items and (with `newReg`)
// newly registered items, ordered by part and detail code, then the added items; kind 6 left
// out; each with the reason of its quantity change.
std::vector<TChangeRow> QueryReasonRows(db::TSqlDatabase& db, bool newReg);

// The closing row "계": the sums of the lower line's amounts.
TChangeRow SumRow(const std::vector<TChangeRow>& rows);

// A line of the quantity calculation sheets.
struct TCalcRow {
    std::string ED_NUM;
    std::string NAME;
    std::string SIZE;
    std::string UNIT;
    std::string ORIQTY;  // 추정물량 (A)
    std::string QTY;     // 입찰물량 (B)
    std::string DIFF;    // 증감 (B-A)
    std::string FORMULA; // 산식: the reason recorded with the change
};

// The changed quantities of the part (items with an added-quantity row).
std::vector<TCalcRow> QueryCalcRows(db::TSqlDatabase& db, const std::string& partCd);
// The newly added items of the bid.
std::vector<TCalcRow> QueryNewItemCalcRows(db::TSqlDatabase& db);

} // namespace tw::reports::change
